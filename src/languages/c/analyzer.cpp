#include "languages/c/analyzer.hpp"

#include "languages/c/walker.hpp"
#include "languages/tree_sitter/languages.hpp"

namespace zarnu_c {

CAnalyzer::CAnalyzer()
    : TreeSitterAnalyzer({zarnu_core::Language::C, zarnu_core::AnalysisBackend::Kind::TreeSitter, tree_sitter_c,
                          "tree-sitter-c", "c", &walker::CHooks::instance()}) {}

}  // namespace zarnu_c

template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::C>() {
    return std::make_unique<zarnu_c::CAnalyzer>();
}
