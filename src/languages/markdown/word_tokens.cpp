#include "languages/markdown/word_tokens.hpp"

#include <unicode/uchar.h>

#include <string>

#include "languages/markdown/scanners.hpp"
#include "languages/markdown/text_chars.hpp"

namespace zarnu_markdown {

namespace {

bool is_version_char(char c) { return text_chars::is_ascii_digit(c) || c == '.' || c == '-' || c == '_'; }

}  // namespace

NodeKind classify_word(std::string_view token) noexcept {
    std::string_view version = token;
    if (version.size() > 1 && (version[0] == 'v' || version[0] == 'V')) version.remove_prefix(1);
    bool digit = false;
    bool only_version_chars = !version.empty();
    for (char c : version) {
        if (!is_version_char(c)) {
            only_version_chars = false;
            break;
        }
        digit = digit || text_chars::is_ascii_digit(c);
    }
    if (only_version_chars && digit) return NodeKind::WordVersionLike;

    if (token.find('/') != std::string_view::npos || token.find('\\') != std::string_view::npos ||
        token.starts_with("./") || token.starts_with("../")) {
        return NodeKind::WordPathLike;
    }
    // A fragment or query names no other file: "README.md#usage" and
    // "README.md?plain=1" end in their extension.
    const std::string_view stem = token.substr(0, token.find_first_of("#?"));
    if (const auto dot = stem.rfind('.'); dot != std::string_view::npos) {
        const std::string_view suffix = stem.substr(dot + 1);
        bool alnum = !suffix.empty() && suffix.size() <= 8;
        for (char c : suffix) alnum = alnum && text_chars::is_ascii_alnum(c);
        if (alnum) return NodeKind::WordPathLike;
    }

    if (token.find('_') != std::string_view::npos || token.find("::") != std::string_view::npos ||
        token.find('@') != std::string_view::npos) {
        return NodeKind::WordIdentifierLike;
    }
    for (std::size_t i = 0; i + 1 < token.size(); ++i) {
        if (token[i] >= 'a' && token[i] <= 'z' && token[i + 1] >= 'A' && token[i + 1] <= 'Z') {
            return NodeKind::WordIdentifierLike;
        }
    }
    return NodeKind::WordPlain;
}

namespace detail {

namespace {

// One character of a piece as the cutting sees it.
struct Unit {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    char32_t code = 0;
    bool reference = false;  // a character reference such as "&amp;"
    bool escaped = false;    // a backslash escape
};

Unit unit_at(std::string_view text, std::uint32_t pos) {
    if (text[pos] == '\\' && pos + 1 < text.size() && text_chars::is_ascii_punctuation(text[pos + 1])) {
        return {pos, pos + 2, static_cast<char32_t>(text[pos + 1]), false, true};
    }
    if (text[pos] == '&') {
        if (const std::uint32_t e = scan_entity(text, pos)) return {pos, e, U'&', true, false};
    }
    const auto d = text_chars::decode_at(text, pos);
    return {pos, pos + d.length, d.code, false, false};
}

// The unit that ends at `end` (begin < end).
Unit unit_before(std::string_view text, std::uint32_t begin, std::uint32_t end) {
    const char last = text[end - 1];
    if (last == ';') {
        // A character reference is at most 2 + 32 + 1 bytes long.
        const std::uint32_t lowest = end - begin > 36 ? end - 36 : begin;
        for (std::uint32_t i = end - 1; i > lowest;) {
            --i;
            if (text[i] == '&') {
                if (scan_entity(text, i) == end) return {i, end, U'&', true, false};
                break;
            }
        }
    }
    if (text_chars::is_ascii_punctuation(last) && end - begin >= 2) {
        // Escaped when an odd number of backslashes precede it.
        std::uint32_t slashes = 0;
        for (std::uint32_t i = end - 1; i > begin && text[i - 1] == '\\'; --i) ++slashes;
        if (slashes % 2 == 1) return {end - 2, end, static_cast<char32_t>(last), false, true};
    }
    const auto d = text_chars::decode_before(text, end);
    const std::uint32_t length = d.length <= end - begin ? d.length : 1;
    return {end - length, end, length == d.length ? d.code : U'\uFFFD', false, false};
}

// Characters split off at the ends of a piece: sentence-ending, separating
// and bracketing ones.
bool is_end_split(char32_t c) {
    if (c < 0x80) {
        switch (c) {
            case '.': case '!': case '?': case ',': case ';': case ':':
            case '(': case ')': case '[': case ']': case '{': case '}': case '<': case '>':
            case '"': case '\'': case '`':
                return true;
            default:
                return false;
        }
    }
    switch (c) {
        case U'\u2026':  // …
        case U'\u2013': case U'\u2014': case U'\u2015':  // dashes
        case U'\u203C': case U'\u2047': case U'\u2048': case U'\u2049':
        case U'\u00A1': case U'\u00BF': case U'\u00B7':
        case U'\u3001': case U'\u3002':  // 、 。
        case U'\uFF01': case U'\uFF0C': case U'\uFF1A': case U'\uFF1B': case U'\uFF1F':  // ！ ， ： ； ？
        case U'\uFF0E':  // ．
            return true;
        default:
            break;
    }
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_START_PUNCTUATION || type == U_END_PUNCTUATION || type == U_INITIAL_PUNCTUATION ||
           type == U_FINAL_PUNCTUATION;
}

bool is_letter_or_digit(char32_t c) {
    if (c < 0x80) return text_chars::is_ascii_alnum(static_cast<char>(c));
    return u_isalnum(static_cast<UChar32>(c)) != 0;
}

// "e.g." or "U.S.": single ASCII letters each followed by a dot, two or more.
bool is_letter_abbreviation(std::string_view text, std::uint32_t begin, std::uint32_t end) {
    if (end - begin < 4 || (end - begin) % 2 != 0) return false;
    for (std::uint32_t i = end; i > begin; i -= 2) {
        if (text[i - 1] != '.' || !text_chars::is_ascii_alpha(text[i - 2])) return false;
    }
    return true;
}

// Counts of one bracket pair inside the current token, kept as its ends are cut.
struct BracketCounts {
    std::uint32_t open[3] = {0, 0, 0};
    std::uint32_t close[3] = {0, 0, 0};
    static int index_of(char32_t c, bool& opening) {
        switch (c) {
            case '(': opening = true; return 0;
            case ')': opening = false; return 0;
            case '[': opening = true; return 1;
            case ']': opening = false; return 1;
            case '{': opening = true; return 2;
            case '}': opening = false; return 2;
            default: return -1;
        }
    }
    void count(char32_t c, int delta) {
        bool opening = false;
        const int i = index_of(c, opening);
        if (i < 0) return;
        auto& slot = opening ? open[i] : close[i];
        slot = static_cast<std::uint32_t>(static_cast<int>(slot) + delta);
    }
};

void push(std::vector<WordToken>& out, std::uint32_t start, std::uint32_t end, NodeKind kind) {
    out.push_back({start, end, kind});
}

NodeKind classify_written(std::string_view text, std::uint32_t start, std::uint32_t end) {
    const std::string_view written = text.substr(start, end - start);
    if (written.find('\\') == std::string_view::npos) return classify_word(written);
    std::string plain;
    plain.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\\' && i + 1 < written.size() && text_chars::is_ascii_punctuation(written[i + 1])) ++i;
        plain.push_back(written[i]);
    }
    return classify_word(plain);
}

void cut_piece(std::string_view text, std::uint32_t ps, std::uint32_t pe, std::vector<WordToken>& out) {
    bool all_punctuation = true;
    for (std::uint32_t i = ps; i < pe;) {
        const Unit u = unit_at(text, i);
        if (!u.reference && !u.escaped && !text_chars::is_unicode_punctuation(u.code)) {
            all_punctuation = false;
            break;
        }
        i = u.end;
    }
    if (all_punctuation) {
        for (std::uint32_t i = ps; i < pe;) {
            const Unit u = unit_at(text, i);
            push(out, u.start, u.end, NodeKind::Punctuation);
            i = u.end;
        }
        return;
    }

    std::uint32_t a = ps;
    while (a < pe) {
        const Unit u = unit_at(text, a);
        if (!u.reference) {
            if (!is_end_split(u.code)) break;
            if (u.code == '.' && !u.escaped) {
                const std::string_view rest = text.substr(a, pe - a);
                if (rest.starts_with("./") || rest.starts_with("../")) break;
                if (u.end < pe && is_letter_or_digit(unit_at(text, u.end).code)) break;
            }
        }
        push(out, u.start, u.end, NodeKind::Punctuation);
        a = u.end;
    }

    BracketCounts brackets;
    for (std::uint32_t i = a; i < pe; ++i) {
        const char c = text[i];
        if (c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}') brackets.count(c, +1);
    }
    std::uint32_t b = pe;
    const std::size_t trail_begin = out.size();
    while (b > a) {
        const Unit u = unit_before(text, a, b);
        if (!u.reference) {
            if (!is_end_split(u.code)) break;
            bool opening = false;
            const int pair = BracketCounts::index_of(u.code, opening);
            if (pair >= 0 && !opening && !u.escaped && brackets.open[pair] >= brackets.close[pair]) break;
            if (u.code == '.' && !u.escaped && is_letter_abbreviation(text, a, b)) break;
            if (!u.escaped) brackets.count(u.code, -1);
        }
        push(out, u.start, u.end, NodeKind::Punctuation);
        b = u.start;
    }
    // The trailing leaves were found last first.
    std::vector<WordToken> trail(out.begin() + static_cast<std::ptrdiff_t>(trail_begin), out.end());
    out.resize(trail_begin);
    if (a < b) push(out, a, b, classify_written(text, a, b));
    out.insert(out.end(), trail.rbegin(), trail.rend());
}

}  // namespace

void tokenize(std::string_view text, std::uint32_t begin, std::uint32_t end, std::vector<WordToken>& out) {
    const std::string_view bounded = text.substr(0, end);
    std::uint32_t pos = begin;
    while (pos < end) {
        const auto d = text_chars::decode_at(bounded, pos);
        if (text_chars::is_white_space_property(d.code)) {
            pos += d.length;
            continue;
        }
        std::uint32_t piece_end = pos + d.length;
        while (piece_end < end) {
            const auto n = text_chars::decode_at(bounded, piece_end);
            if (text_chars::is_white_space_property(n.code)) break;
            piece_end += n.length;
        }
        cut_piece(bounded, pos, piece_end, out);
        pos = piece_end;
    }
}

}  // namespace detail
}  // namespace zarnu_markdown
