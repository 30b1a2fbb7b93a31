// The inline pass follows the CommonMark algorithm: one left-to-right scan
// that builds text, code spans, autolinks and raw HTML at once, keeps
// delimiter runs ("*", "_", "~") and brackets on two stacks, resolves links
// when a "]" finds its opener and emphasis when a span closes or the content
// ends. Closing backtick and dollar runs are indexed once per content, so a
// long run of unmatched openers costs linear time.
#include "languages/markdown/inline_parser.hpp"

#include <algorithm>
#include <array>

#include "languages/markdown/text_chars.hpp"

namespace zarnu_markdown::detail {

namespace {

using text_chars::is_ascii_digit;

constexpr std::array<bool, 256> special_table(bool extensions) {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("\n\\`*_[]!<")) t[c] = true;
    if (extensions) {
        t['~'] = true;
        t['$'] = true;
    }
    return t;
}
constexpr auto kSpecial = special_table(false);
constexpr auto kSpecialExtended = special_table(true);

bool is_space_char(char32_t c) { return text_chars::is_unicode_white_space(c); }

}  // namespace

std::uint32_t InlineParser::new_node(InlineKind kind, std::uint32_t start, std::uint32_t end) {
    InlineNode n;
    n.kind = kind;
    n.start = start;
    n.end = end;
    nodes_.push_back(n);
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

void InlineParser::append(std::uint32_t parent, std::uint32_t child) {
    InlineNode& c = nodes_[child];
    InlineNode& p = nodes_[parent];
    c.parent = parent;
    c.next = kNone;
    c.prev = p.last;
    if (p.last != kNone) {
        nodes_[p.last].next = child;
    } else {
        p.first = child;
    }
    p.last = child;
}

void InlineParser::unlink(std::uint32_t node) {
    InlineNode& n = nodes_[node];
    if (n.parent == kNone) return;
    InlineNode& p = nodes_[n.parent];
    if (n.prev != kNone) {
        nodes_[n.prev].next = n.next;
    } else {
        p.first = n.next;
    }
    if (n.next != kNone) {
        nodes_[n.next].prev = n.prev;
    } else {
        p.last = n.prev;
    }
    n.parent = n.prev = n.next = kNone;
}

void InlineParser::insert_after(std::uint32_t ref, std::uint32_t node) {
    InlineNode& r = nodes_[ref];
    InlineNode& n = nodes_[node];
    n.parent = r.parent;
    n.prev = ref;
    n.next = r.next;
    if (r.next != kNone) {
        nodes_[r.next].prev = node;
    } else {
        nodes_[r.parent].last = node;
    }
    r.next = node;
}

void InlineParser::add_text(std::uint32_t start, std::uint32_t end, bool mergeable) {
    const std::uint32_t last = nodes_[0].last;
    if (mergeable && last != kNone) {
        InlineNode& l = nodes_[last];
        if (l.kind == InlineKind::Text && l.mergeable && l.end == start) {
            l.end = end;
            return;
        }
    }
    const std::uint32_t n = new_node(InlineKind::Text, start, end);
    nodes_[n].mergeable = mergeable;
    append(0, n);
}

void InlineParser::run(std::string_view subject) {
    s_ = subject;
    pos_ = 0;
    nodes_.clear();
    delimiters_.clear();
    brackets_.clear();
    top_delimiter_ = kNone;
    top_bracket_ = kNone;
    backtick_runs_.clear();
    backticks_scanned_ = false;
    dollar_runs_.clear();
    dollars_scanned_ = false;
    memo_.reset();
    // Room for the usual density of inline nodes, so that growing copies little.
    nodes_.reserve(s_.size() / 3 + 8);
    new_node(InlineKind::Root, 0, static_cast<std::uint32_t>(s_.size()));
    const bool ext = options_.extensions;
    while (pos_ < s_.size()) {
        const char c = s_[pos_];
        switch (c) {
            case '\n': parse_newline(); break;
            case '\\': parse_backslash(); break;
            case '`': parse_backticks(); break;
            case '*':
            case '_': parse_delimiter_run(c); break;
            case '~':
                if (ext) {
                    parse_delimiter_run(c);
                } else {
                    parse_text();
                }
                break;
            case '$':
                if (ext) {
                    parse_dollars();
                } else {
                    parse_text();
                }
                break;
            case '[': parse_open_bracket(); break;
            case '!': parse_bang(); break;
            case ']': parse_close_bracket(); break;
            case '<': parse_less_than(); break;
            default: parse_text(); break;
        }
    }
    process_emphasis(kNone);
}

void InlineParser::parse_text() {
    const auto& special = options_.extensions ? kSpecialExtended : kSpecial;
    const std::uint32_t start = pos_;
    std::uint32_t i = pos_ + 1;
    while (i < s_.size() && !special[static_cast<unsigned char>(s_[i])]) ++i;
    add_text(start, i, true);
    pos_ = i;
}

void InlineParser::parse_newline() {
    // Two or more spaces before a line ending make a hard break.
    std::uint32_t spaces = 0;
    const std::uint32_t last = nodes_[0].last;
    if (last != kNone && nodes_[last].kind == InlineKind::Text && nodes_[last].mergeable &&
        nodes_[last].end == pos_) {
        InlineNode& l = nodes_[last];
        while (spaces < l.end - l.start && s_[pos_ - 1 - spaces] == ' ') ++spaces;
        if (spaces >= 2) {
            l.end -= spaces;
            if (l.end == l.start) unlink(last);
            append(0, new_node(InlineKind::HardBreak, pos_ - spaces, pos_));
        }
    }
    add_text(pos_, pos_ + 1, spaces < 2);
    ++pos_;
}

void InlineParser::parse_backslash() {
    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') {
        append(0, new_node(InlineKind::HardBreak, pos_, pos_ + 1));
        pos_ += 2;
    } else if (pos_ + 1 < s_.size() && text_chars::is_ascii_punctuation(s_[pos_ + 1])) {
        add_text(pos_, pos_ + 2, true);
        pos_ += 2;
    } else {
        add_text(pos_, pos_ + 1, true);
        pos_ += 1;
    }
}

void InlineParser::parse_backticks() {
    const std::uint32_t start = pos_;
    std::uint32_t after = start;
    while (after < s_.size() && s_[after] == '`') ++after;
    const std::uint32_t n = after - start;
    if (!backticks_scanned_) {
        for (std::uint32_t i = 0; i < s_.size();) {
            if (s_[i] != '`') {
                ++i;
                continue;
            }
            const std::uint32_t run_start = i;
            while (i < s_.size() && s_[i] == '`') ++i;
            backtick_runs_.push_back({i - run_start, run_start});
        }
        std::sort(backtick_runs_.begin(), backtick_runs_.end());
        backticks_scanned_ = true;
    }
    const auto it = std::lower_bound(backtick_runs_.begin(), backtick_runs_.end(), Run{n, after});
    if (it == backtick_runs_.end() || it->length != n) {
        add_text(start, after, true);
        pos_ = after;
        return;
    }
    const std::uint32_t close = it->start;
    const std::uint32_t node = new_node(InlineKind::Code, start, close + n);
    Range inner{after, close};
    auto spacey = [](char c) { return c == ' ' || c == '\n'; };
    if (inner.end > inner.start && spacey(s_[inner.start]) && spacey(s_[inner.end - 1])) {
        bool all_space = true;
        for (std::uint32_t i = inner.start; i < inner.end && all_space; ++i) all_space = spacey(s_[i]);
        if (!all_space) inner = {inner.start + 1, inner.end - 1};
    }
    nodes_[node].inner = inner;
    append(0, node);
    pos_ = close + n;
}

void InlineParser::parse_dollars() {
    const std::uint32_t start = pos_;
    std::uint32_t after = start;
    while (after < s_.size() && s_[after] == '$') ++after;
    const std::uint32_t n = after - start;
    auto literal = [&] {
        add_text(start, after, true);
        pos_ = after;
    };
    if (n > 2) return literal();
    if (!dollars_scanned_) {
        // Closing runs: "$$" anywhere; "$" after a character that is not
        // white space or a backslash, and not before a digit (so that "$5 and
        // $10" stays text).
        for (std::uint32_t i = 0; i < s_.size();) {
            if (s_[i] != '$') {
                ++i;
                continue;
            }
            const std::uint32_t run_start = i;
            while (i < s_.size() && s_[i] == '$') ++i;
            const std::uint32_t length = i - run_start;
            if (run_start == 0 || s_[run_start - 1] == '\\') continue;
            if (length == 2) {
                dollar_runs_.push_back({2, run_start});
            } else if (length == 1 && !is_space_char(text_chars::decode_before(s_, run_start).code) &&
                       (i >= s_.size() || !is_ascii_digit(s_[i]))) {
                dollar_runs_.push_back({1, run_start});
            }
        }
        std::sort(dollar_runs_.begin(), dollar_runs_.end());
        dollars_scanned_ = true;
    }
    if (after >= s_.size() || (n == 1 && is_space_char(text_chars::decode_at(s_, after).code))) return literal();
    const auto it = std::lower_bound(dollar_runs_.begin(), dollar_runs_.end(), Run{n, after + 1});
    if (it == dollar_runs_.end() || it->length != n) return literal();
    const std::uint32_t close = it->start;
    const std::uint32_t node = new_node(n == 1 ? InlineKind::Math : InlineKind::DisplayMath, start, close + n);
    nodes_[node].inner = {after, close};
    append(0, node);
    pos_ = close + n;
}

void InlineParser::parse_delimiter_run(char cc) {
    const std::uint32_t start = pos_;
    std::uint32_t after = start;
    while (after < s_.size() && s_[after] == cc) ++after;
    const std::uint32_t n = after - start;
    if (cc == '~' && n > 2) {
        add_text(start, after, true);
        pos_ = after;
        return;
    }
    const char32_t before = start == 0 ? U'\n' : text_chars::decode_before(s_, start).code;
    const char32_t next = after >= s_.size() ? U'\n' : text_chars::decode_at(s_, after).code;
    const bool after_space = is_space_char(next);
    const bool after_punct = text_chars::is_unicode_punctuation(next);
    const bool before_space = is_space_char(before);
    const bool before_punct = text_chars::is_unicode_punctuation(before);
    const bool left_flanking = !after_space && (!after_punct || before_space || before_punct);
    const bool right_flanking = !before_space && (!before_punct || after_space || after_punct);
    bool can_open = left_flanking;
    bool can_close = right_flanking;
    if (cc == '_') {
        can_open = left_flanking && (!right_flanking || before_punct);
        can_close = right_flanking && (!left_flanking || after_punct);
    }
    const std::uint32_t node = new_node(InlineKind::Text, start, after);
    append(0, node);
    if (can_open || can_close) {
        Delimiter d;
        d.cc = cc;
        d.count = n;
        d.original = n;
        d.node = node;
        d.prev = top_delimiter_;
        d.can_open = can_open;
        d.can_close = can_close;
        const auto id = static_cast<std::uint32_t>(delimiters_.size());
        delimiters_.push_back(d);
        if (top_delimiter_ != kNone) delimiters_[top_delimiter_].next = id;
        top_delimiter_ = id;
    }
    pos_ = after;
}

void InlineParser::remove_delimiter(std::uint32_t id) {
    const Delimiter& d = delimiters_[id];
    if (d.prev != kNone) delimiters_[d.prev].next = d.next;
    if (d.next == kNone) {
        top_delimiter_ = d.prev;
    } else {
        delimiters_[d.next].prev = d.prev;
    }
}

void InlineParser::process_emphasis(std::uint32_t stack_bottom) {
    // Lower bounds for the opener search, per closer kind: "_" and "*" by
    // whether the closer can open and its length modulo 3; "~" by length.
    std::uint32_t openers_bottom[14];
    for (auto& b : openers_bottom) b = stack_bottom;
    // The first delimiter above the bottom. The walk stops at the bottom
    // itself, so that delimiters below it (left for an enclosing span) are
    // not passed again on every link.
    std::uint32_t closer = top_delimiter_ == stack_bottom ? kNone : top_delimiter_;
    while (closer != kNone && delimiters_[closer].prev != stack_bottom) closer = delimiters_[closer].prev;
    while (closer != kNone) {
        Delimiter& c = delimiters_[closer];
        if (!c.can_close) {
            closer = c.next;
            continue;
        }
        int index = 0;
        switch (c.cc) {
            case '_': index = (c.can_open ? 3 : 0) + static_cast<int>(c.original % 3); break;
            case '*': index = 6 + (c.can_open ? 3 : 0) + static_cast<int>(c.original % 3); break;
            default: index = 12 + static_cast<int>(c.original - 1); break;
        }
        std::uint32_t opener = c.prev;
        bool found = false;
        while (opener != kNone && opener != stack_bottom && opener != openers_bottom[index]) {
            const Delimiter& o = delimiters_[opener];
            if (c.cc == '~') {
                if (o.cc == '~' && o.can_open && o.count == c.count) {
                    found = true;
                    break;
                }
            } else {
                const bool odd_match = (c.can_open || o.can_close) && c.original % 3 != 0 &&
                                       (o.original + c.original) % 3 == 0;
                if (o.cc == c.cc && o.can_open && !odd_match) {
                    found = true;
                    break;
                }
            }
            opener = o.prev;
        }
        const std::uint32_t old_closer = closer;
        if (!found) {
            closer = c.next;
            openers_bottom[index] = delimiters_[old_closer].prev;
            if (!delimiters_[old_closer].can_open) remove_delimiter(old_closer);
            continue;
        }
        Delimiter& o = delimiters_[opener];
        const std::uint32_t use = c.cc == '~' ? c.count : (c.count >= 2 && o.count >= 2 ? 2 : 1);
        const std::uint32_t opener_node = o.node;
        const std::uint32_t closer_node = c.node;
        o.count -= use;
        c.count -= use;
        // The opener keeps its first characters, the closer its last ones.
        nodes_[opener_node].end -= use;
        const std::uint32_t closer_used_end = nodes_[closer_node].start + use;
        nodes_[closer_node].start = closer_used_end;
        const InlineKind kind = c.cc == '~'  ? InlineKind::Strikethrough
                                : use == 1 ? InlineKind::Emphasis
                                           : InlineKind::Strong;
        const std::uint32_t span = new_node(kind, nodes_[opener_node].end, closer_used_end);
        std::uint32_t tmp = nodes_[opener_node].next;
        while (tmp != kNone && tmp != closer_node) {
            const std::uint32_t next = nodes_[tmp].next;
            unlink(tmp);
            append(span, tmp);
            tmp = next;
        }
        insert_after(opener_node, span);
        // Delimiters between opener and closer are gone.
        if (delimiters_[opener].next != closer) {
            delimiters_[opener].next = closer;
            delimiters_[closer].prev = opener;
        }
        if (delimiters_[opener].count == 0) {
            unlink(opener_node);
            remove_delimiter(opener);
        }
        if (delimiters_[closer].count == 0) {
            unlink(closer_node);
            const std::uint32_t next = delimiters_[closer].next;
            remove_delimiter(closer);
            closer = next;
        }
    }
    while (top_delimiter_ != kNone && top_delimiter_ != stack_bottom) remove_delimiter(top_delimiter_);
}

void InlineParser::add_bracket(std::uint32_t node, std::uint32_t start, std::uint32_t index, bool image) {
    if (top_bracket_ != kNone) brackets_[top_bracket_].bracket_after = true;
    Bracket b;
    b.node = node;
    b.prev = top_bracket_;
    if (top_bracket_ != kNone) {
        b.prev_link = brackets_[top_bracket_].image ? brackets_[top_bracket_].prev_link : top_bracket_;
    }
    b.prev_delimiter = top_delimiter_;
    b.start = start;
    b.index = index;
    b.image = image;
    brackets_.push_back(b);
    top_bracket_ = static_cast<std::uint32_t>(brackets_.size() - 1);
}

void InlineParser::parse_open_bracket() {
    if (options_.extensions && pos_ + 1 < s_.size() && s_[pos_ + 1] == '[' && parse_wiki_link()) return;
    const std::uint32_t node = new_node(InlineKind::Text, pos_, pos_ + 1);
    append(0, node);
    add_bracket(node, pos_, pos_ + 1, false);
    pos_ += 1;
}

bool InlineParser::parse_wiki_link() {
    std::uint32_t i = pos_ + 2;
    while (i < s_.size() && s_[i] != '[' && s_[i] != ']' && s_[i] != '\n') ++i;
    if (i + 1 >= s_.size() || s_[i] != ']' || s_[i + 1] != ']') return false;
    auto trim = [&](Range r) {
        r.start = text_chars::trim_start_spaces(s_, r.start, r.end);
        r.end = text_chars::trim_end_spaces(s_, r.start, r.end);
        return r;
    };
    const std::uint32_t content_start = pos_ + 2;
    const auto bar = s_.substr(content_start, i - content_start).find('|');
    Range target{content_start, i};
    Range shown = target;
    if (bar != std::string_view::npos) {
        target.end = content_start + static_cast<std::uint32_t>(bar);
        shown.start = target.end + 1;
    }
    target = trim(target);
    shown = trim(shown);
    if (target.empty()) return false;
    const std::uint32_t node = new_node(InlineKind::WikiLink, pos_, i + 2);
    nodes_[node].destination = target;
    nodes_[node].inner = shown;
    nodes_[node].link_kind = LinkUseKind::Wiki;
    append(0, node);
    pos_ = i + 2;
    return true;
}

void InlineParser::parse_bang() {
    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '[') {
        const std::uint32_t node = new_node(InlineKind::Text, pos_, pos_ + 2);
        append(0, node);
        add_bracket(node, pos_, pos_ + 2, true);
        pos_ += 2;
    } else {
        add_text(pos_, pos_ + 1, true);
        pos_ += 1;
    }
}

bool InlineParser::accept_undefined(LinkUseKind kind, Range label, bool image) {
    if (!options_.on_undefined_reference) return false;
    const std::string_view written = s_.substr(label.start, label.end - label.start);
    const std::string key = text_chars::normalize_label(written);
    UndefinedReference ref;
    ref.kind = kind;
    ref.image = image;
    ref.label = written;
    ref.key = key;
    ref.label_range = {source_map_(source_ctx_, label.start), source_map_(source_ctx_, label.end)};
    return options_.on_undefined_reference(ref);
}

namespace {

// At most 999 characters, the limit of a link label.
bool fits_label(std::string_view s) {
    if (s.size() <= 999) return true;
    if (s.size() > 999 * 4) return false;
    std::uint32_t chars = 0;
    for (std::size_t i = 0; i < s.size(); i += text_chars::decode_at(s, i).length) ++chars;
    return chars <= 999;
}

}  // namespace

void InlineParser::parse_close_bracket() {
    const std::uint32_t close = pos_;
    pos_ += 1;
    const std::uint32_t after_close = pos_;
    if (top_bracket_ == kNone) {
        add_text(close, after_close, true);
        return;
    }
    const Bracket opener = brackets_[top_bracket_];
    if (!opener.active) {
        add_text(close, after_close, true);
        top_bracket_ = opener.prev;
        return;
    }
    const bool image = opener.image;
    bool matched = false;
    InlineKind kind = image ? InlineKind::Image : InlineKind::Link;
    LinkUseKind use = LinkUseKind::Inline;
    Range destination;
    Range title;
    std::uint32_t definition = kNone;
    std::uint32_t end = after_close;

    // Inline link: "(" destination title ")".
    if (after_close < s_.size() && s_[after_close] == '(') {
        const std::uint32_t dest_start = skip_spnl(s_, after_close + 1);
        const Destination dest = scan_link_destination(s_, dest_start);
        if (dest.ok) {
            const std::uint32_t title_start = skip_spnl(s_, dest.end);
            std::uint32_t title_end = 0;
            if (title_start != dest.end) title_end = scan_link_title(s_, title_start, memo_);
            const std::uint32_t before_paren = title_end != 0 ? skip_spnl(s_, title_end) : title_start;
            if (before_paren < s_.size() && s_[before_paren] == ')') {
                matched = true;
                destination = dest.inner;
                if (title_end != 0) title = {title_start, title_end};
                end = before_paren + 1;
            }
        }
    }

    if (!matched) {
        const std::uint32_t label_end = scan_link_label(s_, after_close);
        const std::uint32_t label_length = label_end == 0 ? 0 : label_end - after_close;
        Range label;
        bool has_label = false;
        if (label_length > 2) {
            label = {after_close + 1, label_end - 1};
            has_label = true;
            use = LinkUseKind::Full;
        } else if (!opener.bracket_after) {
            label = {opener.index, close};
            has_label = fits_label(s_.substr(label.start, label.end - label.start));
            use = label_length == 2 ? LinkUseKind::Collapsed : LinkUseKind::Shortcut;
        }
        const std::uint32_t label_stop = label_length == 0 ? after_close : label_end;
        const std::string_view footnote_label =
            s_.substr(opener.index + 1, close > opener.index + 1 ? close - opener.index - 1 : 0);
        const bool footnote_form = options_.extensions && !image && label_length == 0 && !opener.bracket_after &&
                                   opener.index < close && s_[opener.index] == '^' && !footnote_label.empty() &&
                                   std::none_of(footnote_label.begin(), footnote_label.end(), [](char c) {
                                       return c == ' ' || c == '\t' || c == '\n';
                                   });
        if (has_label) {
            const std::string key = text_chars::normalize_label(s_.substr(label.start, label.end - label.start));
            if (!key.empty()) {
                if (const auto it = blocks_.definition_keys.find(key); it != blocks_.definition_keys.end()) {
                    matched = true;
                    definition = it->second;
                } else if (!footnote_form && accept_undefined(use, label, image)) {
                    matched = true;
                }
                if (matched) {
                    destination = label;
                    end = label_stop;
                }
            }
        }
        if (!matched && footnote_form) {
            const std::string key = text_chars::normalize_label(footnote_label);
            const Range fl{opener.index + 1, close};
            if (const auto it = blocks_.footnote_keys.find(key); it != blocks_.footnote_keys.end()) {
                matched = true;
                definition = it->second;
            } else if (accept_undefined(LinkUseKind::Footnote, fl, false)) {
                matched = true;
            }
            if (matched) {
                kind = InlineKind::FootnoteReference;
                use = LinkUseKind::Footnote;
                destination = fl;
                end = after_close;
            }
        }
    }

    if (!matched) {
        top_bracket_ = opener.prev;
        pos_ = after_close;
        add_text(close, after_close, true);
        return;
    }

    pos_ = end;
    const std::uint32_t node = new_node(kind, opener.start, end);
    InlineNode& n = nodes_[node];
    n.link_kind = use;
    n.inner = {opener.index, close};
    n.destination = destination;
    n.title = title;
    n.definition = definition;
    std::uint32_t tmp = nodes_[opener.node].next;
    while (tmp != kNone) {
        const std::uint32_t next = nodes_[tmp].next;
        unlink(tmp);
        append(node, tmp);
        tmp = next;
    }
    append(0, node);
    process_emphasis(opener.prev_delimiter);
    top_bracket_ = opener.prev;
    unlink(opener.node);
    // No links inside links: earlier link openers can no longer open one.
    // Once an opener is inactive all below it are too, so the walk stops there.
    if (kind == InlineKind::Link && top_bracket_ != kNone) {
        std::uint32_t b = brackets_[top_bracket_].image ? brackets_[top_bracket_].prev_link : top_bracket_;
        for (; b != kNone && brackets_[b].active; b = brackets_[b].prev_link) brackets_[b].active = false;
    }
}

void InlineParser::parse_less_than() {
    const std::uint32_t start = pos_;
    if (const std::uint32_t e = scan_uri_autolink(s_, start)) {
        append(0, new_node(InlineKind::Autolink, start, e));
        pos_ = e;
        return;
    }
    if (const std::uint32_t e = scan_email_autolink(s_, start)) {
        append(0, new_node(InlineKind::EmailAutolink, start, e));
        pos_ = e;
        return;
    }
    const HtmlPiece piece = scan_html_piece(s_, start, memo_);
    if (piece.end != 0) {
        const std::uint32_t node = new_node(InlineKind::Html, start, piece.end);
        nodes_[node].html_piece = piece.kind;
        append(0, node);
        pos_ = piece.end;
        return;
    }
    add_text(start, start + 1, true);
    pos_ = start + 1;
}

}  // namespace zarnu_markdown::detail
