#include "languages/rust/analyzer.hpp"

#include "languages/rust/syntax.hpp"
#include "languages/rust/walker.hpp"

namespace zarnu_rust {

namespace {

// One walk opens the spaces, routes every token and comment to them by byte
// range and collects the syntax errors.
zarnu_tree_sitter::WalkResult walk(const zarnu_tree_sitter::parser::TreeSitterParser& parsed,
                                   const zarnu_core::LineIndex& line_index, std::string_view code_prefix) {
    walker::Visitor visitor(parsed.text(), line_index);
    visitor.walk(parsed.root());
    return {visitor.finish(), visitor.diagnostics(code_prefix)};
}

constexpr zarnu_tree_sitter::TreeSitterLanguage kRust{zarnu_core::Language::Rust,
                                                      zarnu_core::AnalysisBackend::Kind::RustParser,
                                                      tree_sitter_rust,
                                                      "tree-sitter-rust",
                                                      "rust",
                                                      walk};

}  // namespace

RustAnalyzer::RustAnalyzer() : TreeSitterAnalyzer(kRust) {}

}  // namespace zarnu_rust

template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::Rust>() {
    return std::make_unique<zarnu_rust::RustAnalyzer>();
}
