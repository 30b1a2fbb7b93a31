#include "languages/c/macro_idioms/lexer.hpp"

#include <algorithm>

#include "languages/c/macro_idioms/words.hpp"

namespace zarnu_c::macro_idioms {

std::size_t splice_at(std::string_view t, std::size_t i) {
    if (t[i] != '\\') return 0;
    if (i + 1 < t.size() && t[i + 1] == '\n') return 2;
    if (i + 2 < t.size() && t[i + 1] == '\r' && t[i + 2] == '\n') return 3;
    return 0;
}

std::string_view word_after_hash(std::string_view t, std::size_t hash) {
    std::size_t k = std::min(hash + 1, t.size());
    while (k < t.size() && (t[k] == ' ' || t[k] == '\t')) ++k;
    std::size_t e = k;
    while (e < t.size() && ident_char(static_cast<unsigned char>(t[e]))) ++e;
    return t.substr(k, e - k);
}

std::size_t spliced_line_end(std::string_view t, std::size_t from) {
    for (std::size_t i = t.find('\n', from); i != std::string_view::npos; i = t.find('\n', i + 1)) {
        const std::size_t before = i > from && t[i - 1] == '\r' ? i - 1 : i;
        if (before == from || t[before - 1] != '\\') return i;
    }
    return t.size();
}

namespace {

// The length of the punctuator at `i`: `...`, `<<=`, `>>=`, the two-byte
// operators, or one byte.
// The bytes that may begin a punctuator longer than one byte.
constexpr std::array<bool, 256> kLongPunctStart = [] {
    std::array<bool, 256> out{};
    for (unsigned char c : {'<', '>', '.', '-', '+', '&', '|', '=', '!', '*', '/', '%', '^'}) out[c] = true;
    return out;
}();

std::size_t punct_length(std::string_view t, std::size_t i) {
    const char c = t[i];
    if (!kLongPunctStart[static_cast<unsigned char>(c)]) return 1;
    const char d = i + 1 < t.size() ? t[i + 1] : '\0';
    const char e = i + 2 < t.size() ? t[i + 2] : '\0';
    if ((c == '<' || c == '>') && d == c) return e == '=' ? 3 : 2;
    if (c == '.') return d == '.' && e == '.' ? 3 : 1;
    switch (c) {
        case '-': return d == '>' || d == '-' || d == '=' ? 2 : 1;
        case '+': return d == '+' || d == '=' ? 2 : 1;
        case '&': return d == '&' || d == '=' ? 2 : 1;
        case '|': return d == '|' || d == '=' ? 2 : 1;
        case '<':
        case '>':
        case '=':
        case '!':
        case '*':
        case '/':
        case '%':
        case '^': return d == '=' ? 2 : 1;
        default: return 1;
    }
}

// The end of the literal whose quote is at `i`: past its closing quote, or at
// the line feed that leaves it unclosed.
std::size_t literal_end(std::string_view t, std::size_t i, std::vector<std::uint32_t>& crlf_splices) {
    const char quote = t[i];
    std::size_t j = i + 1;
    while (j < t.size()) {
        const char c = t[j];
        if (c == '\\') {
            if (splice_at(t, j) == 3) crlf_splices.push_back(static_cast<std::uint32_t>(j));
            j += splice_at(t, j) == 3 ? 3 : 2;
            continue;
        }
        if (c == quote) return j + 1;
        if (c == '\n') return j;
        ++j;
    }
    return t.size();
}

}  // namespace

Lexed lex(std::string_view t) {
    Lexed out;
    const std::size_t n = t.size();
    // Room for a token every other byte, which few texts reach: the list is
    // seldom copied as it grows.
    out.tokens.reserve(n / 2 + 1);
    std::size_t i = 0;
    bool line_start = true;
    std::int32_t directive = kCode;
    // A block comment of the current directive line, until a token follows.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> comments;
    auto close_directive = [&](std::size_t at) {
        comments.clear();
        if (directive == kCode) return;
        out.directives[directive].end = static_cast<std::uint32_t>(at);
        out.directives[directive].last = static_cast<std::uint32_t>(out.tokens.size());
        directive = kCode;
    };
    auto push = [&](std::size_t begin, std::size_t end, Kind kind, std::uint8_t word = 0,
                    std::uint8_t shape = 0) __attribute__((always_inline)) {
        const char byte = kind == Kind::Punct && end == begin + 1 ? t[begin] : '\0';
        if (!comments.empty()) {
            out.inner_comments.insert(out.inner_comments.end(), comments.begin(), comments.end());
            comments.clear();
        }
        out.tokens.push_back(
            Token{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), directive, kind, byte, word, shape});
    };
    while (i < n) {
        const char c = t[i];
        if (kByteClasses[static_cast<unsigned char>(c)] & kBlank) {
            // A run of blanks at once (indentation).
            for (++i; i < n && (kByteClasses[static_cast<unsigned char>(t[i])] & kBlank);) ++i;
            continue;
        }
        // Names first, the commonest tokens: no name starts with a byte the
        // tests below look for.
        if (ident_start(static_cast<unsigned char>(c))) {
            line_start = false;
            // The byte classes seen and the capitals counted on the way give
            // the name's shape (what macro_looking() and macro_like() say).
            std::size_t j = i;
            std::uint8_t seen = 0;
            // kUpper once for each capital.
            std::size_t upper_bits = 0;
            while (j < n) {
                const std::uint8_t k = kByteClasses[static_cast<unsigned char>(t[j])];
                if (!(k & (kIdentStart | kDigit))) break;
                seen |= k;
                upper_bits += k & kUpper;
                ++j;
            }
            const int capitals = static_cast<int>(upper_bits / kUpper);
            const std::string_view word = t.substr(i, j - i);
            if (j < n && (t[j] == '"' || t[j] == '\'') && (word == "L" || word == "u" || word == "U" || word == "u8")) {
                const std::size_t e = literal_end(t, j, out.crlf_splices);
                push(i, e, Kind::Literal);
                i = e;
            } else {
                const std::uint8_t shape = word.size() >= 3 && word[0] == '_' && word[1] == '_'
                                               ? kMacroLooking | kMacroLike
                                           : capitals < 2
                                               ? (word.size() >= 3 && word[0] == '_' && word[1] >= 'A' && word[1] <= 'Z' ? kMacroLike : 0)
                                           : !(seen & kLowerOrOther)     ? kMacroLooking | kMacroLike
                                           : (seen & kUnderscore)        ? kMacroLike
                                                                         : 0;
                push(i, j, Kind::Ident, capitals > kWordTable.most_capitals ? 0 : word_class(word), shape);
                i = j;
            }
            continue;
        }
        if (c == '\n') {
            close_directive(i);
            line_start = true;
            ++i;
            continue;
        }
        if (c == '\\') {
            if (std::size_t s = splice_at(t, i)) {
                i += s;
                continue;
            }
        }
        if (c == '/' && i + 1 < n && t[i + 1] == '*') {
            const std::size_t e = t.find("*/", i + 2);
            const std::size_t end = e == std::string_view::npos ? n : e + 2;
            if (directive != kCode) comments.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end));
            out.comments.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end));
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < n && t[i + 1] == '/') {
            const std::size_t begin = i;
            while (i < n && t[i] != '\n') {
                const std::size_t s = splice_at(t, i);
                i += s ? s : 1;
            }
            out.comments.emplace_back(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(i));
            continue;
        }
        const bool first_on_line = line_start;
        line_start = false;
        if (c == '#' && first_on_line && directive == kCode) {
            directive = static_cast<std::int32_t>(out.directives.size());
            out.directives.push_back(Directive{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(n),
                                               static_cast<std::uint32_t>(out.tokens.size()), 0});
            push(i, i + 1, Kind::Punct);
            ++i;
            continue;
        }
        if (digit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < n && digit(static_cast<unsigned char>(t[i + 1])))) {
            std::size_t j = i + 1;
            while (j < n) {
                const char d = t[j];
                const char before = t[j - 1];
                if (ident_char(static_cast<unsigned char>(d)) || d == '.' ||
                    ((d == '+' || d == '-') && (before == 'e' || before == 'E' || before == 'p' || before == 'P'))) {
                    ++j;
                } else {
                    break;
                }
            }
            push(i, j, Kind::Number);
            i = j;
            continue;
        }
        if (c == '"' || c == '\'') {
            const std::size_t e = literal_end(t, i, out.crlf_splices);
            push(i, e, Kind::Literal);
            i = e;
            continue;
        }
        const std::size_t len = punct_length(t, i);
        push(i, i + len, Kind::Punct);
        i += len;
    }
    close_directive(n);
    return out;
}

std::string_view directive_name(const Lexed& lx, std::string_view text, const Directive& d) {
    if (d.last < d.first + 2 || lx.tokens[d.first + 1].kind != Kind::Ident) return {};
    const Token& t = lx.tokens[d.first + 1];
    return text.substr(t.begin, t.end - t.begin);
}

}  // namespace zarnu_c::macro_idioms
