#pragma once
#include "core/analyzer.hpp"

namespace zarnu_c {

// Metrics of C source files: tree-sitter parse, hook-driven walk, syntax
// diagnostics. Holds no state.
class CAnalyzer final : public zarnu_core::LanguageAnalyzer {
public:
    zarnu_core::Language language() const override { return zarnu_core::Language::C; }
    zarnu_core::AnalysisBackend backend() const override { return zarnu_core::AnalysisBackend::Kind::TreeSitter; }
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;
};

}  // namespace zarnu_c
