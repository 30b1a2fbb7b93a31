#include "languages/go/analyzer.hpp"

#include "languages/go/walker.hpp"
#include "languages/tree_sitter/languages.hpp"

namespace zarnu_go {

GoAnalyzer::GoAnalyzer()
    : TreeSitterAnalyzer({zarnu_core::Language::Go, zarnu_core::AnalysisBackend::Kind::TreeSitter, tree_sitter_go,
                          "tree-sitter-go", "go", &walker::GoHooks::instance()}) {}

}  // namespace zarnu_go

template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::Go>() {
    return std::make_unique<zarnu_go::GoAnalyzer>();
}
