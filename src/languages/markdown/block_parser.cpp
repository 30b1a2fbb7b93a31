// The line pass: reads the text line by line and builds the block structure,
// following the CommonMark algorithm: each line first continues the open
// containers it matches, then may open new blocks, and what is left is added
// to the open leaf block. Byte offsets are kept for every block and marker.
#include <cstring>

#include "languages/markdown/blocks.hpp"
#include "languages/markdown/content.hpp"
#include "languages/markdown/scanners.hpp"
#include "languages/markdown/table_rows.hpp"
#include "languages/markdown/text_chars.hpp"

namespace zarnu_markdown::detail {

namespace {

using text_chars::equals_ignoring_ascii_case;
using text_chars::is_ascii_alpha;
using text_chars::is_ascii_digit;
using text_chars::is_space_or_tab;

constexpr std::uint32_t kCodeIndent = 4;

bool accepts_lines(NodeKind k) {
    switch (k) {
        case NodeKind::Paragraph:
        case NodeKind::FencedCode:
        case NodeKind::IndentedCode:
        case NodeKind::HtmlBlock:
        case NodeKind::DisplayMath:
        case NodeKind::Table:
            return true;
        default:
            return false;
    }
}

bool can_contain(NodeKind parent, NodeKind child) {
    switch (parent) {
        case NodeKind::Document:
        case NodeKind::Blockquote:
        case NodeKind::ListItem:
        case NodeKind::FootnoteDefinition:
            return child != NodeKind::ListItem;
        case NodeKind::List:
            return child == NodeKind::ListItem;
        default:
            return false;
    }
}

// Leaves that let new blocks interrupt them line by line, like a paragraph.
bool is_interruptible_leaf(NodeKind k) { return k == NodeKind::Paragraph || k == NodeKind::Table; }

bool contains_ignoring_ascii_case(std::string_view text, std::string_view lower) {
    if (lower.size() > text.size()) return false;
    for (std::size_t i = 0; i + lower.size() <= text.size(); ++i) {
        if (equals_ignoring_ascii_case(text.substr(i, lower.size()), lower)) return true;
    }
    return false;
}

// The tag name at s[i] (letters and digits), or empty.
std::string_view tag_name_at(std::string_view s, std::size_t i) {
    std::size_t j = i;
    while (j < s.size() && text_chars::is_ascii_alnum(s[j])) ++j;
    return s.substr(i, j - i);
}

bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

constexpr std::string_view kBlockTagNames[] = {
    "address", "article", "aside", "base", "basefont", "blockquote", "body", "caption", "center", "col",
    "colgroup", "dd", "details", "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure",
    "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hr",
    "html", "iframe", "legend", "li", "link", "main", "menu", "menuitem", "nav", "noframes", "ol",
    "optgroup", "option", "p", "param", "search", "section", "summary", "table", "tbody", "td", "tfoot",
    "th", "thead", "title", "tr", "track", "ul"};

// Which kind of HTML block (1 to 7) the text at the start of a line opens, 0
// for none. `s` begins with "<".
int html_block_start(std::string_view s) {
    if (s.size() < 2) return 0;
    if (s[1] != '/' && s[1] != '!' && s[1] != '?') {
        const std::string_view name = tag_name_at(s, 1);
        for (std::string_view raw : {"script", "pre", "textarea", "style"}) {
            if (equals_ignoring_ascii_case(name, raw)) {
                const std::size_t after = 1 + name.size();
                if (after == s.size() || is_html_space(s[after]) || s[after] == '>') return 1;
            }
        }
    }
    if (s.starts_with("<!--")) return 2;
    if (s.starts_with("<?")) return 3;
    if (s.size() >= 3 && s[1] == '!' && is_ascii_alpha(s[2])) return 4;
    if (s.starts_with("<![CDATA[")) return 5;
    const std::size_t name_start = s[1] == '/' ? 2 : 1;
    const std::string_view name = tag_name_at(s, name_start);
    for (std::string_view tag : kBlockTagNames) {
        if (equals_ignoring_ascii_case(name, tag)) {
            const std::size_t after = name_start + name.size();
            if (after == s.size() || is_html_space(s[after]) || s[after] == '>' ||
                (s[after] == '/' && after + 1 < s.size() && s[after + 1] == '>')) {
                return 6;
            }
        }
    }
    ScanMemo memo;
    std::uint32_t end = scan_html_open_tag(s, 0, memo);
    if (end == 0) end = scan_html_close_tag(s, 0);
    if (end == 0) return 0;
    while (end < s.size() && is_html_space(s[end])) ++end;
    return end == s.size() ? 7 : 0;
}

bool html_block_ends(int type, std::string_view rest) {
    switch (type) {
        case 1:
            return contains_ignoring_ascii_case(rest, "</script>") || contains_ignoring_ascii_case(rest, "</pre>") ||
                   contains_ignoring_ascii_case(rest, "</textarea>") || contains_ignoring_ascii_case(rest, "</style>");
        case 2: return rest.find("-->") != std::string_view::npos;
        case 3: return rest.find("?>") != std::string_view::npos;
        case 4: return rest.find('>') != std::string_view::npos;
        case 5: return rest.find("]]>") != std::string_view::npos;
        default: return false;
    }
}

bool is_thematic_break(std::string_view s) {
    if (s.empty() || (s[0] != '*' && s[0] != '_' && s[0] != '-')) return false;
    const char c = s[0];
    int count = 0;
    for (char x : s) {
        if (x == c) {
            ++count;
        } else if (!is_space_or_tab(x)) {
            return false;
        }
    }
    return count >= 3;
}

// A link reference definition at the start of `s` (the content of a
// paragraph from `pos`), in content positions.
struct DefinitionMatch {
    std::uint32_t end = 0;          // after its line (0: no definition)
    std::uint32_t content_end = 0;  // after the destination or title
    Range label;
    Range destination;
    Range title;
};

// Spaces and tabs, then the end of a line or of the text.
std::uint32_t at_line_end(std::string_view s, std::uint32_t pos) {
    while (pos < s.size() && is_space_or_tab(s[pos])) ++pos;
    if (pos == s.size()) return pos;
    return s[pos] == '\n' ? pos + 1 : 0;
}

DefinitionMatch match_definition(std::string_view s, std::uint32_t pos, ScanMemo& memo) {
    DefinitionMatch m;
    const std::uint32_t label_end = scan_link_label(s, pos);
    if (label_end == 0 || label_end >= s.size() || s[label_end] != ':') return m;
    const std::uint32_t dest_start = skip_spnl(s, label_end + 1);
    const Destination dest = scan_link_destination(s, dest_start);
    if (!dest.ok) return m;
    // A destination written without brackets cannot be empty here.
    if (dest.inner.empty() && dest.end == dest_start) return m;
    const std::uint32_t before_title = dest.end;
    const std::uint32_t title_start = skip_spnl(s, before_title);
    std::uint32_t title_end = 0;
    if (title_start != before_title) title_end = scan_link_title(s, title_start, memo);
    std::uint32_t end = 0;
    if (title_end != 0) end = at_line_end(s, title_end);
    if (end != 0 && title_end != 0) {
        m.title = {title_start, title_end};
        m.content_end = title_end;
    } else {
        end = at_line_end(s, before_title);
        if (end == 0 && before_title != s.size()) return m;
        if (end == 0) end = before_title;
        m.content_end = before_title;
    }
    m.end = end;
    m.label = {pos + 1, label_end - 1};
    m.destination = dest.inner;
    return m;
}

class BlockParser {
public:
    BlockParser(std::string_view source, bool extensions) : src_(source), ext_(extensions) {
        Block doc;
        doc.kind = NodeKind::Document;
        doc.start = 0;
        doc.end = static_cast<std::uint32_t>(source.size());
        t_.blocks.push_back(doc);
    }

    BlockTree run() {
        const auto n = static_cast<std::uint32_t>(src_.size());
        std::uint32_t pos = 0;
        if (src_.starts_with("\xEF\xBB\xBF")) pos = 3;  // a byte order mark is not content
        // Line ends: LF, CR LF or a lone CR.
        std::vector<Range> lines;
        lines.reserve(n / 32 + 16);
        t_.line_starts.reserve(n / 32 + 16);
        while (pos < n) {
            const char* base = src_.data() + pos;
            const void* lf = std::memchr(base, '\n', n - pos);
            std::uint32_t e = lf ? static_cast<std::uint32_t>(static_cast<const char*>(lf) - src_.data()) : n;
            if (const void* cr = std::memchr(base, '\r', e - pos)) {
                e = static_cast<std::uint32_t>(static_cast<const char*>(cr) - src_.data());
            }
            lines.push_back({pos, e});
            std::uint32_t next = e;
            if (e < n) next += (src_[e] == '\r' && e + 1 < n && src_[e + 1] == '\n') ? 2 : 1;
            if (e < n) t_.line_starts.push_back(next);
            pos = next;
        }
        t_.line_starts.insert(t_.line_starts.begin(), 0);
        // Capacity the common documents need, so that growing copies little.
        t_.blocks.reserve(lines.size() / 2 + 16);
        t_.segments.reserve(lines.size() + 16);

        std::size_t i = 0;
        if (ext_) i = front_matter(lines);
        for (; i < lines.size(); ++i) {
            line_number_ = static_cast<std::uint32_t>(i);
            line_start_ = lines[i].start;
            line_ = src_.substr(lines[i].start, lines[i].end - lines[i].start);
            incorporate_line();
        }
        const std::uint32_t last = lines.empty() ? 0 : static_cast<std::uint32_t>(lines.size() - 1);
        while (tip_ != kNoBlock) finalize(tip_, last);
        return std::move(t_);
    }

private:
    std::string_view src_;
    bool ext_;
    BlockTree t_;
    BlockId tip_ = 0;
    BlockId oldtip_ = 0;
    BlockId last_matched_ = 0;
    bool all_closed_ = true;
    std::string_view line_;
    std::uint32_t line_start_ = 0;
    std::uint32_t line_number_ = 0;
    std::uint32_t offset_ = 0;
    std::uint32_t column_ = 0;
    std::uint32_t next_nonspace_ = 0;
    std::uint32_t next_nonspace_column_ = 0;
    std::uint32_t indent_ = 0;
    bool indented_ = false;
    bool blank_ = false;
    bool partially_consumed_tab_ = false;
    bool line_consumed_ = false;  // a block start used the whole line
    Content scratch_;
    ScanMemo memo_;

    Block& b(BlockId id) { return t_.blocks[id]; }
    int peek(std::uint32_t pos) const { return pos < line_.size() ? static_cast<unsigned char>(line_[pos]) : -1; }
    std::uint32_t abs(std::uint32_t offset) const { return line_start_ + offset; }
    std::uint32_t previous_line() const { return line_number_ == 0 ? 0 : line_number_ - 1; }

    // YAML ("---" ... "---" or "...") or plus-delimited ("+++" ... "+++")
    // front matter on the first lines; returns the first line after it.
    std::size_t front_matter(const std::vector<Range>& lines) {
        if (lines.empty()) return 0;
        auto trimmed = [&](std::size_t i) {
            const Range r = lines[i];
            return src_.substr(r.start, text_chars::trim_end_spaces(src_, r.start, r.end) - r.start);
        };
        const std::string_view first = trimmed(0);
        const bool yaml = first == "---";
        if (!yaml && first != "+++") return 0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string_view l = trimmed(i);
            if ((yaml && (l == "---" || l == "...")) || (!yaml && l == "+++")) {
                Block fm;
                fm.kind = yaml ? NodeKind::YamlFrontMatter : NodeKind::PlusFrontMatter;
                fm.open = false;
                fm.start = lines[0].start;
                fm.end = text_chars::trim_end_spaces(src_, lines[i].start, lines[i].end);
                fm.start_line = 0;
                fm.end_line = static_cast<std::uint32_t>(i);
                append_block(fm, 0);
                return i + 1;
            }
        }
        return 0;
    }

    BlockId append_block(const Block& proto, BlockId parent) {
        const auto id = static_cast<BlockId>(t_.blocks.size());
        t_.blocks.push_back(proto);
        Block& nb = t_.blocks.back();
        nb.parent = parent;
        Block& p = b(parent);
        nb.prev = p.last_child;
        if (p.last_child != kNoBlock) {
            b(p.last_child).next = id;
        } else {
            p.first_child = id;
        }
        p.last_child = id;
        return id;
    }

    void insert_before(const Block& proto, BlockId ref) {
        const auto id = static_cast<BlockId>(t_.blocks.size());
        t_.blocks.push_back(proto);
        const BlockId parent = b(ref).parent;
        const BlockId prev = b(ref).prev;
        Block& nb = b(id);
        nb.parent = parent;
        nb.prev = prev;
        nb.next = ref;
        b(ref).prev = id;
        if (prev != kNoBlock) {
            b(prev).next = id;
        } else {
            b(parent).first_child = id;
        }
    }

    void find_next_nonspace() {
        std::uint32_t i = offset_;
        std::uint32_t cols = column_;
        while (i < line_.size()) {
            const char c = line_[i];
            if (c == ' ') {
                ++i;
                ++cols;
            } else if (c == '\t') {
                ++i;
                cols += 4 - (cols % 4);
            } else {
                break;
            }
        }
        blank_ = i >= line_.size();
        next_nonspace_ = i;
        next_nonspace_column_ = cols;
        indent_ = next_nonspace_column_ - column_;
        indented_ = indent_ >= kCodeIndent;
    }

    void advance_next_nonspace() {
        offset_ = next_nonspace_;
        column_ = next_nonspace_column_;
        partially_consumed_tab_ = false;
    }

    void advance_offset(std::uint32_t count, bool columns) {
        while (count > 0 && offset_ < line_.size()) {
            if (line_[offset_] == '\t') {
                const std::uint32_t chars_to_tab = 4 - (column_ % 4);
                if (columns) {
                    partially_consumed_tab_ = chars_to_tab > count;
                    const std::uint32_t advance = chars_to_tab > count ? count : chars_to_tab;
                    column_ += advance;
                    offset_ += partially_consumed_tab_ ? 0 : 1;
                    count -= advance;
                } else {
                    partially_consumed_tab_ = false;
                    column_ += chars_to_tab;
                    offset_ += 1;
                    count -= 1;
                }
            } else {
                partially_consumed_tab_ = false;
                offset_ += 1;
                column_ += 1;
                count -= 1;
            }
        }
    }

    void add_line() {
        Block& tip = b(tip_);
        std::uint32_t pad = 0;
        if (partially_consumed_tab_) {
            offset_ += 1;
            pad = 4 - (column_ % 4);
        }
        std::uint32_t s = abs(std::min<std::uint32_t>(offset_, static_cast<std::uint32_t>(line_.size())));
        const std::uint32_t e = abs(static_cast<std::uint32_t>(line_.size()));
        if (is_interruptible_leaf(tip.kind)) {
            while (s < e && is_space_or_tab(src_[s])) ++s;
            pad = 0;
        }
        t_.segments.push_back({s, e, pad});
        ++tip.seg_count;
    }

    BlockId add_child(NodeKind kind, std::uint32_t start_offset) {
        while (!can_contain(b(tip_).kind, kind)) finalize(tip_, previous_line());
        Block nb;
        nb.kind = kind;
        nb.start = abs(start_offset);
        nb.end = nb.start;
        nb.start_line = line_number_;
        nb.end_line = line_number_;
        nb.seg_first = static_cast<std::uint32_t>(t_.segments.size());
        const Block& parent = b(tip_);
        nb.depth = parent.depth + (can_contain(kind, NodeKind::Paragraph) || kind == NodeKind::List ? 1 : 0);
        const BlockId id = append_block(nb, tip_);
        tip_ = id;
        return id;
    }

    void close_unmatched_blocks() {
        if (all_closed_) return;
        while (oldtip_ != last_matched_) {
            const BlockId parent = b(oldtip_).parent;
            finalize(oldtip_, previous_line());
            oldtip_ = parent;
        }
        all_closed_ = true;
    }

    void add_marker(BlockId quote, std::uint32_t offset) {
        const std::uint32_t s = abs(offset);
        t_.markers.push_back({s, s + 1});
        b(quote).end = s + 1;
    }

    // 0: matched, 1: not matched, 2: the line is done.
    int continue_block(BlockId id) {
        Block& c = b(id);
        switch (c.kind) {
            case NodeKind::Document:
            case NodeKind::List:
                return 0;
            case NodeKind::Blockquote:
                if (!indented_ && peek(next_nonspace_) == '>') {
                    add_marker(id, next_nonspace_);
                    advance_next_nonspace();
                    advance_offset(1, false);
                    if (is_space_or_tab(static_cast<char>(peek(offset_)))) advance_offset(1, true);
                    return 0;
                }
                return 1;
            case NodeKind::ListItem:
                if (blank_) {
                    if (c.first_child == kNoBlock) return 1;
                    advance_next_nonspace();
                } else if (indent_ >= c.list.marker_offset + c.list.padding) {
                    advance_offset(c.list.marker_offset + c.list.padding, true);
                } else {
                    return 1;
                }
                return 0;
            case NodeKind::FootnoteDefinition:
                if (blank_) {
                    if (c.first_child == kNoBlock) return 1;
                    advance_next_nonspace();
                } else if (indent_ >= kCodeIndent) {
                    advance_offset(kCodeIndent, true);
                } else {
                    return 1;
                }
                return 0;
            case NodeKind::FencedCode:
            case NodeKind::DisplayMath: {
                if (indent_ <= 3 && peek(next_nonspace_) == c.fence_char) {
                    std::uint32_t i = next_nonspace_;
                    while (i < line_.size() && line_[i] == c.fence_char) ++i;
                    const std::uint32_t run = i - next_nonspace_;
                    std::uint32_t j = i;
                    while (j < line_.size() && is_space_or_tab(line_[j])) ++j;
                    const std::uint32_t min_run = c.kind == NodeKind::DisplayMath ? 2 : 3;
                    if (j == line_.size() && run >= c.fence_length && run >= min_run) {
                        c.fence_close = {abs(next_nonspace_), abs(i)};
                        finalize(id, line_number_);
                        return 2;
                    }
                }
                std::uint32_t skip = c.fence_offset;
                while (skip > 0 && is_space_or_tab(static_cast<char>(peek(offset_)))) {
                    advance_offset(1, true);
                    --skip;
                }
                return 0;
            }
            case NodeKind::IndentedCode:
                if (indent_ >= kCodeIndent) {
                    advance_offset(kCodeIndent, true);
                } else if (blank_) {
                    advance_next_nonspace();
                } else {
                    return 1;
                }
                return 0;
            case NodeKind::HtmlBlock:
                return blank_ && (c.html_type == 6 || c.html_type == 7) ? 1 : 0;
            case NodeKind::Paragraph:
            case NodeKind::Table:
                return blank_ ? 1 : 0;
            default:
                return 1;
        }
    }

    bool maybe_special(int c) const {
        if (c < 0) return false;
        if (std::strchr("#`~*+_=<>-", c) != nullptr || is_ascii_digit(static_cast<char>(c))) return true;
        return ext_ && (c == '$' || c == '|' || c == ':' || c == '[');
    }

    void incorporate_line() {
        BlockId container = 0;
        oldtip_ = tip_;
        offset_ = 0;
        column_ = 0;
        blank_ = false;
        partially_consumed_tab_ = false;
        line_consumed_ = false;

        while (true) {
            const BlockId last = b(container).last_child;
            if (last == kNoBlock || !b(last).open) break;
            container = last;
            find_next_nonspace();
            const int r = continue_block(container);
            if (r == 2) return;
            if (r == 1) {
                container = b(container).parent;
                break;
            }
        }
        all_closed_ = container == oldtip_;
        last_matched_ = container;

        bool matched_leaf = !is_interruptible_leaf(b(container).kind) && accepts_lines(b(container).kind);
        while (!matched_leaf) {
            find_next_nonspace();
            if (!indented_ && !maybe_special(peek(next_nonspace_))) {
                advance_next_nonspace();
                break;
            }
            const int res = try_block_starts(container);
            if (res == 0) {
                advance_next_nonspace();
                break;
            }
            container = tip_;
            if (res == 2) matched_leaf = true;
        }

        if (line_consumed_) return;
        if (!all_closed_ && !blank_ && b(tip_).kind == NodeKind::Paragraph) {
            add_line();  // lazy continuation
            return;
        }
        close_unmatched_blocks();
        const NodeKind k = b(container).kind;
        if (accepts_lines(k)) {
            add_line();
            const Block& c = b(container);
            if (k == NodeKind::HtmlBlock && c.html_type >= 1 && c.html_type <= 5 &&
                html_block_ends(c.html_type, line_.substr(std::min<std::size_t>(offset_, line_.size())))) {
                finalize(container, line_number_);
            }
        } else if (offset_ < line_.size() && !blank_) {
            advance_next_nonspace();
            add_child(NodeKind::Paragraph, offset_);
            add_line();
        }
    }

    int try_block_starts(BlockId container) {
        if (int r = start_blockquote(container)) return r;
        if (int r = start_atx_heading()) return r;
        if (int r = start_fence(container)) return r;
        if (int r = start_html_block(container)) return r;
        if (int r = start_setext_heading(container)) return r;
        if (int r = start_table(container)) return r;
        if (int r = start_thematic_break()) return r;
        if (int r = start_footnote_definition(container)) return r;
        if (int r = start_list_item(container)) return r;
        return start_indented_code();
    }

    int start_blockquote(BlockId container) {
        if (indented_ || peek(next_nonspace_) != '>') return 0;
        if (b(container).depth + 1 > kMaxContainerDepth) return 0;
        const std::uint32_t marker = next_nonspace_;
        advance_next_nonspace();
        advance_offset(1, false);
        if (is_space_or_tab(static_cast<char>(peek(offset_)))) advance_offset(1, true);
        close_unmatched_blocks();
        const BlockId q = add_child(NodeKind::Blockquote, marker);
        add_marker(q, marker);
        return 1;
    }

    int start_atx_heading() {
        if (indented_ || peek(next_nonspace_) != '#') return 0;
        std::uint32_t i = next_nonspace_;
        while (i < line_.size() && line_[i] == '#') ++i;
        const std::uint32_t level = i - next_nonspace_;
        if (level > 6 || (i < line_.size() && !is_space_or_tab(line_[i]))) return 0;
        const std::uint32_t marker = next_nonspace_;
        close_unmatched_blocks();
        const BlockId h = add_child(NodeKind::Heading, marker);
        const auto line_end = static_cast<std::uint32_t>(line_.size());
        std::uint32_t content_start = i;
        while (content_start < line_end && is_space_or_tab(line_[content_start])) ++content_start;
        std::uint32_t content_end = text_chars::trim_end_spaces(line_, content_start, line_end);
        Range closing;
        // A closing run of "#" counts when it is the whole rest or follows a
        // space or tab.
        std::uint32_t k = content_end;
        while (k > content_start && line_[k - 1] == '#') --k;
        if (k < content_end && (k == content_start || is_space_or_tab(line_[k - 1]))) {
            closing = {abs(k), abs(content_end)};
            content_end = text_chars::trim_end_spaces(line_, content_start, k);
        }
        Block& hb = b(h);
        hb.level = static_cast<std::uint8_t>(level);
        hb.marker_open = {abs(marker), abs(i)};
        hb.marker_close = closing;
        hb.end = closing.empty() ? abs(std::max(content_end, i)) : closing.end;
        if (content_end > content_start) {
            t_.segments.push_back({abs(content_start), abs(content_end), 0});
            hb.seg_count = 1;
        }
        offset_ = line_end;
        line_consumed_ = true;
        return 2;
    }

    int start_fence(BlockId container) {
        if (indented_) return 0;
        const int c = peek(next_nonspace_);
        const bool math = ext_ && c == '$';
        if (c != '`' && c != '~' && !math) return 0;
        std::uint32_t i = next_nonspace_;
        while (i < line_.size() && line_[i] == c) ++i;
        const std::uint32_t run = i - next_nonspace_;
        const std::uint32_t info_start = i;
        std::uint32_t info_end = static_cast<std::uint32_t>(line_.size());
        if (math) {
            if (run < 2 || text_chars::trim_end_spaces(line_, i, info_end) != i) return 0;
        } else {
            if (run < 3) return 0;
            if (c == '`' && line_.substr(i).find('`') != std::string_view::npos) return 0;
        }
        (void)container;
        close_unmatched_blocks();
        const BlockId f = add_child(math ? NodeKind::DisplayMath : NodeKind::FencedCode, next_nonspace_);
        Block& fb = b(f);
        fb.fence_char = static_cast<char>(c);
        fb.fence_length = run;
        fb.fence_offset = indent_;
        fb.fence_open = {abs(next_nonspace_), abs(i)};
        std::uint32_t s = info_start;
        while (s < info_end && is_space_or_tab(line_[s])) ++s;
        info_end = text_chars::trim_end_spaces(line_, s, info_end);
        fb.info = {abs(s), abs(info_end)};
        fb.end = abs(std::max(info_end, i));
        offset_ = static_cast<std::uint32_t>(line_.size());
        line_consumed_ = true;
        return 2;
    }

    int start_html_block(BlockId container) {
        if (indented_ || peek(next_nonspace_) != '<') return 0;
        const int type = html_block_start(line_.substr(next_nonspace_));
        if (type == 0) return 0;
        if (type == 7 && (b(container).kind == NodeKind::Paragraph ||
                          (!all_closed_ && !blank_ && b(tip_).kind == NodeKind::Paragraph))) {
            return 0;
        }
        close_unmatched_blocks();
        const BlockId h = add_child(NodeKind::HtmlBlock, next_nonspace_);
        b(h).html_type = static_cast<std::uint8_t>(type);
        return 2;
    }

    int start_setext_heading(BlockId container) {
        if (indented_ || b(container).kind != NodeKind::Paragraph) return 0;
        const int c = peek(next_nonspace_);
        if (c != '=' && c != '-') return 0;
        std::uint32_t i = next_nonspace_;
        while (i < line_.size() && line_[i] == c) ++i;
        const std::uint32_t run_end = i;
        while (i < line_.size() && is_space_or_tab(line_[i])) ++i;
        if (i != line_.size()) return 0;
        close_unmatched_blocks();
        take_definitions(container);
        Block& p = b(container);
        if (p.seg_count == 0) return 0;
        p.kind = NodeKind::Heading;
        p.level = c == '=' ? 1 : 2;
        p.marker_open = {abs(next_nonspace_), abs(run_end)};
        p.start = t_.segments[p.seg_first].start;
        p.end = p.marker_open.end;
        offset_ = static_cast<std::uint32_t>(line_.size());
        line_consumed_ = true;
        return 2;
    }

    int start_table(BlockId container) {
        if (!ext_ || indented_ || b(container).kind != NodeKind::Paragraph) return 0;
        const auto line_end = static_cast<std::uint32_t>(line_.size());
        const Range delimiter{abs(next_nonspace_), abs(text_chars::trim_end_spaces(line_, next_nonspace_, line_end))};
        const std::uint32_t columns = delimiter_row_cells(src_, delimiter);
        if (columns == 0) return 0;
        {
            const Block& p = b(container);
            if (p.seg_count == 0) return 0;
            const Segment& header = t_.segments[p.seg_first + p.seg_count - 1];
            if (table_row_cells(src_, {header.start, text_chars::trim_end_spaces(src_, header.start, header.end)}) != columns) return 0;
        }
        close_unmatched_blocks();
        take_definitions(container);
        if (b(container).seg_count == 0) return 0;
        const std::uint32_t header_index = b(container).seg_first + b(container).seg_count - 1;
        const Segment header = t_.segments[header_index];
        if (table_row_cells(src_, {header.start, text_chars::trim_end_spaces(src_, header.start, header.end)}) != columns) return 0;
        BlockId table = container;
        if (b(container).seg_count > 1) {
            // The lines before the header stay a paragraph.
            --b(container).seg_count;
            finalize(container, previous_line() == 0 ? 0 : previous_line() - 1);
            table = add_child(NodeKind::Table, 0);
            Block& tb = b(table);
            tb.seg_first = header_index;
            tb.seg_count = 1;
        }
        Block& tb = b(table);
        tb.kind = NodeKind::Table;
        tb.start = header.start;
        tb.start_line = previous_line();
        tb.end = delimiter.end;
        tip_ = table;
        t_.segments.push_back({delimiter.start, abs(line_end), 0});
        ++tb.seg_count;
        offset_ = line_end;
        line_consumed_ = true;
        return 2;
    }

    int start_thematic_break() {
        if (indented_ || !is_thematic_break(line_.substr(next_nonspace_))) return 0;
        close_unmatched_blocks();
        const BlockId t = add_child(NodeKind::ThematicBreak, next_nonspace_);
        b(t).end = abs(text_chars::trim_end_spaces(line_, next_nonspace_, static_cast<std::uint32_t>(line_.size())));
        offset_ = static_cast<std::uint32_t>(line_.size());
        line_consumed_ = true;
        return 2;
    }

    int start_footnote_definition(BlockId container) {
        if (!ext_ || indented_ || peek(next_nonspace_) != '[' || peek(next_nonspace_ + 1) != '^') return 0;
        if (b(container).depth + 1 > kMaxContainerDepth) return 0;
        const std::uint32_t label_start = next_nonspace_ + 2;
        std::uint32_t i = label_start;
        std::uint32_t chars = 0;
        while (i < line_.size() && line_[i] != ']' && line_[i] != '[' && !is_space_or_tab(line_[i])) {
            i += text_chars::decode_at(line_, i).length;
            ++chars;
        }
        if (i == label_start || chars > 999 || peek(i) != ']' || peek(i + 1) != ':') return 0;
        const std::uint32_t start = next_nonspace_;
        close_unmatched_blocks();
        const BlockId f = add_child(NodeKind::FootnoteDefinition, start);
        FootnoteDefinitionEntry entry;
        entry.label = {abs(label_start), abs(i)};
        entry.key = text_chars::normalize_label(line_.substr(label_start, i - label_start));
        const auto index = static_cast<std::uint32_t>(t_.footnotes.size());
        t_.footnote_keys.try_emplace(entry.key, index);
        t_.footnotes.push_back(std::move(entry));
        Block& fb = b(f);
        fb.definition = index;
        fb.end = abs(i + 2);
        advance_next_nonspace();
        advance_offset(i + 2 - offset_, false);
        return 1;
    }

    // The list marker at the first non-space character, or nothing; on a
    // match the offset moves past the marker and the spaces after it.
    bool parse_list_marker(BlockId container, ListData& data) {
        if (indent_ >= 4) return false;
        data.marker_offset = indent_;
        const std::uint32_t start = next_nonspace_;
        std::uint32_t end = start;
        const int c = peek(start);
        const bool in_paragraph = b(container).kind == NodeKind::Paragraph;
        if (c == '*' || c == '+' || c == '-') {
            data.ordered = false;
            data.bullet = static_cast<char>(c);
            end = start + 1;
        } else {
            std::uint32_t i = start;
            while (i < line_.size() && is_ascii_digit(line_[i]) && i - start < 10) ++i;
            const std::uint32_t digits = i - start;
            if (digits == 0 || digits > 9 || i >= line_.size() || (line_[i] != '.' && line_[i] != ')')) return false;
            if (in_paragraph && !(digits == 1 && line_[start] == '1')) return false;
            data.ordered = true;
            data.delimiter = line_[i];
            end = i + 1;
        }
        const int next = peek(end);
        if (!(next == -1 || next == '\t' || next == ' ')) return false;
        if (in_paragraph) {
            std::uint32_t k = end;
            while (k < line_.size() && is_space_or_tab(line_[k])) ++k;
            if (k == line_.size()) return false;
        }
        const std::uint32_t marker_length = end - start;
        data.marker = {abs(start), abs(end)};
        advance_next_nonspace();
        advance_offset(marker_length, true);
        const std::uint32_t spaces_start_col = column_;
        const std::uint32_t spaces_start_offset = offset_;
        int nextc = 0;
        do {
            advance_offset(1, true);
            nextc = peek(offset_);
        } while (column_ - spaces_start_col < 5 && (nextc == ' ' || nextc == '\t'));
        const bool blank_item = peek(offset_) == -1;
        const std::uint32_t spaces_after_marker = column_ - spaces_start_col;
        if (spaces_after_marker >= 5 || spaces_after_marker < 1 || blank_item) {
            data.padding = marker_length + 1;
            column_ = spaces_start_col;
            offset_ = spaces_start_offset;
            if (is_space_or_tab(static_cast<char>(peek(offset_)))) advance_offset(1, true);
        } else {
            data.padding = marker_length + spaces_after_marker;
        }
        return true;
    }

    int start_list_item(BlockId container) {
        if (indented_ && b(container).kind != NodeKind::List) return 0;
        if (b(container).depth + 2 > kMaxContainerDepth) return 0;
        ListData data;
        if (!parse_list_marker(container, data)) return 0;
        const std::uint32_t marker = data.marker.start - line_start_;
        close_unmatched_blocks();
        const ListData& current = b(container).list;
        if (b(tip_).kind != NodeKind::List || current.ordered != data.ordered || current.bullet != data.bullet ||
            current.delimiter != data.delimiter) {
            const BlockId list = add_child(NodeKind::List, marker);
            b(list).list = data;
        }
        const BlockId item = add_child(NodeKind::ListItem, marker);
        b(item).list = data;
        b(item).end = data.marker.end;
        return 1;
    }

    int start_indented_code() {
        if (!indented_ || is_interruptible_leaf(b(tip_).kind) || blank_) return 0;
        const std::uint32_t start = offset_;
        advance_offset(kCodeIndent, true);
        close_unmatched_blocks();
        add_child(NodeKind::IndentedCode, start);
        return 2;
    }

    // Reads link reference definitions from the start of a paragraph; they
    // become blocks of their own before it, and their lines leave it.
    void take_definitions(BlockId paragraph) {
        const Block& p = b(paragraph);
        if (p.seg_count == 0) return;
        const Segment& first = t_.segments[p.seg_first];
        if (first.start >= first.end || src_[first.start] != '[') return;
        scratch_.clear();
        memo_.reset();
        for (std::uint32_t i = 0; i < p.seg_count; ++i) {
            const Segment& s = t_.segments[p.seg_first + i];
            scratch_.append_line(src_, s.start, s.end);
        }
        const std::string_view s = scratch_.text();
        std::uint32_t pos = 0;
        while (pos < s.size() && s[pos] == '[') {
            const DefinitionMatch m = match_definition(s, pos, memo_);
            if (m.end == 0) break;
            std::string key = text_chars::normalize_label(s.substr(m.label.start, m.label.end - m.label.start));
            if (key.empty()) break;
            LinkDefinition def;
            def.label = {scratch_.to_source(m.label.start), scratch_.to_source(m.label.end)};
            def.destination = {scratch_.to_source(m.destination.start), scratch_.to_source(m.destination.end)};
            if (!m.title.empty()) def.title = {scratch_.to_source(m.title.start), scratch_.to_source(m.title.end)};
            def.key = key;
            const auto index = static_cast<std::uint32_t>(t_.definitions.size());
            t_.definition_keys.try_emplace(std::move(key), index);
            t_.definitions.push_back(std::move(def));
            Block db;
            db.kind = NodeKind::LinkReferenceDefinition;
            db.open = false;
            db.start = scratch_.to_source(pos);
            db.end = scratch_.to_source(m.content_end);
            db.definition = index;
            db.depth = b(paragraph).depth;
            insert_before(db, paragraph);
            pos = m.end;
        }
        if (pos == 0) return;
        std::uint32_t taken = 0;
        if (pos >= s.size()) {
            taken = b(paragraph).seg_count;
        } else {
            for (std::uint32_t i = 0; i < pos; ++i) taken += s[i] == '\n' ? 1 : 0;
        }
        Block& para = b(paragraph);
        para.seg_first += taken;
        para.seg_count -= taken;
        if (para.seg_count > 0) para.start = t_.segments[para.seg_first].start;
    }

    BlockId next_counted(BlockId id) {
        BlockId n = b(id).next;
        while (n != kNoBlock && b(n).kind == NodeKind::LinkReferenceDefinition) n = b(n).next;
        return n;
    }

    bool ends_with_blank_line(BlockId id) {
        const BlockId n = next_counted(id);
        return n != kNoBlock && b(id).end_line + 1 != b(n).start_line;
    }

    void finalize(BlockId id, std::uint32_t line) {
        {
            Block& bl = b(id);
            bl.open = false;
            bl.end_line = line;
        }
        switch (b(id).kind) {
            case NodeKind::Paragraph: {
                Block& p = b(id);
                if (p.seg_count > 0) {
                    const Segment& last = t_.segments[p.seg_first + p.seg_count - 1];
                    p.end = text_chars::trim_end_spaces(src_, last.start, last.end);
                    p.start = t_.segments[p.seg_first].start;
                }
                take_definitions(id);
                if (b(id).seg_count == 0) b(id).dropped = true;
                break;
            }
            case NodeKind::Table: {
                Block& tb = b(id);
                const Segment& last = t_.segments[tb.seg_first + tb.seg_count - 1];
                tb.end = std::max(tb.end, text_chars::trim_end_spaces(src_, last.start, last.end));
                break;
            }
            case NodeKind::FencedCode:
            case NodeKind::DisplayMath: {
                Block& f = b(id);
                if (!f.fence_close.empty()) {
                    f.end = f.fence_close.end;
                } else if (f.seg_count > 0) {
                    f.end = std::max(f.end, t_.segments[f.seg_first + f.seg_count - 1].end);
                }
                break;
            }
            case NodeKind::IndentedCode: {
                Block& c = b(id);
                while (c.seg_count > 0) {
                    const Segment& s = t_.segments[c.seg_first + c.seg_count - 1];
                    if (text_chars::trim_end_spaces(src_, s.start, s.end) != s.start) break;
                    --c.seg_count;
                }
                c.end_line = c.start_line + (c.seg_count == 0 ? 0 : c.seg_count - 1);
                if (c.seg_count > 0) c.end = t_.segments[c.seg_first + c.seg_count - 1].end;
                break;
            }
            case NodeKind::HtmlBlock: {
                Block& h = b(id);
                if (h.seg_count > 0) {
                    const Segment& last = t_.segments[h.seg_first + h.seg_count - 1];
                    h.end = std::max(h.start, text_chars::trim_end_spaces(src_, last.start, last.end));
                }
                break;
            }
            case NodeKind::ListItem: {
                Block& item = b(id);
                if (item.last_child != kNoBlock) {
                    const Block& last = t_.blocks[item.last_child];
                    item.end_line = last.end_line;
                    item.end = std::max(item.end, last.end);
                } else {
                    item.end_line = item.start_line;
                }
                break;
            }
            case NodeKind::List: {
                bool tight = true;
                for (BlockId item = b(id).first_child; item != kNoBlock && tight; item = b(item).next) {
                    if (b(item).next != kNoBlock && ends_with_blank_line(item)) {
                        tight = false;
                        break;
                    }
                    for (BlockId sub = b(item).first_child; sub != kNoBlock; sub = b(sub).next) {
                        if (b(sub).kind == NodeKind::LinkReferenceDefinition) continue;
                        if (next_counted(sub) != kNoBlock && ends_with_blank_line(sub)) {
                            tight = false;
                            break;
                        }
                    }
                }
                Block& list = b(id);
                list.list.tight = tight;
                if (list.last_child != kNoBlock) {
                    const Block& last = t_.blocks[list.last_child];
                    list.end_line = last.end_line;
                    list.end = last.end;
                }
                break;
            }
            case NodeKind::Blockquote:
            case NodeKind::FootnoteDefinition: {
                Block& c = b(id);
                if (c.last_child != kNoBlock) c.end = std::max(c.end, t_.blocks[c.last_child].end);
                break;
            }
            default:
                break;
        }
        tip_ = b(id).parent;
    }
};

}  // namespace

BlockTree parse_blocks(std::string_view source, bool extensions) {
    BlockParser parser(source, extensions);
    return parser.run();
}

}  // namespace zarnu_markdown::detail
