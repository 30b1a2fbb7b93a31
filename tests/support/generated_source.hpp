#pragma once
// Source texts made to measure, for tests that need a large input.
#include <cstddef>
#include <string>
#include <string_view>

namespace zarnu_test {

// `piece`, `times` times over.
inline std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// C source of about `bytes` bytes, one small function after the other: a
// syntax tree of some sixty bytes per byte of text.
inline std::string dense_c_functions(std::size_t bytes) {
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += "int f" + std::to_string(i) +
                "(int a, int b) { if (a && b || !a) { a = a * b + (a - b) / 2; } return a ^ b; }\n";
    }
    return text;
}

}  // namespace zarnu_test
