#pragma once
// Small readers of the syntax tree shared by the Markdown analyses.
#include <string>
#include <string_view>

#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::tree_helpers {

// The source bytes of a node's range as UTF-8, every ill-formed sequence
// replaced by U+FFFD. A range outside the text breaks the tree's invariant
// and stops the program.
std::string node_text(const Tree& tree, NodeId node, std::string_view text);

}  // namespace zarnu_markdown::tree_helpers
