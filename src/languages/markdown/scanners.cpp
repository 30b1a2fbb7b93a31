#include "languages/markdown/scanners.hpp"

#include "languages/markdown/text_chars.hpp"

namespace zarnu_markdown::detail {

using text_chars::is_ascii_alnum;
using text_chars::is_ascii_alpha;
using text_chars::is_ascii_digit;
using text_chars::is_ascii_punctuation;

namespace {

bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Finds `needle` at or after pos; remembers a failure under `search`.
std::uint32_t find_from(std::string_view s, std::uint32_t pos, std::string_view needle, ScanMemo& memo,
                        ScanMemo::Search search) {
    if (pos >= memo.fail_from[search]) return kNone;
    const auto found = s.find(needle, pos);
    if (found == std::string_view::npos) {
        memo.fail_from[search] = pos;
        return kNone;
    }
    return static_cast<std::uint32_t>(found);
}

std::uint32_t skip_html_space(std::string_view s, std::uint32_t pos) {
    while (pos < s.size() && is_html_space(s[pos])) ++pos;
    return pos;
}

}  // namespace

std::uint32_t scan_link_label(std::string_view s, std::uint32_t pos) {
    if (pos >= s.size() || s[pos] != '[') return 0;
    std::uint32_t i = pos + 1;
    std::uint32_t chars = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ']') return chars <= 999 ? i + 1 : 0;
        if (c == '[') return 0;
        if (++chars > 999) return 0;
        if (c == '\\' && i + 1 < s.size() && is_ascii_punctuation(s[i + 1])) {
            // An escaped character counts as the two characters it is written with.
            ++chars;
            i += 2;
            continue;
        }
        i += text_chars::decode_at(s, i).length;
    }
    return 0;
}

std::uint32_t skip_spnl(std::string_view s, std::uint32_t pos) {
    bool seen_newline = false;
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == ' ' || c == '\t') {
            ++pos;
        } else if (c == '\n' && !seen_newline) {
            seen_newline = true;
            ++pos;
        } else {
            break;
        }
    }
    return pos;
}

Destination scan_link_destination(std::string_view s, std::uint32_t pos) {
    Destination d;
    if (pos < s.size() && s[pos] == '<') {
        std::uint32_t i = pos + 1;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '>') {
                d.ok = true;
                d.inner = {pos + 1, i};
                d.end = i + 1;
                return d;
            }
            if (c == '<' || c == '\n') return d;
            if (c == '\\' && i + 1 < s.size() && is_ascii_punctuation(s[i + 1])) {
                i += 2;
            } else {
                ++i;
            }
        }
        return d;
    }
    std::uint32_t i = pos;
    int open_parens = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size() && is_ascii_punctuation(s[i + 1])) {
            i += 2;
        } else if (c == '(') {
            if (++open_parens > 32) return d;
            ++i;
        } else if (c == ')') {
            if (open_parens == 0) break;
            --open_parens;
            ++i;
        } else if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            break;
        } else {
            ++i;
        }
    }
    if (open_parens != 0) return d;
    if (i == pos && (i >= s.size() || s[i] != ')')) return d;
    d.ok = true;
    d.inner = {pos, i};
    d.end = i;
    return d;
}

std::uint32_t scan_link_title(std::string_view s, std::uint32_t pos, ScanMemo& memo) {
    if (pos >= s.size()) return 0;
    char close = 0;
    ScanMemo::Search search{};
    switch (s[pos]) {
        case '"': close = '"'; search = ScanMemo::TitleDouble; break;
        case '\'': close = '\''; search = ScanMemo::TitleSingle; break;
        case '(': close = ')'; search = ScanMemo::TitleParen; break;
        default: return 0;
    }
    if (pos + 1 >= memo.fail_from[search]) return 0;
    std::uint32_t i = pos + 1;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            i += 2;
        } else if (c == close) {
            return i + 1;
        } else if (close == ')' && c == '(') {
            return 0;
        } else {
            ++i;
        }
    }
    memo.fail_from[search] = pos + 1;
    return 0;
}

std::uint32_t scan_uri_autolink(std::string_view s, std::uint32_t pos) {
    if (pos >= s.size() || s[pos] != '<') return 0;
    std::uint32_t i = pos + 1;
    if (i >= s.size() || !is_ascii_alpha(s[i])) return 0;
    const std::uint32_t scheme_start = i;
    while (i < s.size() && (is_ascii_alnum(s[i]) || s[i] == '+' || s[i] == '.' || s[i] == '-')) ++i;
    const std::uint32_t scheme_length = i - scheme_start;
    if (scheme_length < 2 || scheme_length > 32 || i >= s.size() || s[i] != ':') return 0;
    ++i;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '>') return i + 1;
        if (c == '<' || c <= 0x20) return 0;
        ++i;
    }
    return 0;
}

std::uint32_t scan_email_autolink(std::string_view s, std::uint32_t pos) {
    if (pos >= s.size() || s[pos] != '<') return 0;
    static constexpr std::string_view kLocalSpecials = ".!#$%&'*+/=?^_`{|}~-";
    std::uint32_t i = pos + 1;
    const std::uint32_t local_start = i;
    while (i < s.size() && (is_ascii_alnum(s[i]) || kLocalSpecials.find(s[i]) != std::string_view::npos)) ++i;
    if (i == local_start || i >= s.size() || s[i] != '@') return 0;
    ++i;
    // Domain labels: alphanumeric at both ends, hyphens inside, at most 63 long.
    while (true) {
        const std::uint32_t label_start = i;
        if (i >= s.size() || !is_ascii_alnum(s[i])) return 0;
        while (i < s.size() && (is_ascii_alnum(s[i]) || s[i] == '-') && i - label_start < 63) ++i;
        if (s[i - 1] == '-') return 0;
        if (i < s.size() && s[i] == '.') {
            ++i;
            continue;
        }
        break;
    }
    if (i < s.size() && s[i] == '>') return i + 1;
    return 0;
}

namespace {

std::uint32_t scan_tag_name(std::string_view s, std::uint32_t i) {
    if (i >= s.size() || !is_ascii_alpha(s[i])) return 0;
    ++i;
    while (i < s.size() && (is_ascii_alnum(s[i]) || s[i] == '-')) ++i;
    return i;
}

bool is_attribute_name_start(char c) { return is_ascii_alpha(c) || c == '_' || c == ':'; }
bool is_attribute_name_char(char c) { return is_ascii_alnum(c) || c == '_' || c == ':' || c == '.' || c == '-'; }

}  // namespace

std::uint32_t scan_html_open_tag(std::string_view s, std::uint32_t pos, ScanMemo& memo) {
    if (pos >= s.size() || s[pos] != '<') return 0;
    std::uint32_t i = scan_tag_name(s, pos + 1);
    if (i == 0) return 0;
    while (true) {
        const std::uint32_t after_space = skip_html_space(s, i);
        if (after_space >= s.size()) return 0;
        if (s[after_space] == '>') return after_space + 1;
        if (s[after_space] == '/') {
            return after_space + 1 < s.size() && s[after_space + 1] == '>' ? after_space + 2 : 0;
        }
        // An attribute needs white space before it.
        if (after_space == i || !is_attribute_name_start(s[after_space])) return 0;
        i = after_space + 1;
        while (i < s.size() && is_attribute_name_char(s[i])) ++i;
        // Optional value.
        const std::uint32_t before_eq = skip_html_space(s, i);
        if (before_eq < s.size() && s[before_eq] == '=') {
            std::uint32_t v = skip_html_space(s, before_eq + 1);
            if (v >= s.size()) return 0;
            const char q = s[v];
            if (q == '"' || q == '\'') {
                const auto search = q == '"' ? ScanMemo::DoubleQuote : ScanMemo::SingleQuote;
                const std::uint32_t close = find_from(s, v + 1, std::string_view(&q, 1), memo, search);
                if (close == kNone) return 0;
                i = close + 1;
            } else {
                const std::uint32_t value_start = v;
                while (v < s.size()) {
                    const auto c = static_cast<unsigned char>(s[v]);
                    if (c <= 0x20 || c == '"' || c == '\'' || c == '=' || c == '<' || c == '>' || c == '`') break;
                    ++v;
                }
                if (v == value_start) return 0;
                i = v;
            }
        }
    }
}

std::uint32_t scan_html_close_tag(std::string_view s, std::uint32_t pos) {
    if (pos + 1 >= s.size() || s[pos] != '<' || s[pos + 1] != '/') return 0;
    std::uint32_t i = scan_tag_name(s, pos + 2);
    if (i == 0) return 0;
    i = skip_html_space(s, i);
    return i < s.size() && s[i] == '>' ? i + 1 : 0;
}

std::uint32_t scan_html_comment(std::string_view s, std::uint32_t pos, ScanMemo& memo) {
    if (s.substr(pos, 4) != "<!--") return 0;
    const std::uint32_t body = pos + 4;
    if (body < s.size() && s[body] == '>') return body + 1;               // <!-->
    if (s.substr(body, 2) == "->") return body + 2;                        // <!--->
    const std::uint32_t close = find_from(s, body, "-->", memo, ScanMemo::CommentEnd);
    return close == kNone ? 0 : close + 3;
}

std::uint32_t scan_html_processing_instruction(std::string_view s, std::uint32_t pos, ScanMemo& memo) {
    if (s.substr(pos, 2) != "<?") return 0;
    const std::uint32_t close = find_from(s, pos + 2, "?>", memo, ScanMemo::PiEnd);
    return close == kNone ? 0 : close + 2;
}

std::uint32_t scan_html_declaration(std::string_view s, std::uint32_t pos, ScanMemo& memo) {
    if (pos + 2 >= s.size() || s[pos] != '<' || s[pos + 1] != '!' || !is_ascii_alpha(s[pos + 2])) return 0;
    const std::uint32_t close = find_from(s, pos + 3, ">", memo, ScanMemo::DeclarationEnd);
    return close == kNone ? 0 : close + 1;
}

std::uint32_t scan_html_cdata(std::string_view s, std::uint32_t pos, ScanMemo& memo) {
    if (s.substr(pos, 9) != "<![CDATA[") return 0;
    const std::uint32_t close = find_from(s, pos + 9, "]]>", memo, ScanMemo::CdataEnd);
    return close == kNone ? 0 : close + 3;
}

HtmlPiece scan_html_piece(std::string_view s, std::uint32_t pos, ScanMemo& memo) {
    if (pos + 1 >= s.size() || s[pos] != '<') return {};
    const char c = s[pos + 1];
    if (c == '/') return {NodeKind::HtmlCloseTag, scan_html_close_tag(s, pos)};
    if (c == '?') return {NodeKind::HtmlProcessingInstruction, scan_html_processing_instruction(s, pos, memo)};
    if (c == '!') {
        if (std::uint32_t e = scan_html_comment(s, pos, memo)) return {NodeKind::HtmlComment, e};
        if (std::uint32_t e = scan_html_cdata(s, pos, memo)) return {NodeKind::HtmlCdata, e};
        return {NodeKind::HtmlDeclaration, scan_html_declaration(s, pos, memo)};
    }
    return {NodeKind::HtmlOpenTag, scan_html_open_tag(s, pos, memo)};
}

std::uint32_t scan_entity(std::string_view s, std::uint32_t pos) {
    if (pos >= s.size() || s[pos] != '&') return 0;
    std::uint32_t i = pos + 1;
    if (i < s.size() && s[i] == '#') {
        ++i;
        const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex) ++i;
        const std::uint32_t digits_start = i;
        while (i < s.size() && (hex ? is_hex_digit(s[i]) : is_ascii_digit(s[i]))) ++i;
        const std::uint32_t digits = i - digits_start;
        if (digits == 0 || digits > (hex ? 6u : 7u)) return 0;
    } else {
        const std::uint32_t name_start = i;
        if (i >= s.size() || !is_ascii_alpha(s[i])) return 0;
        while (i < s.size() && is_ascii_alnum(s[i])) ++i;
        if (i - name_start < 2 || i - name_start > 32) return 0;
    }
    return i < s.size() && s[i] == ';' ? i + 1 : 0;
}

}  // namespace zarnu_markdown::detail
