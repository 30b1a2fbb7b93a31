#include "languages/markdown/prose/blocks_stripped_kinds.hpp"

namespace zarnu_markdown::prose::blocks_stripped_kinds {

void walk(const Tree& tree, NodeId node, Kinds& kinds) {
    std::vector<NodeId> stack{node};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        switch (tree.kind(id)) {
            case NodeKind::FencedCode:
            case NodeKind::IndentedCode:
            case NodeKind::CodeSpan: kinds.code = true; break;
            case NodeKind::YamlFrontMatter:
            case NodeKind::PlusFrontMatter: kinds.frontmatter = true; break;
            case NodeKind::HtmlBlock:
            case NodeKind::InlineHtml: kinds.html = true; break;
            case NodeKind::DisplayMath:
            case NodeKind::InlineMath: kinds.math = true; break;
            case NodeKind::Table: kinds.table = true; break;
            default: break;
        }
        // Every node is visited; the order does not matter here.
        for (NodeId child : tree.children(id)) stack.push_back(child);
    }
}

std::vector<std::string> names(const Kinds& kinds) {
    std::vector<std::string> out;
    if (kinds.code) out.emplace_back("code");
    if (kinds.frontmatter) out.emplace_back("frontmatter");
    if (kinds.html) out.emplace_back("html");
    if (kinds.math) out.emplace_back("math");
    if (kinds.table) out.emplace_back("table");
    return out;
}

}  // namespace zarnu_markdown::prose::blocks_stripped_kinds
