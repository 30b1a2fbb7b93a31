#pragma once
// The syntax tree of a Markdown document: an arena of nodes with byte ranges
// into the source text, children in source order, and side tables for code
// blocks, link reference definitions, footnote definitions and link uses.
//
// Shapes worth knowing:
// - Container markers (the ">" of a block quote) are nodes of their own,
//   placed in the innermost node whose range holds them: the block quote on
//   the line that opens it, a paragraph, heading content or code text when a
//   continuation line of that block carries them.
// - A list item holds its marker, then a body with its content. In a tight
//   list the body holds a paragraph's inline content directly (no paragraph
//   node); in a loose list it holds paragraph nodes.
// - The text node of a fenced code block covers its content lines only, never
//   the fences or the info string.
// - Prose text becomes word-token leaves (see word_tokens.hpp); white space
//   between them belongs to no node.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zarnu_markdown {

enum class NodeKind : std::uint8_t {
    Document,
    YamlFrontMatter,
    PlusFrontMatter,
    Heading,
    HeadingMarker,   // the "#" runs of an ATX heading, the underline of a two-line one
    HeadingContent,  // the heading's inline content
    Paragraph,
    Blockquote,
    AlertBlockquote,  // a block quote whose first line is an alert label such as "[!NOTE]"
    BlockquoteMarker,
    AlertOpen,   // "[!"
    AlertLabel,  // the label word
    AlertClose,  // "]"
    List,
    ListItem,
    ListItemMarker,
    ListItemBody,
    TaskChecked,
    TaskUnchecked,
    FencedCode,
    FencedCodeText,
    IndentedCode,
    IndentedCodeText,
    DisplayMath,
    DisplayMathMarker,  // a "$$" delimiter run
    DisplayMathContent,
    Table,
    TableHead,
    TableRow,
    TableCell,
    TableAlignmentRow,
    TableAlignmentCell,
    LinkReferenceDefinition,
    FootnoteDefinition,
    HtmlBlock,
    ThematicBreak,
    // Inline content.
    Emphasis,
    Strong,
    Strikethrough,
    CodeSpan,
    CodeSpanContent,
    InlineMath,
    InlineMathContent,
    Link,
    Image,
    LinkLabel,        // the inline content of a link, image or wiki link
    LinkDestination,  // as written, without the pointy brackets of "<...>"
    LinkTitle,        // with its quotes or parentheses
    Autolink,
    AutolinkAddress,
    EmailAutolinkAddress,
    WikiLink,
    FootnoteReference,
    InlineHtml,
    HtmlOpenTag,
    HtmlCloseTag,
    HtmlComment,
    HtmlCdata,
    HtmlProcessingInstruction,
    HtmlDeclaration,
    HardBreak,
    // Word tokens.
    WordPlain,
    WordIdentifierLike,
    WordVersionLike,
    WordPathLike,
    Punctuation,
};
inline constexpr std::size_t kNodeKindCount = static_cast<std::size_t>(NodeKind::Punctuation) + 1;

// The snake_case name of a kind ("fenced_code_text").
std::string_view node_kind_name(NodeKind kind) noexcept;

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xFFFFFFFFu;
inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Bits of NodeData::flags.
inline constexpr std::uint8_t kFlagTwoLine = 1;  // heading: underlined (setext)
inline constexpr std::uint8_t kFlagOrdered = 2;  // list: numbered
inline constexpr std::uint8_t kFlagTight = 4;    // list: no blank line between items or their blocks

struct NodeData {
    NodeKind kind = NodeKind::Document;
    std::uint8_t heading_level = 0;  // 1 to 6 on a heading, else 0
    std::uint8_t flags = 0;
    std::uint32_t start = 0;  // byte range [start, end) into the source text
    std::uint32_t end = 0;
    NodeId first_child = kNoNode;
    NodeId next_sibling = kNoNode;
};

// A 0-based line (lines end at LF, CR LF or a lone CR) and a byte column.
struct Position {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

struct Range {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool empty() const noexcept { return end <= start; }
    friend bool operator==(const Range&, const Range&) = default;
};

// One content line of a code block: the bytes [start, end) of the line after
// container markers and indentation, preceded by `pad` spaces that stand for
// the rest of a tab the indentation only partly used.
struct CodeLine {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t pad = 0;
};

struct CodeBlock {
    NodeId node = kNoNode;
    bool fenced = false;
    Range info;  // the info string after the opening fence, trimmed (fenced only)
    std::uint32_t first_line = 0;  // index into Tree::code_lines()
    std::uint32_t line_count = 0;
};

struct LinkDefinition {
    NodeId node = kNoNode;
    Range label;  // inside the brackets
    std::string key;  // the normalised label that uses match
    Range destination;
    Range title;  // with its delimiters; empty when there is none
};

struct FootnoteDefinitionEntry {
    NodeId node = kNoNode;
    Range label;  // after "[^", before "]"
    std::string key;
};

enum class LinkUseKind : std::uint8_t {
    Inline,         // [text](destination "title")
    Full,           // [text][label]
    Collapsed,      // [label][]
    Shortcut,       // [label]
    Autolink,       // <scheme:address>
    EmailAutolink,  // <user@host>
    Wiki,           // [[target]] or [[target|text]]
    Footnote,       // [^label]
};

struct LinkUse {
    NodeId node = kNoNode;
    LinkUseKind kind = LinkUseKind::Inline;
    bool image = false;
    // Inline link: its destination. Reference and footnote uses: the label
    // (a reference's destination is in its definition). Autolinks: the
    // address. Wiki links: the target.
    Range destination;
    Range title;  // inline links only
    // The matching entry of definitions() (references) or of
    // footnote_definitions() (footnotes); kNone when the use has no
    // definition and the undefined-reference hook accepted it.
    std::uint32_t definition = kNone;
};

class Tree {
public:
    NodeId root() const noexcept { return 0; }
    std::size_t size() const noexcept { return nodes_.size(); }
    const NodeData& node(NodeId id) const { return nodes_[id]; }
    const NodeData& operator[](NodeId id) const { return nodes_[id]; }
    NodeKind kind(NodeId id) const { return nodes_[id].kind; }

    // Iterates the children of a node in source order.
    class ChildIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = NodeId;
        using difference_type = std::ptrdiff_t;
        using pointer = const NodeId*;
        using reference = NodeId;
        ChildIterator() = default;
        ChildIterator(const Tree* tree, NodeId id) : tree_(tree), id_(id) {}
        NodeId operator*() const noexcept { return id_; }
        ChildIterator& operator++() {
            id_ = tree_->nodes_[id_].next_sibling;
            return *this;
        }
        ChildIterator operator++(int) {
            ChildIterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const ChildIterator& a, const ChildIterator& b) noexcept { return a.id_ == b.id_; }

    private:
        const Tree* tree_ = nullptr;
        NodeId id_ = kNoNode;
    };
    struct Children {
        ChildIterator first;
        ChildIterator last;
        ChildIterator begin() const { return first; }
        ChildIterator end() const { return last; }
    };
    Children children(NodeId id) const {
        return {ChildIterator(this, nodes_[id].first_child), ChildIterator(this, kNoNode)};
    }

    // Line and column of a byte offset, and of a node's start and end.
    Position position(std::uint32_t offset) const noexcept;
    Position start_position(NodeId id) const noexcept { return position(nodes_[id].start); }
    Position end_position(NodeId id) const noexcept { return position(nodes_[id].end); }
    std::uint32_t start_line(NodeId id) const noexcept { return start_position(id).line; }
    std::uint32_t end_line(NodeId id) const noexcept { return end_position(id).line; }
    // Byte offsets of the line starts; the first is 0.
    const std::vector<std::uint32_t>& line_starts() const noexcept { return line_starts_; }

    const std::vector<CodeBlock>& code_blocks() const noexcept { return code_blocks_; }
    const std::vector<CodeLine>& code_lines() const noexcept { return code_lines_; }
    const std::vector<LinkDefinition>& definitions() const noexcept { return definitions_; }
    const std::vector<FootnoteDefinitionEntry>& footnote_definitions() const noexcept { return footnotes_; }
    const std::vector<LinkUse>& link_uses() const noexcept { return link_uses_; }

private:
    friend class TreeBuilder;
    std::vector<NodeData> nodes_;
    std::vector<std::uint32_t> line_starts_{0};
    std::vector<CodeBlock> code_blocks_;
    std::vector<CodeLine> code_lines_;
    std::vector<LinkDefinition> definitions_;
    std::vector<FootnoteDefinitionEntry> footnotes_;
    std::vector<LinkUse> link_uses_;
};

// The code of a code block as the block shows it: its content lines without
// container markers and indentation, each ended by a line feed.
std::string code_text(const Tree& tree, const CodeBlock& block, std::string_view text);

}  // namespace zarnu_markdown
