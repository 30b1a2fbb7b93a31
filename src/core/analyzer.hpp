#pragma once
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

}  // namespace zarnu_core
