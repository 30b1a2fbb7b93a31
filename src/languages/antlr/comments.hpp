#pragma once

#include <cstdint>
#include <vector>

#include "Token.h"

namespace zarnu_antlr::comments {

// A comment, for line counting: its bytes and its lines.
struct Comment {
    std::uint32_t start_offset = 0;
    std::uint32_t end_offset = 0;  // exclusive
    std::uint32_t start_line = 0;  // 0-based
    std::uint32_t end_line = 0;    // 0-based, inclusive

    friend bool operator==(const Comment&, const Comment&) = default;
};

// The comments of a token list (index order, hidden tokens included), held
// through the walk of a parse, which counts code lines from the tree: the
// tokens of `comment_types`, spanning their text's lines, and the "//" and
// "/*" comments inside the text of a token of `embedded_comment_types`, on
// the lines from that token's first one.
std::vector<Comment> collect(const std::vector<antlr4::Token*>& tokens, const std::vector<int>& comment_types,
                             const std::vector<int>& embedded_comment_types);

}  // namespace zarnu_antlr::comments
