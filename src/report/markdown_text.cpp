#include "report/markdown_text.hpp"

#include <algorithm>

#include "core/ascii.hpp"
#include "core/debug_form.hpp"

namespace zarnu_report::markdown_text {

namespace {

using zarnu_core::is_ascii_alnum;

// Shown as nothing, but breaks up what the code host would turn into a link
// or a mention: it is part of the rendered text, unlike a backslash.
constexpr std::string_view kZeroWidthSpace = "&#8203;";

// Valid UTF-8 on one line, escaped as in log records: line breaks and other
// control characters (a terminal's escape sequences) as escapes ("\n"),
// undecodable bytes as "\xE9", and a backslash doubled, so that two names
// never read the same.
std::string one_line(std::string_view text) { return zarnu_core::escape_name(text); }

// "GH-12" at the start of a word, which the code host links to an issue.
bool starts_issue_reference(std::string_view text, std::size_t i) {
    if (i > 0 && is_ascii_alnum(text[i - 1])) return false;
    const std::string_view rest = text.substr(i);
    return rest.size() >= 4 && zarnu_core::equals_ignoring_ascii_case(rest.substr(0, 3), "gh-") &&
           zarnu_core::is_ascii_digit(rest[3]);
}

bool starts_with_www(std::string_view rest) {
    if (rest.size() < 4 || rest[3] != '.') return false;
    return zarnu_core::equals_ignoring_ascii_case(rest.substr(0, 3), "www");
}

// Inline escaping; `every_star` escapes each "*", not only pairs.
std::string escape(std::string_view text, bool every_star) {
    const std::string line = one_line(text);
    const std::string_view view = line;
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        switch (c) {
            case '\\':
            case '&':
            case '|':
            case '`':
            case '<':
            case '[':
            case ']':
                out += '\\';
                out += c;
                break;
            case '*':
            case '~':
            case '$':
                // Emphasis, strike-through and math take two; one alone (the
                // "~" of "HEAD~1") pairs with nothing in its cell.
                if ((every_star && c == '*') || std::count(line.begin(), line.end(), c) > 1) out += '\\';
                out += c;
                break;
            case '_':
                // Inside a word ("a_b") it cannot start or end emphasis.
                if (i == 0 || !is_ascii_alnum(line[i - 1]) || !is_ascii_alnum(next)) out += '\\';
                out += c;
                break;
            case '@':
                out += c;
                out += kZeroWidthSpace;
                break;
            case '#':
                // "#12" would link an issue and mention this comment there.
                out += c;
                if (zarnu_core::is_ascii_digit(next)) out += kZeroWidthSpace;
                break;
            case ':':
                out += c;
                if (view.substr(i + 1).starts_with("//")) out += kZeroWidthSpace;
                break;
            default:
                if (starts_issue_reference(view, i)) {
                    out.append(view.substr(i, 2));
                    out += kZeroWidthSpace;
                    i += 1;
                    break;
                }
                if (starts_with_www(view.substr(i))) {
                    out.append(view.substr(i, 3));
                    out += kZeroWidthSpace;
                    i += 2;
                    break;
                }
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string escape_inline(std::string_view text) { return escape(text, false); }

std::string strong(std::string_view text) { return "**" + escape(text, true) + "**"; }

std::string percent_encode_path(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

std::string code_span(std::string_view text) {
    std::string line = one_line(text);
    std::size_t longest = 0, run = 0;
    for (char c : line) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    if (longest == 0) return "`" + line + "`";
    std::string fence(longest + 1, '`');
    // A space keeps a backtick at either end from joining the fence; one
    // space on each side is stripped again when the span is shown.
    return fence + " " + line + " " + fence;
}

std::string table_code_span(std::string_view text) {
    std::string span = code_span(text);
    std::string out;
    out.reserve(span.size());
    for (char c : span) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace zarnu_report::markdown_text
