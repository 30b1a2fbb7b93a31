#pragma once
// Unicode White_Space in UTF-8 text: tab to carriage return, space, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
#include <cstddef>
#include <string_view>

namespace zarnu_core {

// Byte length of the White_Space character that starts s, 0 if none.
std::size_t leading_white_space(std::string_view s) noexcept;
// Byte length of the White_Space character that ends s, 0 if none.
std::size_t trailing_white_space(std::string_view s) noexcept;
// s without White_Space at either end.
std::string_view trim_white_space(std::string_view s) noexcept;
// s without White_Space at its start.
std::string_view trim_leading_white_space(std::string_view s) noexcept;

}  // namespace zarnu_core
