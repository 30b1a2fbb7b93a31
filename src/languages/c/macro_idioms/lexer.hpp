#pragma once
// A lexer just fine enough to find the idioms: identifiers (keywords among
// them), numbers, literals and punctuators, each marked with the directive
// line that holds it. Comments and line splices are white space.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnu_c::macro_idioms {

enum class Kind : std::uint8_t { Ident, Number, Literal, Punct };

inline constexpr std::int32_t kCode = -1;

// The spellings of a macro name, worked out once per identifier.
enum Shape : std::uint8_t { kMacroLooking = 1, kMacroLike = 2 };

struct Token {
    std::uint32_t begin;
    std::uint32_t end;
    std::int32_t directive;  // the directive line holding the token, or kCode
    Kind kind;
    char byte;           // a one-byte punctuator, else 0
    std::uint8_t word;   // an identifier's word class (WordClass bits)
    std::uint8_t shape;  // an identifier's kMacroLooking and kMacroLike bits
};

struct Directive {
    std::uint32_t begin;  // the '#'
    std::uint32_t end;    // the line feed that ends the line (or the text's end)
    std::uint32_t first;  // its tokens: [first, last)
    std::uint32_t last;
};

struct Lexed {
    std::vector<Token> tokens;
    std::vector<Directive> directives;
    // Block comments inside directive lines with more of the line after
    // them: the grammar ends a macro's body at a comment.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> inner_comments;
    // Backslashes before CR LF inside literals.
    std::vector<std::uint32_t> crlf_splices;
    // Every comment, in order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> comments;
};

// Brackets by byte: 1 + the kind (0 parentheses, 1 square, 2 braces),
// plus 4 for an opener; 0 for every other byte.
inline constexpr std::array<std::uint8_t, 256> kBrackets = [] {
    std::array<std::uint8_t, 256> out{};
    out['('] = 1 | 4;
    out['['] = 2 | 4;
    out['{'] = 3 | 4;
    out[')'] = 1;
    out[']'] = 2;
    out['}'] = 3;
    return out;
}();

// Byte classes of the lexer, one table lookup a byte.
enum ByteClass : std::uint8_t {
    kIdentStart = 1,  // letters, '_', '$' and the bytes of non-ASCII characters
    kDigit = 2,
    kBlank = 4,  // space, tab, CR, FF, VT
    kUpper = 8,
    kUnderscore = 16,
    kLowerOrOther = 32,  // an identifier's byte other than a capital, digit or '_'
};
inline constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
    std::array<std::uint8_t, 256> out{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80) out[c] |= kIdentStart;
        if (c >= 'A' && c <= 'Z') out[c] |= kUpper;
        if (c == '_') out[c] |= kUnderscore;
        if ((out[c] & kIdentStart) && !(out[c] & kUpper) && c != '_') out[c] |= kLowerOrOther;
        if (c >= '0' && c <= '9') out[c] |= kDigit;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') out[c] |= kBlank;
    }
    return out;
}();

inline bool ident_start(unsigned char c) { return kByteClasses[c] & kIdentStart; }
inline bool digit(unsigned char c) { return kByteClasses[c] & kDigit; }
inline bool ident_char(unsigned char c) { return kByteClasses[c] & (kIdentStart | kDigit); }

// The length of a line splice (backslash, optional CR, LF) at `i`, or 0.
std::size_t splice_at(std::string_view t, std::size_t i);

// The word after the '#' at `hash` (blanks between), empty when none.
std::string_view word_after_hash(std::string_view t, std::size_t hash);

// The line feed that ends the line going on at `from`, its spliced lines
// passed over (a directive line's end), or the text's end.
std::size_t spliced_line_end(std::string_view t, std::size_t from);

// The tokens and directive lines of `t`.
Lexed lex(std::string_view t);

// The directive's name: the word after '#'.
std::string_view directive_name(const Lexed& lx, std::string_view text, const Directive& d);

}  // namespace zarnu_c::macro_idioms
