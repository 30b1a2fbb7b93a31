#include "report/markdown_text.hpp"

#include <algorithm>

#include "core/utf8.hpp"

namespace zarnu_report::markdown_text {

namespace {

// Valid UTF-8 on one line.
std::string one_line(std::string_view text) {
    std::string out = zarnu_core::utf8::to_lossy(text);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return out;
}

}  // namespace

std::string escape_inline(std::string_view text) {
    std::string line = one_line(text);
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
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
            case '@':
                out += "@&#8203;";
                break;
            default: out += c;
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

}  // namespace zarnu_report::markdown_text
