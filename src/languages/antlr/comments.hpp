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

// The comments of a parse's tokens, held through its walk, which counts code
// lines from the tree: the tokens of `comment_types`, spanning their text's
// lines, and the "//" and "/*" comments inside the text of a token of
// `embedded_comment_types`, on the lines from that token's first one. The
// tokens come one at a time, in index order, hidden ones included, so that
// those the parser skips need not be kept.
class Collector {
public:
    Collector(std::vector<int> comment_types, std::vector<int> embedded_comment_types);

    void add(const antlr4::Token& token);
    std::vector<Comment> take() &&;

private:
    std::vector<int> comment_types_;
    std::vector<int> embedded_comment_types_;
    std::vector<Comment> comments_;
};


}  // namespace zarnu_antlr::comments
