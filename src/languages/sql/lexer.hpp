#pragma once
// The SQL lexer: one pass over the text, configured by dialect (comment
// forms, identifier quotes, string escapes, dollar quoting, parameters).
// Every byte lands in exactly one token; unterminated comments run to the
// end of the text, and so does an unterminated string or quoted name, as
// one Unclosed token (a bracketed name only to the end of its line).
#include <cstdint>
#include <string_view>
#include <vector>

#include "languages/sql/dialect.hpp"

namespace zarnu_sql {

struct DialectConfig {
    bool hash_comments = false;          // "# note"
    bool slash_comments = false;         // "// note"
    bool nested_block_comments = false;  // "/* /* */ */" is one comment
    bool backtick_identifiers = false;
    bool bracket_identifiers = false;    // [name]
    bool double_quoted_strings = false;  // "text" is a string, not a name
    bool backslash_escapes = false;      // 'it\'s'
    bool dollar_quotes = false;          // $tag$ … $tag$
    bool triple_quoted_strings = false;  // '''…''' and """…"""
    bool at_variables = false;           // @name, @@name
    bool colon_parameters = false;       // :name
    bool dollar_parameters = false;      // $1
    bool go_batches = false;             // a line "GO" ends a batch
    bool slash_terminator = false;       // a line "/" ends a block
    bool hash_identifiers = false;       // #temp
    bool procedural_blocks = false;      // BEGIN … END bodies hold statements
    bool meta_commands = false;          // "\set …" up to the line end is a client command;
                                         // COPY … FROM stdin; is followed by data rows
    bool outer_join_marker = false;      // b.id(+)
    bool typed_literals = false;         // int2 '2': a type name before a string (no alias)
    bool optional_terminator = false;    // a statement word first on a line starts a statement
    bool numeric_suffixes = false;       // 5BD, 1L: a literal's type after its digits
    bool hash_in_names = false;          // tabl#e1: "#" inside a name, as "$"
    bool client_delimiter = false;       // a line "DELIMITER //" makes "//" end statements
    bool operator_runs = false;          // *<, !=-, @-@: a run of operator characters is one operator
    bool unicode_literals = false;       // U&'d\0061t' [UESCAPE '!'], and U&"…" names
    bool psql_scripts = false;           // psql's "\;", :{?name}, and string escapes that follow
                                         // SET standard_conforming_strings
};

const DialectConfig& dialect_config(SqlDialectKind kind) noexcept;

enum class TokenKind : std::uint8_t {
    Whitespace,
    Newline,
    InlineComment,
    BlockComment,
    Word,
    QuotedIdentifier,
    String,
    Number,
    Parameter,
    Operator,
    Comma,
    Dot,
    LParen,
    RParen,
    LSquare,
    RSquare,
    Semicolon,
    Cast,       // ::
    Unlexable,  // a control byte or a lone byte no rule takes
    CopyData,   // the rows after COPY … FROM stdin; up to a line "\."
    Unclosed,   // a string or quoted name without its closing quote, to the end of the text (or line)
    ClientCommand,  // a line for the client, not SQL: DELIMITER //
};

struct Token {
    TokenKind kind;
    std::uint32_t start;
    std::uint32_t end;
};

inline bool is_trivia(TokenKind k) noexcept {
    return k == TokenKind::Whitespace || k == TokenKind::Newline || k == TokenKind::InlineComment ||
           k == TokenKind::BlockComment;
}

// The tokens of the text in order, covering every byte. The text must be no
// longer than 4 GiB - 1.
std::vector<Token> lex(std::string_view text, const DialectConfig& config);

}  // namespace zarnu_sql
