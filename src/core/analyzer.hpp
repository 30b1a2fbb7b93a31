#pragma once
#include <memory>

#include "core/analysis.hpp"
#include "core/language.hpp"
#include "core/result.hpp"
#include "core/source.hpp"

namespace zarnu_core {

using AnalysisResult = Result<LanguageAnalysis, AnalysisError>;

// Implemented by every language front-end. Implementations hold no state; a
// fresh analyzer serves one analysis.
class LanguageAnalyzer {
public:
    virtual ~LanguageAnalyzer() = default;
    virtual Language language() const = 0;
    virtual AnalysisBackend backend() const = 0;
    virtual AnalysisResult analyze(const SourceFile& source, const AnalysisOptions& options) const = 0;
};

// A fresh analyzer for `L`. Defined by the language's front-end, for the rows
// of the language table (languages/languages.def) marked has_analyzer.
template <Language L>
std::unique_ptr<LanguageAnalyzer> create_analyzer();

}  // namespace zarnu_core

// Defines create_analyzer<Language::L>() as a fresh `Type`: the line with
// which a front-end joins the registry (at namespace scope, once per language).
#define ZARNU_REGISTER_ANALYZER(L, Type)                                                     \
    template <>                                                                              \
    std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::L>() { \
        return std::make_unique<Type>();                                                     \
    }
