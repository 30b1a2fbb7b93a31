#include "languages/sql/lexer.hpp"

#include <array>

#include "core/ascii.hpp"

namespace zarnu_sql {

namespace {

using zarnu_core::is_ascii_alnum;
using zarnu_core::is_ascii_alpha;
using zarnu_core::is_ascii_digit;

DialectConfig make_config(SqlDialectKind kind) {
    DialectConfig c;
    switch (kind) {
        case SqlDialectKind::Ansi:
            c.meta_commands = true;  // scripts for psql and the like
            break;
        case SqlDialectKind::Databricks:
        case SqlDialectKind::Duckdb:
        case SqlDialectKind::Greenplum:
        case SqlDialectKind::Trino:
            break;
        case SqlDialectKind::Athena:
            c.backtick_identifiers = true;
            break;
        case SqlDialectKind::Bigquery:
            c.hash_comments = c.backtick_identifiers = c.double_quoted_strings = c.backslash_escapes = true;
            c.triple_quoted_strings = c.at_variables = c.procedural_blocks = c.meta_commands = true;
            break;
        case SqlDialectKind::Clickhouse:
            c.backtick_identifiers = c.backslash_escapes = true;
            break;
        case SqlDialectKind::Db2:
            c.colon_parameters = c.procedural_blocks = true;
            break;
        case SqlDialectKind::Mysql:
            c.hash_comments = c.backtick_identifiers = c.double_quoted_strings = c.backslash_escapes = true;
            c.at_variables = c.procedural_blocks = c.meta_commands = c.client_delimiter = true;
            break;
        case SqlDialectKind::Oracle:
            c.colon_parameters = c.slash_terminator = c.procedural_blocks = c.outer_join_marker = true;
            c.hash_in_names = true;
            break;
        case SqlDialectKind::Postgres:
            c.nested_block_comments = c.dollar_quotes = c.dollar_parameters = c.colon_parameters = true;
            c.meta_commands = c.operator_runs = c.unicode_literals = c.psql_scripts = true;
            break;
        case SqlDialectKind::Redshift:
            c.dollar_quotes = c.dollar_parameters = c.meta_commands = true;
            break;
        case SqlDialectKind::Snowflake:
            c.slash_comments = c.dollar_quotes = c.dollar_parameters = c.colon_parameters = true;
            c.procedural_blocks = true;
            break;
        case SqlDialectKind::Sparksql:
            c.backtick_identifiers = c.double_quoted_strings = c.backslash_escapes = true;
            c.numeric_suffixes = true;
            break;
        case SqlDialectKind::Sqlite:
            c.backtick_identifiers = c.bracket_identifiers = c.colon_parameters = c.at_variables = true;
            c.dollar_parameters = true;
            break;
        case SqlDialectKind::Tsql:
            c.nested_block_comments = c.bracket_identifiers = c.at_variables = c.go_batches = true;
            c.hash_identifiers = c.procedural_blocks = c.optional_terminator = true;
            break;
    }
    // A string after an expression is its alias in these; elsewhere a type
    // name before a string makes a typed literal.
    c.typed_literals = kind != SqlDialectKind::Mysql && kind != SqlDialectKind::Tsql && kind != SqlDialectKind::Sqlite &&
                       kind != SqlDialectKind::Sparksql;
    return c;
}

bool is_word_start(unsigned char c) { return is_ascii_alpha(static_cast<char>(c)) || c == '_' || c >= 0x80; }
bool is_word_char(unsigned char c) {
    return is_ascii_alnum(static_cast<char>(c)) || c == '_' || c == '$' || c >= 0x80;
}

// Longest first within each length.
constexpr std::array<std::string_view, 25> kOperators = {
    "->>", "#>>", "<=>", "!~*", "<->", "||/", "<=", ">=", "<>", "!=", "||", "->", "=>", ":=", "**", "!~",
    "~*",  "@>",  "<@",  "&&",  "<<",  ">>",  "#>", "|/", "!!",
};

class Lexer {
public:
    Lexer(std::string_view text, const DialectConfig& config) : t_(text), c_(config) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        out.reserve(t_.size() / 2 + 16);  // above the usual one token per two or three bytes
        std::size_t i = 0;
        // A byte-order mark is white space.
        if (t_.starts_with("\xEF\xBB\xBF")) {
            out.push_back({TokenKind::Whitespace, 0, 3});
            i = 3;
        }
        // Where a DELIMITER line may stand: first on its line, between
        // statements.
        bool line_start = true, between = true;
        while (i < t_.size()) {
            const std::size_t start = i;
            const TokenKind kind = c_.client_delimiter && line_start && between && delimiter_line(i)
                                       ? TokenKind::ClientCommand
                                       : next(i);
            if (i == start) ++i;  // every rule consumes a byte; this keeps it so
            out.push_back({kind, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i)});
            if (kind == TokenKind::Newline) {
                line_start = true;
            } else if (kind != TokenKind::Whitespace) {
                line_start = false;
            }
            if (kind == TokenKind::Semicolon || kind == TokenKind::ClientCommand) {
                between = true;
            } else if (!is_trivia(kind)) {
                between = false;
            }
            if (!c_.dollar_quotes) follow_body_position(kind, start, i);
            if (c_.psql_scripts) follow_settings(kind, start, i);
            if (c_.meta_commands && copy_rows(kind, start, i) && i < t_.size()) {
                // psql sends the lines up to "\." whatever the server makes of
                // them. In text format the server ends the data at a row that
                // ends in "\.": the lines psql sends after it are lost, a
                // second token the parser tells as unparsable.
                const std::size_t rows = i;
                i = end_of_rows(i);
                const std::size_t marker = copy_csv_ ? i : glued_end_marker(rows, i);
                out.push_back(
                    {TokenKind::CopyData, static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(marker)});
                if (marker < i) {
                    out.push_back(
                        {TokenKind::CopyData, static_cast<std::uint32_t>(marker), static_cast<std::uint32_t>(i)});
                }
            }
        }
        return out;
    }

private:
    // At the first code of a line: the client's DELIMITER x up to the line
    // end, after which x ends statements (";" again after DELIMITER ;).
    bool delimiter_line(std::size_t& i) {
        constexpr std::string_view kWord = "DELIMITER";
        if (!zarnu_core::equals_ignoring_ascii_case(t_.substr(i, kWord.size()), kWord)) return false;
        std::size_t j = i + kWord.size();
        if (at(j) != ' ' && at(j) != '\t') return false;
        while (at(j) == ' ' || at(j) == '\t') ++j;
        std::size_t end = j;
        while (has(end) && t_[end] != ' ' && t_[end] != '\t' && t_[end] != '\n' && t_[end] != '\r') ++end;
        if (end == j) return false;
        delimiter_ = t_.substr(j, end - j);
        if (delimiter_ == ";") delimiter_ = {};
        i = end;
        to_line_end(i);
        return true;
    }

    // Follows the statements for COPY … FROM stdin: true at the line feed
    // after its ";", where its data rows begin.
    bool copy_rows(TokenKind kind, std::size_t start, std::size_t end) {
        if (kind == TokenKind::Whitespace || kind == TokenKind::InlineComment || kind == TokenKind::BlockComment) {
            return false;
        }
        if (kind == TokenKind::Newline) {
            if (client_line_) {
                client_line_ = false;
                statement_start_ = true;
            }
            if (copy_ != Copy::Terminated) return false;
            copy_ = Copy::None;
            statement_start_ = true;
            return true;
        }
        if (client_line_) return false;  // the rest of a client command's line
        switch (kind) {
            case TokenKind::Semicolon:
                if (t_[start] == '\\') {
                    // psql's "\;" sends nothing yet: the rows follow the
                    // line of the ";" that sends the whole.
                    copy_pending_ = copy_pending_ || copy_ == Copy::FromStdin;
                    copy_ = Copy::None;
                } else {
                    copy_ = copy_ == Copy::FromStdin || copy_pending_ ? Copy::Terminated : Copy::None;
                    copy_pending_ = false;
                }
                statement_start_ = true;
                return false;
            case TokenKind::Word: {
                const std::string_view w = t_.substr(start, end - start);
                if (statement_start_) {
                    copy_ = zarnu_core::equals_ignoring_ascii_case(w, "COPY") ? Copy::Copy : Copy::None;
                    copy_csv_ = false;
                } else if (copy_ == Copy::FromStdin && zarnu_core::equals_ignoring_ascii_case(w, "CSV")) {
                    copy_csv_ = true;  // COPY t FROM stdin CSV, (FORMAT csv)
                } else if (copy_ == Copy::From && (zarnu_core::equals_ignoring_ascii_case(w, "STDIN") ||
                                                   zarnu_core::equals_ignoring_ascii_case(w, "STDOUT"))) {
                    // (COPY … FROM STDOUT reads from the client too)
                    copy_ = Copy::FromStdin;
                } else if (copy_ == Copy::Copy && zarnu_core::equals_ignoring_ascii_case(w, "FROM")) {
                    copy_ = Copy::From;
                } else if (copy_ == Copy::From) {
                    copy_ = Copy::Copy;
                }
                statement_start_ = false;
                return false;
            }
            case TokenKind::Unlexable:  // a client command ends the statement
                if (t_[start] == '\\') {
                    // \copy t FROM stdin reads the rows that follow its line.
                    copy_ = client_copy_from_stdin(start) ? Copy::Terminated : Copy::None;
                    client_line_ = true;
                    return false;
                }
                [[fallthrough]];
            default:
                if (copy_ == Copy::FromStdin && kind == TokenKind::String &&
                    zarnu_core::equals_ignoring_ascii_case(t_.substr(start, end - start), "'csv'")) {
                    copy_csv_ = true;  // (FORMAT 'csv')
                }
                if (copy_ == Copy::From) copy_ = Copy::Copy;
                if (copy_ == Copy::Terminated) copy_ = Copy::None;
                statement_start_ = false;
                return false;
        }
    }
    // Whether the client command at `start` is \copy … from stdin (its
    // words up to the line end); notes whether it reads CSV.
    bool client_copy_from_stdin(std::size_t start) {
        constexpr std::string_view kCopy = "\\copy";
        if (t_.substr(start, kCopy.size()) != kCopy || is_word_char(at(start + kCopy.size()))) return false;
        std::size_t end = t_.find('\n', start);
        if (end == std::string_view::npos) end = t_.size();
        bool from = false, from_stdin = false;
        copy_csv_ = false;
        for (std::size_t i = start + kCopy.size(); i < end;) {
            while (i < end && !is_word_char(at(i))) ++i;
            std::size_t j = i;
            while (j < end && is_word_char(at(j))) ++j;
            const std::string_view w = t_.substr(i, j - i);
            from_stdin = from_stdin || (from && zarnu_core::equals_ignoring_ascii_case(w, "STDIN"));
            copy_csv_ = copy_csv_ || (from_stdin && zarnu_core::equals_ignoring_ascii_case(w, "CSV"));
            from = zarnu_core::equals_ignoring_ascii_case(w, "FROM");
            i = j;
        }
        return from_stdin;
    }

    // The end of the first row in [from, end) that ends in "\." with text
    // before it and more lines after it, or `end` when there is none.
    std::size_t glued_end_marker(std::size_t from, std::size_t end) const {
        for (std::size_t i = from; i < end;) {
            const std::size_t line_end = t_.find('\n', i);
            if (line_end == std::string_view::npos || line_end >= end) return end;
            std::string_view line = t_.substr(i, line_end - i);
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (line.size() > 2 && line.ends_with("\\.")) return i + line.size();
            i = line_end + 1;
        }
        return end;
    }

    // PostgreSQL's operators: the longest run of operator characters that
    // opens no comment, less the "+" and "-" it ends with unless it holds
    // one of ~!@#%^&|`? (so a*-1 is "*" and "-", while !=- is one
    // operator). Only runs of two or more are taken here.
    bool operator_run(std::size_t& i) const {
        constexpr std::string_view kChars = "~!@#^&|`?+-*/%<>=";
        std::size_t end = i;
        while (has(end) && kChars.find(t_[end]) != std::string_view::npos) {
            if (end > i && ((t_[end] == '-' && t_[end - 1] == '-') || (t_[end] == '*' && t_[end - 1] == '/'))) {
                --end;  // "--" or "/*" opens a comment
                break;
            }
            ++end;
        }
        std::string_view run = t_.substr(i, end - i);
        if (run.find_first_of("~!@#%^&|`?") == std::string_view::npos) {
            while (run.size() > 1 && (run.back() == '+' || run.back() == '-')) run.remove_suffix(1);
        }
        if (run.size() < 2) return false;
        i += run.size();
        return true;
    }

    // The end of the data rows from i: the end of the line "\." that ends
    // them, or of the text.
    std::size_t end_of_rows(std::size_t i) const {
        while (i < t_.size()) {
            std::size_t line_end = t_.find('\n', i);
            if (line_end == std::string_view::npos) line_end = t_.size();
            std::string_view line = t_.substr(i, line_end - i);
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (line == "\\.") return i + line.size();
            i = line_end + 1;
        }
        return t_.size();
    }

    // "//" after "file:" or "file:/" (file:///tmp/x.csv) is part of a URL.
    bool url_slashes(std::size_t i) const {
        return (i > 0 && t_[i - 1] == ':') || (i > 1 && t_[i - 1] == '/' && t_[i - 2] == ':');
    }

    unsigned char at(std::size_t i) const { return i < t_.size() ? static_cast<unsigned char>(t_[i]) : 0; }
    // Whether the client's statement delimiter (DELIMITER $$) starts at i.
    bool delimiter_at(std::size_t i) const {
        return !delimiter_.empty() && t_.substr(i, delimiter_.size()) == delimiter_;
    }
    bool has(std::size_t i) const { return i < t_.size(); }

    // U+00A0 separates words like a blank.
    bool no_break_space(std::size_t i) const { return at(i) == 0xC2 && at(i + 1) == 0xA0; }

    void to_line_end(std::size_t& i) const {
        while (has(i) && t_[i] != '\n') ++i;
        if (i > 0 && t_[i - 1] == '\r' && has(i)) --i;  // the CR belongs to the line end
    }

    // A quoted run from the quote at i: the quote doubled escapes itself, and
    // a backslash escapes the next byte when `backslash` is set. False when
    // the text (or the line, `in_line`) ends before the closing quote.
    bool quoted(std::size_t& i, char close, bool backslash, bool in_line = false) const {
        ++i;
        while (has(i)) {
            const char ch = t_[i];
            if (in_line && ch == '\n') return false;
            if (backslash && ch == '\\' && has(i + 1)) {
                i += 2;
            } else if (ch == close) {
                if (at(i + 1) == static_cast<unsigned char>(close)) {
                    i += 2;
                } else {
                    ++i;
                    return true;
                }
            } else {
                ++i;
            }
        }
        return false;
    }

    bool triple(std::size_t& i, char quote) const {
        const char seq[4] = {quote, quote, quote, 0};
        const std::size_t end = t_.find(std::string_view(seq, 3), i + 3);
        i = end == std::string_view::npos ? t_.size() : end + 3;
        return end != std::string_view::npos;
    }

    // The kind of a quoted run: `kind` when it closed, else Unclosed.
    static TokenKind closed_or(bool closed, TokenKind kind) { return closed ? kind : TokenKind::Unclosed; }

    // $tag$ at i? Returns the tag length including both dollars, 0 if none.
    std::size_t dollar_tag(std::size_t i) const {
        std::size_t j = i + 1;
        if (has(j) && is_word_start(at(j)) && at(j) < 0x80) {
            while (has(j) && (is_ascii_alnum(t_[j]) || t_[j] == '_')) ++j;
        }
        return at(j) == '$' ? j + 1 - i : 0;
    }

    // False when the comment runs to the end of the text.
    bool block_comment(std::size_t& i) const {
        i += 2;
        std::size_t depth = 1;
        while (has(i)) {
            if (t_[i] == '*' && at(i + 1) == '/') {
                i += 2;
                if (--depth == 0) return true;
            } else if (c_.nested_block_comments && t_[i] == '/' && at(i + 1) == '*') {
                i += 2;
                ++depth;
            } else {
                ++i;
            }
        }
        return false;
    }

    void number(std::size_t& i) const {
        if (t_[i] == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X') && std::isxdigit(at(i + 2))) {
            i += 2;
            while (has(i) && std::isxdigit(at(i))) ++i;
            return;
        }
        while (has(i) && is_ascii_digit(t_[i])) ++i;
        if (at(i) == '.' && at(i + 1) != '.') {
            ++i;
            while (has(i) && is_ascii_digit(t_[i])) ++i;
        }
        if ((at(i) == 'e' || at(i) == 'E') &&
            (is_ascii_digit(static_cast<char>(at(i + 1))) ||
             ((at(i + 1) == '+' || at(i + 1) == '-') && is_ascii_digit(static_cast<char>(at(i + 2)))))) {
            i += 2;
            while (has(i) && is_ascii_digit(t_[i])) ++i;
        }
        if (c_.numeric_suffixes) {  // Spark: 5BD, 1L, 2S, 3Y, 1.5D, 2F
            std::size_t n = (std::toupper(at(i)) == 'B' && std::toupper(at(i + 1)) == 'D') ? 2
                            : std::string_view("LSYDF").find(static_cast<char>(std::toupper(at(i)))) !=
                                      std::string_view::npos
                                ? 1
                                : 0;
            if (n > 0 && !is_word_char(at(i + n))) i += n;
        }
    }

    TokenKind next(std::size_t& i) {
        const unsigned char ch = at(i);
        const unsigned char n1 = at(i + 1);
        if (delimiter_at(i)) {
            i += delimiter_.size();
            return TokenKind::Semicolon;
        }
        if (ch == '\n') {
            ++i;
            return TokenKind::Newline;
        }
        if (ch == '\r' && n1 == '\n') {
            i += 2;
            return TokenKind::Newline;
        }
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\f' || ch == '\v') {
            while (has(i) && (t_[i] == ' ' || t_[i] == '\t' || t_[i] == '\f' || t_[i] == '\v' ||
                              (t_[i] == '\r' && at(i + 1) != '\n'))) {
                ++i;
            }
            return TokenKind::Whitespace;
        }
        if (no_break_space(i)) {
            i += 2;
            return TokenKind::Whitespace;
        }
        if ((ch == '-' && n1 == '-') || (c_.hash_comments && ch == '#' && !(c_.hash_identifiers)) ||
            (c_.slash_comments && ch == '/' && n1 == '/' && !url_slashes(i))) {
            to_line_end(i);
            return TokenKind::InlineComment;
        }
        if (ch == '/' && n1 == '*') {
            return closed_or(block_comment(i), TokenKind::BlockComment);
        }
        if ((ch == '\'' || ch == '"') && client_line_) {
            // A client command reads its quoted words within its line.
            const bool closed = quoted(i, static_cast<char>(ch), false, true);
            if (!closed) to_line_end(i);
            return ch == '"' ? TokenKind::QuotedIdentifier : TokenKind::String;
        }
        if (ch == '\'') {
            if (c_.triple_quoted_strings && n1 == '\'' && at(i + 2) == '\'') {
                return closed_or(triple(i, '\''), TokenKind::String);
            }
            return closed_or(quoted(i, '\'', c_.backslash_escapes || string_escapes_), TokenKind::String);
        }
        if (ch == '"') {
            if (c_.double_quoted_strings) {
                if (c_.triple_quoted_strings && n1 == '"' && at(i + 2) == '"') {
                    return closed_or(triple(i, '"'), TokenKind::String);
                }
                return closed_or(quoted(i, '"', c_.backslash_escapes), TokenKind::String);
            }
            return closed_or(quoted(i, '"', false), TokenKind::QuotedIdentifier);
        }
        if (ch == '`' && c_.backtick_identifiers) {
            return closed_or(quoted(i, '`', false), TokenKind::QuotedIdentifier);
        }
        if (ch == '[' && c_.bracket_identifiers && n1 != ']' && n1 != 0) {
            // A bracketed name does not go on past its line: [a;⏎… is a slip.
            const bool closed = quoted(i, ']', false, true);
            if (!closed) to_line_end(i);
            return closed_or(closed, TokenKind::QuotedIdentifier);
        }
        // A template's ${name}, filled in before the text runs.
        if (ch == '$' && n1 == '{') {
            std::size_t j = i + 2;
            while (has(j) && (is_word_char(at(j)) || t_[j] == '.' || t_[j] == ':' || t_[j] == '-')) ++j;
            if (j > i + 2 && at(j) == '}') {
                i = j + 1;
                return TokenKind::Parameter;
            }
        }
        if (ch == '$' && c_.dollar_quotes) {
            if (std::size_t tag = dollar_tag(i)) {
                const std::string_view open = t_.substr(i, tag);
                const std::size_t close = t_.find(open, i + tag);
                i = close == std::string_view::npos ? t_.size() : close + tag;
                return closed_or(close != std::string_view::npos, TokenKind::String);
            }
        }
        if (ch == '$' && !c_.dollar_quotes && body_position_ == 3) {
            // A dollar-quoted body (AS $$ … $$, DO $$ … $$) is another
            // dialect's plainly: it is one string, not statements to split.
            if (std::size_t tag = dollar_tag(i)) {
                const std::string_view open = t_.substr(i, tag);
                const std::size_t close = t_.find(open, i + tag);
                if (close != std::string_view::npos) {
                    i = close + tag;
                    return TokenKind::String;
                }
            }
        }
        // T-SQL's pseudo-columns: $action, $identity, $node_id.
        if (ch == '$' && c_.go_batches && is_word_start(n1)) {
            ++i;
            while (has(i) && is_word_char(at(i))) ++i;
            return TokenKind::Word;
        }
        if (ch == '$' && c_.dollar_parameters && is_ascii_digit(static_cast<char>(n1))) {
            ++i;
            while (has(i) && is_ascii_digit(t_[i])) ++i;
            return TokenKind::Parameter;
        }
        // Where names may start with a digit, t.1col is a name after a dot.
        if (c_.backtick_identifiers && ch == '.' && i > 0 && (is_word_char(t_[i - 1]) || t_[i - 1] == '`')) {
            ++i;
            return TokenKind::Dot;
        }
        if (c_.backtick_identifiers && is_ascii_digit(static_cast<char>(ch)) && i > 0 && t_[i - 1] == '.') {
            std::size_t j = i;
            while (has(j) && is_ascii_digit(t_[j])) ++j;
            if (has(j) && is_word_start(at(j))) {
                while (has(j) && is_word_char(at(j))) ++j;
                i = j;
                return TokenKind::Word;
            }
        }
        // U&'…' and U&"…" hold Unicode escapes; a UESCAPE 'c' after one
        // names its escape character and belongs to it.
        if (c_.unicode_literals && !client_line_ && (ch == 'U' || ch == 'u') && n1 == '&' &&
            (at(i + 2) == '\'' || at(i + 2) == '"')) {
            const char quote = static_cast<char>(at(i + 2));
            i += 2;
            if (!quoted(i, quote, false)) return TokenKind::Unclosed;
            unicode_escape_clause(i);
            return quote == '"' ? TokenKind::QuotedIdentifier : TokenKind::String;
        }
        if (is_ascii_digit(static_cast<char>(ch)) || (ch == '.' && is_ascii_digit(static_cast<char>(n1)))) {
            number(i);
            return TokenKind::Number;
        }
        if (is_word_start(ch) || (ch == '#' && c_.hash_identifiers && (is_word_start(n1) || n1 == '#'))) {
            // String prefixes: N'…', E'…' (backslash escapes), B'…', X'…', R'…'.
            std::size_t j = i;
            while (has(j) && (is_word_char(at(j)) || (c_.hash_in_names && at(j) == '#')) && !no_break_space(j) &&
                   !delimiter_at(j)) {
                ++j;
            }
            if (ch == '#') {
                ++j;
                while (has(j) && (is_word_char(at(j)) || t_[j] == '#')) ++j;
            }
            const std::size_t len = j - i;
            if (at(j) == '\'' && len <= 2) {
                const char p = static_cast<char>(std::toupper(ch));
                const bool prefix = len == 1 ? (p == 'N' || p == 'E' || p == 'B' || p == 'X' || p == 'R' || p == 'U')
                                             : (std::toupper(at(i + 1)) == 'B' || std::toupper(at(i + 1)) == 'R');
                if (prefix) {
                    const bool escapes = c_.backslash_escapes || p == 'E' || (p == 'N' && string_escapes_);
                    const bool raw = p == 'R' || (len == 2 && std::toupper(at(i + 1)) == 'R');
                    i = j;
                    return closed_or(quoted(i, '\'', escapes && !raw), TokenKind::String);
                }
            }
            i = j;
            return TokenKind::Word;
        }
        if (ch == '@' && c_.at_variables && (is_word_start(n1) || n1 == '@')) {
            i += n1 == '@' ? 2 : 1;
            while (has(i) && is_word_char(at(i))) ++i;
            return TokenKind::Parameter;
        }
        if (ch == ':' && n1 == '{' && at(i + 2) == '?' && c_.psql_scripts) {  // psql's :{?name}: is it set?
            std::size_t j = i + 3;
            while (has(j) && is_word_char(at(j))) ++j;
            if (j > i + 3 && at(j) == '}') {
                i = j + 1;
                return TokenKind::Parameter;
            }
        }
        if (ch == ':' && n1 == ':') {
            i += 2;
            return TokenKind::Cast;
        }
        if (ch == ':' && c_.colon_parameters && is_word_start(n1)) {
            ++i;
            while (has(i) && is_word_char(at(i))) ++i;
            return TokenKind::Parameter;
        }
        if (ch == '?') {
            ++i;
            while (has(i) && is_ascii_digit(t_[i])) ++i;
            return TokenKind::Parameter;
        }
        if (ch == '\\' && n1 == ';' && c_.psql_scripts && !client_line_) {  // psql: ";" that sends nothing yet
            i += 2;
            return TokenKind::Semicolon;
        }
        switch (ch) {
            case ',': ++i; return TokenKind::Comma;
            case '.': ++i; return TokenKind::Dot;
            case '(': ++i; return TokenKind::LParen;
            case ')': ++i; return TokenKind::RParen;
            case '[': ++i; return TokenKind::LSquare;
            case ']': ++i; return TokenKind::RSquare;
            case ';': ++i; return TokenKind::Semicolon;
            default: break;
        }
        if (c_.operator_runs && operator_run(i)) return TokenKind::Operator;
        for (std::string_view op : kOperators) {
            if (t_.substr(i, op.size()) == op) {
                i += op.size();
                return TokenKind::Operator;
            }
        }
        if (std::string_view("=<>!+-*/%^&|~@#:{}").find(static_cast<char>(ch)) != std::string_view::npos) {
            ++i;
            return TokenKind::Operator;
        }
        // Control bytes, a lone '$', a backslash and the like.
        ++i;
        return TokenKind::Unlexable;
    }

    // After a U& literal: white space, UESCAPE, white space and a quoted
    // character are part of it.
    void unicode_escape_clause(std::size_t& i) const {
        const auto blank = [this](std::size_t j) {
            return has(j) && std::string_view(" \t\r\n\f").find(t_[j]) != std::string_view::npos;
        };
        constexpr std::string_view kWord = "UESCAPE";
        std::size_t j = i;
        while (blank(j)) ++j;
        if (!zarnu_core::equals_ignoring_ascii_case(t_.substr(j, kWord.size()), kWord) ||
            is_word_char(at(j + kWord.size()))) {
            return;
        }
        j += kWord.size();
        while (blank(j)) ++j;
        if (at(j) == '\'' && quoted(j, '\'', false)) i = j;
    }

    // SET [SESSION | LOCAL] standard_conforming_strings {TO | =} off makes
    // the server, and psql with it, read a backslash in a plain string as
    // an escape from the next statement on; on, DEFAULT or RESET undo it.
    void follow_settings(TokenKind kind, std::size_t start, std::size_t end) {
        if (is_trivia(kind) || client_line_) return;
        using zarnu_core::equals_ignoring_ascii_case;
        if (kind == TokenKind::Semicolon) {
            if (setting_ == Setting::Value) string_escapes_ = escapes_after_;
            setting_ = Setting::None;
            return;
        }
        std::string_view w = t_.substr(start, end - start);
        if (kind == TokenKind::String && w.size() >= 2) w = w.substr(1, w.size() - 2);  // 'off'
        const bool text = kind == TokenKind::Word || kind == TokenKind::String || kind == TokenKind::Number;
        constexpr std::string_view kName = "STANDARD_CONFORMING_STRINGS";
        if (statement_start_) {
            setting_ = !text ? Setting::None
                       : equals_ignoring_ascii_case(w, "SET")   ? Setting::Set
                       : equals_ignoring_ascii_case(w, "RESET") ? Setting::Reset
                                                                : Setting::None;
            return;
        }
        switch (setting_) {
            case Setting::Set:
                if (!(equals_ignoring_ascii_case(w, "SESSION") || equals_ignoring_ascii_case(w, "LOCAL"))) {
                    setting_ = equals_ignoring_ascii_case(w, kName) ? Setting::Name : Setting::None;
                }
                return;
            case Setting::Reset:
                escapes_after_ = false;
                setting_ = equals_ignoring_ascii_case(w, kName) || equals_ignoring_ascii_case(w, "ALL")
                               ? Setting::Value
                               : Setting::None;
                return;
            case Setting::Name:
                setting_ = equals_ignoring_ascii_case(w, "TO") || w == "=" ? Setting::To : Setting::None;
                return;
            case Setting::To:
                setting_ = Setting::Value;
                if (equals_ignoring_ascii_case(w, "OFF") || equals_ignoring_ascii_case(w, "FALSE") ||
                    equals_ignoring_ascii_case(w, "NO") || w == "0") {
                    escapes_after_ = true;
                } else if (equals_ignoring_ascii_case(w, "ON") || equals_ignoring_ascii_case(w, "TRUE") ||
                           equals_ignoring_ascii_case(w, "YES") || w == "1" ||
                           equals_ignoring_ascii_case(w, "DEFAULT")) {
                    escapes_after_ = false;
                } else {
                    setting_ = Setting::None;
                }
                return;
            case Setting::Value:
            case Setting::None:
                setting_ = Setting::None;
                return;
        }
    }

    // Where dialects without dollar quotes still take a body-shaped $tag$ as
    // a string: right after AS, after DO, or after DO LANGUAGE name.
    void follow_body_position(TokenKind kind, std::size_t start, std::size_t end) {
        if (kind == TokenKind::Whitespace || kind == TokenKind::Newline || kind == TokenKind::InlineComment ||
            kind == TokenKind::BlockComment) {
            return;
        }
        const std::string_view w = kind == TokenKind::Word ? t_.substr(start, end - start) : std::string_view();
        using zarnu_core::equals_ignoring_ascii_case;
        if (equals_ignoring_ascii_case(w, "AS") || equals_ignoring_ascii_case(w, "DO")) {
            body_position_ = 3;
        } else if (body_position_ == 3 && equals_ignoring_ascii_case(w, "LANGUAGE") && after_do_) {
            body_position_ = 2;
        } else if (body_position_ == 2 && !w.empty()) {
            body_position_ = 3;
        } else {
            body_position_ = 0;
        }
        after_do_ = equals_ignoring_ascii_case(w, "DO");
    }

    std::string_view t_;
    const DialectConfig& c_;
    std::uint8_t body_position_ = 0;  // 3: a body may open here; 2: after DO LANGUAGE
    bool after_do_ = false;
    enum class Copy : std::uint8_t { None, Copy, From, FromStdin, Terminated };
    Copy copy_ = Copy::None;
    bool statement_start_ = true;
    bool client_line_ = false;  // after a "\" up to the line end
    bool copy_pending_ = false;  // a COPY … FROM stdin sent with the next real ";"
    bool copy_csv_ = false;      // its rows are CSV, where "\." ends no row
    enum class Setting : std::uint8_t { None, Set, Reset, Name, To, Value };
    Setting setting_ = Setting::None;  // how far a statement reads as SET standard_conforming_strings
    bool escapes_after_ = false;       // the escapes that statement sets
    bool string_escapes_ = false;      // a backslash escapes in plain strings (standard_conforming_strings off)
    std::string_view delimiter_;  // the client's statement delimiter when not ";"
};

}  // namespace

const DialectConfig& dialect_config(SqlDialectKind kind) noexcept {
    static const std::array<DialectConfig, kDialectCount> configs = [] {
        std::array<DialectConfig, kDialectCount> all{};
        for (std::size_t k = 0; k < kDialectCount; ++k) all[k] = make_config(static_cast<SqlDialectKind>(k));
        return all;
    }();
    return configs[static_cast<std::size_t>(kind)];
}

std::vector<Token> lex(std::string_view text, const DialectConfig& config) { return Lexer(text, config).run(); }

}  // namespace zarnu_sql
