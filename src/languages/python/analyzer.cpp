#include "languages/python/analyzer.hpp"

#include <utility>

#include "languages/python/node_kinds.hpp"
#include "languages/python/walker.hpp"
#include "languages/tree_sitter/parser.hpp"

namespace zarnu_python {

namespace {

// One walk opens the spaces and routes every token and comment to them by
// byte range.
zarnu_core::MetricSpace walk(const zarnu_tree_sitter::parser::TreeSitterParser& parsed,
                             const zarnu_core::LineIndex& line_index) {
    walker::Visitor visitor(parsed.text(), line_index);
    visitor.walk(parsed.root(), zarnu_tree_sitter::parser::walk_may_free(parsed));
    return visitor.finish();
}

constexpr zarnu_tree_sitter::TreeSitterLanguage kPython{zarnu_core::Language::Python,
                                                        zarnu_core::AnalysisBackend::Kind::PythonParser,
                                                        tree_sitter_python,
                                                        "tree-sitter-python",
                                                        "python",
                                                        walk};

}  // namespace

PythonAnalyzer::PythonAnalyzer() : TreeSitterAnalyzer(kPython) {}

zarnu_core::LanguageAnalysis unparsed_analysis(const zarnu_core::SourceFile& source, std::string message) {
    return zarnu_tree_sitter::unparsed_analysis(kPython, source, std::move(message));
}

}  // namespace zarnu_python

ZARNU_REGISTER_ANALYZER(Python, zarnu_python::PythonAnalyzer)
