#include "languages/php/lexer.hpp"

#include <array>
#include <cctype>
#include <limits>

#include "core/ascii.hpp"

namespace zarnu_php {

namespace {

using zarnu_core::is_ascii_digit;
using zarnu_core::to_ascii_lower;

bool is_label_start(char c) noexcept {
    const auto u = static_cast<unsigned char>(c);
    return zarnu_core::is_ascii_alpha(c) || c == '_' || u >= 0x80;
}
bool is_label_char(char c) noexcept { return is_label_start(c) || is_ascii_digit(c); }
bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }
bool is_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Punctuation operators, longest first: the first that matches wins.
constexpr auto kPunctuation = std::to_array<std::string_view>({
    "&&=", "!==", "<=>", "?\?=", "...", "<<=", ">>=", "**=", "===", "?->",
    "&=", "&&", "->", "!=", "<>", "^=", "-=", "??", "*=", "--", "/=", ".=", "=>", "::", "==", ">=", "++", "<<",
    ">>", "<=", "%=", "|=", "+=", "**", "||", "|>",
    "&", "@", "*", "!", "^", ":", ",", ".", "=", ">", "{", "[", "(", "<", "-", "\\", "%", "|", "+", "?", ";",
    "/", "~", "$",
});

// Casts: the word inside the parentheses and the operator's text.
struct Cast {
    std::string_view word;
    std::string_view key;
};
constexpr auto kCasts = std::to_array<Cast>({
    {"array", "(array)"}, {"bool", "(bool)"}, {"boolean", "(boolean)"}, {"double", "(double)"},
    {"real", "(real)"}, {"float", "(float)"}, {"int", "(int)"}, {"integer", "(integer)"},
    {"object", "(object)"}, {"unset", "(unset)"}, {"string", "(string)"}, {"binary", "(binary)"},
    {"void", "(void)"},
});

// Words with a class of their own; every other word is an "Identifier".
struct Word {
    std::string_view word;
    TokenKind kind;
    std::string_view key;
};
constexpr auto kWords = std::to_array<Word>({
    {"eval", TokenKind::Operator, "eval"}, {"die", TokenKind::Operator, "die"},
    {"print", TokenKind::Operator, "print"}, {"__halt_compiler", TokenKind::Operator, "__halt_compiler"},
    {"readonly", TokenKind::Operator, "readonly"}, {"global", TokenKind::Operator, "global"},
    {"abstract", TokenKind::Operator, "abstract"}, {"array", TokenKind::Operator, "array"},
    {"as", TokenKind::Operator, "as"}, {"and", TokenKind::Operator, "and"}, {"or", TokenKind::Operator, "or"},
    {"break", TokenKind::Operator, "break"}, {"case", TokenKind::Operator, "case"},
    {"catch", TokenKind::Operator, "catch"}, {"class", TokenKind::Operator, "class"},
    {"clone", TokenKind::Operator, "clone"}, {"const", TokenKind::Operator, "const"},
    {"continue", TokenKind::Operator, "continue"}, {"declare", TokenKind::Operator, "declare"},
    {"default", TokenKind::Operator, "default"}, {"do", TokenKind::Operator, "do"},
    {"else", TokenKind::Operator, "else"}, {"echo", TokenKind::Operator, "echo"},
    {"elseif", TokenKind::Operator, "elseif"}, {"empty", TokenKind::Operator, "empty"},
    {"enum", TokenKind::Operator, "enum"}, {"extends", TokenKind::Operator, "extends"},
    {"final", TokenKind::Operator, "final"}, {"finally", TokenKind::Operator, "finally"},
    {"fn", TokenKind::Operator, "fn"}, {"for", TokenKind::Operator, "for"},
    {"foreach", TokenKind::Operator, "foreach"}, {"function", TokenKind::Operator, "function"},
    {"goto", TokenKind::Operator, "goto"}, {"if", TokenKind::Operator, "if"},
    {"implements", TokenKind::Operator, "implements"}, {"include", TokenKind::Operator, "include"},
    {"include_once", TokenKind::Operator, "include_once"}, {"instanceof", TokenKind::Operator, "instanceof"},
    {"insteadof", TokenKind::Operator, "insteadof"}, {"exit", TokenKind::Operator, "exit"},
    {"unset", TokenKind::Operator, "unset"}, {"isset", TokenKind::Operator, "isset"},
    {"list", TokenKind::Operator, "list"}, {"interface", TokenKind::Operator, "interface"},
    {"match", TokenKind::Operator, "match"}, {"namespace", TokenKind::Operator, "namespace"},
    {"new", TokenKind::Operator, "new"}, {"private", TokenKind::Operator, "private"},
    {"protected", TokenKind::Operator, "protected"}, {"public", TokenKind::Operator, "public"},
    {"require", TokenKind::Operator, "require"}, {"require_once", TokenKind::Operator, "require_once"},
    {"return", TokenKind::Operator, "return"}, {"static", TokenKind::Operator, "static"},
    {"switch", TokenKind::Operator, "switch"}, {"throw", TokenKind::Operator, "throw"},
    {"trait", TokenKind::Operator, "trait"}, {"try", TokenKind::Operator, "try"},
    {"use", TokenKind::Operator, "use"}, {"var", TokenKind::Operator, "var"},
    {"yield", TokenKind::Operator, "yield"}, {"while", TokenKind::Operator, "while"},
    {"xor", TokenKind::Operator, "xor"}, {"enddeclare", TokenKind::Operator, "enddeclare"},
    {"endfor", TokenKind::Operator, "endfor"}, {"endforeach", TokenKind::Operator, "endforeach"},
    {"endif", TokenKind::Operator, "endif"}, {"endswitch", TokenKind::Operator, "endswitch"},
    {"endwhile", TokenKind::Operator, "endwhile"},
    {"callable", TokenKind::Operand, "Identifier"}, {"true", TokenKind::Operand, "True"},
    {"false", TokenKind::Operand, "False"}, {"null", TokenKind::Operand, "Null"},
    {"__class__", TokenKind::Operand, "MagicConstant"}, {"__trait__", TokenKind::Operand, "MagicConstant"},
    {"__function__", TokenKind::Operand, "MagicConstant"}, {"__method__", TokenKind::Operand, "MagicConstant"},
    {"__line__", TokenKind::Operand, "MagicConstant"}, {"__file__", TokenKind::Operand, "MagicConstant"},
    {"__dir__", TokenKind::Operand, "MagicConstant"}, {"__namespace__", TokenKind::Operand, "MagicConstant"},
    {"__property__", TokenKind::Operand, "MagicConstant"}, {"self", TokenKind::Operand, "self"},
    {"parent", TokenKind::Operand, "parent"},
});
constexpr std::size_t kLongestWord = 15;  // "__halt_compiler"

// The word's entry, matched without ASCII case.
const Word* find_word(std::string_view word) noexcept {
    if (word.size() > kLongestWord) return nullptr;
    std::array<char, kLongestWord> lower{};
    for (std::size_t i = 0; i < word.size(); ++i) lower[i] = to_ascii_lower(word[i]);
    const std::string_view folded(lower.data(), word.size());
    for (const Word& w : kWords) {
        if (w.word[0] == folded[0] && w.word == folded) return &w;
    }
    return nullptr;
}

bool starts_with_folded(std::string_view text, std::size_t at, std::string_view lower) noexcept {
    if (at > text.size() || text.size() - at < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (to_ascii_lower(text[at + i]) != lower[i]) return false;
    }
    return true;
}

// Whether the digits (with `_` separators) of base `base` fit a signed
// 64-bit integer; PHP reads a larger one as a float.
bool fits_integer(std::string_view digits, unsigned base) noexcept {
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c == '_') continue;
        const char l = to_ascii_lower(c);
        const unsigned d = is_ascii_digit(l) ? static_cast<unsigned>(l - '0') : static_cast<unsigned>(l - 'a' + 10);
        if (value > (kMax - d) / base) return false;
        value = value * base + d;
    }
    return true;
}

}  // namespace

Lexer::Lexer(std::string_view text) : text_(text) { frames_.push_back(Frame(Mode::Inline)); }

Token Lexer::make(TokenKind kind, std::size_t start, std::size_t end, std::string_view key) {
    pos_ = end;
    return Token{kind, key, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)};
}

bool Lexer::code_mode() const noexcept {
    return frames_.back().mode == Mode::Code || frames_.back().mode == Mode::Nested;
}

std::optional<Token> Lexer::next() {
    if (pos_ >= text_.size()) return std::nullopt;
    switch (frames_.back().mode) {
        case Mode::Inline:
            return inline_text();
        case Mode::Code:
        case Mode::Nested: {
            const Token token = code();
            const bool significant = !is_comment(token.kind) && token.kind != TokenKind::WhiteSpace;
            if (significant) {
                after_arrow_ = token.kind == TokenKind::Operator && (token.key == "->" || token.key == "?->");
                after_yield_ = token.kind == TokenKind::Operator && token.key == "yield";
            }
            if (halt_tokens_ >= 0 && significant && token.key != "__halt_compiler") {
                const bool ends = token.key == ";" || token.kind == TokenKind::CloseTag;
                if (ends) {
                    frames_.assign(1, Frame(Mode::Halted));
                    data_start_ = static_cast<std::uint32_t>(pos_);
                    halt_tokens_ = -1;
                } else if (token.key == "(" || (token.kind == TokenKind::Skipped && text_[token.start] == ')')) {
                    // still the statement's own parentheses
                } else {
                    halt_tokens_ = -1;  // a name spelled like the keyword, not the statement
                }
            }
            return token;
        }
        case Mode::Quoted:
        case Mode::Backtick:
        case Mode::Heredoc:
            return interpolated();
        case Mode::Nowdoc:
            return doc_body();
        case Mode::VarOffset:
            return var_offset();
        case Mode::Halted:
            return make(TokenKind::InlineText, pos_, text_.size());
    }
    return std::nullopt;
}

Token Lexer::inline_text() {
    const std::size_t start = pos_;
    if (start == 0 && text_.starts_with("#!")) {
        const std::size_t eol = text_.find('\n');
        return make(TokenKind::InlineText, 0, eol == std::string_view::npos ? text_.size() : eol + 1);
    }
    if (text_.compare(start, 2, "<?") == 0) {
        frames_.back().mode = Mode::Code;
        after_arrow_ = false;
        if (starts_with_folded(text_, start + 2, "php")) {
            const std::size_t after = start + 5;
            if (after == text_.size()) return make(TokenKind::OpenTag, start, after);
            if (is_blank(text_[after]) || text_[after] == '\n') return make(TokenKind::OpenTag, start, after + 1);
            if (text_[after] == '\r') {
                const bool crlf = after + 1 < text_.size() && text_[after + 1] == '\n';
                return make(TokenKind::OpenTag, start, after + (crlf ? 2 : 1));
            }
        }
        if (start + 2 < text_.size() && text_[start + 2] == '=') return make(TokenKind::OpenTag, start, start + 3);
        return make(TokenKind::OpenTag, start, start + 2);
    }
    const std::size_t tag = text_.find("<?", start);
    return make(TokenKind::InlineText, start, tag == std::string_view::npos ? text_.size() : tag);
}

Token Lexer::line_comment(std::size_t start, TokenKind kind) {
    std::size_t end = start;
    while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') {
        if (text_[end] == '?' && end + 1 < text_.size() && text_[end + 1] == '>') break;
        ++end;
    }
    return make(kind, start, end);
}

Token Lexer::code() {
    const std::size_t start = pos_;
    const char c = text_[start];
    const std::size_t left = text_.size() - start;
    auto at = [&](std::size_t i) { return start + i < text_.size() ? text_[start + i] : '\0'; };

    if (is_space(c)) {
        std::size_t end = start;
        while (end < text_.size() && is_space(text_[end])) ++end;
        return make(TokenKind::WhiteSpace, start, end);
    }
    if (c == '?' && at(1) == '>') {
        std::size_t end = start + 2;
        if (at(2) == '\n') {
            end += 1;
        } else if (at(2) == '\r') {
            end += at(3) == '\n' ? 2 : 1;
        }
        frames_.assign(1, Frame(Mode::Inline));
        return make(TokenKind::CloseTag, start, end);
    }
    if (c == '#') {
        if (at(1) == '[') return make(TokenKind::Operator, start, start + 2, "#[");
        return line_comment(start, TokenKind::HashComment);
    }
    if (c == '/' && at(1) == '/') return line_comment(start, TokenKind::LineComment);
    if (c == '/' && at(1) == '*') {
        const bool doc = at(2) == '*' && is_space(at(3));
        const std::size_t close = text_.find("*/", start + 2);
        const std::size_t end = close == std::string_view::npos ? text_.size() : close + 2;
        return make(doc ? TokenKind::DocComment : TokenKind::BlockComment, start, end);
    }
    if (c == '$') {
        if (is_label_start(at(1))) {
            std::size_t end = start + 2;
            while (end < text_.size() && is_label_char(text_[end])) ++end;
            return make(TokenKind::Operand, start, end, "Variable");
        }
        return make(TokenKind::Operator, start, start + 1, "$");
    }
    if (is_label_start(c)) return word(start);
    if (c == '\\' && is_label_start(at(1))) {
        std::size_t end = start + 1;
        for (;;) {
            while (end < text_.size() && is_label_char(text_[end])) ++end;
            if (end + 1 < text_.size() && text_[end] == '\\' && is_label_start(text_[end + 1])) {
                ++end;
                continue;
            }
            break;
        }
        return make(TokenKind::Operand, start, end, "Identifier");
    }
    if (is_ascii_digit(c) || (c == '.' && is_ascii_digit(at(1)))) return number(start);
    if (c == '\'' || c == '"') return open_quote(start);
    if (c == '`') {
        frames_.push_back(Frame(Mode::Backtick));
        return make(TokenKind::Skipped, start, start + 1);
    }
    if (c == '<' && at(1) == '<' && at(2) == '<') {
        std::size_t i = start + 3;
        while (i < text_.size() && is_blank(text_[i])) ++i;
        if (i < text_.size() && (text_[i] == '\'' || text_[i] == '"' || is_label_start(text_[i]))) {
            return open_heredoc(start);
        }
    }
    if (c == '(') {
        std::size_t i = start + 1;
        while (i < text_.size() && is_blank(text_[i])) ++i;
        const std::size_t word_start = i;
        while (i < text_.size() && zarnu_core::is_ascii_alpha(text_[i])) ++i;
        const std::size_t word_end = i;
        while (i < text_.size() && is_blank(text_[i])) ++i;
        if (word_end > word_start && i < text_.size() && text_[i] == ')') {
            const std::string_view inner = text_.substr(word_start, word_end - word_start);
            for (const Cast& cast : kCasts) {
                if (zarnu_core::equals_ignoring_ascii_case(inner, cast.word)) {
                    return make(TokenKind::Operator, start, i + 1, cast.key);
                }
            }
        }
    }
    if (c == ')' || c == ']') return make(TokenKind::Skipped, start, start + 1);
    if (c == '}') {
        Frame& frame = frames_.back();
        if (frame.mode == Mode::Nested) {
            if (frame.depth == 0) {
                frames_.pop_back();
            } else {
                --frame.depth;
            }
        }
        return make(TokenKind::Skipped, start, start + 1);
    }
    for (std::string_view op : kPunctuation) {
        if (op[0] == c && op.size() <= left && text_.compare(start, op.size(), op) == 0) {
            if (op == "{" && frames_.back().mode == Mode::Nested) ++frames_.back().depth;
            return make(TokenKind::Operator, start, start + op.size(), op);
        }
    }
    // Bytes from 0x80 up start names, so what is left is one ASCII byte.
    return make(TokenKind::Error, start, start + 1);
}

Token Lexer::word(std::size_t start) {
    std::size_t end = start;
    while (end < text_.size() && is_label_char(text_[end])) ++end;
    const std::string_view first = text_.substr(start, end - start);
    // A qualified name (`A\B`, `namespace\A`) is one identifier.
    bool qualified = false;
    while (end + 1 < text_.size() && text_[end] == '\\' && is_label_start(text_[end + 1])) {
        qualified = true;
        end += 1;
        while (end < text_.size() && is_label_char(text_[end])) ++end;
    }
    if (varname_next_ && !qualified) {
        varname_next_ = false;
        return make(TokenKind::Operand, start, end, "Variable");
    }
    if (qualified || after_arrow_) return make(TokenKind::Operand, start, end, "Identifier");

    std::size_t after = end;
    while (after < text_.size() && is_space(text_[after])) ++after;
    const Word* entry = find_word(first);
    if (entry == nullptr) {
        if (after_yield_ && zarnu_core::equals_ignoring_ascii_case(first, "from")) {
            return make(TokenKind::Operator, start, end, "from");
        }
        return make(TokenKind::Operand, start, end, "Identifier");
    }
    const std::string_view key = entry->key;
    if (key == "public" || key == "protected" || key == "private") {
        // Asymmetric visibility: `private(set)` is one operator.
        if (starts_with_folded(text_, end, "(set)")) {
            static constexpr std::array<std::string_view, 3> kSet = {"public(set)", "protected(set)", "private(set)"};
            const std::string_view set_key = key == "public" ? kSet[0] : key == "protected" ? kSet[1] : kSet[2];
            return make(TokenKind::Operator, start, end + 5, set_key);
        }
    } else if (key == "enum") {
        // `enum` is a keyword only before the name of an enum.
        const bool named = after > end && after < text_.size() && is_label_start(text_[after]) &&
                           !starts_with_folded(text_, after, "extends") &&
                           !starts_with_folded(text_, after, "implements");
        if (!named) return make(TokenKind::Operand, start, end, "Identifier");
    } else if (key == "readonly") {
        // `readonly(…)` calls a function of that name.
        if (after < text_.size() && text_[after] == '(') return make(TokenKind::Operand, start, end, "Identifier");
    } else if (key == "__halt_compiler") {
        halt_tokens_ = 0;
    }
    return make(entry->kind, start, end, key);
}

Token Lexer::number(std::size_t start) {
    std::size_t i = start;
    const char c0 = text_[i];
    const char c1 = i + 1 < text_.size() ? to_ascii_lower(text_[i + 1]) : '\0';
    auto digits = [&](auto accept) {
        while (i < text_.size() && (accept(text_[i]) || text_[i] == '_')) ++i;
    };
    if (c0 == '0' && (c1 == 'x' || c1 == 'b' || c1 == 'o')) {
        const std::size_t first = i + 2;
        i = first;
        unsigned base = 16;
        if (c1 == 'x') {
            digits([](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
        } else if (c1 == 'b') {
            base = 2;
            digits([](char c) { return c == '0' || c == '1'; });
        } else {
            base = 8;
            digits([](char c) { return c >= '0' && c <= '7'; });
        }
        if (i > first) {
            const bool fits = fits_integer(text_.substr(first, i - first), base);
            return make(TokenKind::Operand, start, i, fits ? "Integer" : "Float");
        }
        i = start + 1;  // `0` alone, then a name
        return make(TokenKind::Operand, start, i, "Integer");
    }
    digits(is_ascii_digit);
    const std::size_t int_end = i;
    bool is_float = false;
    if (i < text_.size() && text_[i] == '.' && !(i + 1 < text_.size() && text_[i + 1] == '.')) {
        is_float = true;
        ++i;
        digits(is_ascii_digit);
    }
    if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
        if (j < text_.size() && is_ascii_digit(text_[j])) {
            is_float = true;
            i = j;
            digits(is_ascii_digit);
        }
    }
    if (!is_float) {
        const std::string_view whole = text_.substr(start, int_end - start);
        const bool octal = whole.size() > 1 && whole[0] == '0';
        is_float = !fits_integer(whole, octal ? 8 : 10);
    }
    return make(TokenKind::Operand, start, i, is_float ? "Float" : "Integer");
}

bool Lexer::interpolation_at(std::size_t at) const noexcept {
    if (at + 1 >= text_.size()) return false;
    const char c = text_[at];
    const char d = text_[at + 1];
    return (c == '$' && (is_label_start(d) || d == '{')) || (c == '{' && d == '$');
}

std::size_t Lexer::literal_end(std::size_t at, Mode mode, std::string_view label) const {
    const char close = mode == Mode::Quoted ? '"' : '`';
    std::size_t i = at;
    while (i < text_.size()) {
        if (mode == Mode::Heredoc && (i == 0 || text_[i - 1] == '\n') && end_marker(i, label)) return i;
        const char c = text_[i];
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (mode != Mode::Heredoc && c == close) return i;
        if (interpolation_at(i)) return i;
        ++i;
    }
    return text_.size();
}

Token Lexer::open_quote(std::size_t start) {
    const char quote = text_[start];
    std::size_t i = start + 1;
    while (i < text_.size()) {
        const char c = text_[i];
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (c == quote) return make(TokenKind::Operand, start, i + 1, "String");
        if (quote == '"' && interpolation_at(i)) {
            frames_.push_back(Frame(Mode::Quoted));
            return make(TokenKind::Skipped, start, start + 1);
        }
        ++i;
    }
    return make(TokenKind::Skipped, start, text_.size());  // unterminated
}

std::optional<std::size_t> Lexer::end_marker(std::size_t at, std::string_view label) const {
    std::size_t i = at;
    while (i < text_.size() && is_blank(text_[i])) ++i;
    if (text_.compare(i, label.size(), label) != 0) return std::nullopt;
    i += label.size();
    if (i < text_.size() && is_label_char(text_[i])) return std::nullopt;
    return i;
}

Token Lexer::open_heredoc(std::size_t start) {
    std::size_t i = start + 3;
    while (i < text_.size() && is_blank(text_[i])) ++i;
    char quote = '\0';
    if (text_[i] == '\'' || text_[i] == '"') quote = text_[i++];
    const std::size_t label_start = i;
    while (i < text_.size() && is_label_char(text_[i])) ++i;
    const std::string_view label = text_.substr(label_start, i - label_start);
    const bool closed = quote == '\0' || (i < text_.size() && text_[i] == quote);
    if (quote != '\0' && closed) ++i;
    // The opening line ends with the marker.
    if (label.empty() || !closed || i >= text_.size() || (text_[i] != '\n' && text_[i] != '\r')) {
        return make(TokenKind::Operator, start, start + 2, "<<");
    }
    i += text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n' ? 2 : 1;
    frames_.push_back(Frame(quote == '\'' ? Mode::Nowdoc : Mode::Heredoc, label));
    return make(TokenKind::Skipped, start, i);
}

Token Lexer::doc_body() {
    // A nowdoc body: its literal lines, then the end marker.
    const std::string_view label = frames_.back().label;
    std::size_t i = pos_;
    for (;;) {
        if (auto marker = end_marker(i, label)) {
            if (i > pos_) return make(TokenKind::Skipped, pos_, i);
            frames_.pop_back();
            return make(TokenKind::Skipped, pos_, *marker);
        }
        const std::size_t eol = text_.find('\n', i);
        if (eol == std::string_view::npos) return make(TokenKind::Skipped, pos_, text_.size());
        i = eol + 1;
    }
}

Token Lexer::interpolated() {
    const Frame frame = frames_.back();
    const std::size_t start = pos_;
    if (frame.mode == Mode::Heredoc && (start == 0 || text_[start - 1] == '\n')) {
        if (auto marker = end_marker(start, frame.label)) {
            frames_.pop_back();
            return make(TokenKind::Skipped, start, *marker);
        }
    }
    if (string_property_ == 1) {
        // `->` or `?->` after `$name`, then the property's name.
        string_property_ = 2;
        const std::size_t length = text_[start] == '?' ? 3 : 2;
        return make(TokenKind::Operator, start, start + length, length == 3 ? "?->" : "->");
    }
    if (string_property_ == 2) {
        string_property_ = 0;
        std::size_t end = start;
        while (end < text_.size() && is_label_char(text_[end])) ++end;
        return make(TokenKind::Operand, start, end, "Identifier");
    }
    const char c = text_[start];
    if ((frame.mode == Mode::Quoted && c == '"') || (frame.mode == Mode::Backtick && c == '`')) {
        frames_.pop_back();
        return make(TokenKind::Skipped, start, start + 1);
    }
    if (c == '$' && start + 1 < text_.size() && is_label_start(text_[start + 1])) {
        std::size_t end = start + 2;
        while (end < text_.size() && is_label_char(text_[end])) ++end;
        return after_variable(start, end);
    }
    if (c == '$' && start + 1 < text_.size() && text_[start + 1] == '{') {
        // `${name}` and `${name[…]}` name a variable; anything else is code.
        const std::size_t name = start + 2;
        frames_.push_back(Frame(Mode::Nested));
        if (name < text_.size() && is_label_start(text_[name])) {
            std::size_t end = name;
            while (end < text_.size() && is_label_char(text_[end])) ++end;
            varname_next_ = end < text_.size() && (text_[end] == '[' || text_[end] == '}');
        }
        return make(TokenKind::Operator, start, start + 2, "${");
    }
    if (c == '{' && start + 1 < text_.size() && text_[start + 1] == '$') {
        frames_.push_back(Frame(Mode::Nested));
        return make(TokenKind::Operator, start, start + 1, "{");
    }
    std::size_t end = literal_end(start, frame.mode, frame.label);
    if (end == start) end = start + 1;  // never stand still
    return make(TokenKind::Skipped, start, end);
}

Token Lexer::after_variable(std::size_t start, std::size_t end) {
    // `$name[` opens an offset; `$name->prop` reads one property.
    if (end < text_.size() && text_[end] == '[') {
        frames_.push_back(Frame(Mode::VarOffset));
    } else if ((end + 2 < text_.size() && text_.compare(end, 2, "->") == 0 && is_label_start(text_[end + 2])) ||
               (end + 3 < text_.size() && text_.compare(end, 3, "?->") == 0 && is_label_start(text_[end + 3]))) {
        string_property_ = 1;
    }
    return make(TokenKind::Operand, start, end, "Variable");
}

Token Lexer::var_offset() {
    const std::size_t start = pos_;
    const char c = text_[start];
    if (c == '[') return make(TokenKind::Operator, start, start + 1, "[");
    if (c == ']') {
        frames_.pop_back();
        return make(TokenKind::Skipped, start, start + 1);
    }
    if (c == '-') return make(TokenKind::Operator, start, start + 1, "-");
    if (c == '$' && start + 1 < text_.size() && is_label_start(text_[start + 1])) {
        std::size_t end = start + 2;
        while (end < text_.size() && is_label_char(text_[end])) ++end;
        return make(TokenKind::Operand, start, end, "Variable");
    }
    if (is_ascii_digit(c)) {
        std::size_t end = start;
        while (end < text_.size() && is_label_char(text_[end])) ++end;
        return make(TokenKind::Operand, start, end, "Integer");
    }
    if (is_label_start(c)) {
        std::size_t end = start;
        while (end < text_.size() && is_label_char(text_[end])) ++end;
        return make(TokenKind::Operand, start, end, "String");
    }
    // Anything else ends the offset; the string goes on from here.
    frames_.pop_back();
    return next().value_or(make(TokenKind::Skipped, start, start));
}

std::size_t code_extent(std::string_view text) {
    // Only a file that names the keyword needs the lexer's help.
    bool named = false;
    for (std::size_t at = text.find('_'); at != std::string_view::npos && !named; at = text.find('_', at + 1)) {
        named = starts_with_folded(text, at, "__halt_compiler");
    }
    if (!named) return text.size();
    Lexer lexer(text);
    while (!lexer.data_start() && lexer.next()) {
    }
    return lexer.data_start().value_or(static_cast<std::uint32_t>(text.size()));
}

}  // namespace zarnu_php
