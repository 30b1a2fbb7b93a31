#include "languages/php/analyzer.hpp"

#include "languages/php/lexer.hpp"
#include "languages/php/syntax.hpp"
#include "languages/php/walker.hpp"

namespace zarnu_php {

namespace {

constexpr std::string_view kParserName = "tree-sitter-php";

zarnu_tree_sitter::WalkResult walk(const zarnu_tree_sitter::parser::TreeSitterParser& parsed,
                                   const zarnu_core::LineIndex& line_index, std::string_view) {
    walker::Visitor visitor(parsed.text(), line_index);
    visitor.walk(parsed.root());
    visitor.observe_text();
    return {visitor.finish(), walker::parse_errors(parsed.root(), kParserName)};
}

constexpr zarnu_tree_sitter::TreeSitterLanguage kPhp{zarnu_core::Language::Php,
                                                     zarnu_core::AnalysisBackend::Kind::PhpParser,
                                                     tree_sitter_php,
                                                     kParserName,
                                                     "php",
                                                     walk,
                                                     code_extent};

}  // namespace

PhpAnalyzer::PhpAnalyzer() : TreeSitterAnalyzer(kPhp) {}

}  // namespace zarnu_php

template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::Php>() {
    return std::make_unique<zarnu_php::PhpAnalyzer>();
}
