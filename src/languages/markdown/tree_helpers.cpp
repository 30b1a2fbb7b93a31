#include "languages/markdown/tree_helpers.hpp"

#include "core/invariant.hpp"
#include "core/utf8.hpp"

namespace zarnu_markdown::tree_helpers {

std::string node_text(const Tree& tree, NodeId node, std::string_view text) {
    const NodeData& n = tree[node];
    if (n.start > n.end || n.end > text.size()) {
        zarnu_core::invariant_failure("Tree: node range outside the text");
    }
    return zarnu_core::utf8::to_lossy(text.substr(n.start, n.end - n.start));
}

}  // namespace zarnu_markdown::tree_helpers
