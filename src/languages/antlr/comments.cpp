#include "languages/antlr/comments.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/saturate.hpp"
#include "languages/antlr/token_offsets.hpp"

namespace zarnu_antlr::comments {

using zarnu_core::sat_add;
using zarnu_core::sat_u32;

namespace {

bool has(const std::vector<int>& types, int type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The comments inside the text of a token that starts at offset `s` on the
// 0-based line `l`.
void scan_embedded(const std::string& text, std::uint32_t s, std::uint32_t l, std::vector<Comment>& out) {
    const std::size_t len = text.size();
    std::uint32_t n = 0;
    std::size_t i = 0;
    while (i + 1 < len) {
        const char c = text[i];
        if (c == '\n') {
            ++n;
            ++i;
        } else if (c == '/' && text[i + 1] == '/') {
            std::size_t j = text.find('\n', i);
            if (j == std::string::npos) j = len;
            const std::uint32_t line = sat_add(l, n);
            out.push_back({sat_add(s, sat_u32(i)), sat_add(s, sat_u32(j)), line, line});
            i = j;
        } else if (c == '/' && text[i + 1] == '*') {
            if (i + 3 >= len) {
                const std::uint32_t line = sat_add(l, n);
                out.push_back({sat_add(s, sat_u32(i)), sat_add(s, sat_u32(len)), line, line});
                break;
            }
            std::uint32_t m = 0;
            std::size_t p = i + 2;
            bool closed = false;
            for (; p + 2 <= len; ++p) {
                if (text[p] == '*' && text[p + 1] == '/') {
                    closed = true;
                    break;
                }
                if (text[p] == '\n') ++m;
            }
            if (!closed) p = len - 1;
            const std::size_t q = std::min(p + 2, len);
            out.push_back({sat_add(s, sat_u32(i)), sat_add(s, sat_u32(q)), sat_add(l, n), sat_add(sat_add(l, n), m)});
            n = sat_add(n, m);
            i = p + 2;
        } else {
            ++i;
        }
    }
}

}  // namespace

Collector::Collector(std::vector<int> comment_types, std::vector<int> embedded_comment_types)
    : comment_types_(std::move(comment_types)), embedded_comment_types_(std::move(embedded_comment_types)) {}

void Collector::add(const antlr4::Token& token) {
    const auto type = static_cast<int>(token.getType());
    const bool comment = has(comment_types_, type);
    if (type < 0 || (!comment && !has(embedded_comment_types_, type))) return;
    const TokenOffsets at = token_offsets(token);
    const std::string text = token.getText();
    if (comment) {
        const auto newlines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        comments_.push_back({at.start, at.end, at.line, sat_add(at.line, sat_u32(newlines))});
    } else if (text.size() >= 2) {
        scan_embedded(text, at.start, at.line, comments_);
    }
}

std::vector<Comment> Collector::take() && {
    comments_.shrink_to_fit();
    return std::move(comments_);
}


}  // namespace zarnu_antlr::comments
