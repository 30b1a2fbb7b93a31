#pragma once
// The Python front-end: parses with tree-sitter-python, walks the syntax tree
// into metric spaces and classifies its tokens for Halstead and comments.
#include <string>

#include "languages/tree_sitter/analyzer.hpp"

namespace zarnu_python {

// Never returns an AnalysisError: syntax errors become diagnostics and a
// parse that yields no tree a fatal one.
class PythonAnalyzer final : public zarnu_tree_sitter::TreeSitterAnalyzer {
public:
    PythonAnalyzer();
};

// The result for a file that could not be parsed: one fatal
// "python.parse_error" diagnostic with `message` and a bare root Unit.
zarnu_core::LanguageAnalysis unparsed_analysis(const zarnu_core::SourceFile& source, std::string message);

}  // namespace zarnu_python
