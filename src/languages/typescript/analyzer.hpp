#pragma once
// The JavaScript, JSX, TypeScript and TSX front-end: four analyzers with one
// body. Each parses with the tree-sitter grammar of its source type
// (tree-sitter-javascript for JavaScript with or without JSX,
// tree-sitter-typescript's `typescript` and `tsx` grammars), walks the tree
// into metric spaces and reports syntax errors under "typescript." codes.
#include <optional>
#include <string_view>

#include "core/analyzer.hpp"
#include "core/language.hpp"

namespace zarnu_typescript {

enum class ScriptLanguage : std::uint8_t { JavaScript, TypeScript };
enum class ModuleKind : std::uint8_t { Module, Unambiguous, CommonJs };

// The parser settings of one analysis.
struct SourceType {
    ScriptLanguage language = ScriptLanguage::JavaScript;
    ModuleKind module = ModuleKind::Module;
    bool jsx = false;
    std::optional<std::string_view> extension;  // a recognised extension, lower case

    friend bool operator==(const SourceType&, const SourceType&) = default;
};

// The settings an analyzer starts from.
SourceType default_source_type(zarnu_core::Language language) noexcept;

// The settings for the file at `path`: the row of its extension (js, mjs,
// cjs, jsx, ts, mts, cts, tsx; lower case only) when that row agrees with the
// defaults on the language and on JSX, else the defaults without extension.
SourceType choose_source_type(const SourceType& defaults, std::string_view path) noexcept;

// The whole analysis of `source` as `language` (never an AnalysisError).
zarnu_core::AnalysisResult analyze_with_source_type(zarnu_core::Language language, const SourceType& defaults,
                                                    const zarnu_core::SourceFile& source);

// One analyzer per language; each holds nothing but its language.
class ScriptAnalyzer : public zarnu_core::LanguageAnalyzer {
public:
    zarnu_core::Language language() const override { return language_; }
    zarnu_core::AnalysisBackend backend() const override;
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;

protected:
    explicit ScriptAnalyzer(zarnu_core::Language language) : language_(language) {}

private:
    zarnu_core::Language language_;
};

class TypeScriptAnalyzer final : public ScriptAnalyzer {
public:
    TypeScriptAnalyzer() : ScriptAnalyzer(zarnu_core::Language::TypeScript) {}
};
class TsxAnalyzer final : public ScriptAnalyzer {
public:
    TsxAnalyzer() : ScriptAnalyzer(zarnu_core::Language::Tsx) {}
};
class JavaScriptAnalyzer final : public ScriptAnalyzer {
public:
    JavaScriptAnalyzer() : ScriptAnalyzer(zarnu_core::Language::JavaScript) {}
};
class JsxAnalyzer final : public ScriptAnalyzer {
public:
    JsxAnalyzer() : ScriptAnalyzer(zarnu_core::Language::Jsx) {}
};

}  // namespace zarnu_typescript
