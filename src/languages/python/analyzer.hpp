#pragma once
// The Python front-end: parses with tree-sitter-python, walks the syntax tree
// into metric spaces and classifies its tokens for Halstead and comments.
#include <string>

#include "core/analyzer.hpp"

namespace zarnu_python {

class PythonAnalyzer final : public zarnu_core::LanguageAnalyzer {
public:
    zarnu_core::Language language() const override { return zarnu_core::Language::Python; }
    zarnu_core::AnalysisBackend backend() const override {
        return zarnu_core::AnalysisBackend(zarnu_core::AnalysisBackend::Kind::PythonParser);
    }
    // Never returns an AnalysisError: syntax errors become diagnostics and a
    // parse that yields no tree a fatal one.
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;
};

// The result for a file that could not be parsed: one fatal
// "python.parse_error" diagnostic with `message` and a bare root Unit.
zarnu_core::LanguageAnalysis unparsed_analysis(const zarnu_core::SourceFile& source, std::string message);

}  // namespace zarnu_python
