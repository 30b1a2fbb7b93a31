#pragma once
// Small pieces the prose measures share: rounding to three decimals, the
// clamp to [0, 1], the 90th percentile of a list of lengths, and the white
// space of prose text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/white_space.hpp"
#include "languages/markdown/text_chars.hpp"

namespace zarnu_markdown::prose {

// x rounded to three decimals, halves away from zero; 0 when x is not finite.
inline double round3(double x) noexcept {
    if (!std::isfinite(x)) return 0.0;
    const double r = std::round(x * 1000.0) / 1000.0;
    return std::isfinite(r) ? r : 0.0;
}

inline double clamp01(double x) noexcept { return std::min(std::max(x, 0.0), 1.0); }

// The element at index ceil(0.9 n) - 1 of the ascending values; 0 for none.
inline std::uint64_t p90(std::vector<std::uint64_t> values) {
    if (values.empty()) return 0;
    const std::size_t n = values.size();
    const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(n)));
    const std::size_t index = std::min(rank == 0 ? 0 : rank - 1, n - 1);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

// White space of prose: the White_Space property (tab to carriage return,
// space, U+0085, U+00A0, U+3000, ...).
inline bool is_space(char32_t c) noexcept { return text_chars::is_white_space_property(c); }

// Calls f(code point, byte offset, byte length) for each character of text;
// ill-formed bytes come as U+FFFD.
template <typename F>
void for_each_char(std::string_view text, F f) {
    for (std::size_t i = 0; i < text.size();) {
        const text_chars::Decoded d = text_chars::decode_at(text, i);
        f(d.code, i, d.length);
        i += d.length;
    }
}

// Calls f(paragraph) for the pieces of text between occurrences of "\n\n",
// each trimmed of white space, empty ones left out.
template <typename F>
void for_each_paragraph(std::string_view text, F f) {
    while (true) {
        const std::size_t cut = text.find("\n\n");
        const std::string_view piece = zarnu_core::trim_white_space(text.substr(0, cut));
        if (!piece.empty()) f(piece);
        if (cut == std::string_view::npos) return;
        text = text.substr(cut + 2);
    }
}

}  // namespace zarnu_markdown::prose
