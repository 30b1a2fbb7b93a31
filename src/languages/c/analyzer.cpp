#include "languages/c/analyzer.hpp"

#include "languages/c/macro_idioms.hpp"
#include "languages/c/walker.hpp"
#include "languages/tree_sitter/languages.hpp"

namespace zarnu_c {

zarnu_tree_sitter::TreeSitterLanguage c_language() {
    zarnu_tree_sitter::TreeSitterLanguage c{zarnu_core::Language::C, zarnu_core::AnalysisBackend::Kind::TreeSitter,
                                            tree_sitter_c, "tree-sitter-c", "c", &walker::hooks()};
    c.retry_text = &macro_idioms::blanked_copy;
    return c;
}

CAnalyzer::CAnalyzer() : TreeSitterAnalyzer(c_language()) {}

}  // namespace zarnu_c

ZARNU_REGISTER_ANALYZER(C, zarnu_c::CAnalyzer)
