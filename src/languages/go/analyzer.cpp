#include "languages/go/analyzer.hpp"

#include "languages/go/walker.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/hook_walker.hpp"

namespace zarnu_go {

zarnu_core::AnalysisResult GoAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                               const zarnu_core::AnalysisOptions&) const {
    return zarnu_tree_sitter::hook_walker::analyze({zarnu_core::Language::Go, tree_sitter_go(), walker::GoHooks::instance(),
                                                 "go.parse_error", "tree-sitter-go failed: ", "go.syntax_error"},
                                                backend(), source);
}

}  // namespace zarnu_go

template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::Go>() {
    return std::make_unique<zarnu_go::GoAnalyzer>();
}
