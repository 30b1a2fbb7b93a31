#include "languages/c/macro_idioms.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zarnu_c::macro_idioms {

namespace {

// The classes of the words the idioms care about, one hash lookup a word.
enum WordClass : std::uint8_t {
    kTypeWord = 1,       // names a type on its own
    kTagWord = 2,        // struct, union, enum
    kSpecifierWord = 4,  // storage classes, qualifiers, function specifiers
    kAttributeWord = 8,  // followed by a parenthesised argument
    kStatementWord = 16,
};

// The words by their first byte and length: most identifiers are rejected
// by one bit of `lengths`, the rest by one or two comparisons.
struct WordTable {
    static constexpr std::size_t kLongest = 16;
    struct Word {
        std::string_view text;
        std::uint8_t word_class;
    };
    std::array<std::array<std::vector<Word>, kLongest + 1>, 128> buckets;
    // Bit n of lengths[c]: a word starts with c and has n bytes.
    std::array<std::uint32_t, 128> lengths{};
    // The most capitals a word has: a name with more is none of them.
    int most_capitals = 0;
};

const WordTable kWordTable = [] {
    std::unordered_map<std::string_view, std::uint8_t> m;
    for (std::string_view w : {"void", "char", "short", "int", "long", "float", "double", "signed", "unsigned",
                               "_Bool", "bool", "_Complex", "__int128", "__signed__", "__unsigned__"}) {
        m[w] = kTypeWord;
    }
    for (std::string_view w : {"struct", "union", "enum"}) m[w] = kTagWord;
    for (std::string_view w :
         {"static", "extern", "auto", "register", "typedef", "inline", "__inline", "__inline__", "__forceinline",
          "const", "__const", "volatile", "__volatile__", "restrict", "__restrict", "__restrict__", "_Atomic",
          "_Noreturn", "noreturn", "_Thread_local", "thread_local", "__thread", "__extension__", "constexpr",
          "_Nonnull", "_Nullable"}) {
        m[w] = kSpecifierWord;
    }
    for (std::string_view w : {"__attribute__", "__attribute", "__declspec", "_declspec", "__asm__", "__asm", "asm"}) {
        m[w] = kAttributeWord;
    }
    for (std::string_view w : {"if", "else", "while", "for", "do", "switch", "case", "default", "return", "break",
                               "continue", "goto", "sizeof", "offsetof", "alignof", "_Alignof", "__alignof__",
                               "__alignof", "_alignof", "_Generic", "typeof", "__typeof__", "__typeof", "defined",
                               "_Static_assert", "static_assert"}) {
        m[w] = kStatementWord;
    }
    WordTable table;
    for (auto [text, word_class] : m) {
        const auto first = static_cast<unsigned char>(text[0]);
        table.buckets[first][text.size()].push_back({text, word_class});
        table.lengths[first] |= std::uint32_t{1} << text.size();
        table.most_capitals = std::max<int>(
            table.most_capitals, static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
                return c >= 'A' && c <= 'Z';
            })));
    }
    return table;
}();

std::uint8_t word_class(std::string_view s) {
    const auto first = static_cast<unsigned char>(s.empty() ? 0 : s[0]);
    if (first >= kWordTable.buckets.size() || s.size() > WordTable::kLongest ||
        !((kWordTable.lengths[first] >> s.size()) & 1)) {
        return 0;
    }
    for (const WordTable::Word& w : kWordTable.buckets[first][s.size()]) {
        if (w.text == s) return w.word_class;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// A lexer just fine enough to find the idioms: identifiers (keywords among
// them), numbers, literals and punctuators, each marked with the directive
// line that holds it. Comments and line splices are white space.

enum class Kind : std::uint8_t { Ident, Number, Literal, Punct };

constexpr std::int32_t kCode = -1;

// The spellings of a macro name, worked out once per identifier.
enum Shape : std::uint8_t { kMacroLooking = 1, kMacroLike = 2 };

// What the bodies of a #define'd name make of it.
enum Body : std::uint8_t { kTypeBody = 1, kValueBody = 2 };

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
constexpr std::array<std::uint8_t, 256> kBrackets = [] {
    std::array<std::uint8_t, 256> out{};
    out['('] = 1 | 4;
    out['['] = 2 | 4;
    out['{'] = 3 | 4;
    out[')'] = 1;
    out[']'] = 2;
    out['}'] = 3;
    return out;
}();

// The one-byte punctuators a declaration's head may follow (see
// declaration_heads()).
constexpr std::array<std::uint8_t, 256> kHeadAfter = [] {
    std::array<std::uint8_t, 256> out{};
    for (unsigned char c : {';', '{', '}', ')', '(', ','}) out[c] = 1;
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
constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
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

bool ident_start(unsigned char c) { return kByteClasses[c] & kIdentStart; }
bool digit(unsigned char c) { return kByteClasses[c] & kDigit; }
bool ident_char(unsigned char c) { return kByteClasses[c] & (kIdentStart | kDigit); }

// Capitals, digits and underscores with at least two capitals
// (`SQLITE_API`, `FAR`), or a leading double underscore (`__cdecl`).
bool macro_looking(std::string_view s) {
    if (s.size() >= 3 && s[0] == '_' && s[1] == '_') return true;
    int capitals = 0;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') {
            ++capitals;
        } else if (!(digit(static_cast<unsigned char>(c)) || c == '_')) {
            return false;
        }
    }
    return capitals >= 2;
}

// A macro-looking name, or one with capitals and an underscore in it
// (`PyAPI_FUNC`, `Py_DEPRECATED`, `PyObject_HEAD`): no plain lower-case
// word that a typo would give.
bool macro_like(std::string_view s) {
    if (macro_looking(s)) return true;
    int capitals = 0;
    bool underscore = false;
    for (char c : s) {
        capitals += c >= 'A' && c <= 'Z';
        underscore = underscore || c == '_';
    }
    return underscore && capitals >= 2;
}

// The length of a line splice (backslash, optional CR, LF) at `i`, or 0.
std::size_t splice_at(std::string_view t, std::size_t i) {
    if (t[i] != '\\') return 0;
    if (i + 1 < t.size() && t[i + 1] == '\n') return 2;
    if (i + 2 < t.size() && t[i + 1] == '\r' && t[i + 2] == '\n') return 3;
    return 0;
}

// The length of the punctuator at `i`: `...`, `<<=`, `>>=`, the two-byte
// operators, or one byte.
std::size_t punct_length(std::string_view t, std::size_t i) {
    const char c = t[i];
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

Lexed lex(std::string_view t) {
    Lexed out;
    const std::size_t n = t.size();
    out.tokens.reserve(n / 3);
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
        if (ident_start(static_cast<unsigned char>(c))) {
            // The byte classes seen and the capitals counted on the way give
            // the name's shape (what macro_looking() and macro_like() say).
            std::size_t j = i;
            std::uint8_t seen = 0;
            int capitals = 0;
            while (j < n) {
                const std::uint8_t k = kByteClasses[static_cast<unsigned char>(t[j])];
                if (!(k & (kIdentStart | kDigit))) break;
                seen |= k;
                capitals += (k & kUpper) != 0;
                ++j;
            }
            const std::string_view word = t.substr(i, j - i);
            if (j < n && (t[j] == '"' || t[j] == '\'') && (word == "L" || word == "u" || word == "U" || word == "u8")) {
                const std::size_t e = literal_end(t, j, out.crlf_splices);
                push(i, e, Kind::Literal);
                i = e;
            } else {
                const std::uint8_t shape = word.size() >= 3 && word[0] == '_' && word[1] == '_'
                                               ? kMacroLooking | kMacroLike
                                           : capitals < 2                ? 0
                                           : !(seen & kLowerOrOther)     ? kMacroLooking | kMacroLike
                                           : (seen & kUnderscore)        ? kMacroLike
                                                                         : 0;
                push(i, j, Kind::Ident, capitals > kWordTable.most_capitals ? 0 : word_class(word), shape);
                i = j;
            }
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

// ---------------------------------------------------------------------------
// Words.

bool one_of(std::string_view s, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), s) != words.end();
}

bool specifier_keyword(std::string_view s) { return word_class(s) & kSpecifierWord; }
bool attribute_keyword(std::string_view s) { return word_class(s) & kAttributeWord; }
bool statement_keyword(std::string_view s) { return word_class(s) & kStatementWord; }
bool keyword(std::string_view s) { return word_class(s) != 0; }


// Lower-case letters and digits only, as every keyword is spelt.
bool plain_lower_case(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || digit(static_cast<unsigned char>(c)); });
}

// A name with an underscore after its first letter (`z_const`,
// `deliberate_fall_through`): no misspelt keyword looks so.
bool compound_name(std::string_view s) {
    return s.size() >= 3 && s[0] != '_' && s.find('_', 1) != std::string_view::npos && s.back() != '_';
}

// ---------------------------------------------------------------------------
// The idioms, found over the code tokens that are still there.

// A list that keeps its storage when it shrinks, and whose elements are
// not initialised: each rebuild of the live tokens writes every element it
// keeps before anything reads it, so growing and shrinking cost nothing.
template <typename T>
class Column {
public:
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    const T* begin() const { return items_.get(); }
    const T* end() const { return items_.get() + size_; }
    T* data() { return items_.get(); }
    // The elements past the old length hold no particular values.
    void resize(std::size_t n) {
        if (capacity_ < n) {
            items_.reset(new T[n]);
            capacity_ = n;
        }
        size_ = n;
    }

private:
    std::unique_ptr<T[]> items_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

class Blanker {
public:
    explicit Blanker(std::string_view text) : text_(text), lexed_(lex(text)), gone_(lexed_.tokens.size(), 0) {}

    std::optional<std::string> run() {
        ranges_ = lexed_.inner_comments;
        conditional_groups();
        defined_macros();
        refresh();
        misplaced_directives();
        keyword_spellings();
        declarator_attributes();
        parameter_list_wrappers();
        refresh();
        semicolon_calls();
        // The rules that may take a plain lower-case name for a macro run
        // twice: first counting where they would, then blanking a name only
        // on evidence (see evident()).
        collecting_ = true;
        for (rule_ = 0; rule_ < 3; ++rule_) evidence_rule(rule_);
        collecting_ = false;
        for (rule_ = 0; rule_ < 3; ++rule_) {
            evidence_rule(rule_);
            refresh();
        }
        type_arguments();
        refresh();
        if (broken_ || touches_pointer_old_style_head()) return std::nullopt;
        if (ranges_.empty() && semicolons_.empty() && lexed_.crlf_splices.empty()) return std::nullopt;
        std::string copy(text_);
        // Comments stay, to be counted as in a clean file, but for those
        // blanked inside a directive line on purpose.
        std::vector<std::uint8_t> comment(text_.size(), 0);
        for (auto [begin, end] : lexed_.comments) std::fill(comment.begin() + begin, comment.begin() + end, 1);
        for (auto [begin, end] : lexed_.inner_comments) std::fill(comment.begin() + begin, comment.begin() + end, 0);
        // Line feeds, carriage returns and line splices stay: a comment
        // blanked inside a multi-line directive keeps the lines after it in
        // the directive.
        for (auto [begin, end] : ranges_) {
            for (std::uint32_t i = begin; i < end; ++i) {
                if (copy[i] != '\n' && copy[i] != '\r' && !comment[i] && !splice_at(text_, i)) copy[i] = ' ';
            }
        }
        for (std::uint32_t at : semicolons_) copy[at] = ';';
        for (std::uint32_t at : lexed_.crlf_splices) {
            if (copy[at] == '\\') {
                copy[at] = '\r';
                copy[at + 1] = '\\';
            }
        }
        return copy;
    }

private:
    std::string_view str(std::uint32_t token) const {
        const Token& t = lexed_.tokens[token];
        return text_.substr(t.begin, t.end - t.begin);
    }
    // The live code token at position `p` of the live list.
    std::string_view at(std::size_t p) const { return p < live_.size() ? str(live_[p]) : std::string_view(); }
    bool ident(std::size_t p) const { return p < live_.size() && attrs_[p].kind == Kind::Ident; }
    bool punct(std::size_t p, std::string_view s) const {
        if (p >= live_.size()) return false;
        if (s.size() == 1) return attrs_[p].byte == s[0];
        return attrs_[p].kind == Kind::Punct && str(live_[p]) == s;
    }
    // The one-byte punctuator at `p`, else 0 (also past the end).
    char byte_at(std::size_t p) const { return p < live_.size() ? attrs_[p].byte : '\0'; }
    // Whether a declaration may start after the live token at `p`: after
    // ; { } (and at the text's start, which callers test themselves).
    bool starts_declaration_at(std::size_t p) const {
        const char c = attrs_[p].byte;
        return c == ';' || c == '{' || c == '}';
    }
    Kind kind_at(std::size_t p) const { return attrs_[p].kind; }
    // Whether the token at `p` is a word of the class `c`.
    bool is(std::size_t p, WordClass c) const { return p < live_.size() && (attrs_[p].word & c); }
    // Whether the token at `p` is spelt as macro_looking() or macro_like() wants.
    bool macro_looking_at(std::size_t p) const { return p < live_.size() && (attrs_[p].shape & kMacroLooking); }
    bool macro_like_at(std::size_t p) const { return p < live_.size() && (attrs_[p].shape & kMacroLike); }
    // A plain identifier: not a keyword.
    bool name(std::size_t p) const { return ident(p) && attrs_[p].word == 0; }

    // The line feeds between the tokens `a` and `b`.
    std::uint32_t line_feeds_between(std::uint32_t a, std::uint32_t b) const {
        const std::string_view between = text_.substr(lexed_.tokens[a].end, lexed_.tokens[b].begin - lexed_.tokens[a].end);
        return static_cast<std::uint32_t>(std::count(between.begin(), between.end(), '\n'));
    }
    bool same_line(std::uint32_t a, std::uint32_t b) const { return line_feeds_between(a, b) == 0; }
    // Whether only spaces and tabs stand before the token on its line.
    bool first_on_line(std::uint32_t token) const {
        for (std::uint32_t i = lexed_.tokens[token].begin; i > 0; --i) {
            const char c = text_[i - 1];
            if (c == '\n') return true;
            if (c != ' ' && c != '\t' && c != '\r') return false;
        }
        return true;
    }

    // Blanks a code token outside a dropped branch. The copy may blank only
    // macro names with their arguments, directive lines and branches of a
    // split group: a decision or a brace blanked here breaks that, and the
    // copy is refused (see run()).
    void blank_token(std::uint32_t token) {
        if (decision_or_brace(token) || repeated_name(token)) broken_ = true;
        gone_[token] = true;
        stale_ = true;
        ranges_.emplace_back(lexed_.tokens[token].begin, lexed_.tokens[token].end);
    }
    void blank_live(std::size_t p) { blank_token(live_[p]); }

    // Whether the name at `p`, which a rule would take for a macro, may be
    // blanked: it looks like one (capitals and underscores, `PyObject_HEAD`
    // too), the text #defines it, or the rules find
    // it in such a place more than once (lua's `l_sinline`). A plain name
    // found once (`statc int n;`, `foo(1)` without its ';') is a typo,
    // and the error it causes stays. While collecting, only counts.
    // A #define'd name is judged by its bodies: one that names a type
    // (`#define uint32 unsigned int`) is a type, and one whose body needs a
    // ';' after it (a call, an expression) is no statement of its own. A
    // statement call (`statement`) whose name the file also calls with its
    // ';' is a function there: its shape is no evidence, only its being
    // found without the ';' more than once; nor is a shape with lower-case
    // letters.
    bool evident(std::size_t p, bool statement = false) {
        const std::string_view n = at(p);
        if (collecting_) {
            ++uses_[rule_][n];
            return false;
        }
        auto it = uses_[rule_].find(n);
        const bool repeated = it != uses_[rule_].end() && it->second >= 2;
        if (statement && called_with_semicolon_.contains(n)) return repeated;
        if (auto d = defined_names_.find(n); d != defined_names_.end()) {
            if (d->second & kTypeBody) return false;
            if (!(statement && (d->second & kValueBody))) return true;
        } else if (statement ? macro_looking(n) : macro_like(n)) {
            // A statement call needs the shape of a macro, capitals and
            // underscores only: `Curl_pgrsTime(…)` is a function's.
            return true;
        }
        return repeated;
    }
    // Blanks the name at `p` on evidence.
    void blank_if_evident(std::size_t p) {
        if (evident(p)) blank_live(p);
    }

    // The live code tokens and, for each opening bracket among them, the
    // position of its partner (and back), and what the innermost open brace
    // at each token holds: one pass over the tokens.
    void refresh() {
        // Nothing blanked since the last time: the lists still hold.
        if (!stale_) return;
        stale_ = false;
        // Every list is sized for all tokens first and cut to the live ones
        // at the end: one store a token instead of a push_back.
        const std::size_t all = lexed_.tokens.size();
        live_.resize(all);
        attrs_.resize(all);
        partner_.resize(all);
        context_.resize(all);
        in_enum_.resize(all);
        // One stack per kind of bracket: a closer pairs with the last opener
        // of its kind, so stray closers cost nothing.
        for (auto& stack : open_) stack.clear();
        braces_.clear();
        enum_braces_.clear();
        std::size_t p = 0;
        // The innermost open brace's context and whether it is an enum's.
        Context outer = Context::File;
        bool in_enum = false;
        // The lists' storage in locals: a byte stored through one of them
        // would otherwise make the compiler reload every list's address.
        const Token* const tokens = lexed_.tokens.data();
        const std::uint8_t* const gone = gone_.data();
        std::uint32_t* const live = live_.data();
        Attrs* const attrs = attrs_.data();
        std::size_t* const partner = partner_.data();
        Context* const context = context_.data();
        std::uint8_t* const in_enum_at = in_enum_.data();
        for (std::uint32_t i = 0; i < all; ++i) {
            const Token& token = tokens[i];
            if (token.directive != kCode || gone[i]) continue;
            live[p] = i;
            attrs[p] = Attrs{token.kind, token.byte, token.word, token.shape};
            partner[p] = kNone;
            context[p] = outer;
            in_enum_at[p] = in_enum;
            const std::uint8_t bracket = kBrackets[static_cast<unsigned char>(token.byte)];
            if (bracket == 0) {
                ++p;
                continue;
            }
            const int kind = (bracket & 3) - 1;
            const bool opener = bracket & 4;
            if (opener) {
                open_[kind].push_back(p);
            } else if (!open_[kind].empty()) {
                partner[open_[kind].back()] = p;
                partner[p] = open_[kind].back();
                open_[kind].pop_back();
            }
            if (token.byte == '}') {
                if (!braces_.empty()) braces_.pop_back();
                if (!enum_braces_.empty()) enum_braces_.pop_back();
                outer = braces_.empty() ? Context::File : braces_.back();
                in_enum = !enum_braces_.empty() && enum_braces_.back();
            } else if (token.byte == '{') {
                const std::string_view before = p == 0 ? std::string_view() : at(p - 1);
                Context inner = Context::Other;
                const bool enum_body = before == "enum" || (p >= 2 && at(p - 2) == "enum");
                if (before == "=" || enum_body || (outer == Context::Data && (before == "," || before == "{")) ||
                    (outer == Context::Code && (before == "," || before == "(" || before == "return"))) {
                    inner = Context::Data;
                } else if (before == ")" && outer != Context::Data) {
                    inner = Context::Code;
                } else if ((outer == Context::Code || outer == Context::File) &&
                           (before == ";" || before == "{" || before == "}" || before == ":" || before == "else" ||
                            before == "do")) {
                    inner = Context::Code;
                }
                braces_.push_back(inner);
                enum_braces_.push_back(enum_body);
                outer = inner;
                in_enum = enum_body;
            }
            ++p;
        }
        live_.resize(p);
        attrs_.resize(p);
        partner_.resize(p);
        context_.resize(p);
        in_enum_.resize(p);
    }

    // The code token before the directive `d`, as a live position (kNone
    // at the text's start).
    std::size_t live_before(const Directive& d) const {
        auto it = std::lower_bound(live_.begin(), live_.end(), d.first);
        return it == live_.begin() ? kNone : static_cast<std::size_t>(it - live_.begin()) - 1;
    }
    // Whether the parenthesised arguments opening at `open` read as
    // expressions: none empty, none starting or ending with a binary
    // operator or '=' (`TESTONLY( rc = )` is no call), no ';' or braces.
    bool expression_arguments(std::size_t open) const {
        const std::size_t close = partner_[open];
        if (close == open + 1) return true;
        std::size_t from = open + 1;
        for (std::size_t q = open + 1; q <= close; ++q) {
            if (q < close && (punct(q, "(") || punct(q, "[")) && partner_[q] != kNone && partner_[q] < close) {
                q = partner_[q];
                continue;
            }
            if (q < close && !punct(q, ",")) {
                if (punct(q, ";") || punct(q, "{") || punct(q, "}") || (ident(q) && is(q, kStatementWord) &&
                                                                          !one_of(at(q), {"sizeof", "offsetof"}))) {
                    return false;
                }
                continue;
            }
            if (q == from) return false;  // an empty argument
            auto binary = [&](std::size_t r) {
                return kind_at(r) == Kind::Punct &&
                       !one_of(at(r), {"(", ")", "[", "]", "++", "--", "-", "+", "!", "~", "*", "&", "."});
            };
            if (binary(from) || (binary(q - 1) && !punct(q - 1, ")") && !punct(q - 1, "]"))) return false;
            from = q + 1;
        }
        return true;
    }
    // A space or tab where a ';' may go after the token `token`, with only
    // white space between: on its line, else in the indentation of the
    // token `next`; 0 when there is none. (A ';' on a line of its own
    // would make a blank line code.)
    std::uint32_t room_after(std::uint32_t token, std::uint32_t next) const {
        const std::uint32_t from = lexed_.tokens[token].end, to = lexed_.tokens[next].begin;
        std::uint32_t i = from;
        for (; i < to && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r'); ++i) {
            if (text_[i] != '\r') return i;
        }
        for (; i < to; ++i) {
            const char c = text_[i];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return 0;
        }
        // The first space or tab of the indentation.
        std::uint32_t line = to;
        while (line > from && text_[line - 1] != '\n') --line;
        return line < to && (text_[line] == ' ' || text_[line] == '\t') ? line : 0;
    }
    // Whether a decision (`if`, `for`, `while`, `do`, `case`, `&&`, `||`,
    // `?`) or a brace is among the code tokens `token`.
    bool decision_or_brace(std::uint32_t token) const {
        const Token& t = lexed_.tokens[token];
        if (t.directive != kCode) return false;
        if (t.kind == Kind::Punct) {
            return t.byte == '{' || t.byte == '}' || t.byte == '?' || str(token) == "&&" || str(token) == "||";
        }
        return t.kind == Kind::Ident && (t.word & kStatementWord) &&
               one_of(str(token), {"if", "for", "while", "do", "case"});
    }
    // Whether the identifier `token` stands next to the same name (`T T *p`,
    // `OF OF((`): a repeated word, never a macro's.
    bool repeated_name(std::uint32_t token) const {
        const Token& t = lexed_.tokens[token];
        if (t.kind != Kind::Ident || t.word != 0) return false;
        auto same = [&](std::uint32_t other) {
            const Token& o = lexed_.tokens[other];
            return o.kind == Kind::Ident && o.directive == t.directive && str(other) == str(token);
        };
        return (token > 0 && same(token - 1)) || (token + 1 < lexed_.tokens.size() && same(token + 1));
    }
    // Whether the live tokens [from, to] hold one.
    bool holds_decision(std::size_t from, std::size_t to) const {
        for (std::size_t q = from; q <= to && q < live_.size(); ++q) {
            if (decision_or_brace(live_[q])) return true;
        }
        return false;
    }

    void evidence_rule(std::size_t rule) {
        if (rule == 0) declaration_wrappers();
        if (rule == 1) statement_macros();
        if (rule == 2) declaration_heads();
    }

    // Blanks the live tokens [from, to].
    void blank_live_range(std::size_t from, std::size_t to) {
        for (std::size_t q = from; q <= to; ++q) blank_live(q);
    }

    // Conditional groups (#if … #elif … #else … #endif) that split a
    // construct lose their directive lines and every branch but the first.
    void conditional_groups();
    // Identifiers that the text #defines as nothing but specifiers and
    // attributes.
    void defined_macros();
    // What a #define's body [from, to) (directive tokens) is: kTypeBody,
    // kValueBody or neither.
    std::uint8_t body_kind(std::uint32_t from, std::uint32_t to) const;
    // Names called as statements ending in ';' (see evident()).
    void semicolon_calls();
    // Directive lines other than conditionals inside an initializer or an
    // expression.
    void misplaced_directives();
    // Macro calls and bare macro names that stand for statements, for
    // whole declarations or for attributes of one.
    void statement_macros();
    // `__signed__ int`: a compiler's spelling of `signed` before a type.
    void keyword_spellings();
    // Macro names and calls after a parameter list, before the ';', '{',
    // ',' or '=' that ends the declarator (`) __THROW __wur __nonnull((1));`).
    void declarator_attributes();
    // `name OF((params))`: the wrapper and its outer parentheses.
    void parameter_list_wrappers();
    // The live position past the macro names and calls and attribute
    // keywords from `q` on (`__THROW __nonnull ((1))`); the macro names
    // go to `macros` when given.
    std::size_t after_attributes(std::size_t q, std::vector<std::size_t>* macros = nullptr) const {
        while (q < live_.size()) {
            const bool macro = name(q) && macro_like_at(q);
            if (!macro && !(ident(q) && is(q, kAttributeWord))) break;
            if (macro && macros) macros->push_back(q);
            if (punct(q + 1, "(") && partner_[q + 1] != kNone) {
                q = partner_[q + 1] + 1;
            } else {
                ++q;
            }
        }
        return q;
    }
    // Past the attributes after a parameter list at `q`, and past a second
    // list when the first held a parenthesised declarator (`(*f)(int)`).
    std::size_t after_parameters(std::size_t q) const {
        q = after_attributes(q);
        if (punct(q, "(") && partner_[q] != kNone) q = after_attributes(partner_[q] + 1);
        return q;
    }
    // Whether the token at `q` ends a declarator: ';', ',', '{' or '='.
    bool declarator_ends(std::size_t q) const {
        return punct(q, ";") || punct(q, ",") || punct(q, "{") || punct(q, "=");
    }
    // `MACRO(declaration;)` where a declaration may start.
    void declaration_wrappers();
    // Whether the parenthesised list opening at `open` declares parameters:
    // `(void)`, `(...)`, or an item that starts with a type or with a name
    // and a declarator (`name *p`, `name p`).
    bool declares_parameters(std::size_t open) const {
        const std::size_t close = partner_[open];
        if (close == kNone) return false;
        for (std::size_t q = open + 1; q < close; ++q) {
            if (q == open + 1 || punct(q - 1, ",")) {
                // (No parameter has a storage class but `register`.)
                if (one_of(at(q), {"static", "extern", "typedef", "inline"})) return false;
                if (punct(q, "...") || (ident(q) && (is(q, kTypeWord) || is(q, kTagWord) || is(q, kSpecifierWord)))) {
                    return true;
                }
                if (name(q) && (name(q + 1) || punct(q + 1, "*"))) return true;
            }
            if ((punct(q, "(") || punct(q, "[")) && partner_[q] != kNone && partner_[q] < close) q = partner_[q];
        }
        return false;
    }
    // Whether the live tokens [from, to) read as one declaration.
    bool declaration_argument(std::size_t from, std::size_t to) const;
    // Identifiers where a declaration's specifiers and declarator leave no
    // room for them.
    void declaration_heads();
    // Type names as arguments of calls inside function bodies.
    void type_arguments();
    // Whether the copy blanks a token in the head of an old-style
    // definition that returns a pointer (`char * ZEXPORT f(a) int a; {`):
    // the grammar reads such a head, once clean, as a declaration and a
    // block, and the function would be lost without an error.
    bool touches_pointer_old_style_head() const;

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Whether a code token went since the last refresh().
    bool stale_ = true;
    bool collecting_ = false;
    // Whether a decision or a brace was blanked outside a dropped branch.
    bool broken_ = false;
    // Per rule (the index rule_): how often it would blank each name.
    std::array<std::unordered_map<std::string_view, int>, 3> uses_;
    std::size_t rule_ = 0;
    // What the bodies of each #define'd name say (kTypeBody, kValueBody).
    std::unordered_map<std::string_view, std::uint8_t> defined_names_;
    // Names the file calls as a statement ending in ';'.
    std::unordered_set<std::string_view> called_with_semicolon_;
    // White space where a ';' ends a statement macro that has none.
    std::vector<std::uint32_t> semicolons_;

    std::string_view text_;
    Lexed lexed_;
    // Bytes rather than bits: read for every token of every pass.
    std::vector<std::uint8_t> gone_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;
    Column<std::uint32_t> live_;
    // What the passes read of each live token, beside it.
    struct Attrs {
        Kind kind;
        char byte;
        std::uint8_t word;
        std::uint8_t shape;
    };
    Column<Attrs> attrs_;
    Column<std::size_t> partner_;
    enum class Context : std::uint8_t { File, Code, Data, Other };
    Column<Context> context_;
    // Whether the innermost open brace at each live token is an enum's.
    Column<std::uint8_t> in_enum_;
    // refresh()'s stacks, kept to reuse their storage.
    std::array<std::vector<std::size_t>, 3> open_;
    std::vector<Context> braces_;
    std::vector<std::uint8_t> enum_braces_;
};

// The directive's name: the word after '#'.
std::string_view directive_name(const Lexed& lx, std::string_view text, const Directive& d) {
    if (d.last < d.first + 2 || lx.tokens[d.first + 1].kind != Kind::Ident) return {};
    const Token& t = lx.tokens[d.first + 1];
    return text.substr(t.begin, t.end - t.begin);
}

void Blanker::conditional_groups() {
    struct Group {
        std::vector<std::uint32_t> directives;  // the opening one, each #elif/#else, the #endif
        std::int32_t depth;
        std::int32_t before = -1;  // the code token before the group, as its first branch sees the text
    };
    // Groups nested deeper than this are left as they are: every token is
    // looked at once per enclosing group.
    constexpr std::int32_t kMaxDepth = 32;
    std::vector<Group> groups;
    std::vector<std::size_t> open;
    for (std::uint32_t d = 0; d < lexed_.directives.size(); ++d) {
        const std::string_view n = directive_name(lexed_, text_, lexed_.directives[d]);
        if (n == "if" || n == "ifdef" || n == "ifndef") {
            open.push_back(groups.size());
            groups.push_back(Group{{d}, static_cast<std::int32_t>(open.size())});
        } else if (n == "elif" || n == "elifdef" || n == "elifndef" || n == "else") {
            if (!open.empty()) groups[open.back()].directives.push_back(d);
        } else if (n == "endif") {
            if (open.empty()) continue;
            groups[open.back()].directives.push_back(d);
            open.pop_back();
        }
    }
    // Groups still open at the end of the text are left alone.
    for (std::size_t g : open) groups[g].directives.clear();
    for (Group& g : groups) {
        if (g.depth > kMaxDepth) g.directives.clear();
    }

    // For every token, the innermost group in one of whose later branches it
    // lies (groups come in the order they open, outer ones first).
    std::vector<std::int32_t> later_branch_of(lexed_.tokens.size(), -1);
    auto branch_tokens = [&](const Group& g, std::size_t k) {
        return std::pair<std::uint32_t, std::uint32_t>{lexed_.directives[g.directives[k]].last,
                                                       lexed_.directives[g.directives[k + 1]].first};
    };
    std::vector<std::int32_t> opening_at(lexed_.tokens.size(), -1);
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        if (g.directives.empty()) continue;
        opening_at[lexed_.directives[g.directives[0]].first] = static_cast<std::int32_t>(gi);
        for (std::size_t k = 1; k + 1 < g.directives.size(); ++k) {
            auto [from, to] = branch_tokens(g, k);
            for (std::uint32_t t = from; t < to; ++t) later_branch_of[t] = static_cast<std::int32_t>(gi);
        }
    }
    // The code token before each group as a group of its depth sees it: a
    // token in a later branch of a group of depth k is seen only by groups
    // deeper than k. last_from[k] is the last code token seen from depth k
    // on, so a group of depth d sees the latest of last_from[0..d].
    std::array<std::int32_t, kMaxDepth + 1> last_from;
    last_from.fill(-1);
    for (std::uint32_t t = 0; t < lexed_.tokens.size(); ++t) {
        if (opening_at[t] >= 0) {
            Group& g = groups[opening_at[t]];
            g.before = *std::max_element(last_from.begin(), last_from.begin() + g.depth + 1);
        }
        if (lexed_.tokens[t].directive != kCode) continue;
        const std::int32_t owner = later_branch_of[t];
        const std::int32_t from = owner < 0 ? 0 : groups[owner].depth + 1;
        if (from <= kMaxDepth) last_from[from] = static_cast<std::int32_t>(t);
    }
    // A label before or at the end of a branch needs the statement after it.
    auto boundary = [&](std::int32_t token) {
        if (token < 0) return true;
        const std::string_view s = str(token);
        return lexed_.tokens[token].kind == Kind::Punct && (s == ";" || s == "{" || s == "}");
    };
    // The first code token after the directive `d` (a few directive lines
    // may stand between).
    auto code_after = [&](std::uint32_t d) -> std::int32_t {
        for (std::uint32_t t = lexed_.directives[d].last; t < lexed_.tokens.size() && t < lexed_.directives[d].last + 64;
             ++t) {
            if (lexed_.tokens[t].directive == kCode) return static_cast<std::int32_t>(t);
        }
        return -1;
    };

    // Whether the directive `d` opens a group whose first branch is for C++
    // only: `#ifdef __cplusplus`, `#if defined(__cplusplus)`, `#if __cplusplus`.
    auto cplusplus_first = [&](std::uint32_t d) {
        const Directive& line = lexed_.directives[d];
        std::vector<std::string_view> words;
        for (std::uint32_t t = line.first + 1; t < line.last && words.size() < 6; ++t) words.push_back(str(t));
        const auto is = [&](std::initializer_list<std::string_view> w) {
            return words.size() == w.size() && std::equal(w.begin(), w.end(), words.begin());
        };
        return is({"ifdef", "__cplusplus"}) || is({"if", "__cplusplus"}) || is({"if", "defined", "__cplusplus"}) ||
               is({"if", "defined", "(", "__cplusplus", ")"});
    };

    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        if (g.directives.size() < 2 || gone_[lexed_.directives[g.directives[0]].first]) continue;
        // Does the group start inside a construct, or does some branch open
        // or close a bracket it does not close or open, or end inside one?
        // An else after the group continues an if statement inside it.
        const std::int32_t after = code_after(g.directives.back());
        const bool inside = !boundary(g.before) || (after >= 0 && str(after) == "else");
        bool splits = inside;
        // Branches that leave different brackets open do not stand for one
        // another: one of them holds a real error, which must stay seen.
        bool nets_differ = false;
        std::pair<int, int> first_net{0, 0};
        // Each branch: whether its brackets pair up, and how many code
        // tokens it holds.
        std::size_t keep = 0, keep_tokens = 0;
        bool keep_balanced = false;
        // Whether every branch is a run of list items, each ending with ','.
        bool items = g.before >= 0 && (str(g.before) == "," || str(g.before) == "{");
        for (std::size_t k = 0; k + 1 < g.directives.size(); ++k) {
            auto [from, to] = branch_tokens(g, k);
            int parens = 0, braces = 0;
            bool negative = false;
            std::size_t tokens = 0;
            std::int32_t last_token = -1;
            // The '(' that the last ')' closes.
            std::vector<std::int32_t> opens;
            std::int32_t last_open = -1;
            for (std::uint32_t t = from; t < to; ++t) {
                if (lexed_.tokens[t].directive != kCode) continue;
                const std::int32_t owner = later_branch_of[t];
                const bool seen =
                    k == 0 ? owner < 0 || groups[owner].depth < g.depth : owner == static_cast<std::int32_t>(gi);
                if (!seen) continue;
                // A branch that continues an if statement of the code before.
                if (last_token < 0 && lexed_.tokens[t].kind == Kind::Ident && str(t) == "else") splits = true;
                last_token = static_cast<std::int32_t>(t);
                ++tokens;
                const char c = lexed_.tokens[t].byte;
                parens += c == '(' ? 1 : c == ')' ? -1 : 0;
                if (c == '(') {
                    opens.push_back(static_cast<std::int32_t>(t));
                } else if (c == ')' && !opens.empty()) {
                    last_open = opens.back();
                    opens.pop_back();
                }
                braces += c == '{' ? 1 : c == '}' ? -1 : 0;
                negative = negative || parens < 0 || braces < 0;
            }
            const bool balanced = !negative && parens == 0 && braces == 0;
            items = items && balanced && (last_token < 0 || str(last_token) == ",");
            if (k == 0) first_net = {parens, braces};
            nets_differ = nets_differ || first_net != std::pair<int, int>{parens, braces};
            // A branch that ends inside a construct splits it (`if (a)⏎
            // #endif`, `__declspec(dllexport)⏎#endif`, `int a(void)
            // NOT_REACHED`), unless it ends as a statement or declaration
            // missing its ';' does: after a plain name, `break`, or the
            // parenthesis of a call or an expression. That ';' is the
            // branch's typo.
            auto plain_name = [&](std::int32_t t) {
                const Token& token = lexed_.tokens[t];
                return token.kind == Kind::Ident && token.word == 0 && !(token.shape & kMacroLooking);
            };
            const bool missing_semicolon =
                last_token >= 0 &&
                (plain_name(last_token) || str(last_token) == "break" || str(last_token) == "continue" ||
                 (lexed_.tokens[last_token].byte == ')' && last_open > 0 &&
                  (plain_name(last_open - 1) || lexed_.tokens[last_open - 1].kind == Kind::Punct)));
            splits = splits || !balanced || (!boundary(last_token) && !missing_semicolon);
            // The branch kept: the first, unless a later one pairs its
            // brackets where the kept one does not, or pairs them too and
            // holds more code (a stub branch before the implementation).
            if (k == 0 || (balanced && (!keep_balanced || tokens > keep_tokens))) {
                keep = k;
                keep_tokens = tokens;
                keep_balanced = balanced;
            }
        }
        if (!splits || (nets_differ && !inside)) continue;
        // C never takes the branch for C++ (`#ifdef __cplusplus` around
        // `extern "C" {`): the one after it stands instead, if any.
        if (cplusplus_first(g.directives[0])) keep = g.directives.size() > 2 ? 1 : kNone;
        // Alternative items of a list all read as items: only the directive
        // lines go, and every branch is measured.
        const bool keep_all = items && !cplusplus_first(g.directives[0]);
        for (std::uint32_t d : g.directives) {
            const Directive& line = lexed_.directives[d];
            ranges_.emplace_back(line.begin, line.end);
            for (std::uint32_t t = line.first; t < line.last; ++t) gone_[t] = true;
        }
        for (std::size_t k = 0; k + 1 < g.directives.size(); ++k) {
            if (k == keep || keep_all) continue;
            ranges_.emplace_back(lexed_.directives[g.directives[k]].end, lexed_.directives[g.directives[k + 1]].begin);
            for (std::uint32_t t = lexed_.directives[g.directives[k]].last; t < lexed_.directives[g.directives[k + 1]].first;
                 ++t) {
                gone_[t] = true;
            }
        }
    }
}

std::uint8_t Blanker::body_kind(std::uint32_t from, std::uint32_t to) const {
    if (from >= to) return 0;
    // Type words, tags with their names and qualifiers, one type word or
    // tag at least: a type.
    bool type = false, other = false;
    for (std::uint32_t t = from; t < to && !other; ++t) {
        const std::uint8_t w = lexed_.tokens[t].kind == Kind::Ident ? word_class(str(t)) : 0;
        if (w & (kTypeWord | kTagWord)) {
            type = true;
            if ((w & kTagWord) && t + 1 < to && lexed_.tokens[t + 1].kind == Kind::Ident) ++t;
        } else if (!(w & kSpecifierWord)) {
            other = true;
        }
    }
    if (type && !other) return kTypeBody;
    // A call (perhaps in parentheses) or `do { … } while (0)`: a value
    // or a statement that needs its ';'.
    std::uint32_t first = from, last = to - 1;
    while (first < last && str(first) == "(" && str(last) == ")") {
        ++first;
        --last;
    }
    if (str(last) != ")") return 0;
    if (str(first) == "do") return kValueBody;
    if (lexed_.tokens[first].kind != Kind::Ident || keyword(str(first)) || first + 1 > last || str(first + 1) != "(") {
        return 0;
    }
    // The call's parenthesis closes at the body's end.
    int depth = 0;
    for (std::uint32_t t = first + 1; t <= last; ++t) {
        depth += str(t) == "(" ? 1 : str(t) == ")" ? -1 : 0;
        if (depth == 0) return t == last ? kValueBody : 0;
    }
    return 0;
}

void Blanker::defined_macros() {
    // name -> whether every definition is blankable, and the names its
    // bodies lean on.
    struct Definition {
        bool blankable = true;
        std::vector<std::string_view> uses;
    };
    std::unordered_map<std::string_view, Definition> defined;
    for (const Directive& d : lexed_.directives) {
        if (gone_[d.first] || directive_name(lexed_, text_, d) != "define" || d.last < d.first + 3) continue;
        const std::uint32_t name_token = d.first + 2;
        if (lexed_.tokens[name_token].kind != Kind::Ident) continue;
        const std::string_view name = str(name_token);
        if (keyword(name)) continue;
        Definition& def = defined[name];
        std::uint32_t t = name_token + 1;
        // A function-like macro: its parenthesis touches the name.
        if (t < d.last && str(t) == "(" && lexed_.tokens[t].begin == lexed_.tokens[name_token].end) {
            std::uint32_t body = t;
            while (body < d.last && str(body) != ")") ++body;
            defined_names_[name] |= body_kind(body + 1, d.last);
            def.blankable = false;
            continue;
        }
        defined_names_[name] |= body_kind(t, d.last);
        while (t < d.last && def.blankable) {
            const std::string_view s = str(t);
            if (lexed_.tokens[t].kind != Kind::Ident) {
                def.blankable = false;
            } else if (attribute_keyword(s)) {
                // The attribute's parenthesised argument goes with it.
                ++t;
                for (int depth = 0; t < d.last && (depth > 0 || (t < d.last && str(t) == "("));) {
                    depth += str(t) == "(" ? 1 : str(t) == ")" ? -1 : 0;
                    ++t;
                    if (depth == 0) break;
                }
                continue;
            } else if (!specifier_keyword(s)) {
                if (keyword(s)) {
                    def.blankable = false;
                } else {
                    def.uses.push_back(s);
                }
            }
            ++t;
        }
    }
    // A name is blankable when everything its bodies use is, found from
    // the names that use nothing up: a name defined as itself
    // (`#define stdin stdin`) or in a cycle is a name, not a specifier.
    std::unordered_set<std::string_view> resolved;
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [name, def] : defined) {
            if (!def.blankable || resolved.contains(name)) continue;
            bool all = true;
            for (std::string_view use : def.uses) all = all && resolved.contains(use);
            if (all) {
                resolved.insert(name);
                changed = true;
            }
        }
    }
    // The blankable names by first byte and length: most identifiers are
    // passed over without a hash lookup, all of them when there is none.
    std::array<std::uint64_t, 256> maybe{};
    bool any = false;
    for (auto& [name, def] : defined) {
        def.blankable = def.blankable && resolved.contains(name);
        if (!def.blankable) continue;
        any = true;
        maybe[static_cast<unsigned char>(name[0])] |= std::uint64_t{1} << (name.size() & 63);
    }
    if (!any) return;
    for (std::uint32_t t = 0; t < lexed_.tokens.size(); ++t) {
        const Token& token = lexed_.tokens[t];
        if (gone_[t] || token.directive != kCode || token.kind != Kind::Ident) continue;
        if (!(maybe[static_cast<unsigned char>(text_[token.begin])] & (std::uint64_t{1} << ((token.end - token.begin) & 63)))) {
            continue;
        }
        auto it = defined.find(str(t));
        if (it != defined.end() && it->second.blankable) blank_token(t);
    }
}

bool conditional_directive(std::string_view name) {
    return one_of(name, {"if", "ifdef", "ifndef", "elif", "elifdef", "elifndef", "else", "endif"});
}

bool compound_assignment(std::string_view s) {
    return one_of(s, {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="});
}

void Blanker::misplaced_directives() {
    for (const Directive& d : lexed_.directives) {
        if (gone_[d.first]) continue;
        if (d.last == d.first + 1) {
            // A null directive: `#` and perhaps a comment, nothing else.
            ranges_.emplace_back(d.begin, d.end);
            gone_[d.first] = true;
            continue;
        }
        if (conditional_directive(directive_name(lexed_, text_, d))) continue;
        const std::size_t before = live_before(d);
        if (before == kNone) continue;
        const bool in_data = before + 1 < live_.size() && context_[before + 1] == Context::Data;
        const bool in_expression = kind_at(before) == Kind::Punct &&
                                   !one_of(at(before), {";", "{", "}", ":", ")", "]"});
        if (!in_data && !in_expression) continue;
        ranges_.emplace_back(d.begin, d.end);
        for (std::uint32_t t = d.first; t < d.last; ++t) gone_[t] = true;
    }
}

void Blanker::statement_macros() {
    // The token before the last run of macros blanked here: a run of them
    // starts where the first one does.
    std::size_t run_before = kNone;
    // The token after a statement macro whose ';' is placed in white space.
    std::size_t statement_after = kNone;
    for (std::size_t p = 0; p < live_.size(); ++p) {
        if (!name(p)) continue;
        std::size_t b = p == 0 ? kNone : p - 1;
        if (b != kNone && gone_[live_[b]]) b = run_before;
        const std::string_view before = b == kNone ? std::string_view() : at(b);
        const bool start = b == kNone || starts_declaration_at(b) || (attrs_[b].byte == ':' && context_[p] == Context::Code) ||
                           p == statement_after;
        const bool call = punct(p + 1, "(") && partner_[p + 1] != kNone;
        const std::size_t last = call ? partner_[p + 1] : p;
        const std::size_t next = last + 1;
        const bool at_end = next >= live_.size();
        // Inside a body, past a statement's start, a name without a macro's
        // shape can only be a call between string literals (the rule for it
        // below); nothing else below applies to it.
        if (context_[p] == Context::Code && !start && !macro_looking_at(p) &&
            !(call && ((p > 0 && kind_at(p - 1) == Kind::Literal) || (!at_end && kind_at(next) == Kind::Literal)))) {
            continue;
        }
        bool blank = false;
        // Names only between the parentheses (an old-style parameter list).
        bool plain = true;
        for (std::size_t q = p + 2; call && context_[p] == Context::File && start && q < last; ++q) {
            plain = plain && (name(q) || punct(q, ",")) && !(punct(q, ",") && punct(q - 1, "("));
        }
        // `mq_gen(static, mq_, mq_t, link)` on lines of its own at file
        // level, where no statement can stand, before a declaration or the
        // end: a generator of definitions, unless its list may be an
        // old-style function's (names only, no blank line after it, and
        // a name that may be a function's).
        const bool generator = call && context_[p] == Context::File && start && (at_end || ident(next)) &&
                               first_on_line(live_[p]) && !declares_parameters(p + 1) && [&] {
                                   const std::uint32_t line_feeds =
                                       at_end ? 2 : line_feeds_between(live_[last], live_[next]);
                                   return line_feeds > 0 && (!plain || line_feeds >= 2 || macro_like_at(p));
                               }();
        if (context_[p] == Context::Code && start) {
            // A statement that no C statement can be: a call followed by a
            // name, a keyword or a brace; a name followed by a closing brace,
            // a keyword or the start of another statement.
            if (call) {
                blank = at_end || ident(next) || punct(next, "{") || punct(next, "}");
            } else {
                blank = punct(next, "}") || punct(next, "{") || (ident(next) && is(next, kStatementWord)) ||
                        (name(next) && (punct(next + 1, "->") || punct(next + 1, ".") || punct(next + 1, "++") ||
                                        punct(next + 1, "--") || compound_assignment(at(next + 1)))) ||
                        // Lone macros on lines of their own, one after the
                        // other (`FOR_EACH_END⏎HOOK_EPILOGUE⏎}`).
                        (macro_looking_at(p) && name(next) && macro_looking_at(next) &&
                         !same_line(live_[p], live_[next]) &&
                         (punct(next + 1, "}") || (next + 1 < live_.size() && !same_line(live_[next], live_[next + 1]))));
            }
        } else if (context_[p] == Context::File && start) {
            // Before the next declaration: a macro call (an old-style
            // definition's names are all plain), or a lone name at the end.
            // A lone macro-looking name before a macro call or the end.
            // A lone macro-looking name before a macro call, the end, or a
            // declaration that starts with a storage class or a tag
            // (`__BEGIN_DECLS extern int f(void);`).
            // Lone names on lines of their own in a row count as one
            // (`TEST_END⏎⏎DIAG_PUSH⏎DIAG_IGNORE_X⏎TEST_BEGIN(t) {`).
            std::size_t after = next;
            if (!call && macro_looking_at(p) && first_on_line(live_[p]) && !at_end &&
                !same_line(live_[p], live_[next])) {
                while (name(after) && macro_looking_at(after) && !punct(after + 1, "(") && after + 1 < live_.size() &&
                       !same_line(live_[after], live_[after + 1])) {
                    ++after;
                }
            }
            const bool lone = at_end || after >= live_.size() || (macro_looking_at(after) && punct(after + 1, "(")) ||
                              one_of(at(after), {"extern", "static", "typedef", "struct", "union", "enum"});
            blank = generator ||
                    ((at_end || ident(next)) && (call ? macro_looking_at(p) || !plain : lone && macro_looking_at(p)));
        }
        const bool by_literal = p > 0 && kind_at(p - 1) == Kind::Literal;
        if (!blank && call && (by_literal || (!at_end && kind_at(next) == Kind::Literal))) {
            // A macro call in a concatenation of string literals.
            blank = true;
        }
        if (!blank && call && macro_looking_at(p) && name(next) && punct(next + 1, "(") &&
            (before == "*" || (p > 0 && ident(p - 1) && !statement_keyword(before)))) {
            // An attribute between the return type and the function's name.
            blank = true;
        }
        if (!blank && macro_looking_at(p) && (punct(next, ";") || punct(next, ",") || punct(next, "{") ||
                                               punct(next, "=") || at_end)) {
            // An attribute after a declarator: after its parameter list or
            // array size, or after `type name`.
            const bool after_list = (before == ")" && context_[p] != Context::Code) || before == "]";
            const bool after_name = p >= 2 && name(p - 1) &&
                                    ((ident(p - 2) && !is(p - 2, kStatementWord)) || punct(p - 2, "*"));
            // A call whose arguments declare parameters is the function's
            // own declarator (`__ssize_t __getdelim (char **p);`), and one
            // before a body heads a function (`TEST_BEGIN(name) {`).
            blank = (after_list && (call || punct(next, ";") || punct(next, "{"))) ||
                    (after_name && call && !punct(next, "{") && !declares_parameters(p + 1));
        }
        if (!blank && macro_looking_at(p) && !call && before == "]" && (punct(next, ")") || punct(next, ","))) {
            blank = true;  // an attribute after a parameter's array size
        }
        if (!blank && !call && !start && context_[p] != Context::File && name(next) && !punct(next + 1, "(") &&
            macro_looking_at(p) && macro_looking_at(next) &&
            (kind_at(b) == Kind::Literal || (kind_at(b) == Kind::Punct && !one_of(before, {")", "]", "*", "}"})))) {
            // Macros that expand to adjacent string literals: the first one
            // stands for them all. Only beside a literal or three in a row
            // on one line (`REDIS_VERSION REDIS_BUILD_ID REDIS_GIT_DIRTY`):
            // one edit of valid code (`x = A⏎ B *b;`, `f(A B)`) leaves two.
            std::size_t end = next;
            while (name(end + 1) && macro_looking_at(end + 1) && !punct(end + 2, "(") &&
                   same_line(live_[end], live_[end + 1])) {
                ++end;
            }
            const bool literal = kind_at(b) == Kind::Literal || (end + 1 < live_.size() && kind_at(end + 1) == Kind::Literal);
            if ((literal || end >= next + 1) && same_line(live_[p], live_[next]) && !punct(end + 1, "*")) {
                if (!collecting_) blank_live_range(next, end);
                p = end;
            }
            continue;
        }
        // List macros stand on lines of their own: `{A b}` and `K(1) K(2)`
        // on one line miss a comma.
        const bool own_line = !at_end && !same_line(live_[last], live_[next]);
        if (!blank && !call && context_[p] == Context::Data && name(next) && !punct(next + 1, "(") &&
            (before == "{" || before == ",") && own_line) {
            blank = true;  // a list macro before the next item, no comma between
        }
        if (!blank && call && context_[p] == Context::Data && (before == "{" || before == ",")) {
            // A list macro call standing for items: before the next item
            // with no comma between, or, in an enum, anywhere an enumerator
            // could stand (an enumerator is never a call).
            blank = (name(next) && own_line) || (in_enum_[p] && (punct(next, ",") || punct(next, "}")));
        }
        if (!blank && call && in_enum_[p] && macro_looking_at(p) && p >= 2 && name(p - 1) &&
            (punct(p - 2, "{") || punct(p - 2, ",")) && (punct(next, ",") || punct(next, "}") || punct(next, "="))) {
            blank = true;  // an attribute after an enumerator (`OLD DEPRECATED(8.3, "…"),`)
        }
        if (!blank && !call && macro_looking_at(p) && before == "(" && punct(next, "*") && name(next + 1) &&
            punct(next + 2, ")") && punct(next + 3, "(")) {
            // A calling convention in `(WINAPI *f)(…)`; `(FILE *fp)` without
            // a parameter list after it is a parameter.
            blank = true;
        }
        if (!blank && !call && macro_looking_at(p) && before == "(" && name(next) && punct(next + 1, ")") &&
            punct(next + 2, "(")) {
            // A calling convention with the star in it: `(APIENTRYP f)(…)`.
            blank = true;
        }
        // `ql_foreach(e, &list, link) {`: a call heading a block on its own
        // line is a loop macro; no keyword has an underscore or a capital,
        // so it is no misspelt `while (…) {`.
        const bool loop_header = blank && call && context_[p] == Context::Code && start && punct(next, "{") &&
                                 same_line(live_[last], live_[next]) && !plain_lower_case(at(p));
        // `deliberate_fall_through⏎case 2:`: a lone name before a brace or
        // a keyword, spelt as no keyword (`brek`) is.
        const bool marker = blank && !call && context_[p] == Context::Code && start && compound_name(at(p)) &&
                            (punct(next, "}") || is(next, kStatementWord));
        if (blank && (collecting_ || !(loop_header || generator || marker)) &&
            !evident(p, call && context_[p] == Context::Code && start)) {
            blank = false;
            if (collecting_) {
                // As if blanked: the next statement starts after it.
                statement_after = last + 1;
                p = last;
                continue;
            }
        }
        if (blank && call && context_[p] == Context::Code && start && !at_end && expression_arguments(p + 1)) {
            // A statement call without its ';': the arguments stay code, and
            // a ';' goes into the white space after the call if there is
            // room on its line or before the next token on that one's.
            if (const std::uint32_t room = room_after(live_[last], live_[next]); room != 0) {
                semicolons_.push_back(room);
                statement_after = last + 1;
                p = last;
                continue;
            }
        }
        // A call whose arguments hold a decision or a brace is never
        // blanked whole: they are the file's code, whatever the macro.
        if (blank && call && holds_decision(p + 1, last)) blank = false;
        if (blank) {
            if (b == kNone || !gone_[live_[b]]) run_before = b;
            blank_live_range(p, last);
            p = last;
        }
    }
}

bool Blanker::touches_pointer_old_style_head() const {
    for (std::size_t p = 1; p + 2 < live_.size(); ++p) {
        if (context_[p] != Context::File || !punct(p - 1, "*") || !name(p) || attrs_[p + 1].byte != '(') continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone || close == p + 2) continue;
        bool names = true;
        for (std::size_t q = p + 2; q < close && names; ++q) names = (q - p) % 2 == 0 ? name(q) : punct(q, ",");
        if (!names || !ident(close + 1)) continue;
        // Declarations of the parameters, then the body.
        std::size_t q = close + 1;
        bool declarations = false;
        while (q < live_.size() && (ident(q) || kind_at(q) == Kind::Number || punct(q, "*") || punct(q, ",") ||
                                    punct(q, ";") || punct(q, "[") || punct(q, "]"))) {
            declarations = declarations || punct(q, ";");
            ++q;
        }
        if (!declarations || !punct(q, "{")) continue;
        std::size_t start = p;
        while (start > 0 && !punct(start - 1, ";") && !punct(start - 1, "}") && !punct(start - 1, "{")) --start;
        const std::uint32_t from = start == 0 ? 0 : live_[start - 1] + 1;
        for (std::uint32_t t = from; t < live_[q]; ++t) {
            if (gone_[t] && lexed_.tokens[t].directive == kCode) return true;
        }
        p = q;
    }
    return false;
}

void Blanker::semicolon_calls() {
    for (std::size_t p = 1; p + 1 < live_.size(); ++p) {
        if (context_[p] != Context::Code || !name(p) || attrs_[p + 1].byte != '(') continue;
        const char before = attrs_[p - 1].byte;
        const bool start = before == ';' || before == '{' || before == '}' || before == ')' || before == ':' ||
                           at(p - 1) == "else";
        const std::size_t close = partner_[p + 1];
        if (start && close != kNone && punct(close + 1, ";")) called_with_semicolon_.insert(at(p));
    }
}

void Blanker::keyword_spellings() {
    for (std::size_t p = 0; p + 1 < live_.size(); ++p) {
        // (Both spellings have the shape of a macro: a cheap first test.)
        if (macro_looking_at(p) && (at(p) == "__signed__" || at(p) == "__signed") && is(p + 1, kTypeWord)) {
            blank_live(p);
        }
    }
}

void Blanker::declarator_attributes() {
    // A declarator that names its function, parameter list and the symbol
    // it binds to (`*__REDIRECT (tmpfile, (void), tmpfile64)`): the name and
    // the parameter list stay.
    bool redirected = false;
    for (std::size_t p = 1; p + 5 < live_.size(); ++p) {
        if (!(punct(p - 1, "*") || ident(p - 1)) || !name(p) || !macro_looking_at(p) || !punct(p + 1, "(") ||
            !name(p + 2) || !punct(p + 3, ",") || !punct(p + 4, "(") || context_[p] == Context::Code ||
            context_[p] == Context::Data) {
            continue;
        }
        const std::size_t close = partner_[p + 1], params = partner_[p + 4];
        if (close == kNone || params == kNone || params + 2 >= close || !punct(params + 1, ",")) continue;
        blank_live(p);
        blank_live(p + 1);
        blank_live(p + 3);
        blank_live_range(params + 1, close);
        p = close;
        redirected = true;
    }
    bool changed = redirected;
    // `GIT_EXTERN(int) f(`, `Py_DEPRECATED(3.0) PyAPI_FUNC(T *) g(`: at a
    // declaration's start, attribute calls and a call wrapping the return
    // type, before a declarator. The wrapper's contents stay.
    std::vector<std::size_t> calls;
    for (std::size_t p = 0; p + 3 < live_.size(); ++p) {
        if (context_[p] == Context::Code || context_[p] == Context::Data) continue;
        if (p > 0 && !punct(p - 1, ";") && !punct(p - 1, "{") && !punct(p - 1, "}") &&
            !(ident(p - 1) && is(p - 1, kSpecifierWord))) {
            continue;
        }
        // The wrapper is the last of the calls that holds only names, stars
        // and qualifiers and that a declarator follows.
        calls.clear();
        std::size_t q = p, w = kNone;
        while (name(q) && macro_like_at(q) && punct(q + 1, "(") && partner_[q + 1] != kNone) {
            calls.push_back(q);
            const std::size_t close = partner_[q + 1];
            bool type = close > q + 2;
            for (std::size_t t = q + 2; t < close && type; ++t) {
                type = punct(t, "*") || (ident(t) && !is(t, kStatementWord) && !is(t, kAttributeWord));
            }
            const std::size_t d = close + 1;
            // (An attribute may stand between: `PyAPI_FUNC(void) _Py_NO_RETURN f(`.)
            const std::size_t n = name(d) && macro_like_at(d) && name(d + 1) && punct(d + 2, "(") ? d + 1 : d;
            // A function's parameter list declares parameters or ends a
            // declaration (`;`, `{`), perhaps after attributes: `F(a) F(b)⏎
            // int g(` is a run of generator calls, not a wrapped type.
            const bool declarator =
                (name(n) && ((punct(n + 1, "(") && partner_[n + 1] != kNone &&
                              (declares_parameters(n + 1) || declarator_ends(after_parameters(partner_[n + 1] + 1)))) ||
                             punct(n + 1, ";") || punct(n + 1, "[") || punct(n + 1, ",") || punct(n + 1, "="))) ||
                (punct(d, "*") && (name(d + 1) || punct(d + 1, "*")));
            if (type && declarator) w = q;
            q = d;
        }
        if (w == kNone) continue;
        const std::size_t close = partner_[w + 1];
        for (std::size_t c : calls) {
            if (c == w) break;
            blank_live_range(c, partner_[c + 1]);
        }
        blank_live(w);
        blank_live(w + 1);
        blank_live(close);
        changed = true;
        p = close;
    }
    // After a type, `int GIT_CALLBACK(name)(…)`, a macro that makes the
    // name a pointer, and `int __NTH (f (int c))`, one that wraps the whole
    // declarator.
    for (std::size_t p = 1; p + 4 < live_.size(); ++p) {
        if (context_[p] == Context::Code || !(ident(p - 1) || punct(p - 1, "*")) || is(p - 1, kStatementWord) ||
            !name(p) || !macro_like_at(p) || !punct(p + 1, "(") || !name(p + 2)) {
            continue;
        }
        if (punct(p + 3, ")") && punct(p + 4, "(")) {
            blank_live(p);
            changed = true;
        } else if (const std::size_t outer = partner_[p + 1], inner = partner_[p + 3];
                   punct(p + 3, "(") && outer != kNone && inner != kNone && inner + 1 == outer &&
                   declares_parameters(p + 3)) {
            blank_live(p);
            blank_live(p + 1);
            blank_live(outer);
            changed = true;
        }
    }
    if (changed) refresh();
    std::vector<std::size_t> macros;
    for (std::size_t p = 1; p + 1 < live_.size(); ++p) {
        if (!punct(p, ")") || context_[p] == Context::Code || context_[p] == Context::Data) continue;
        // A parameter list: its '(' follows a declarator's name (after a type
        // or a star; a call at a declaration's start is a macro) or a
        // parenthesised declarator.
        const std::size_t open = partner_[p];
        if (open == kNone || open < 2) continue;
        const bool named = name(open - 1) && ((ident(open - 2) && !is(open - 2, kStatementWord)) || punct(open - 2, "*"));
        if (!named && !punct(open - 1, ")")) continue;
        macros.clear();
        const std::size_t q = after_attributes(p + 1, &macros);
        if (macros.empty() || !declarator_ends(q)) continue;
        for (std::size_t m : macros) {
            blank_live(m);
            if (punct(m + 1, "(")) blank_live_range(m + 1, partner_[m + 1]);
        }
        p = q - 1;
    }
}

void Blanker::parameter_list_wrappers() {
    for (std::size_t p = 1; p + 2 < live_.size(); ++p) {
        if (!name(p) || !punct(p + 1, "(") || !punct(p + 2, "(") || gone_[live_[p]]) continue;
        const std::size_t outer = partner_[p + 1], inner = partner_[p + 2];
        if (outer == kNone || inner == kNone || inner + 1 != outer) continue;
        // After a declarator's name, or after a parenthesised declarator when
        // the wrapper looks like a macro.
        if (!(name(p - 1) || (punct(p - 1, ")") && (macro_looking_at(p) || at(p) == "OF")))) continue;
        blank_live(p);
        blank_live(p + 1);
        blank_live(outer);
    }
}


void Blanker::declaration_wrappers() {
    for (std::size_t p = 0; p + 1 < live_.size(); ++p) {
        if (!name(p) || !punct(p + 1, "(")) continue;
        if (p > 0 && !starts_declaration_at(p - 1)) continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone || close < p + 3) continue;
        // Declarations or statements inside: a semicolon of their own, or a
        // statement keyword first (`TESTONLY(return x)`).
        bool statements = punct(close - 1, ";") || (ident(p + 2) && is(p + 2, kStatementWord) &&
                                                     !one_of(at(p + 2), {"sizeof", "offsetof", "defined"}));
        for (std::size_t q = p + 2; q < close && !statements; ++q) {
            if (punct(q, ";")) statements = true;
            if ((punct(q, "(") || punct(q, "[") || punct(q, "{")) && partner_[q] != kNone && partner_[q] < close) {
                q = partner_[q];
            }
        }
        // Or one declaration without its ';' (`VERBOSE(int x = 0);`): the
        // ';' takes the place of the ')' unless one follows.
        const bool declaration = !statements && declaration_argument(p + 2, close) &&
                                 (punct(close + 1, ";") || context_[p] == Context::Code);
        if (!(statements || declaration) || !evident(p)) continue;
        blank_live(p);
        blank_live(p + 1);
        if (declaration && !punct(close + 1, ";")) {
            if (!collecting_) semicolons_.push_back(lexed_.tokens[live_[close]].begin);
            gone_[live_[close]] = true;
            stale_ = true;
        } else {
            blank_live(close);
        }
    }
}

bool Blanker::declaration_argument(std::size_t from, std::size_t to) const {
    // Specifiers and a type, then stars and the declarator's name, then
    // nothing, an initializer or an array size.
    std::size_t q = from;
    bool type = false;
    while (q < to && ident(q) && (is(q, kTypeWord) || is(q, kSpecifierWord) || is(q, kTagWord))) {
        type = true;
        ++q;
        if (is(q - 1, kTagWord) && name(q)) ++q;
    }
    if (!type) return false;
    if (name(q) && q + 1 < to && (name(q + 1) || punct(q + 1, "*"))) ++q;  // a typedef name after the specifiers
    while (q < to && punct(q, "*")) ++q;
    if (q >= to || !name(q)) return false;
    ++q;
    return q == to || punct(q, "=") || punct(q, "[");
}

void Blanker::declaration_heads() {
    struct Item {
        std::size_t pos;
        bool star;
    };
    std::vector<Item> items;
    std::vector<std::size_t> specifiers;
    for (std::size_t start = 0; start < live_.size(); ++start) {
        // The one-byte punctuator before the head, if any.
        const char before = start == 0 ? '\0' : attrs_[start - 1].byte;
        const std::uint8_t head = kHeadAfter[static_cast<unsigned char>(before)];
        if (start != 0 && head == 0) continue;  // (the common case, one test)
        // Old-style parameter declarations follow the parameter list.
        const bool statement_start = start == 0 || before == ';' || before == '{' || before == '}' ||
                                     (before == ')' && context_[start] == Context::File);
        if (!statement_start && before != '(' && before != ',') continue;
        // The head: specifiers, type words, identifiers and stars, up to the
        // first other token.
        items.clear();
        // After a struct body come its declarators.
        bool has_type_word = before == '}' && context_[start - 1] == Context::Other;
        bool has_tag = false;
        std::size_t p = start;
        while (p < live_.size()) {
            if (punct(p, "*")) {
                items.push_back({p, true});
                ++p;
                continue;
            }
            if (!ident(p)) break;
            if (is(p, kStatementWord)) break;
            if (is(p, kTagWord)) {
                has_type_word = true;
                has_tag = true;
                ++p;
                while (ident(p) && is(p, kAttributeWord) && punct(p + 1, "(") && partner_[p + 1] != kNone) {
                    p = partner_[p + 1] + 1;
                }
                if (name(p)) ++p;
                continue;
            }
            if (is(p, kTypeWord)) {
                has_type_word = true;
                ++p;
                continue;
            }
            if (is(p, kSpecifierWord)) {
                ++p;
                continue;
            }
            if (is(p, kAttributeWord)) {
                if (punct(p + 1, "(") && partner_[p + 1] != kNone) {
                    p = partner_[p + 1] + 1;
                } else {
                    ++p;
                }
                continue;
            }
            items.push_back({p, false});
            ++p;
        }
        start = std::max(start, p == 0 ? 0 : p - 1);
        // Without a type word, one name or star (a call's argument, say)
        // leaves nothing for the rules below.
        if (!has_type_word && items.size() < 2) continue;
        // A name twice in one head (`T x⏎ T y;`) is a missing ';'.
        bool twice = false;
        for (std::size_t a = 0; a < items.size() && !twice; ++a) {
            for (std::size_t b = a + 1; b < items.size() && !twice; ++b) {
                twice = !items[a].star && !items[b].star && at(items[a].pos) == at(items[b].pos);
            }
        }
        if (twice) continue;
        const char stop = byte_at(p);
        // A struct, union or enum body ends a head that names no declarator.
        const bool body = stop == '{' && has_tag;
        if (!(body || stop == '(' || stop == '[' || stop == ';' || stop == '=' || stop == ',' || stop == ')' ||
              stop == ':')) {
            continue;
        }
        // Identifiers before the first star (specifiers) and after it.
        specifiers.clear();
        std::size_t first_star = items.size();
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (items[k].star) {
                first_star = k;
                break;
            }
            specifiers.push_back(items[k].pos);
        }
        // `type (*name)(…)`: the head names no declarator.
        const bool pointer_declarator = stop == '(' && punct(p + 1, "*");
        if (first_star == items.size() && !body && !pointer_declarator && !specifiers.empty()) {
            // Without a star the last identifier is the declarator's name,
            // unless it is an attribute after the name (`int x UNUSED`).
            const std::size_t n = specifiers.size();
            if (n >= 2 && macro_looking_at(specifiers[n - 1]) && !macro_looking_at(specifiers[n - 2]) &&
                (has_type_word || n >= 3)) {
                if (!collecting_) blank_live(specifiers.back());
                specifiers.pop_back();
            }
            specifiers.pop_back();
        }
        if (has_type_word) {
            for (std::size_t s : specifiers) {
                // `z_const unsigned char *p`: a name spelt as no keyword is,
                // right before a type or specifier keyword.
                if (!collecting_ && compound_name(at(s)) && (is(s + 1, kTypeWord) || is(s + 1, kSpecifierWord))) {
                    blank_live(s);
                } else {
                    blank_if_evident(s);
                }
            }
        } else if (specifiers.size() >= 2) {
            // One of them is the type: the last that does not look like a
            // macro, else the first.
            std::size_t type = specifiers.front();
            for (std::size_t s : specifiers) {
                if (!macro_looking_at(s)) type = s;
            }
            // The others need evidence, inside parentheses too (`(cosnt
            // T *p)` is a typo); a compound name first, before the type of
            // a pointer (`z_const Bytef *p`), is spelt as no keyword is.
            for (std::size_t s : specifiers) {
                if (s == type) continue;
                if (!collecting_ && s == specifiers.front() && specifiers.size() == 2 && compound_name(at(s)) &&
                    s + 1 == type && punct(type + 1, "*")) {
                    blank_live(s);
                } else {
                    blank_if_evident(s);
                }
            }
        }
        // After the star: of two identifiers in a row, the macro-looking one
        // or else the first (`*__cdecl f`, `*p UNUSED`); a macro-looking one
        // between stars (`* FAR *p`).
        for (std::size_t k = first_star + 1; k + 1 < items.size(); ++k) {
            if (items[k].star) continue;
            if (!items[k + 1].star && items[k + 1].pos == items[k].pos + 1) {
                const bool second = macro_looking_at(items[k + 1].pos) && !macro_looking_at(items[k].pos);
                blank_if_evident(items[second ? k + 1 : k].pos);
                ++k;
            } else if (items[k + 1].star && items[k - 1].star && macro_looking_at(items[k].pos)) {
                if (!collecting_) blank_live(items[k].pos);
            }
        }
    }
}

void Blanker::type_arguments() {
    for (std::size_t p = 1; p < live_.size(); ++p) {
        if (attrs_[p].byte != '(' || context_[p] == Context::File || context_[p] == Context::Other || !name(p - 1)) {
            continue;
        }
        const std::size_t close = partner_[p];
        if (close == kNone) continue;
        if (at(p - 1) == "__builtin_available") {
            // A list of platforms and versions, no expressions.
            if (close > p + 1) blank_live_range(p + 1, close - 1);
            p = close;
            continue;
        }
        // A declaration's parameter list: the name follows a type, or a star
        // after one.
        auto type_like = [&](std::size_t q) { return ident(q) && !is(q, kStatementWord); };
        if (p >= 2 && (type_like(p - 2) || (punct(p - 2, "*") && p >= 3 && type_like(p - 3)))) continue;
        std::size_t from = p + 1;
        std::vector<std::pair<std::size_t, std::size_t>> args;
        for (std::size_t q = p + 1; q <= close; ++q) {
            if (q == close || punct(q, ",")) {
                args.emplace_back(from, q);
                from = q + 1;
                continue;
            }
            if ((punct(q, "(") || punct(q, "[") || punct(q, "{")) && partner_[q] != kNone) q = partner_[q];
        }
        for (std::size_t k = 0; k < args.size(); ++k) {
            auto [a, b] = args[k];
            if (a >= b) continue;
            bool type_name = ident(a) && (is(a, kTypeWord) || is(a, kTagWord) || at(a) == "const" ||
                                          at(a) == "volatile");
            if (!type_name && b - a >= 2 && punct(b - 1, "*") && name(a)) {
                type_name = true;
                for (std::size_t q = a; q < b; ++q) type_name = type_name && (ident(q) || punct(q, "*"));
            }
            // An operator on its own (`intop(+, a, b)`).
            type_name = type_name || (b - a == 1 && kind_at(a) == Kind::Punct &&
                                      !one_of(at(a), {"(", ")", "[", "]", "{", "}", ";"}));
            // `f(a (T *)&b)`: a lone type before an operand is a cast after
            // a missing comma.
            if (type_name && args.size() == 1 && close + 1 < live_.size() &&
                (kind_at(close + 1) != Kind::Punct ||
                 one_of(at(close + 1), {"(", "&", "*", "-", "!", "~", "++", "--"}))) {
                type_name = false;
            }
            if (!type_name) continue;
            // The argument goes with the comma that separates it.
            std::size_t lo = a, hi = b;
            if (k > 0) {
                lo = a - 1;
            } else if (args.size() > 1) {
                hi = b + 1;
            }
            for (std::size_t q = lo; q < hi; ++q) blank_live(q);
        }
    }
}

}  // namespace

std::optional<std::string> blanked_copy(std::string_view text) { return Blanker(text).run(); }

}  // namespace zarnu_c::macro_idioms
