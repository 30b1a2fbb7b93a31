#pragma once
// Maps each language to the front-end that analyses it.
#include <functional>
#include <memory>
#include <vector>

#include "core/analyzer.hpp"
#include "core/language.hpp"

namespace zarnu_engine {

// Creates a fresh analyzer for one analysis; may yield none. Must be callable
// from several threads at once.
using AnalyzerFactory = std::function<std::unique_ptr<zarnu_core::LanguageAnalyzer>()>;

struct RegistryEntry {
    AnalyzerFactory factory;
    zarnu_core::Language language;
};

// An ordered list of (language, factory) entries; immutable once built.
class AnalyzerRegistry {
public:
    // Appends an entry unless the language already has one: the first
    // registration wins.
    void register_analyzer(zarnu_core::Language language, AnalyzerFactory factory);
    // A fresh analyzer from the first entry for `language`; none without one.
    std::unique_ptr<zarnu_core::LanguageAnalyzer> analyzer_for(zarnu_core::Language language) const;

    const std::vector<RegistryEntry>& entries() const noexcept { return entries_; }

    // The built-in set; also fills the Markdown embedded-code hook if empty.
    static AnalyzerRegistry default_set();

private:
    std::vector<RegistryEntry> entries_;
};

// Registers every front-end of this build, in the registry order of the
// language table (languages/languages.def): Python,
// TypeScript, JavaScript, Tsx, Jsx, Php, Ruby, Rust, Go, C, Kotlin, Java,
// PowerShell, Sql, Markdown.
void register_default_analyzers(AnalyzerRegistry& registry);

}  // namespace zarnu_engine
