#pragma once
// The Ruby front-end: parses with prism, walks the node tree into metric
// spaces (recording Halstead operators and operands during the walk), and
// reports prism's syntax errors.
#include "core/analyzer.hpp"

namespace zarnu_ruby {

// Holds no state. Never returns an AnalysisError: syntax errors are
// diagnostics beside the measured tree, and a parse that yields no tree
// (the parser's own stack or memory ran out) is one fatal diagnostic.
class RubyAnalyzer final : public zarnu_core::LanguageAnalyzer {
public:
    zarnu_core::Language language() const override { return zarnu_core::Language::Ruby; }
    zarnu_core::AnalysisBackend backend() const override;
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;
};

}  // namespace zarnu_ruby
