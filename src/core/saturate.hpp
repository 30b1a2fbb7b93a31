#pragma once
// Saturating arithmetic for the u32 counters and safe double-to-integer casts.
#include <cmath>
#include <cstdint>
#include <limits>

namespace zarnu_core {

inline constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();

constexpr std::uint32_t sat_add(std::uint32_t a, std::uint32_t b) noexcept {
    std::uint32_t r = a + b;
    return r < a ? kU32Max : r;
}
constexpr void sat_inc(std::uint32_t& a, std::uint32_t b = 1) noexcept { a = sat_add(a, b); }
constexpr std::uint32_t sat_sub(std::uint32_t a, std::uint32_t b) noexcept { return a > b ? a - b : 0; }
constexpr std::uint32_t sat_u32(std::size_t v) noexcept {
    return v > kU32Max ? kU32Max : static_cast<std::uint32_t>(v);
}

// NaN becomes 0; values beyond the target range clamp to its ends.
template <typename Int>
Int saturating_cast(double v) noexcept {
    if (std::isnan(v)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // The largest double strictly below 2^bits (max()+1 is a power of two).
    constexpr double hi_excl = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
    if (v <= lo) return std::numeric_limits<Int>::min();
    if (v >= hi_excl) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

}  // namespace zarnu_core
