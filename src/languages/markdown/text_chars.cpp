#include "languages/markdown/text_chars.hpp"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include <vector>

#include "core/utf8.hpp"

namespace zarnu_markdown::text_chars {

Decoded decode_at(std::string_view text, std::size_t i) noexcept {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return {b, 1};
    const std::size_t n = zarnu_core::utf8::sequence_length(text, i);
    if (n == 0) return {U'\uFFFD', 1};
    char32_t code = 0;
    if (n == 2) {
        code = b & 0x1Fu;
    } else if (n == 3) {
        code = b & 0x0Fu;
    } else {
        code = b & 0x07u;
    }
    for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    return {code, static_cast<std::uint32_t>(n)};
}

Decoded decode_before(std::string_view text, std::size_t i) noexcept {
    const auto last = static_cast<unsigned char>(text[i - 1]);
    if (last < 0x80) return {last, 1};
    // A well-formed sequence is at most four bytes; try the longest start
    // first so that the whole character is taken.
    for (std::size_t n = 4; n >= 2; --n) {
        if (i < n) continue;
        if (zarnu_core::utf8::sequence_length(text, i - n) == n) return decode_at(text, i - n);
    }
    return {U'\uFFFD', 1};
}

bool is_ascii_punctuation(char c) noexcept {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

std::uint32_t trim_end_spaces(std::string_view text, std::uint32_t start, std::uint32_t end) noexcept {
    while (end > start && is_space_or_tab(text[end - 1])) --end;
    return end;
}

std::uint32_t trim_start_spaces(std::string_view text, std::uint32_t start, std::uint32_t end) noexcept {
    while (start < end && is_space_or_tab(text[start])) ++start;
    return start;
}

bool is_unicode_white_space(char32_t c) noexcept {
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') return true;
    if (c < 0x80) return false;
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool is_unicode_punctuation(char32_t c) noexcept {
    if (c < 0x80) return is_ascii_punctuation(static_cast<char>(c));
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

bool is_white_space_property(char32_t c) noexcept {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

bool is_alphabetic(char32_t c) noexcept {
    if (c < 0x80) return zarnu_core::is_ascii_alpha(static_cast<char>(c));
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

bool is_han(char32_t c) noexcept {
    if (c < 0x2E80) return false;
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

namespace {

enum class CaseMapping { Fold, Lower };

// Full case folding or lower-casing through UTF-16; ill-formed bytes become
// U+FFFD first. On a conversion failure the lossy text comes back unchanged.
std::string map_case(std::string_view text, CaseMapping mapping) {
    const std::string valid = zarnu_core::utf8::to_lossy(text);
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t units = 0;
    u_strFromUTF8(nullptr, 0, &units, valid.data(), static_cast<std::int32_t>(valid.size()), &status);
    status = U_ZERO_ERROR;
    std::vector<UChar> wide(static_cast<std::size_t>(units) + 1);
    u_strFromUTF8(wide.data(), static_cast<std::int32_t>(wide.size()), &units, valid.data(),
                  static_cast<std::int32_t>(valid.size()), &status);
    if (U_FAILURE(status)) return valid;
    // Mapping can lengthen a string (U+1E9E folds to "ss"), at most threefold.
    std::vector<UChar> mapped(static_cast<std::size_t>(units) * 3 + 1);
    const auto capacity = static_cast<std::int32_t>(mapped.size());
    const std::int32_t mapped_units =
        mapping == CaseMapping::Fold
            ? u_strFoldCase(mapped.data(), capacity, wide.data(), units, U_FOLD_CASE_DEFAULT, &status)
            : u_strToLower(mapped.data(), capacity, wide.data(), units, "", &status);
    if (U_FAILURE(status)) return valid;
    std::int32_t bytes = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &bytes, mapped.data(), mapped_units, &status);
    status = U_ZERO_ERROR;
    std::string out(static_cast<std::size_t>(bytes), '\0');
    u_strToUTF8(out.data(), bytes, &bytes, mapped.data(), mapped_units, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return valid;
    return out;
}

}  // namespace

std::string normalize_label(std::string_view label) {
    std::string collapsed;
    collapsed.reserve(label.size());
    bool pending_space = false;
    bool ascii = true;
    for (char c : label) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            pending_space = !collapsed.empty();
            continue;
        }
        if (pending_space) collapsed.push_back(' ');
        pending_space = false;
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        collapsed.push_back(c);
    }
    return ascii ? zarnu_core::ascii_lowercase(collapsed) : map_case(collapsed, CaseMapping::Fold);
}

std::string lowercase(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return map_case(text, CaseMapping::Lower);
    }
    return zarnu_core::ascii_lowercase(text);
}

bool is_alphanumeric(char32_t c) noexcept {
    if (c < 0x80) return is_ascii_alnum(static_cast<char>(c));
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0 ||
           (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool is_slug_character(char32_t c) noexcept {
    if (c < 0x80) return is_ascii_alnum(static_cast<char>(c)) || c == '_';
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_PC_MASK)) != 0;
}

}  // namespace zarnu_markdown::text_chars
