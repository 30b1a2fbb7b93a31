#include "core/white_space.hpp"

namespace zarnu_core {

std::size_t leading_white_space(std::string_view s) noexcept {
    if (s.empty()) return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
    if (c == 0xE1 && s.size() >= 3 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
    if (c == 0xE2 && s.size() >= 3) {
        unsigned char c1 = b(1), c2 = b(2);
        // U+2000..U+200A, U+2028, U+2029, U+202F
        if (c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
        if (c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    }
    if (c == 0xE3 && s.size() >= 3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

std::size_t trailing_white_space(std::string_view s) noexcept {
    // An ASCII last byte is white space on its own or not at all: every
    // longer white-space character ends in a byte of 0x80 or more.
    if (!s.empty() && static_cast<unsigned char>(s.back()) < 0x80) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        return c == ' ' || (c >= 0x09 && c <= 0x0D) ? 1 : 0;
    }
    for (std::size_t len : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (s.size() < len) break;
        if (leading_white_space(s.substr(s.size() - len)) == len) return len;
    }
    return 0;
}

std::string_view trim_leading_white_space(std::string_view s) noexcept {
    while (std::size_t n = leading_white_space(s)) s.remove_prefix(n);
    return s;
}

std::string_view trim_white_space(std::string_view s) noexcept {
    s = trim_leading_white_space(s);
    while (std::size_t n = trailing_white_space(s)) s.remove_suffix(n);
    return s;
}

}  // namespace zarnu_core
