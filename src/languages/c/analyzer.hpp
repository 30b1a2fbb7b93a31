#pragma once
#include "languages/tree_sitter/analyzer.hpp"

namespace zarnu_c {

// Metrics of C source files: tree-sitter parse, hook-driven walk with the C
// hooks, syntax diagnostics. Holds no state.
class CAnalyzer final : public zarnu_tree_sitter::TreeSitterAnalyzer {
public:
    CAnalyzer();
};

}  // namespace zarnu_c
