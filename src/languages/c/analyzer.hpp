#pragma once
#include "languages/tree_sitter/analyzer.hpp"

namespace zarnu_c {

// The C front-end's parts: grammar, hooks, diagnostic prefix and the blanked
// copy of the macro idioms for a second parse.
zarnu_tree_sitter::TreeSitterLanguage c_language();

// Metrics of C source files: tree-sitter parse, hook-driven walk with the C
// hooks, syntax diagnostics. Holds no state.
class CAnalyzer final : public zarnu_tree_sitter::TreeSitterAnalyzer {
public:
    CAnalyzer();
};

}  // namespace zarnu_c
