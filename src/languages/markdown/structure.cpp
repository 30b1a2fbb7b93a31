#include "languages/markdown/structure.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "core/ascii.hpp"
#include "languages/markdown/artifacts.hpp"
#include "languages/markdown/fence_hook.hpp"
#include "languages/markdown/grounding.hpp"
#include "languages/markdown/links.hpp"
#include "languages/markdown/prose_walk.hpp"

namespace zarnu_markdown::structure {

namespace {

// Line classes; a line takes the first class painted on it, in this order.
enum class LineClass : std::uint8_t { None, Code, Diagram, Table, Math, Html, FrontMatter };

struct LineSpan {
    LineClass line_class;
    std::uint64_t first;  // from 1
    std::uint64_t last;
};

// Markup that counts as a Halstead operator, by node kind.
bool is_operator_kind(NodeKind kind) noexcept {
    switch (kind) {
        case NodeKind::Heading:
        case NodeKind::Blockquote:
        case NodeKind::AlertBlockquote:
        case NodeKind::List:
        case NodeKind::ListItem:
        case NodeKind::TaskChecked:
        case NodeKind::TaskUnchecked:
        case NodeKind::FencedCode:
        case NodeKind::IndentedCode:
        case NodeKind::DisplayMath:
        case NodeKind::Table:
        case NodeKind::TableHead:
        case NodeKind::TableRow:
        case NodeKind::TableCell:
        case NodeKind::LinkReferenceDefinition:
        case NodeKind::FootnoteDefinition:
        case NodeKind::HtmlBlock:
        case NodeKind::ThematicBreak:
        case NodeKind::Emphasis:
        case NodeKind::Strong:
        case NodeKind::Strikethrough:
        case NodeKind::CodeSpan:
        case NodeKind::InlineMath:
        case NodeKind::Link:
        case NodeKind::Image:
        case NodeKind::Autolink:
        case NodeKind::WikiLink:
        case NodeKind::FootnoteReference:
        case NodeKind::InlineHtml:
        case NodeKind::HardBreak:
        case NodeKind::YamlFrontMatter:
        case NodeKind::PlusFrontMatter:
            return true;
        default:
            return false;
    }
}

// Nodes whose text is one Halstead operand, with a prefix that keeps the
// kinds apart.
std::string_view operand_prefix(NodeKind kind) noexcept {
    switch (kind) {
        case NodeKind::CodeSpanContent:
            return "`";
        case NodeKind::InlineMathContent:
        case NodeKind::DisplayMathContent:
            return "$";
        case NodeKind::LinkDestination:
        case NodeKind::AutolinkAddress:
        case NodeKind::EmailAutolinkAddress:
            return "<";
        default:
            return {};
    }
}

bool is_container(NodeKind kind) noexcept {
    return kind == NodeKind::List || kind == NodeKind::Blockquote || kind == NodeKind::AlertBlockquote ||
           kind == NodeKind::FootnoteDefinition;
}

bool is_anchor_kind(NodeKind kind) noexcept {
    switch (kind) {
        case NodeKind::Link:
        case NodeKind::Image:
        case NodeKind::Autolink:
        case NodeKind::WikiLink:
        case NodeKind::CodeSpan:
        case NodeKind::InlineMath:
        case NodeKind::WordIdentifierLike:
        case NodeKind::WordPathLike:
        case NodeKind::WordVersionLike:
            return true;
        default:
            return false;
    }
}

bool is_blank_line(std::string_view line) noexcept {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; });
}

class Walker {
public:
    Walker(const Tree& tree, std::string_view text)
        : tree_(tree), text_(text), parent_(tree.size(), kNoNode), previous_(tree.size(), kNoNode) {}

    StructureFacts run() {
        out_.loc.dloc = document_lines(tree_, text_);
        prepare_sections();
        const grounding::SectionLocator locator(out_.sections);
        locator_ = &locator;
        for (std::size_t i = 0; i < tree_.code_blocks().size(); ++i) code_block_of_[tree_.code_blocks()[i].node] = i;
        for (const LinkUse& use : tree_.link_uses()) {
            if (use.image) image_use_of_[use.node] = &use;
        }
        walk();
        out_.halstead.operators_distinct =
            punctuation_.size() + static_cast<std::uint64_t>(std::count(operator_kinds_.begin(), operator_kinds_.end(), true));
        out_.halstead.operands_distinct = operands_.size();
        count_lines();
        return std::move(out_);
    }

private:
    struct Frame {
        NodeId node = kNoNode;  // kNoNode from visit: do not descend
        std::uint32_t containers = 0;  // enclosing lists, block quotes and footnote definitions
        std::uint32_t lists = 0;
        bool in_heading = false;
        std::uint32_t paragraph = kNone;  // index into out_.paragraphs, or kNone
    };

    std::uint64_t first_line(NodeId id) const { return std::uint64_t{tree_.start_line(id)} + 1; }
    std::uint64_t last_line(NodeId id) const {
        const NodeData& n = tree_[id];
        return std::uint64_t{n.end > n.start ? tree_.position(n.end - 1).line : tree_.start_line(id)} + 1;
    }
    std::string_view source(NodeId id) const {
        const NodeData& n = tree_[id];
        return n.start <= n.end && n.end <= text_.size() ? text_.substr(n.start, n.end - n.start) : std::string_view{};
    }

    void prepare_sections() {
        std::vector<NodeId> headings;
        for (NodeId id = 0; id < tree_.size(); ++id) {
            if (tree_.kind(id) == NodeKind::Heading) headings.push_back(id);
        }
        std::stable_sort(headings.begin(), headings.end(),
                         [&](NodeId a, NodeId b) { return tree_[a].start < tree_[b].start; });
        std::vector<HeadingLine> lines;
        lines.reserve(headings.size());
        for (NodeId h : headings) lines.push_back({std::max<std::uint8_t>(tree_[h].heading_level, 1), first_line(h)});
        const std::uint32_t first_heading = headings.empty() ? kNone : tree_[headings.front()].start;
        bool preamble = false;
        for (NodeId child : tree_.children(tree_.root())) {
            const NodeKind kind = tree_.kind(child);
            if (kind == NodeKind::YamlFrontMatter || kind == NodeKind::PlusFrontMatter) continue;
            if (tree_[child].start < first_heading) preamble = true;
            break;
        }
        out_.headings = headings.size();
        out_.sections = build_sections(lines, preamble, out_.loc.dloc);
        out_.heading_skips = count_heading_skips(out_.sections);
    }

    void walk() {
        std::vector<Frame> stack{Frame{tree_.root()}};
        std::vector<NodeId> children;
        while (!stack.empty()) {
            const Frame f = stack.back();
            stack.pop_back();
            Frame inner = visit(f);
            if (inner.node == kNoNode) continue;
            children.clear();
            NodeId before = kNoNode;
            for (NodeId child : tree_.children(f.node)) {
                parent_[child] = f.node;
                previous_[child] = before;
                before = child;
                children.push_back(child);
            }
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                inner.node = *it;
                stack.push_back(inner);
            }
        }
    }

    // Counts one node; returns the frame for its children (node kNoNode: do
    // not descend).
    Frame visit(const Frame& f) {
        const NodeId id = f.node;
        const NodeKind kind = tree_.kind(id);
        Frame inner = f;
        if (is_operator_kind(kind)) {
            ++out_.halstead.operators_total;
            operator_kinds_[static_cast<std::size_t>(kind)] = true;
        }
        if (f.paragraph != kNone && is_anchor_kind(kind)) out_.paragraphs[f.paragraph].anchored = true;
        if (is_word_token(kind)) {
            count_word(f, id);
            return Frame{};
        }
        if (const std::string_view prefix = operand_prefix(kind); !prefix.empty()) {
            ++out_.halstead.operands_total;
            std::string key(prefix);
            key.append(source(id));
            operands_.insert(std::move(key));
            return Frame{};
        }
        switch (kind) {
            case NodeKind::Punctuation:
                ++out_.halstead.operators_total;
                punctuation_.insert(std::string(source(id)));
                return Frame{};
            case NodeKind::Heading:
                inner.in_heading = true;
                break;
            case NodeKind::Paragraph:
                inner.paragraph = static_cast<std::uint32_t>(out_.paragraphs.size());
                out_.paragraphs.emplace_back();
                break;
            case NodeKind::ListItem:
                out_.nesting_excess += f.lists > 0 ? f.lists - 1 : 0;
                break;
            case NodeKind::FencedCode:
            case NodeKind::IndentedCode:
                code_block(f, id);
                break;
            case NodeKind::Table:
                table(f, id);
                break;
            case NodeKind::DisplayMath:
                block_artifact(f, id, ArtifactKind::Math, LineClass::Math);
                break;
            case NodeKind::HtmlBlock:
                block_artifact(f, id, ArtifactKind::Html, LineClass::Html);
                break;
            case NodeKind::Image:
                image(id);
                break;
            case NodeKind::YamlFrontMatter:
            case NodeKind::PlusFrontMatter:
                spans_.push_back({LineClass::FrontMatter, first_line(id), last_line(id)});
                break;
            default:
                break;
        }
        if (is_container(kind)) {
            out_.cognitive_complexity += 1.0 + f.containers;
            ++inner.containers;
            if (kind == NodeKind::List) ++inner.lists;
        }
        return inner;
    }

    void count_word(const Frame& f, NodeId id) {
        ++out_.words;
        ++out_.halstead.operands_total;
        operands_.insert(zarnu_core::ascii_lowercase(source(id)));
        if (f.paragraph != kNone) ++out_.paragraphs[f.paragraph].words;
        if (f.in_heading) return;
        if (const auto section = locator_->locate(first_line(id))) ++out_.sections[*section].word_count;
    }

    // A paragraph, or the inline content of a tight list item, next to the
    // node (block quote markers between them do not count).
    bool has_text_beside(NodeId id) const {
        auto is_text = [&](NodeId n) {
            const NodeKind k = tree_.kind(n);
            return k == NodeKind::Paragraph || is_word_token(k);
        };
        NodeId before = previous_[id];
        while (before != kNoNode && tree_.kind(before) == NodeKind::BlockquoteMarker) before = previous_[before];
        NodeId after = tree_[id].next_sibling;
        while (after != kNoNode && tree_.kind(after) == NodeKind::BlockquoteMarker) after = tree_[after].next_sibling;
        return (before != kNoNode && is_text(before)) || (after != kNoNode && is_text(after));
    }

    ArtifactRecord& add_artifact(ArtifactKind kind, NodeId id, std::uint64_t size, LineClass line_class) {
        if (line_class != LineClass::None) spans_.push_back({line_class, first_line(id), last_line(id)});
        ArtifactRecord& a = out_.artifacts.emplace_back();
        a.kind = kind;
        a.start_line = first_line(id);
        a.size = size;
        return a;
    }

    void block_artifact(const Frame& f, NodeId id, ArtifactKind kind, LineClass line_class) {
        out_.cognitive_complexity += 1.0 + f.containers;
        ArtifactRecord& a = add_artifact(kind, id, last_line(id) - first_line(id) + 1, line_class);
        a.has_explanation = has_text_beside(id) || inline_text_beside(id);
    }

    void code_block(const Frame& f, NodeId id) {
        out_.cognitive_complexity += 1.0 + f.containers;
        const auto it = code_block_of_.find(id);
        if (it == code_block_of_.end()) return;
        const CodeBlock& block = tree_.code_blocks()[it->second];
        std::string_view info;
        if (block.fenced && block.info.start <= block.info.end && block.info.end <= text_.size()) {
            info = text_.substr(block.info.start, block.info.end - block.info.start);
        }
        const std::string_view label = fence_label(info);
        if (const auto diagram = artifacts::diagram_language(label)) {
            ++out_.diagrams;
            ArtifactRecord& a = add_artifact(ArtifactKind::Diagram, id, block.line_count, LineClass::Diagram);
            a.language_tag = std::string(label);
            a.has_label = true;
            // A caption after the label in the info string, or text beside it.
            a.has_explanation = info.size() > label.size() || has_text_beside(id);
            if (!artifacts::diagram_parses(*diagram, code_text(tree_, block, text_))) {
                ++out_.diagram_parse_errors;
            } else if (a.has_explanation) {
                ++out_.sound_diagrams;
            }
            return;
        }
        ++out_.code_blocks;
        ArtifactRecord& a = add_artifact(ArtifactKind::Code, id, block.line_count, LineClass::Code);
        if (!label.empty()) a.language_tag = std::string(label);
        a.has_label = !label.empty();
        a.has_explanation = has_text_beside(id);
        if (const auto language = fence_language_from_label(label)) {
            // The code begins on the line after the opening fence.
            const std::size_t lines_before = std::size_t{tree_.start_line(id)} + 1;
            if (const auto measured = artifacts::measure_fence(*language, code_text(tree_, block, text_), lines_before)) {
                artifacts::add_embedded_volume(out_.embedded_volume, *measured);
            }
        }
    }

    void table(const Frame& f, NodeId id) {
        std::uint64_t cells = 0;
        for (NodeId row : tree_.children(id)) {
            if (tree_.kind(row) != NodeKind::TableHead && tree_.kind(row) != NodeKind::TableRow) continue;
            for (NodeId cell : tree_.children(row)) cells += tree_.kind(cell) == NodeKind::TableCell ? 1 : 0;
        }
        out_.cognitive_complexity += 1.0 + f.containers + static_cast<double>(cells / 25);
        out_.table_cells.push_back(cells);
        ArtifactRecord& a = add_artifact(ArtifactKind::Table, id, cells, LineClass::Table);
        a.oversized = cells > artifacts::kTableHardLimitCells;
        a.has_explanation = has_text_beside(id);
    }

    // Words beside an inline node in its own parent, or a paragraph beside
    // that parent when it is a paragraph.
    bool inline_text_beside(NodeId id) {
        const NodeId parent = parent_[id];
        if (parent == kNoNode) return false;
        auto [it, fresh] = has_words_.try_emplace(parent, false);
        if (fresh) {
            for (NodeId child : tree_.children(parent)) {
                if (is_word_token(tree_.kind(child))) {
                    it->second = true;
                    break;
                }
            }
        }
        if (it->second) return true;
        return tree_.kind(parent) == NodeKind::Paragraph && has_text_beside(parent);
    }

    void image(NodeId id) {
        ++out_.images;
        ArtifactRecord& a = add_artifact(ArtifactKind::Image, id, 1, LineClass::None);
        for (NodeId child : tree_.children(id)) {
            if (tree_.kind(child) == NodeKind::LinkLabel && tree_[child].first_child != kNoNode) a.has_label = true;
        }
        if (const auto use = image_use_of_.find(id); use != image_use_of_.end()) {
            a.destination = std::string(links::use_destination(tree_, *use->second, text_));
        }
        a.has_explanation = inline_text_beside(id);
    }

    void count_lines() {
        const std::uint64_t lines = out_.loc.dloc;
        std::vector<LineClass> classes(lines, LineClass::None);
        for (LineClass c : {LineClass::Code, LineClass::Diagram, LineClass::Table, LineClass::Math, LineClass::Html,
                            LineClass::FrontMatter}) {
            for (const LineSpan& s : spans_) {
                if (s.line_class != c) continue;
                for (std::uint64_t l = s.first; l <= s.last && l <= lines; ++l) {
                    if (classes[l - 1] == LineClass::None) classes[l - 1] = c;
                }
            }
        }
        MarkdownMetrics::Loc& loc = out_.loc;
        const auto& starts = tree_.line_starts();
        for (std::uint64_t l = 0; l < lines; ++l) {
            switch (classes[l]) {
                case LineClass::Code:
                    ++loc.cloc;
                    break;
                case LineClass::Table:
                    ++loc.tloc;
                    break;
                case LineClass::Math:
                    ++loc.mloc;
                    break;
                case LineClass::FrontMatter:
                    break;
                case LineClass::Diagram:
                case LineClass::Html:
                    break;
                case LineClass::None: {
                    std::size_t begin = starts[l];
                    const std::size_t end = l + 1 < starts.size() ? starts[l + 1] : text_.size();
                    if (l == 0 && text_.substr(0, 3) == "\xEF\xBB\xBF") begin = std::min<std::size_t>(3, end);
                    if (is_blank_line(text_.substr(begin, end - begin))) {
                        ++loc.bloc;
                    } else {
                        ++loc.ploc;
                    }
                    break;
                }
            }
            if (classes[l] != LineClass::None && classes[l] != LineClass::FrontMatter) ++loc.aloc;
            if (classes[l] != LineClass::None && classes[l] != LineClass::FrontMatter && classes[l] != LineClass::Table) {
                ++out_.content_lines;
            }
        }
    }

    const Tree& tree_;
    std::string_view text_;
    std::vector<NodeId> parent_;
    std::vector<NodeId> previous_;
    const grounding::SectionLocator* locator_ = nullptr;
    std::unordered_map<NodeId, std::size_t> code_block_of_;
    std::unordered_map<NodeId, const LinkUse*> image_use_of_;
    std::unordered_map<NodeId, bool> has_words_;
    std::array<bool, kNodeKindCount> operator_kinds_{};
    std::unordered_set<std::string> punctuation_;
    std::unordered_set<std::string> operands_;
    std::vector<LineSpan> spans_;
    StructureFacts out_;
};

}  // namespace

std::uint64_t document_lines(const Tree& tree, std::string_view text) noexcept {
    const auto& starts = tree.line_starts();
    std::uint64_t lines = starts.size();
    // A byte-order mark alone is no line.
    const std::size_t mark = starts.size() == 1 && text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (lines > 0 && starts.back() + mark >= text.size()) --lines;
    return lines;
}

std::vector<Section> build_sections(const std::vector<HeadingLine>& headings, bool preamble, std::uint64_t last_line) {
    std::vector<Section> sections;
    sections.reserve(headings.size() + 1);
    if (preamble && (headings.empty() || headings.front().line > 1)) {
        sections.push_back({std::nullopt, 1, headings.empty() ? std::max<std::uint64_t>(last_line, 1)
                                                               : headings.front().line - 1,
                            0});
    }
    // Open sections by level; a heading closes every open one of its level
    // or deeper.
    std::vector<std::size_t> open;
    for (const HeadingLine& h : headings) {
        while (!open.empty() && *sections[open.back()].heading_level >= h.level) {
            Section& closing = sections[open.back()];
            closing.end_line = std::max(closing.start_line, h.line - 1);
            open.pop_back();
        }
        open.push_back(sections.size());
        sections.push_back({h.level, h.line, h.line, 0});
    }
    for (std::size_t i : open) sections[i].end_line = std::max(sections[i].start_line, last_line);
    return sections;
}

std::uint64_t count_heading_skips(const std::vector<Section>& sections) noexcept {
    std::uint64_t skips = 0;
    unsigned previous = 0;
    for (const Section& s : sections) {
        if (!s.heading_level) continue;
        const unsigned level = *s.heading_level;
        if (previous != 0 && level > previous + 1) ++skips;
        previous = level;
    }
    return skips;
}

StructureFacts analyze_structure(const Tree& tree, std::string_view text) { return Walker(tree, text).run(); }

}  // namespace zarnu_markdown::structure
