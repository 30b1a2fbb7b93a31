#pragma once
// Structural checks of a Markdown syntax tree for the tests.
#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/tree.hpp"

namespace zarnu_test {

// Empty when the tree keeps its promises: every range inside the text, every
// child inside its parent, siblings in source order without overlap, every
// node reached once from the root. Otherwise the first broken promise.
inline std::string tree_problem(const zarnu_markdown::Tree& tree, std::string_view text) {
    using namespace zarnu_markdown;
    std::vector<char> seen(tree.size(), 0);
    std::vector<NodeId> stack{tree.root()};
    std::size_t reached = 0;
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        if (id >= tree.size()) return "child id out of range";
        if (seen[id]) return "node " + std::to_string(id) + " reached twice";
        seen[id] = 1;
        ++reached;
        const NodeData& n = tree[id];
        const std::string where = std::string(node_kind_name(n.kind)) + " [" + std::to_string(n.start) + "," +
                                  std::to_string(n.end) + ")";
        if (n.start > n.end || n.end > text.size()) return where + " lies outside the text";
        std::uint32_t previous_end = n.start;
        for (NodeId c : tree.children(id)) {
            const NodeData& child = tree[c];
            const std::string child_where = std::string(node_kind_name(child.kind)) + " [" +
                                            std::to_string(child.start) + "," + std::to_string(child.end) + ")";
            if (child.start < n.start || child.end > n.end) return child_where + " sticks out of " + where;
            if (child.start < previous_end) return child_where + " overlaps or precedes its sibling in " + where;
            previous_end = child.end;
            stack.push_back(c);
        }
    }
    if (reached != tree.size()) return "nodes not reachable from the root";
    if (tree[tree.root()].start != 0 || tree[tree.root()].end != text.size()) return "document does not span the text";
    return {};
}

}  // namespace zarnu_test
