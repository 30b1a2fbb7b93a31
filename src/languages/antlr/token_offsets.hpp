#pragma once

#include <cstdint>

#include "Token.h"

namespace zarnu_antlr {

// Where a token lies, as the line-counting tokens and the spans of rule
// contexts take it. Offsets are bytes when the token comes from a
// SourceCharStream, character indices otherwise; every value saturates at
// the u32 maximum.
struct TokenOffsets {
    std::uint32_t start = 0;
    std::uint32_t end = 0;   // exclusive, never below start
    std::uint32_t line = 0;  // 0-based
};

TokenOffsets token_offsets(const antlr4::Token& token);

}  // namespace zarnu_antlr
