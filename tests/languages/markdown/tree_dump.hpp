#pragma once
// A readable dump of a Markdown syntax tree for the tests: one node per line,
// indented by depth, with its kind, heading level and flags, byte range, and
// the text of leaves.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "languages/markdown/tree.hpp"

namespace zarnu_test {

inline std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out.push_back(c);
        }
    }
    return out + "\"";
}

// "kind [start,end)" with "level=N", "two_line", "ordered", "tight" where
// they apply, and the text of a node without children.
inline std::string describe(const zarnu_markdown::Tree& tree, zarnu_markdown::NodeId id, std::string_view text) {
    using namespace zarnu_markdown;
    const NodeData& n = tree[id];
    std::string line(node_kind_name(n.kind));
    if (n.heading_level != 0) line += " level=" + std::to_string(n.heading_level);
    if ((n.flags & kFlagTwoLine) != 0) line += " two_line";
    if ((n.flags & kFlagOrdered) != 0) line += " ordered";
    if ((n.flags & kFlagTight) != 0) line += " tight";
    line += " [" + std::to_string(n.start) + "," + std::to_string(n.end) + ")";
    if (n.first_child == kNoNode && n.end <= text.size()) line += " " + quoted(text.substr(n.start, n.end - n.start));
    return line;
}

inline std::string dump_tree(const zarnu_markdown::Tree& tree, std::string_view text) {
    using namespace zarnu_markdown;
    std::string out;
    std::vector<std::pair<NodeId, int>> stack{{tree.root(), 0}};
    while (!stack.empty()) {
        const auto [id, depth] = stack.back();
        stack.pop_back();
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += describe(tree, id, text);
        out.push_back('\n');
        std::vector<NodeId> children(tree.children(id).begin(), tree.children(id).end());
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, depth + 1});
    }
    return out;
}

}  // namespace zarnu_test
