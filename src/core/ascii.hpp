#pragma once
// ASCII character classes and case folding, for keywords and names that are
// compared without case.
#include <algorithm>
#include <string>
#include <string_view>

namespace zarnu_core {

inline bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }
inline bool is_ascii_alpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_alnum(char c) noexcept { return is_ascii_alpha(c) || is_ascii_digit(c); }

inline char to_ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A copy with the ASCII letters in lower case; every other byte as it is.
inline std::string ascii_lowercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_ascii_lower(c);
    return out;
}

// The same with the ASCII letters in upper case.
inline std::string ascii_uppercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// ASCII letters compared without case; every other byte as it is.
inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
    auto same = [](char x, char y) { return to_ascii_lower(x) == to_ascii_lower(y); };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

}  // namespace zarnu_core
