#pragma once
#include "languages/tree_sitter/analyzer.hpp"

namespace zarnu_go {

// Metrics of Go source files: tree-sitter parse, hook-driven walk with the Go
// hooks, syntax diagnostics. Holds no state.
class GoAnalyzer final : public zarnu_tree_sitter::TreeSitterAnalyzer {
public:
    GoAnalyzer();
};

}  // namespace zarnu_go
