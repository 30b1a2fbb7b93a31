#pragma once
// The Rust front-end: parses with tree-sitter-rust, walks the syntax tree
// into metric spaces, routes its tokens to them for line counts and Halstead,
// and reports the parse and validation errors.
#include "languages/tree_sitter/analyzer.hpp"

namespace zarnu_rust {

// Holds no state. Never returns an AnalysisError: syntax errors are
// diagnostics beside the measured tree.
class RustAnalyzer final : public zarnu_tree_sitter::TreeSitterAnalyzer {
public:
    RustAnalyzer();
};

}  // namespace zarnu_rust
