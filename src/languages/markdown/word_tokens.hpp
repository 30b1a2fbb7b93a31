#pragma once
// Word tokens: the leaves the tree builds from prose text.
//
// Where text is cut (our choice): at white space (the White_Space property).
// From each piece, sentence-ending (. ! ? …), separating (, ; : and dashes)
// and bracketing characters (brackets, quotes, backticks) at either end are
// split off one by one as punctuation leaves, with these exceptions, so that
// "README.md#usage", "./a", "/docs/guide.md" and "f(x)" stay one token:
// - the dots of a leading "./" or "../", and a leading dot before a letter or
//   digit (".env"), stay;
// - a closing bracket stays when the token opens as many of its kind;
// - the final dot of an abbreviation of single letters ("e.g.", "U.S.")
//   stays.
// A piece made only of punctuation and symbol characters (general
// categories P and S) becomes one punctuation leaf per character. A
// character reference such as "&amp;" is one punctuation leaf, and a
// backslash escape ("\_") counts as the character it escapes, both for the
// cutting and for the classification below.
#include <cstdint>
#include <string_view>
#include <vector>

#include "languages/markdown/tree.hpp"

namespace zarnu_markdown {

// The kind of one word token (never Punctuation), tried in this order:
// version-like (after one leading "v" or "V", dropped only from a token
// longer than one character: ASCII digits, ".", "-" and "_" only, at least
// one digit); path-like (a "/" or "\", a leading "./" or "../", or one to
// eight ASCII letters or digits after the last "." before any "#" or "?");
// identifier-like ("_",
// "::" or "@", or an ASCII lower-case letter directly followed by an
// upper-case one); else a plain word.
NodeKind classify_word(std::string_view token) noexcept;

namespace detail {

struct WordToken {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    NodeKind kind = NodeKind::WordPlain;
};

// Appends the tokens of text[begin, end) to `out`, positions in `text`.
void tokenize(std::string_view text, std::uint32_t begin, std::uint32_t end, std::vector<WordToken>& out);

}  // namespace detail
}  // namespace zarnu_markdown
