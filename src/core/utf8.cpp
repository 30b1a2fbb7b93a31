#include "core/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace zarnu_core::utf8 {

namespace {

// Expected length of the sequence a lead byte opens (0 for a byte that opens
// none) and the range its second byte must lie in.
struct Lead {
    std::size_t len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
};

Lead lead(unsigned char c) noexcept {
    if (c >= 0xC2 && c <= 0xDF) return {2};
    if (c == 0xE0) return {3, 0xA0};
    if (c == 0xED) return {3, 0x80, 0x9F};
    if (c >= 0xE1 && c <= 0xEF) return {3};
    if (c == 0xF0) return {4, 0x90};
    if (c == 0xF4) return {4, 0x80, 0x8F};
    if (c >= 0xF1 && c <= 0xF3) return {4};
    return {};
}

// Number of bytes from text[i] that form a well-formed sequence or a prefix
// of one, up to the lead's length.
std::size_t well_formed_prefix(std::string_view text, std::size_t i, const Lead& l) noexcept {
    std::size_t n = 1;
    while (n < l.len && i + n < text.size()) {
        const auto b = static_cast<unsigned char>(text[i + n]);
        if (n == 1 ? (b < l.lo || b > l.hi) : (b < 0x80 || b > 0xBF)) break;
        ++n;
    }
    return n;
}

}  // namespace

std::size_t sequence_length(std::string_view text, std::size_t i) noexcept {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return 1;
    const Lead l = lead(c);
    if (l.len == 0) return 0;
    return well_formed_prefix(text, i, l) == l.len ? l.len : 0;
}

std::size_t ill_formed_length(std::string_view text, std::size_t i) noexcept {
    const Lead l = lead(static_cast<unsigned char>(text[i]));
    return l.len == 0 ? 1 : well_formed_prefix(text, i, l);
}

char32_t decode(std::string_view text, std::size_t i, std::size_t len) noexcept {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte keeps 7, 5, 4 or 3 bits, each continuation byte 6.
    char32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return cp;
}

bool is_valid(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size();) {
        // ASCII runs are the common case: eight bytes at a time.
        if (text.size() - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = sequence_length(text, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string to_lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t len = sequence_length(text, i)) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += kReplacement;
            i += ill_formed_length(text, i);
        }
    }
    return out;
}

}  // namespace zarnu_core::utf8
