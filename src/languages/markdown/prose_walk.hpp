#pragma once
// The walk that the grounding, filler and placeholder routines share: nodes
// in document order with an inside-prose flag, on an explicit stack.
#include <utility>
#include <vector>

#include "languages/markdown/tree.hpp"

namespace zarnu_markdown {

// Visits `start` and the nodes below it in document order. `visit(node,
// inside)` sees each node with its flag and returns whether to descend; the
// children of a node are visited with the flag set when it was set for the
// node or `container(kind)` holds.
template <typename Visit, typename Container>
void walk_with_prose_flag(const Tree& tree, NodeId start, bool inside, Container container, Visit visit) {
    std::vector<std::pair<NodeId, bool>> stack{{start, inside}};
    std::vector<NodeId> children;
    while (!stack.empty()) {
        const auto [node, flag] = stack.back();
        stack.pop_back();
        if (!visit(node, flag)) continue;
        const bool child_flag = flag || container(tree.kind(node));
        children.clear();
        for (NodeId child : tree.children(node)) children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, child_flag);
    }
}

// What the prose walks never enter: code blocks, math, HTML, front matter,
// autolinks with their addresses, link destinations and titles, and the
// table alignment row. (Each walk decides about inline code spans itself.)
inline bool is_outside_prose(NodeKind kind) noexcept {
    switch (kind) {
        case NodeKind::FencedCode:
        case NodeKind::FencedCodeText:
        case NodeKind::IndentedCode:
        case NodeKind::IndentedCodeText:
        case NodeKind::DisplayMath:
        case NodeKind::InlineMath:
        case NodeKind::HtmlBlock:
        case NodeKind::InlineHtml:
        case NodeKind::HtmlOpenTag:
        case NodeKind::HtmlCloseTag:
        case NodeKind::HtmlComment:
        case NodeKind::HtmlCdata:
        case NodeKind::HtmlProcessingInstruction:
        case NodeKind::HtmlDeclaration:
        case NodeKind::YamlFrontMatter:
        case NodeKind::PlusFrontMatter:
        case NodeKind::Autolink:
        case NodeKind::AutolinkAddress:
        case NodeKind::EmailAutolinkAddress:
        case NodeKind::LinkDestination:
        case NodeKind::LinkTitle:
        case NodeKind::TableAlignmentRow:
        case NodeKind::TableAlignmentCell:
            return true;
        default:
            return false;
    }
}

inline bool is_word_token(NodeKind kind) noexcept {
    return kind == NodeKind::WordPlain || kind == NodeKind::WordIdentifierLike || kind == NodeKind::WordVersionLike ||
           kind == NodeKind::WordPathLike;
}

}  // namespace zarnu_markdown
