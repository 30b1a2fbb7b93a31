#pragma once
// Character classes the Markdown parser and analyses need: lenient UTF-8
// decoding, the Unicode white space and punctuation of the emphasis rules,
// the case folding of link labels, lower-casing and letter classes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ascii.hpp"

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
using zarnu_core::is_ascii_alnum;
using zarnu_core::is_ascii_alpha;
using zarnu_core::is_ascii_digit;
// The characters a backslash can escape.
bool is_ascii_punctuation(char c) noexcept;
using zarnu_core::equals_ignoring_ascii_case;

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
// The Alphabetic property.
bool is_alphabetic(char32_t c) noexcept;
// The Script property is Han (kanji, also U+3005 and U+3007).
bool is_han(char32_t c) noexcept;

// A link label's matching key: white space runs (space, tab, line ending)
// collapsed to one space, trimmed, then Unicode full case folding.
std::string normalize_label(std::string_view label);

// Full Unicode lower-casing; ill-formed bytes become U+FFFD.
std::string lowercase(std::string_view text);
// The Alphabetic property, or a number (general category N).
bool is_alphanumeric(char32_t c) noexcept;
// Letters, marks, numbers and connector punctuation (general categories L,
// M, N and Pc): the characters an anchor slug keeps.
bool is_slug_character(char32_t c) noexcept;

}  // namespace zarnu_markdown::text_chars
