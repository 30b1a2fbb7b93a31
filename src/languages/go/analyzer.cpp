#include "languages/go/analyzer.hpp"

#include "languages/go/walker.hpp"
#include "languages/tree_sitter/languages.hpp"

namespace zarnu_go {

GoAnalyzer::GoAnalyzer()
    : TreeSitterAnalyzer({zarnu_core::Language::Go, zarnu_core::AnalysisBackend::Kind::TreeSitter, tree_sitter_go,
                          "tree-sitter-go", "go", &walker::hooks()}) {}

}  // namespace zarnu_go

ZARNU_REGISTER_ANALYZER(Go, zarnu_go::GoAnalyzer)
