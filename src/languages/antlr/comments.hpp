#pragma once

#include <cstdint>
#include <vector>

#include "Token.h"

namespace zarnu_antlr::comments {

// One token reduced for line counting.
struct LocToken {
    std::uint32_t start_offset = 0;
    std::uint32_t end_offset = 0;  // exclusive
    std::uint32_t start_line = 0;  // 0-based
    std::uint32_t end_line = 0;    // 0-based, inclusive
    bool is_comment = false;

    friend bool operator==(const LocToken&, const LocToken&) = default;
};

// The line-counting tokens of a token list (index order, hidden tokens and
// the end-of-file token included). The end of file and `skipped_types` are
// dropped; `comment_types` become comments spanning their text's lines;
// any other token is code on its first line, and when its type is in
// `embedded_comment_types` the "//" and "/*" comments inside its text follow
// it as comments of their own.
std::vector<LocToken> loc_tokens(const std::vector<antlr4::Token*>& tokens, const std::vector<int>& comment_types,
                                 const std::vector<int>& skipped_types,
                                 const std::vector<int>& embedded_comment_types);

}  // namespace zarnu_antlr::comments
