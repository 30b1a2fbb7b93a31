#include "languages/markdown/prose/blocks.hpp"

#include <algorithm>
#include <optional>

#include "core/utf8.hpp"
#include "languages/markdown/prose/measures.hpp"

namespace zarnu_markdown::prose {

namespace {

constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC

bool is_prose_block_kind(NodeKind kind) noexcept {
    return kind == NodeKind::Heading || kind == NodeKind::Paragraph || kind == NodeKind::Blockquote ||
           kind == NodeKind::AlertBlockquote;
}

// Kinds whose content never becomes a block.
bool stops_walk(NodeKind kind) noexcept {
    switch (kind) {
        case NodeKind::FencedCode:
        case NodeKind::IndentedCode:
        case NodeKind::DisplayMath:
        case NodeKind::Table:
        case NodeKind::LinkReferenceDefinition:
        case NodeKind::HtmlBlock:
        case NodeKind::YamlFrontMatter:
        case NodeKind::PlusFrontMatter:
        case NodeKind::ThematicBreak:
            return true;
        default:
            return false;
    }
}

// The replacement of a node cut out of a block's text, if it is cut out.
std::optional<SkipKind> skip_kind(NodeKind kind) noexcept {
    switch (kind) {
        case NodeKind::CodeSpan:
        case NodeKind::CodeSpanContent:
            return SkipKind::InlineCode;
        case NodeKind::HeadingMarker:
        case NodeKind::BlockquoteMarker:
        case NodeKind::AlertOpen:
        case NodeKind::AlertLabel:
        case NodeKind::AlertClose:
        case NodeKind::ListItemMarker:
        case NodeKind::TaskChecked:
        case NodeKind::TaskUnchecked:
        case NodeKind::FencedCodeText:
        case NodeKind::DisplayMath:
        case NodeKind::DisplayMathContent:
        case NodeKind::InlineMath:
        case NodeKind::InlineMathContent:
        case NodeKind::TableAlignmentRow:
        case NodeKind::TableAlignmentCell:
        case NodeKind::Autolink:
        case NodeKind::AutolinkAddress:
        case NodeKind::EmailAutolinkAddress:
        case NodeKind::LinkDestination:
        case NodeKind::LinkTitle:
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
            return SkipKind::Markup;
        default:
            return std::nullopt;
    }
}

// Pushes the children of `node` so that they pop in source order.
void push_children(const Tree& tree, NodeId node, std::vector<NodeId>& stack, std::vector<NodeId>& scratch) {
    scratch.clear();
    for (NodeId child : tree.children(node)) scratch.push_back(child);
    stack.insert(stack.end(), scratch.rbegin(), scratch.rend());
}

// Runs of white space become one space; the ends are trimmed.
std::string normalise_white_space(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    bool pending = false;
    for_each_char(raw, [&](char32_t c, std::size_t at, std::size_t length) {
        if (is_space(c)) {
            pending = !out.empty();
            return;
        }
        if (pending) out.push_back(' ');
        pending = false;
        out.append(raw.substr(at, length));
    });
    return out;
}

// The 1-based end line of a node: a node that ends at the very start of a
// line ends on the line before.
std::uint64_t end_line_of(const Tree& tree, NodeId node) {
    const Position start = tree.start_position(node);
    const Position end = tree.end_position(node);
    if (end.column > 0 || end.line <= start.line) return std::uint64_t{end.line} + 1;
    return end.line;
}

}  // namespace

NestedProseBlocks::NestedProseBlocks(const Tree& tree) : nested_(tree.size(), 0) {
    // Children come after their parent in document order, so the reverse of
    // that order sees every child before its parent.
    std::vector<NodeId> order;
    std::vector<NodeId> stack{tree.root()};
    std::vector<NodeId> scratch;
    while (!stack.empty()) {
        const NodeId node = stack.back();
        stack.pop_back();
        order.push_back(node);
        push_children(tree, node, stack, scratch);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        char nested = 0;
        for (NodeId child : tree.children(*it)) {
            if (nested_[child] != 0 || is_prose_block_kind(tree.kind(child))) {
                nested = 1;
                break;
            }
        }
        nested_[*it] = nested;
    }
}

void collect_skip_ranges(const Tree& tree, NodeId node, std::vector<SkipRange>& ranges) {
    std::vector<NodeId> stack{node};
    std::vector<NodeId> scratch;
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        if (const std::optional<SkipKind> kind = skip_kind(tree.kind(id))) {
            ranges.push_back({tree[id].start, tree[id].end, *kind});
            continue;
        }
        push_children(tree, id, stack, scratch);
    }
}

std::string extract_prose_text(const Tree& tree, NodeId node, std::string_view text) {
    const std::uint32_t node_start = tree[node].start;
    const std::uint32_t node_end = tree[node].end;
    if (node_end <= node_start || node_end > text.size()) return {};

    std::vector<SkipRange> ranges;
    collect_skip_ranges(tree, node, ranges);
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const SkipRange& a, const SkipRange& b) { return a.start < b.start; });
    std::vector<SkipRange> merged;
    for (const SkipRange& r : ranges) {
        if (!merged.empty() && r.start <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, r.end);
            if (r.kind == SkipKind::InlineCode) merged.back().kind = SkipKind::InlineCode;
        } else {
            merged.push_back(r);
        }
    }

    std::string raw;
    raw.reserve(node_end - node_start);
    const auto append_source = [&](std::uint32_t from, std::uint32_t to) {
        const std::string_view piece = text.substr(from, to - from);
        if (zarnu_core::utf8::is_valid(piece)) raw.append(piece);
    };
    std::uint32_t pos = node_start;
    for (const SkipRange& r : merged) {
        const std::uint32_t start = std::clamp(r.start, node_start, node_end);
        const std::uint32_t end = std::clamp(r.end, node_start, node_end);
        if (pos < start) append_source(pos, start);
        raw.append(r.kind == SkipKind::InlineCode ? kObjectReplacement : std::string_view(" "));
        pos = std::max(pos, end);
    }
    if (pos < node_end) append_source(pos, node_end);
    return normalise_white_space(raw);
}

void walk(const Tree& tree, NodeId node, std::string_view text, std::vector<ProseBlock>& blocks) {
    std::optional<NestedProseBlocks> nested;  // worked out at the first list item body
    const auto make_block = [&](NodeId id, BlockKind kind) {
        std::string block_text = extract_prose_text(tree, id, text);
        if (block_text.empty()) return;
        blocks.push_back({std::move(block_text), std::uint64_t{tree.start_line(id)} + 1, end_line_of(tree, id), kind});
    };
    std::vector<NodeId> stack{node};
    std::vector<NodeId> scratch;
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const NodeKind kind = tree.kind(id);
        if (kind == NodeKind::Heading || kind == NodeKind::Paragraph) {
            make_block(id, kind == NodeKind::Heading ? BlockKind::Heading : BlockKind::Paragraph);
            continue;
        }
        if (kind == NodeKind::ListItemBody) {
            if (!nested) nested.emplace(tree);
            if (!nested->has_nested_prose_block(id)) {
                make_block(id, BlockKind::ListItemBody);
                continue;
            }
        }
        if (stops_walk(kind)) continue;
        push_children(tree, id, stack, scratch);
    }
}

}  // namespace zarnu_markdown::prose
