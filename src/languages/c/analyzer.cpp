#include "languages/c/analyzer.hpp"

#include "languages/c/walker.hpp"
#include "languages/tree_sitter/languages.hpp"

namespace zarnu_c {

CAnalyzer::CAnalyzer()
    : TreeSitterAnalyzer({zarnu_core::Language::C, zarnu_core::AnalysisBackend::Kind::TreeSitter, tree_sitter_c,
                          "tree-sitter-c", "c", &walker::hooks()}) {}

}  // namespace zarnu_c

ZARNU_REGISTER_ANALYZER(C, zarnu_c::CAnalyzer)
