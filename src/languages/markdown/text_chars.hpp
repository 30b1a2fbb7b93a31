#pragma once
// Character classes the Markdown parser needs: lenient UTF-8 decoding, the
// Unicode white space and punctuation of the emphasis rules, and the case
// folding of link labels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarnu_markdown::text_chars {

// One decoded character: its code point and byte length. An ill-formed byte
// decodes as U+FFFD of length 1, so every byte belongs to one character.
struct Decoded {
    char32_t code = 0;
    std::uint32_t length = 0;
};

// The character that starts at text[i] (i < text.size()).
Decoded decode_at(std::string_view text, std::size_t i) noexcept;
// The character that ends just before text[i] (0 < i <= text.size()).
Decoded decode_before(std::string_view text, std::size_t i) noexcept;

inline bool is_space_or_tab(char c) noexcept { return c == ' ' || c == '\t'; }
inline bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }
inline bool is_ascii_alpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_alnum(char c) noexcept { return is_ascii_alpha(c) || is_ascii_digit(c); }
// The characters a backslash can escape.
bool is_ascii_punctuation(char c) noexcept;

// ASCII letters compared without case.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept;

// The end of text[start, end) without trailing spaces and tabs.
std::uint32_t trim_end_spaces(std::string_view text, std::uint32_t start, std::uint32_t end) noexcept;
// The start of text[start, end) without leading spaces and tabs.
std::uint32_t trim_start_spaces(std::string_view text, std::uint32_t start, std::uint32_t end) noexcept;

// Unicode white space as the emphasis rules define it: general category Zs,
// tab, line feed, form feed and carriage return.
bool is_unicode_white_space(char32_t c) noexcept;
// Unicode punctuation as the emphasis rules define it: general categories P
// and S.
bool is_unicode_punctuation(char32_t c) noexcept;
// The White_Space property (word splitting).
bool is_white_space_property(char32_t c) noexcept;

// A link label's matching key: white space runs (space, tab, line ending)
// collapsed to one space, trimmed, then Unicode full case folding.
std::string normalize_label(std::string_view label);

}  // namespace zarnu_markdown::text_chars
