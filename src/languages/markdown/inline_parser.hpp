#pragma once
// The inline pass: parses the content of one leaf block (code spans,
// emphasis, links, autolinks, raw HTML and the extensions) into a small tree
// of inline nodes with positions in the content string. Internal to the
// parser; the tree builder turns the result into syntax-tree nodes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/blocks.hpp"
#include "languages/markdown/parser.hpp"
#include "languages/markdown/scanners.hpp"

namespace zarnu_markdown::detail {

enum class InlineKind : std::uint8_t {
    Root,
    Text,
    HardBreak,
    Code,
    Math,
    DisplayMath,
    Html,
    Autolink,
    EmailAutolink,
    Emphasis,
    Strong,
    Strikethrough,
    Link,
    Image,
    WikiLink,
    FootnoteReference,
};

struct InlineNode {
    InlineKind kind = InlineKind::Text;
    bool mergeable = false;  // plain text that later text may join
    NodeKind html_piece = NodeKind::HtmlOpenTag;
    LinkUseKind link_kind = LinkUseKind::Inline;
    std::uint32_t start = 0;  // the whole construct, content positions
    std::uint32_t end = 0;
    std::uint32_t parent = kNone;
    std::uint32_t first = kNone;
    std::uint32_t last = kNone;
    std::uint32_t prev = kNone;
    std::uint32_t next = kNone;
    Range inner;        // code or math content; link text; wiki text shown
    Range destination;  // inline link destination; wiki target; footnote or reference label
    Range title;        // inline link title
    std::uint32_t definition = kNone;
};

class InlineParser {
public:
    InlineParser(const BlockTree& blocks, const ParseOptions& options) : blocks_(blocks), options_(options) {}

    // Parses `subject`; the result is nodes()[0] and its descendants.
    // `to_source` maps content positions for the undefined-reference hook.
    template <typename ToSource>
    void parse(std::string_view subject, const ToSource& to_source) {
        source_map_ = [](const void* ctx, std::uint32_t v) { return (*static_cast<const ToSource*>(ctx))(v); };
        source_ctx_ = &to_source;
        run(subject);
    }
    const std::vector<InlineNode>& nodes() const noexcept { return nodes_; }

private:
    struct Delimiter {
        char cc = 0;
        std::uint32_t count = 0;
        std::uint32_t original = 0;
        std::uint32_t node = kNone;
        std::uint32_t prev = kNone;
        std::uint32_t next = kNone;
        bool can_open = false;
        bool can_close = false;
    };
    struct Bracket {
        std::uint32_t node = kNone;
        std::uint32_t prev = kNone;
        std::uint32_t prev_link = kNone;  // the nearest link (not image) opener below
        std::uint32_t prev_delimiter = kNone;
        std::uint32_t start = 0;  // the "[" or "!["
        std::uint32_t index = 0;  // after the "["
        bool image = false;
        bool active = true;
        bool bracket_after = false;
    };
    // Closing runs of backticks or dollars, sorted by (length, start).
    struct Run {
        std::uint32_t length;
        std::uint32_t start;
        friend bool operator<(const Run& a, const Run& b) {
            return a.length != b.length ? a.length < b.length : a.start < b.start;
        }
    };

    const BlockTree& blocks_;
    const ParseOptions& options_;
    std::uint32_t (*source_map_)(const void*, std::uint32_t) = nullptr;
    const void* source_ctx_ = nullptr;
    std::string_view s_;
    std::uint32_t pos_ = 0;
    std::vector<InlineNode> nodes_;
    std::vector<Delimiter> delimiters_;
    std::uint32_t top_delimiter_ = kNone;
    std::vector<Bracket> brackets_;
    std::uint32_t top_bracket_ = kNone;
    std::vector<Run> backtick_runs_;
    bool backticks_scanned_ = false;
    std::vector<Run> dollar_runs_;
    bool dollars_scanned_ = false;
    ScanMemo memo_;

    void run(std::string_view subject);
    std::uint32_t new_node(InlineKind kind, std::uint32_t start, std::uint32_t end);
    void append(std::uint32_t parent, std::uint32_t child);
    void unlink(std::uint32_t node);
    void insert_after(std::uint32_t ref, std::uint32_t node);
    void add_text(std::uint32_t start, std::uint32_t end, bool mergeable);

    void parse_newline();
    void parse_backslash();
    void parse_backticks();
    void parse_dollars();
    void parse_delimiter_run(char cc);
    void parse_open_bracket();
    bool parse_wiki_link();
    void parse_bang();
    void parse_close_bracket();
    void parse_less_than();
    void parse_text();

    void add_bracket(std::uint32_t node, std::uint32_t start, std::uint32_t index, bool image);
    void remove_delimiter(std::uint32_t d);
    void process_emphasis(std::uint32_t stack_bottom);
    bool accept_undefined(LinkUseKind kind, Range label, bool image);
};

}  // namespace zarnu_markdown::detail
