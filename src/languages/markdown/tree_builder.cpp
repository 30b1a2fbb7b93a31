// Builds the syntax tree from the block structure: one walk over the blocks
// in document order that adds their nodes, parses the inline content of each
// leaf, cuts prose text into word tokens, and finally places the block quote
// markers in the innermost nodes that hold them. All walks use explicit
// stacks.
#include "languages/markdown/tree_builder.hpp"

#include <algorithm>

#include "languages/markdown/content.hpp"
#include "languages/markdown/inline_parser.hpp"
#include "languages/markdown/table_rows.hpp"
#include "languages/markdown/text_chars.hpp"
#include "languages/markdown/word_tokens.hpp"

namespace zarnu_markdown {

using detail::Block;
using detail::BlockId;
using detail::InlineKind;
using detail::InlineNode;
using detail::kNoBlock;
using detail::Segment;

namespace {

constexpr std::string_view kAlertLabels[] = {"NOTE", "TIP", "IMPORTANT", "WARNING", "CAUTION"};

}  // namespace

class TreeBuilder {
public:
    TreeBuilder(std::string_view source, detail::BlockTree&& blocks, const ParseOptions& options)
        : src_(source), blocks_(std::move(blocks)), options_(options), inline_(blocks_, options) {}

    Tree build() {
        tree_.line_starts_ = std::move(blocks_.line_starts);
        // About one node per five bytes of prose; growing past it is fine.
        tree_.nodes_.reserve(src_.size() / 5 + 16);
        last_child_.reserve(src_.size() / 5 + 16);
        const NodeId root = add(NodeKind::Document, 0, static_cast<std::uint32_t>(src_.size()), kNoNode);
        walk_blocks(root);
        place_markers();
        tree_.definitions_ = std::move(blocks_.definitions);
        tree_.footnotes_ = std::move(blocks_.footnotes);
        return std::move(tree_);
    }

private:
    std::string_view src_;
    detail::BlockTree blocks_;
    const ParseOptions& options_;
    detail::InlineParser inline_;
    Tree tree_;
    std::vector<NodeId> last_child_;
    detail::Content content_;
    std::vector<detail::WordToken> tokens_;
    std::vector<Range> cells_;

    Block& block(BlockId id) { return blocks_.blocks[id]; }

    NodeId add(NodeKind kind, std::uint32_t start, std::uint32_t end, NodeId parent, std::uint8_t level = 0,
               std::uint8_t flags = 0) {
        const auto id = static_cast<NodeId>(tree_.nodes_.size());
        NodeData n;
        n.kind = kind;
        n.heading_level = level;
        n.flags = flags;
        n.start = start;
        n.end = std::max(start, end);
        tree_.nodes_.push_back(n);
        last_child_.push_back(kNoNode);
        if (parent != kNoNode) {
            if (last_child_[parent] == kNoNode) {
                tree_.nodes_[parent].first_child = id;
            } else {
                tree_.nodes_[last_child_[parent]].next_sibling = id;
            }
            last_child_[parent] = id;
        }
        return id;
    }

    // Document order walk; a frame holds the next block child to emit and the
    // node its nodes go under.
    void walk_blocks(NodeId root) {
        struct Frame {
            BlockId next;
            NodeId node;
        };
        std::vector<Frame> stack{{block(0).first_child, root}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == kNoBlock) {
                stack.pop_back();
                continue;
            }
            const BlockId id = f.next;
            const NodeId parent = f.node;
            f.next = block(id).next;
            const NodeId inner = emit_block(id, parent);
            if (inner != kNoNode && block(id).first_child != kNoBlock) stack.push_back({block(id).first_child, inner});
        }
    }

    Range segment_range(const Block& b) const {
        const Segment& first = blocks_.segments[b.seg_first];
        const Segment& last = blocks_.segments[b.seg_first + b.seg_count - 1];
        const std::uint32_t end = text_chars::trim_end_spaces(src_, last.start, last.end);
        return {first.start, std::max(end, first.start)};
    }

    void load_content(const Block& b) {
        content_.clear();
        for (std::uint32_t i = 0; i < b.seg_count; ++i) {
            const Segment& s = blocks_.segments[b.seg_first + i];
            content_.append_line(src_, s.start, s.end);
        }
        content_.trim_end();
    }

    NodeId emit_block(BlockId id, NodeId parent) {
        Block& b = block(id);
        switch (b.kind) {
            case NodeKind::Blockquote:
                return emit_blockquote(id, parent);
            case NodeKind::List: {
                std::uint8_t flags = b.list.ordered ? kFlagOrdered : 0;
                if (b.list.tight) flags |= kFlagTight;
                return add(NodeKind::List, b.start, b.end, parent, 0, flags);
            }
            case NodeKind::ListItem:
                return emit_list_item(id, parent);
            case NodeKind::FootnoteDefinition: {
                const NodeId node = add(NodeKind::FootnoteDefinition, b.start, b.end, parent);
                blocks_.footnotes[b.definition].node = node;
                return node;
            }
            case NodeKind::Paragraph:
                emit_paragraph(id, parent);
                return kNoNode;
            case NodeKind::Heading:
                emit_heading(id, parent);
                return kNoNode;
            case NodeKind::FencedCode:
            case NodeKind::IndentedCode:
                emit_code(id, parent);
                return kNoNode;
            case NodeKind::DisplayMath: {
                const NodeId node = add(NodeKind::DisplayMath, b.start, b.end, parent);
                add(NodeKind::DisplayMathMarker, b.fence_open.start, b.fence_open.end, node);
                if (b.seg_count > 0) {
                    add(NodeKind::DisplayMathContent, blocks_.segments[b.seg_first].start,
                        blocks_.segments[b.seg_first + b.seg_count - 1].end, node);
                }
                if (!b.fence_close.empty()) add(NodeKind::DisplayMathMarker, b.fence_close.start, b.fence_close.end, node);
                return kNoNode;
            }
            case NodeKind::HtmlBlock:
                emit_html_block(id, parent);
                return kNoNode;
            case NodeKind::Table:
                emit_table(id, parent);
                return kNoNode;
            case NodeKind::LinkReferenceDefinition: {
                const NodeId node = add(NodeKind::LinkReferenceDefinition, b.start, b.end, parent);
                LinkDefinition& def = blocks_.definitions[b.definition];
                def.node = node;
                if (!def.destination.empty()) add(NodeKind::LinkDestination, def.destination.start, def.destination.end, node);
                if (!def.title.empty()) add(NodeKind::LinkTitle, def.title.start, def.title.end, node);
                return kNoNode;
            }
            default:
                add(b.kind, b.start, b.end, parent);
                return kNoNode;
        }
    }

    NodeId emit_blockquote(BlockId id, NodeId parent) {
        const BlockId first = block(id).first_child;
        if (options_.extensions && first != kNoBlock) {
            Block& p = block(first);
            if (p.kind == NodeKind::Paragraph && !p.dropped && p.seg_count > 0 && p.start_line == block(id).start_line) {
                Segment& s = blocks_.segments[p.seg_first];
                const std::uint32_t end = text_chars::trim_end_spaces(src_, s.start, s.end);
                const std::string_view line = src_.substr(s.start, end - s.start);
                if (line.size() > 3 && line.starts_with("[!") && line.ends_with("]")) {
                    const std::string_view label = line.substr(2, line.size() - 3);
                    for (std::string_view known : kAlertLabels) {
                        if (!text_chars::equals_ignoring_ascii_case(label, known)) continue;
                        const Block& q = block(id);
                        const NodeId node = add(NodeKind::AlertBlockquote, q.start, q.end, parent);
                        add(NodeKind::AlertOpen, s.start, s.start + 2, node);
                        add(NodeKind::AlertLabel, s.start + 2, end - 1, node);
                        add(NodeKind::AlertClose, end - 1, end, node);
                        ++p.seg_first;
                        if (--p.seg_count == 0) p.dropped = true;
                        return node;
                    }
                }
            }
        }
        const Block& q = block(id);
        return add(NodeKind::Blockquote, q.start, q.end, parent);
    }

    NodeId emit_list_item(BlockId id, NodeId parent) {
        const Block& item = block(id);
        const NodeId node = add(NodeKind::ListItem, item.start, item.end, parent);
        add(NodeKind::ListItemMarker, item.list.marker.start, item.list.marker.end, node);
        if (item.first_child == kNoBlock) return kNoNode;
        const std::uint32_t item_end = item.end;
        std::uint32_t body_start = block(item.first_child).start;
        NodeKind checkbox = NodeKind::Document;
        std::uint32_t checkbox_start = 0;
        Block& first = block(item.first_child);
        if (options_.extensions && first.kind == NodeKind::Paragraph && !first.dropped && first.seg_count > 0) {
            Segment& s = blocks_.segments[first.seg_first];
            const std::string_view line = src_.substr(s.start, s.end - s.start);
            if (line.size() > 4 && line[0] == '[' && line[2] == ']' && text_chars::is_space_or_tab(line[3]) &&
                (line[1] == ' ' || line[1] == 'x' || line[1] == 'X')) {
                std::uint32_t rest = 4;
                while (rest < line.size() && text_chars::is_space_or_tab(line[rest])) ++rest;
                if (rest < line.size()) {
                    checkbox = line[1] == ' ' ? NodeKind::TaskUnchecked : NodeKind::TaskChecked;
                    checkbox_start = s.start;
                    body_start = s.start;
                    s.start += rest;
                    first.start = s.start;
                }
            }
        }
        const NodeId body = add(NodeKind::ListItemBody, body_start, item_end, node);
        if (checkbox != NodeKind::Document) add(checkbox, checkbox_start, checkbox_start + 3, body);
        return body;
    }

    bool in_tight_item(const Block& b) {
        if (b.parent == kNoBlock) return false;
        const Block& parent = block(b.parent);
        return parent.kind == NodeKind::ListItem && block(parent.parent).list.tight;
    }

    void emit_paragraph(BlockId id, NodeId parent) {
        const Block& p = block(id);
        if (p.dropped || p.seg_count == 0) return;
        const Range r = segment_range(p);
        NodeId target = parent;
        if (!in_tight_item(p)) target = add(NodeKind::Paragraph, r.start, r.end, parent);
        load_content(p);
        emit_inline(target);
    }

    void emit_heading(BlockId id, NodeId parent) {
        const Block& h = block(id);
        const bool two_line = h.marker_open.start > h.start;
        const NodeId node = add(NodeKind::Heading, h.start, h.end, parent, h.level, two_line ? kFlagTwoLine : 0);
        if (!two_line) add(NodeKind::HeadingMarker, h.marker_open.start, h.marker_open.end, node);
        if (h.seg_count > 0) {
            const Range r = segment_range(h);
            const NodeId content = add(NodeKind::HeadingContent, r.start, r.end, node);
            load_content(h);
            emit_inline(content);
        }
        const Block& again = block(id);
        if (two_line) {
            add(NodeKind::HeadingMarker, again.marker_open.start, again.marker_open.end, node);
        } else if (!again.marker_close.empty()) {
            add(NodeKind::HeadingMarker, again.marker_close.start, again.marker_close.end, node);
        }
    }

    void emit_code(BlockId id, NodeId parent) {
        const Block& c = block(id);
        const bool fenced = c.kind == NodeKind::FencedCode;
        const NodeId node = add(c.kind, c.start, c.end, parent);
        CodeBlock entry;
        entry.node = node;
        entry.fenced = fenced;
        if (fenced) entry.info = c.info;
        entry.first_line = static_cast<std::uint32_t>(tree_.code_lines_.size());
        entry.line_count = c.seg_count;
        for (std::uint32_t i = 0; i < c.seg_count; ++i) tree_.code_lines_.push_back(blocks_.segments[c.seg_first + i]);
        tree_.code_blocks_.push_back(entry);
        if (c.seg_count > 0) {
            const std::uint32_t start = blocks_.segments[c.seg_first].start;
            const std::uint32_t end = blocks_.segments[c.seg_first + c.seg_count - 1].end;
            add(fenced ? NodeKind::FencedCodeText : NodeKind::IndentedCodeText, start, end, node);
        }
    }

    void emit_html_block(BlockId id, NodeId parent) {
        const Block& h = block(id);
        const NodeId node = add(NodeKind::HtmlBlock, h.start, h.end, parent);
        if (h.seg_count == 0) return;
        content_.clear();
        for (std::uint32_t i = 0; i < h.seg_count; ++i) {
            const Segment& s = blocks_.segments[h.seg_first + i];
            content_.append_line(src_, s.start, s.end);
        }
        const std::string_view text = content_.text();
        detail::ScanMemo memo;
        std::uint32_t pos = 0;
        while (pos < text.size()) {
            const auto found = text.find('<', pos);
            if (found == std::string_view::npos) break;
            pos = static_cast<std::uint32_t>(found);
            const detail::HtmlPiece piece = detail::scan_html_piece(text, pos, memo);
            if (piece.end == 0) {
                ++pos;
                continue;
            }
            add(piece.kind, content_.to_source(pos), content_.to_source(piece.end), node);
            pos = piece.end;
        }
    }

    void emit_table(BlockId id, NodeId parent) {
        const Block& t = block(id);
        const NodeId node = add(NodeKind::Table, t.start, t.end, parent);
        std::size_t columns = 0;
        for (std::uint32_t row = 0; row < t.seg_count; ++row) {
            const Segment s = blocks_.segments[block(id).seg_first + row];
            Range line{text_chars::trim_start_spaces(src_, s.start, s.end), 0};
            line.end = text_chars::trim_end_spaces(src_, line.start, s.end);
            detail::split_table_row(src_, line, cells_);
            if (row == 1) {
                const NodeId alignment = add(NodeKind::TableAlignmentRow, line.start, line.end, node);
                for (const Range& cell : cells_) add(NodeKind::TableAlignmentCell, cell.start, cell.end, alignment);
                continue;
            }
            if (row == 0) columns = cells_.size();
            const NodeId row_node = add(row == 0 ? NodeKind::TableHead : NodeKind::TableRow, line.start, line.end, node);
            // Cells past the header's count are not part of the table.
            const std::vector<Range> cells(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(columns, cells_.size())));
            for (const Range& cell : cells) {
                const NodeId cell_node = add(NodeKind::TableCell, cell.start, cell.end, row_node);
                if (cell.empty()) continue;
                content_.clear();
                content_.append_line(src_, cell.start, cell.end);
                emit_inline(cell_node);
            }
        }
    }

    void record_use(NodeId node, LinkUseKind kind, bool image, Range destination, Range title,
                    std::uint32_t definition) {
        LinkUse use;
        use.node = node;
        use.kind = kind;
        use.image = image;
        use.destination = destination;
        use.title = title;
        use.definition = definition;
        tree_.link_uses_.push_back(use);
    }

    Range map(Range r) const { return {content_.to_source(r.start), content_.to_source(r.end)}; }

    void emit_tokens(std::uint32_t start, std::uint32_t end, NodeId parent) {
        if (end <= start) return;
        tokens_.clear();
        detail::tokenize(content_.text(), start, end, tokens_);
        for (const auto& t : tokens_) add(t.kind, content_.to_source(t.start), content_.to_source(t.end), parent);
    }

    // Adds the inline content in content_ under `parent`.
    void emit_inline(NodeId parent) {
        const auto to_source = [this](std::uint32_t v) { return content_.to_source(v); };
        inline_.parse(content_.text(), to_source);
        const std::vector<InlineNode>& in = inline_.nodes();
        struct Frame {
            std::uint32_t next;   // next inline child to emit
            NodeId node;          // where its nodes go
            std::uint32_t depth;  // inline spans above
            std::uint32_t gap;    // flattened span: where uncovered text resumes, else kNone
            std::uint32_t gap_end;
        };
        std::vector<Frame> stack{{in[0].first, parent, 0, kNone, 0}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == kNone) {
                if (f.gap != kNone) emit_tokens(f.gap, f.gap_end, f.node);
                stack.pop_back();
                continue;
            }
            const std::uint32_t i = f.next;
            const InlineNode& n = in[i];
            if (f.gap != kNone) {
                emit_tokens(f.gap, n.start, f.node);
                f.gap = n.end;
            }
            if (n.kind == InlineKind::Text) {
                // Join the run of adjacent text nodes.
                std::uint32_t end = n.end;
                std::uint32_t j = n.next;
                while (j != kNone && in[j].kind == InlineKind::Text && in[j].start == end) {
                    end = in[j].end;
                    j = in[j].next;
                }
                f.next = j;
                if (f.gap != kNone) f.gap = end;
                emit_tokens(n.start, end, f.node);
                continue;
            }
            f.next = n.next;
            const NodeId at = f.node;
            const std::uint32_t depth = f.depth;
            const Range whole = map({n.start, n.end});
            switch (n.kind) {
                case InlineKind::HardBreak:
                    add(NodeKind::HardBreak, whole.start, whole.end, at);
                    break;
                case InlineKind::Code: {
                    const NodeId code = add(NodeKind::CodeSpan, whole.start, whole.end, at);
                    const Range inner = map(n.inner);
                    add(NodeKind::CodeSpanContent, inner.start, inner.end, code);
                    break;
                }
                case InlineKind::Math: {
                    const NodeId math = add(NodeKind::InlineMath, whole.start, whole.end, at);
                    const Range inner = map(n.inner);
                    add(NodeKind::InlineMathContent, inner.start, inner.end, math);
                    break;
                }
                case InlineKind::DisplayMath: {
                    const NodeId math = add(NodeKind::DisplayMath, whole.start, whole.end, at);
                    const Range inner = map(n.inner);
                    add(NodeKind::DisplayMathMarker, whole.start, inner.start, math);
                    add(NodeKind::DisplayMathContent, inner.start, inner.end, math);
                    add(NodeKind::DisplayMathMarker, inner.end, whole.end, math);
                    break;
                }
                case InlineKind::Html: {
                    const NodeId html = add(NodeKind::InlineHtml, whole.start, whole.end, at);
                    add(n.html_piece, whole.start, whole.end, html);
                    break;
                }
                case InlineKind::Autolink:
                case InlineKind::EmailAutolink: {
                    const bool email = n.kind == InlineKind::EmailAutolink;
                    const NodeId link = add(NodeKind::Autolink, whole.start, whole.end, at);
                    const Range address = map({n.start + 1, n.end - 1});
                    add(email ? NodeKind::EmailAutolinkAddress : NodeKind::AutolinkAddress, address.start, address.end,
                        link);
                    record_use(link, email ? LinkUseKind::EmailAutolink : LinkUseKind::Autolink, false, address, {},
                               kNone);
                    break;
                }
                case InlineKind::WikiLink: {
                    const NodeId link = add(NodeKind::WikiLink, whole.start, whole.end, at);
                    const Range target = map(n.destination);
                    if (!(n.destination == n.inner)) add(NodeKind::LinkDestination, target.start, target.end, link);
                    const Range shown = map(n.inner);
                    const NodeId label = add(NodeKind::LinkLabel, shown.start, shown.end, link);
                    emit_tokens(n.inner.start, n.inner.end, label);
                    record_use(link, LinkUseKind::Wiki, false, target, {}, kNone);
                    break;
                }
                case InlineKind::FootnoteReference: {
                    const NodeId ref = add(NodeKind::FootnoteReference, whole.start, whole.end, at);
                    record_use(ref, LinkUseKind::Footnote, false, map(n.destination), {}, n.definition);
                    break;
                }
                case InlineKind::Emphasis:
                case InlineKind::Strong:
                case InlineKind::Strikethrough:
                case InlineKind::Link:
                case InlineKind::Image: {
                    if (depth >= kMaxInlineDepth) {
                        // Too deep: the span's own markers become text.
                        stack.push_back({n.first, at, depth, n.start, n.end});
                        break;
                    }
                    if (n.kind == InlineKind::Link || n.kind == InlineKind::Image) {
                        const bool image = n.kind == InlineKind::Image;
                        const NodeId link = add(image ? NodeKind::Image : NodeKind::Link, whole.start, whole.end, at);
                        const Range text = map(n.inner);
                        const NodeId label = add(NodeKind::LinkLabel, text.start, text.end, link);
                        const Range destination = map(n.destination);
                        const Range title = map(n.title);
                        if (n.link_kind == LinkUseKind::Inline) {
                            if (!n.destination.empty()) add(NodeKind::LinkDestination, destination.start, destination.end, link);
                            if (!n.title.empty()) add(NodeKind::LinkTitle, title.start, title.end, link);
                        }
                        record_use(link, n.link_kind, image, destination,
                                   n.link_kind == LinkUseKind::Inline ? title : Range{}, n.definition);
                        stack.push_back({n.first, label, depth + 1, kNone, 0});
                        break;
                    }
                    const NodeKind kind = n.kind == InlineKind::Emphasis ? NodeKind::Emphasis
                                          : n.kind == InlineKind::Strong ? NodeKind::Strong
                                                                         : NodeKind::Strikethrough;
                    const NodeId span = add(kind, whole.start, whole.end, at);
                    stack.push_back({n.first, span, depth + 1, kNone, 0});
                    break;
                }
                default:
                    break;
            }
        }
    }

    // Puts each block quote marker under the innermost node whose range holds
    // it, in source order among that node's children.
    void place_markers() {
        const auto& markers = blocks_.markers;
        if (markers.empty()) return;
        auto& nodes = tree_.nodes_;
        struct Frame {
            NodeId node;
            NodeId prev;
            NodeId cur;
        };
        std::size_t next = 0;
        auto insert = [&](Frame& f) {
            const auto id = static_cast<NodeId>(nodes.size());
            NodeData m;
            m.kind = NodeKind::BlockquoteMarker;
            m.start = markers[next].start;
            m.end = markers[next].end;
            if (f.prev == kNoNode) {
                m.next_sibling = nodes[f.node].first_child;
                nodes.push_back(m);
                nodes[f.node].first_child = id;
            } else {
                m.next_sibling = nodes[f.prev].next_sibling;
                nodes.push_back(m);
                nodes[f.prev].next_sibling = id;
            }
            f.prev = id;
            ++next;
        };
        std::vector<Frame> stack{{0, kNoNode, nodes[0].first_child}};
        while (!stack.empty() && next < markers.size()) {
            Frame& f = stack.back();
            const detail::BlockMarker& m = markers[next];
            if (f.cur == kNoNode) {
                if (m.end <= nodes[f.node].end || stack.size() == 1) {
                    insert(f);
                } else {
                    stack.pop_back();
                }
                continue;
            }
            const NodeData c = nodes[f.cur];
            if (m.start < c.start) {
                insert(f);
            } else if (m.end <= c.end && c.first_child != kNoNode) {
                const NodeId inside = f.cur;
                f.prev = f.cur;
                f.cur = c.next_sibling;
                stack.push_back({inside, kNoNode, c.first_child});
            } else if (m.end <= c.end) {
                // A childless node that holds the marker gets it as its child.
                const NodeId inside = f.cur;
                f.prev = f.cur;
                f.cur = c.next_sibling;
                stack.push_back({inside, kNoNode, kNoNode});
            } else {
                f.prev = f.cur;
                f.cur = c.next_sibling;
            }
        }
    }
};

Tree build_tree(std::string_view source, detail::BlockTree&& blocks, const ParseOptions& options) {
    TreeBuilder builder(source, std::move(blocks), options);
    return builder.build();
}

}  // namespace zarnu_markdown
