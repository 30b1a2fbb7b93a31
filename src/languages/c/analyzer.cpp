#include "languages/c/analyzer.hpp"

#include "languages/c/walker.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/hook_walker.hpp"

namespace zarnu_c {

zarnu_core::AnalysisResult CAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                              const zarnu_core::AnalysisOptions&) const {
    return zarnu_tree_sitter::hook_walker::analyze({zarnu_core::Language::C, tree_sitter_c(), walker::CHooks::instance(),
                                                 "c.parse_error", "tree-sitter-c failed: ", "c.syntax_error"},
                                                backend(), source);
}

}  // namespace zarnu_c

template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::C>() {
    return std::make_unique<zarnu_c::CAnalyzer>();
}
