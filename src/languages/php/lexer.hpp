#pragma once
// The PHP token lexer: reads a whole file from its first byte, outside PHP
// code, and yields every token with its class for Halstead, the comments
// with their kinds, and the inline text around the PHP tags.
//
// It keeps the states of PHP's own lexer that change what a token is: inline
// text, code, the inside of a double-quoted string, a backtick command, a
// heredoc or nowdoc (literal pieces, `$name`, `$name[offset]`,
// `$name->property`, `{$ … }` and `${ … }`), and a name right after `->` or
// `?->` (always an identifier). Its states live on an explicit stack, so the
// nesting of strings inside interpolations never reaches the call stack.
//
// Operators are counted under a fixed text whatever their letter case or
// inner blanks (`(INT)` and `( int )` are "(int)"); keywords are matched
// without ASCII case. `yield from` is two operators, "yield" and "from";
// `from` anywhere else is a name. After `__halt_compiler` and the `(`, `)`
// and `;` (or closing tag) that end its statement, the rest of the file is
// one piece of inline text: data, not code.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zarnu_php {

enum class TokenKind : std::uint8_t {
    Operator,      // counted under `key`
    Operand,       // counted with label `key` and the token's text
    WhiteSpace,
    LineComment,   // `// …`, up to the line break or `?>`
    HashComment,   // `# …`, the same (`#[` opens an attribute instead)
    BlockComment,  // `/* … */`
    DocComment,    // `/** … */`
    InlineText,    // text outside PHP code, a leading `#!` line, data after `__halt_compiler`
    OpenTag,       // `<?php`, `<?=`, `<?`
    CloseTag,      // `?>`
    Skipped,       // `)`, `]`, `}`, quotes, literal string pieces, heredoc markers, an unterminated string
    Error,         // a byte that starts no token
};

struct Token {
    TokenKind kind = TokenKind::Error;
    std::string_view key;  // operator text or operand label, else empty
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // exclusive
};

inline bool is_comment(TokenKind kind) noexcept {
    return kind == TokenKind::LineComment || kind == TokenKind::HashComment || kind == TokenKind::BlockComment ||
           kind == TokenKind::DocComment;
}

class Lexer {
public:
    // `text` must outlive the lexer and be shorter than 4 GiB.
    explicit Lexer(std::string_view text);

    // The next token; nothing at the end of the text. Every byte of the text
    // lies in exactly one token.
    std::optional<Token> next();

    // Where the data after `__halt_compiler();` begins, once the lexer has
    // passed that statement.
    std::optional<std::uint32_t> data_start() const noexcept { return data_start_; }

private:
    enum class Mode : std::uint8_t {
        Inline,      // outside PHP code
        Code,        // PHP code
        Nested,      // PHP code inside `{$ … }` or `${ … }` of a string
        Quoted,      // inside "…"
        Backtick,    // inside `…`
        Heredoc,     // inside a heredoc body
        Nowdoc,      // inside a nowdoc body
        VarOffset,   // inside `[…]` right after `$name` in a string
        Halted,      // after `__halt_compiler`'s statement
    };
    struct Frame {
        explicit Frame(Mode m, std::string_view l = {}) : mode(m), label(l) {}
        Mode mode;
        std::uint32_t depth = 0;  // Nested: open `{` inside it
        std::string_view label;   // Heredoc, Nowdoc: the end marker's name
    };

    Token make(TokenKind kind, std::size_t start, std::size_t end, std::string_view key = {});
    Token inline_text();
    Token code();
    Token word(std::size_t start);
    Token number(std::size_t start);
    Token open_quote(std::size_t start);
    Token open_heredoc(std::size_t start);
    Token interpolated();
    Token after_variable(std::size_t start, std::size_t end);
    Token var_offset();
    Token doc_body();
    Token line_comment(std::size_t start, TokenKind kind);
    // Whether an end marker of `label` begins at `at`; its end when it does.
    std::optional<std::size_t> end_marker(std::size_t at, std::string_view label) const;
    // Where the literal piece of an interpolated body that begins at `at`
    // ends: at an interpolation, at the closing quote or end marker, or at
    // the end of the text.
    std::size_t literal_end(std::size_t at, Mode mode, std::string_view label) const;
    // Whether an interpolation begins at `at`.
    bool interpolation_at(std::size_t at) const noexcept;
    bool code_mode() const noexcept;

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<Frame> frames_;
    bool after_arrow_ = false;     // the last code token was `->` or `?->`
    bool after_yield_ = false;     // the last code token was `yield`
    bool varname_next_ = false;    // the name after `${` in a string names a variable
    int string_property_ = 0;      // in a string after `$name`: 1 the arrow comes, 2 the property's name
    int halt_tokens_ = -1;         // after `__halt_compiler`: tokens of its statement still to come
    std::optional<std::uint32_t> data_start_;
};

// The length of the text a parser should read: all of it, or up to the data
// after `__halt_compiler();`.
std::size_t code_extent(std::string_view text);

}  // namespace zarnu_php
