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
