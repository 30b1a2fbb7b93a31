#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
namespace zarnu_core::utf8 {

// Length of the well-formed sequence starting at text[i] (1 for ASCII), or 0
// when none starts there. `i` must be inside `text`.
std::size_t sequence_length(std::string_view text, std::size_t i) noexcept;

// Length of the maximal ill-formed prefix at text[i] (at least 1): the bytes
// one U+FFFD stands for when no well-formed sequence starts there.
std::size_t ill_formed_length(std::string_view text, std::size_t i) noexcept;

// Code point of the well-formed sequence of `len` bytes at text[i], `len`
// being what sequence_length() returned for it.
char32_t decode(std::string_view text, std::size_t i, std::size_t len) noexcept;

bool is_valid(std::string_view text) noexcept;

// `text` with every maximal ill-formed prefix replaced by one U+FFFD.
std::string to_lossy(std::string_view text);

inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace zarnu_core::utf8
