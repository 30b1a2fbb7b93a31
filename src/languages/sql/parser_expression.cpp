#include "languages/sql/parser_internal.hpp"

namespace zarnu_sql::parsing {

// ---- expressions ------------------------------------------------------
void Parser::expression_list() {
    while (!at_end()) {
        if (!expression()) break;
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

void Parser::name_list(SegmentKind k) {
    while (!at_end() && (name() || is(TokenKind::Word))) {
        if (k == K::ColumnReference) {
            reference(K::ColumnReference);
        } else {
            take(leaf_kind() == K::QuotedIdentifier ? K::QuotedIdentifier : K::NakedIdentifier);
        }
        while (word("ASC") || word("DESC")) keyword();
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

// A dotted name: identifiers and dots, as one reference node.
void Parser::reference(SegmentKind k) {
    const std::size_t mark = open();
    name_part();
    // BigQuery: a project name with dashes, my-project.ds.t.
    if (dialect_ == SqlDialectKind::Bigquery && k == K::TableReference) {
        while (op("-") && tok().start == tokens_[code_[pos_ - 1]].end && has(1) &&
               (is(TokenKind::Word, 1) || is(TokenKind::Number, 1)) && tokens_[code_[pos_ + 1]].start == tok().end) {
            take(K::Symbol);
            take(leaf_kind() == K::NumericLiteral ? K::NumericLiteral : K::NakedIdentifier);
        }
    }
    while (is(TokenKind::Dot) && (is(TokenKind::Word, 1) || is(TokenKind::QuotedIdentifier, 1))) {
        take(K::Dot);
        name_part();
    }
    // T-SQL's a..b skips the schema.
    while (is(TokenKind::Dot) && is(TokenKind::Dot, 1) && (is(TokenKind::Word, 2) || is(TokenKind::QuotedIdentifier, 2))) {
        take(K::Dot);
        take(K::Dot);
        name_part();
    }
    // Oracle: a table over a database link, emp@remote.
    if (dialect_ == SqlDialectKind::Oracle && op("@") && is(TokenKind::Word, 1)) {
        take(K::Symbol);
        name_part();
        while (is(TokenKind::Dot) && is(TokenKind::Word, 1)) {
            take(K::Dot);
            name_part();
        }
    }
    close(k, mark);
}

void Parser::name_part() {
    if (is(TokenKind::QuotedIdentifier)) {
        take(K::QuotedIdentifier);
    } else if (is(TokenKind::Parameter)) {
        take(K::Parameter);
    } else {
        take(K::NakedIdentifier);
    }
}

// Whether name(.name)* ( follows at k.
bool Parser::dotted_function(std::uint32_t k) const {
    std::uint32_t j = k;
    while (has(j) && (is(TokenKind::Word, j) || is(TokenKind::QuotedIdentifier, j))) {
        if (is(TokenKind::LParen, j + 1)) return !outer_join_marker(j + 1);
        if (!is(TokenKind::Dot, j + 1)) return false;
        j += 2;
    }
    return false;
}

void Parser::function_name() {
    const std::size_t mark = open();
    while (has(1) && is(TokenKind::Dot, 1)) {
        name_part();
        take(K::Dot);
    }
    take(K::FunctionNameIdentifier);
    close(K::FunctionName, mark);
}

// name(args) with its trailing WITHIN GROUP, FILTER and OVER.
void Parser::function() {
    const std::size_t mark = open();
    const bool cast = word("CAST") || word("TRY_CAST") || word("SAFE_CAST") || word("CONVERT");
    function_name();
    if (is(TokenKind::LParen)) bracketed([this, cast] { function_arguments(cast); });
    // ClickHouse's parametric aggregates: quantile(0.5)(x).
    if (dialect_ == SqlDialectKind::Clickhouse && is(TokenKind::LParen) &&
        tok().start == tokens_[code_[pos_ - 1]].end) {
        bracketed([this] { function_arguments(false); });
    }
    if (word("WITHIN") && word("GROUP", 1) && is(TokenKind::LParen, 2)) {
        keyword();
        keyword();
        bracketed([this] {
            if (word("ORDER") && word("BY", 1)) order_by_clause();
        });
    }
    if (word("FILTER") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] {
            if (word("WHERE")) expression_clause(K::WhereClause, 1);
        });
    }
    if (word("KEEP") && is(TokenKind::LParen, 1)) {  // Oracle: KEEP (DENSE_RANK FIRST ORDER BY …)
        keyword();
        bracketed([this] {
            while (any_word(0, "DENSE_RANK", "FIRST", "LAST")) keyword();
            if (word("ORDER") && word("BY", 1)) order_by_clause();
        });
    }
    if ((word("IGNORE") || word("RESPECT")) && word("NULLS", 1)) {
        keyword();
        keyword();
    }
    if (word("OVER")) {
        const std::size_t over = open();
        keyword();
        if (is(TokenKind::LParen)) {
            bracketed([this] { window_definition(); });
        } else if (name()) {
            take(K::NakedIdentifier);
        }
        close(K::OverClause, over);
    }
    close(K::Function, mark);
}

void Parser::function_arguments(bool cast) {
    // f(SELECT …) or f((SELECT …)); f((SELECT 1), 2), f((SELECT 1) + 1),
    // cast((SELECT 1) AS int) have expressions.
    const std::uint32_t after = is(TokenKind::LParen) && match_[pos_] != kNone ? match_[pos_] + 1 : kNone;
    const TokenKind next = after < limit_ ? tokens_[code_[after]].kind : TokenKind::Whitespace;
    const bool more = next == TokenKind::Comma || next == TokenKind::Operator || next == TokenKind::Cast ||
                      (cast && after < limit_ && word_at(after, "AS"));
    if (starts_query() && !more) {
        query();
        return;
    }
    while (!at_end()) {
        if (word("DISTINCT") || word("ALL")) keyword();
        if (is(TokenKind::Operator) && text() == "*") {
            take(K::Star);  // count(*): an argument, not the wildcard of a select list
        } else if (!expression()) {
            if (at_end()) break;
            if (is(TokenKind::LParen)) {
                bracketed([this] { loose(); });
            } else {
                take_leaf_as_keyword();
            }
            continue;
        }
        if (word("AS") && cast) {
            keyword();
            data_type();
        } else if (word("ORDER") && word("BY", 1)) {
            order_by_clause();
        } else if (word("USING") && cast) {
            keyword();
            take_leaf();
        }
        while (!at_end() && is(TokenKind::Word) && !name() && !word("CASE") && !word("NOT") && !word("EXISTS")) {
            // FROM, FOR, IN, SEPARATOR, IGNORE NULLS …
            if (word("ORDER") && word("BY", 1)) {
                order_by_clause();
                continue;
            }
            keyword();
        }
        if (is(TokenKind::Comma)) {
            take(K::Comma);
        } else if (!at_end() && !is(TokenKind::Word) && !starts_operand()) {
            // Argument syntax of its own (SUBSTRING(x FROM 1 FOR 2), named
            // arguments, options): taken as it stands.
            if (is(TokenKind::LParen)) {
                bracketed([this] { loose(); });
            } else {
                take_leaf();
            }
        }
    }
}

// The fields of an interval, each with its precision: DAY TO SECOND(2),
// YEAR, 3 HOURS.
void Parser::interval_fields() {
    while (any_word(0, "YEAR", "YEARS", "MONTH", "MONTHS", "DAY", "DAYS", "HOUR", "HOURS", "MINUTE", "MINUTES",
                    "SECOND", "SECONDS", "TO", "WEEK", "WEEKS")) {
        keyword();
        if (is(TokenKind::LParen)) bracketed([this] { expression_list(); });
    }
}

void Parser::data_type() {
    if (at_end() || !(is(TokenKind::Word) || is(TokenKind::QuotedIdentifier))) return;
    const std::size_t mark = open();
    // Only these types take parameters in angle brackets; after any other a
    // "<" compares.
    const bool angled = any_word(0, "ARRAY", "STRUCT", "MAP", "RANGE");
    const bool fields = any_word(0, "ROW", "STRUCT");  // ROW(a int, b varchar)
    const bool interval = word("INTERVAL");
    take(K::DataTypeIdentifier);
    if (interval) interval_fields();  // INTERVAL DAY TO MINUTE, INTERVAL DAY(2) TO SECOND(6)
    while (is(TokenKind::Dot) && is(TokenKind::Word, 1)) {
        take(K::Dot);
        take(K::DataTypeIdentifier);
    }
    // DOUBLE PRECISION, CHARACTER VARYING, TIMESTAMP WITH TIME ZONE …
    while (any_word(0, "PRECISION", "VARYING", "UNSIGNED", "SIGNED", "ZONE", "LOCAL")) take(K::Keyword);
    if (is(TokenKind::LParen) && fields) {
        bracketed([this] {
            while (!at_end()) {
                if ((is(TokenKind::Word) || is(TokenKind::QuotedIdentifier)) &&
                    (is(TokenKind::Word, 1) || is(TokenKind::QuotedIdentifier, 1))) {
                    take(leaf_kind() == K::QuotedIdentifier ? K::QuotedIdentifier : K::NakedIdentifier);
                }
                data_type();
                if (!is(TokenKind::Comma)) break;
                take(K::Comma);
            }
        });
    } else if (is(TokenKind::LParen)) {
        bracketed([this] { expression_list(); });
    }
    if ((word("WITH") || word("WITHOUT")) && word("TIME", 1) && word("ZONE", 2)) {
        keyword();
        keyword();
        keyword();
    }
    while (is(TokenKind::LSquare)) {
        take(K::StartSquareBracket);
        if (is(TokenKind::Number)) take(K::NumericLiteral);
        if (is(TokenKind::RSquare)) take(K::EndSquareBracket);
    }
    if (angled && op("<")) {  // ARRAY<INT64>, STRUCT<a INT64>
        std::size_t angles = 0;
        while (!at_end()) {
            if (op("<")) ++angles;
            if (op(">")) --angles;
            if (op(">>")) angles = angles >= 2 ? angles - 2 : 0;
            if (is(TokenKind::Operator)) {
                take(K::Symbol);  // angle brackets, not comparisons
            } else if (is(TokenKind::Word) && !is(TokenKind::Word, 1) && !is(TokenKind::QuotedIdentifier, 1)) {
                take(K::DataTypeIdentifier);  // a type; a field name is followed by its type
            } else {
                take_leaf();
            }
            if (angles == 0) break;
        }
    }
    close(K::DataType, mark);
}

bool Parser::starts_operand(std::uint32_t k) const {
    switch (kind(k)) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::Parameter:
        case TokenKind::QuotedIdentifier:
        case TokenKind::LParen:
            return true;
        case TokenKind::Word:
            return !reserved(k) || word("CASE", k) || word("NOT", k) || word("EXISTS", k);
        case TokenKind::Operator:
            return text(k) == "-" || text(k) == "+" || text(k) == "~" || text(k) == "*";
        default:
            return false;
    }
}

// A flat expression: operands and operators as siblings, wrapped in an
// Expression node when there is more than one. False when no operand
// starts here. `frame` stops at the words of a window frame.
bool Parser::expression(bool frame) {
    if (at_end()) return false;
    const std::size_t mark = open();
    bool want_operand = true;
    bool between = false;
    std::size_t items = 0;
    while (!at_end() && !pipe_next()) {
        if (want_operand) {
            if (is(TokenKind::Operator) && (text() == "-" || text() == "+" || text() == "~" || text() == "!")) {
                take(K::Symbol);
                ++items;
                continue;
            }
            // Operators of their own: the lexer splits a run it does not
            // know (a @@ b, a <<< b) into pieces, which stay one operator's
            // parts; and prefix operators such as @ x or |/ x.
            const bool piece = items > 0 && tok().start == tokens_[code_[pos_ - 1]].end;
            // PostgreSQL's @? (jsonb path exists): the "?" lexes as a parameter.
            if (piece && is(TokenKind::Parameter) && text() == "?" && tokens_[code_[pos_ - 1]].kind == TokenKind::Operator &&
                text_.substr(tokens_[code_[pos_ - 1]].start, 1) == "@" && starts_operand(1)) {
                take(K::BinaryOperator);
                ++items;
                continue;
            }
            if (is(TokenKind::Operator) && text() != "*" &&
                (piece || (!is_comparison(text()) && text() != "=>" && text() != ":="))) {
                take(piece ? K::BinaryOperator : K::Symbol);
                ++items;
                continue;
            }
            if (word("NOT") || word("PRIOR")) {
                keyword();
                ++items;
                continue;
            }
            if (operator_call()) {  // a prefix operator: OPERATOR(pg_catalog.-) x
                ++items;
                continue;
            }
            if (frame && any_word(0, "PRECEDING", "FOLLOWING", "AND")) break;
            if (!operand()) break;
            ++items;
            postfix();
            want_operand = false;
            continue;
        }
        // An operator, or the end of the expression.
        if (is(TokenKind::Operator)) {
            const std::string_view o = text();
            if (dialect_ == SqlDialectKind::Oracle && (o == "<" || o == ">" || o == "!" || o == "^") && op("=", 1)) {
                take(K::ComparisonOperator);  // Oracle: "< =", "> =", "! =", "^ =" apart
                take(K::Symbol);
            } else if (is_comparison(o)) {
                take(K::ComparisonOperator);
            } else if (o == "*" && !starts_operand(1) && !is(TokenKind::LParen, 1)) {
                break;
            } else {
                take(K::BinaryOperator);
            }
            ++items;
            want_operand = true;
            continue;
        }
        if (is(TokenKind::Word)) {
            if (word("AND") || word("OR")) {
                if (between || frame) {
                    if (frame) break;
                    keyword();
                    between = false;
                } else {
                    take(K::BinaryOperator);
                }
                ++items;
                want_operand = true;
                continue;
            }
            // Oracle's nested-table operators: a MULTISET UNION [ALL | DISTINCT] b.
            if (dialect_ == SqlDialectKind::Oracle && word("MULTISET") &&
                any_word(1, "UNION", "EXCEPT", "INTERSECT")) {
                take(K::BinaryOperator);
                keyword();
                if (word("ALL") || word("DISTINCT")) keyword();
                ++items;
                want_operand = true;
                continue;
            }
            // DB2's labelled durations: CURRENT DATE - 1 DAYS.
            if (dialect_ == SqlDialectKind::Db2 &&
                any_word(0, "YEAR", "YEARS", "MONTH", "MONTHS", "DAY", "DAYS", "HOUR", "HOURS", "MINUTE", "MINUTES",
                         "SECOND", "SECONDS", "MICROSECOND", "MICROSECONDS")) {
                keyword();
                ++items;
                continue;
            }
            if (operator_call()) {  // a OPERATOR(pg_catalog.+) b
                ++items;
                want_operand = true;
                continue;
            }
            if (word("XOR") || word("DIV") || word("MOD")) {
                take(K::BinaryOperator);
                ++items;
                want_operand = true;
                continue;
            }
            if (word("NOT") && any_word(1, "IN", "LIKE", "ILIKE", "BETWEEN", "SIMILAR", "REGEXP", "RLIKE", "GLOB")) {
                keyword();
                ++items;
                continue;
            }
            if (word("IS")) {
                keyword();
                opt("NOT");
                if (word("DISTINCT") && word("FROM", 1)) {
                    keyword();
                    keyword();
                    want_operand = true;
                } else if (word("NULL")) {
                    take(K::NullLiteral);
                } else if (word("TRUE") || word("FALSE")) {
                    take(K::BooleanLiteral);
                } else if (word("JSON")) {
                    // IS JSON [VALUE | SCALAR | ARRAY | OBJECT] [WITH | WITHOUT UNIQUE [KEYS]]
                    keyword();
                    if (any_word(0, "VALUE", "SCALAR", "ARRAY", "OBJECT")) keyword();
                    if (any_word(0, "WITH", "WITHOUT") && word("UNIQUE", 1)) {
                        keyword();
                        keyword();
                        opt("KEYS");
                    }
                } else if (word("UNKNOWN") || word("DOCUMENT")) {
                    keyword();
                } else if (word("NORMALIZED") || (any_word(0, "NFC", "NFD", "NFKC", "NFKD") && word("NORMALIZED", 1))) {
                    if (!word("NORMALIZED")) keyword();  // IS [NOT] [NFC | NFD | NFKC | NFKD] NORMALIZED
                    keyword();
                } else {
                    want_operand = true;
                }
                items += 2;
                continue;
            }
            if (word("ISNULL") || word("NOTNULL")) {
                keyword();
                ++items;
                continue;
            }
            if (word("IN") || word("LIKE") || word("ILIKE") || word("BETWEEN") || word("REGEXP") || word("RLIKE") ||
                word("GLOB") || word("MATCH") || word("ESCAPE") || word("OVERLAPS") ||
                (word("SIMILAR") && word("TO", 1)) || (word("AT") && word("TIME", 1))) {
                const bool range = word("BETWEEN");
                between = between || range;
                const bool similar = word("SIMILAR");
                const bool at_time = word("AT");
                keyword();
                if (similar || (range && any_word(0, "SYMMETRIC", "ASYMMETRIC"))) keyword();
                if (at_time) {
                    keyword();
                    opt("ZONE");
                }
                if ((word("ANY") || word("ALL") || word("SOME")) && is(TokenKind::LParen, 1)) keyword();
                ++items;
                want_operand = true;
                continue;
            }
            if (word("COLLATE")) {
                keyword();
                if (name() && is(TokenKind::Dot, 1)) {
                    reference(K::ObjectReference);  // a collation in a schema: s.english
                } else if (!at_end()) {
                    take_leaf();
                }
                items += 2;
                continue;
            }
        }
        if (is(TokenKind::Parameter) && text() == "?") {  // jsonb ? 'key': an operator here
            take(K::BinaryOperator);
            ++items;
            want_operand = true;
            continue;
        }
        if (is(TokenKind::Cast)) {  // after a postfix-less operand: handled in postfix
            postfix();
            continue;
        }
        break;
    }
    if (items == 0) {
        pending_.resize(mark);
        return false;
    }
    if (pending_.size() - mark > 1) close(K::Expression, mark);
    return true;
}

// PostgreSQL's OPERATOR(schema.op), an operator named with its schema.
bool Parser::operator_call() {
    if (dialect_ != SqlDialectKind::Postgres || !word("OPERATOR") || !is(TokenKind::LParen, 1)) return false;
    const std::size_t mark = open();
    keyword();
    bracketed([this] {
        while (!at_end()) take_leaf();
    });
    close(K::BinaryOperator, mark);
    return true;
}

// :: type, [index], and the like, after an operand.
void Parser::postfix() {
    while (!at_end()) {
        if (is(TokenKind::Cast)) {
            // The operand before is the last segment pushed.
            const std::size_t mark = pending_.size() - 1;
            take(K::CastingOperator);
            data_type();
            close(K::CastExpression, mark);
        } else if (is(TokenKind::Dot) && (is(TokenKind::Word, 1) || is(TokenKind::QuotedIdentifier, 1) || op("*", 1))) {
            // (composite).field
            take(K::Dot);
            if (is(TokenKind::Operator)) {
                take(K::Star);
            } else {
                name_part();
            }
        } else if (dialect_ == SqlDialectKind::Snowflake && is(TokenKind::Parameter) && text().starts_with(":") &&
                   tok().start == tokens_[code_[pos_ - 1]].end) {
            take(K::Symbol);  // Snowflake: a path into a semi-structured value, raw:foo
        } else if (outer_join_marker(0)) {  // Oracle's b.id(+)
            take(K::StartBracket);
            take(K::Symbol);
            take(K::EndBracket);
        } else if (is(TokenKind::LSquare)) {
            square_bracketed(
                [this] {
                    while (!at_end() && !is(TokenKind::RSquare)) {
                        if (!expression()) {
                            if (is(TokenKind::RSquare) || at_end()) break;
                            take_leaf();
                        }
                    }
                },
                K::ArrayAccessor);
        } else {
            return;
        }
    }
}

bool Parser::operand() {
    switch (kind()) {
        case TokenKind::Number: take(K::NumericLiteral); return true;
        case TokenKind::String:
            take(K::QuotedLiteral);
            // Adjacent literals are one: in MySQL after any space, elsewhere
            // only across a line break with nothing but white space between
            // ('a'⏎'b'); T-SQL and SQLite read the second as an alias.
            while (is(TokenKind::String) && dialect_ != SqlDialectKind::Tsql && dialect_ != SqlDialectKind::Sqlite &&
                   text_[tok().start] == '\'' && !statement_word_next(0) && literal_continues()) {
                take(K::QuotedLiteral);
            }
            if (word("UESCAPE") && is(TokenKind::String, 1)) {  // U&'d!0061t' UESCAPE '!'
                keyword();
                take(K::QuotedLiteral);
            }
            return true;
        case TokenKind::Parameter:
            if (is(TokenKind::Dot, 1)) {
                reference(K::ColumnReference);
            } else {
                take(K::Parameter);
            }
            return true;
        case TokenKind::LParen:
            if (starts_query(1)) {
                bracketed([this] { query(); });
            } else {
                bracketed([this] {
                    expression_list();
                });
            }
            return true;
        case TokenKind::QuotedIdentifier:
            if (dotted_function(0)) {
                function();
            } else {
                column_or_wildcard();
            }
            return true;
        case TokenKind::Operator:
            if (text() == "*") {
                const std::size_t w = open();
                const std::size_t id = open();
                take(K::Star);
                close(K::WildcardIdentifier, id);
                wildcard_modifiers();
                close(K::WildcardExpression, w);
                return true;
            }
            return false;
        case TokenKind::LSquare:  // an array literal
            square_bracketed([this] { expression_list(); }, K::Bracketed);
            return true;
        case TokenKind::Word: break;
        default: return false;
    }
    if (word("NULL")) {
        take(K::NullLiteral);
        return true;
    }
    if (word("TRUE") || word("FALSE")) {
        take(K::BooleanLiteral);
        return true;
    }
    if (word("CASE")) {
        case_expression();
        return true;
    }
    // DB2's special registers: CURRENT DATE, CURRENT TIMESTAMP …
    if (dialect_ == SqlDialectKind::Db2 && word("CURRENT") &&
        any_word(1, "DATE", "TIME", "TIMESTAMP", "TIMEZONE", "SCHEMA", "SERVER", "PATH", "USER")) {
        keyword();
        keyword();
        return true;
    }
    // T-SQL: NEXT VALUE FOR seq [OVER (ORDER BY …)].
    if (word("NEXT") && word("VALUE", 1) && word("FOR", 2) && !line_break(2)) {
        keyword();
        keyword();
        keyword();
        if (!at_end() && (name() || is(TokenKind::Word))) reference(K::ObjectReference);
        if (word("OVER") && is(TokenKind::LParen, 1)) {
            const std::size_t over = open();
            keyword();
            bracketed([this] { window_definition(); });
            close(K::OverClause, over);
        }
        return true;
    }
    if (word("EXISTS") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { query(); });
        return true;
    }
    if ((word("ANY") || word("ALL") || word("SOME")) && is(TokenKind::LParen, 1)) {
        keyword();
        operand();
        return true;
    }
    if (word("INTERVAL") && (is(TokenKind::String, 1) || is(TokenKind::Number, 1))) {
        keyword();
        take_leaf();
        interval_fields();
        return true;
    }
    if (any_word(0, "DATE", "TIME", "TIMESTAMP", "TIMESTAMPTZ", "DATETIME") && is(TokenKind::String, 1)) {
        keyword();
        take(K::QuotedLiteral);
        return true;
    }
    if (const std::uint32_t n = typed_literal_type(); n > 0) {  // int2 '2', timestamp(2) with time zone '…'
        take(K::DataTypeIdentifier);
        if (is(TokenKind::LParen)) bracketed([this] { expression_list(); });
        while (!is(TokenKind::String)) keyword();
        take(K::QuotedLiteral);
        return true;
    }
    if ((word("ARRAY") || word("STRUCT")) && op("<", 1)) {  // ARRAY<INT64>[1, 2]
        data_type();
        if (is(TokenKind::LSquare) || is(TokenKind::LParen)) operand();
        return true;
    }
    if (word("ARRAY") && (is(TokenKind::LSquare, 1) || is(TokenKind::LParen, 1))) {
        keyword();
        operand();
        return true;
    }
    // PostgreSQL's COLLATION FOR (expression): the collation of a value.
    if (dialect_ == SqlDialectKind::Postgres && word("COLLATION") && word("FOR", 1) && is(TokenKind::LParen, 2)) {
        keyword();
        keyword();
        bracketed([this] { expression(); });
        return true;
    }
    // LEFT (s, n) and RIGHT (s, n) are calls, though the words are reserved
    // for joins; PostgreSQL does not reserve SET, a function may be so named.
    if ((any_word(0, "LEFT", "RIGHT") || (dialect_ == SqlDialectKind::Postgres && word("SET"))) &&
        is(TokenKind::LParen, 1)) {
        function();
        return true;
    }
    if (reserved() && !(word("AS", 1) && name(2))) return false;  // a reserved word as a column: limit AS l
    if (dotted_function(0)) {
        function();
        return true;
    }
    column_or_wildcard();
    return true;
}

// Whether the string literal here continues the one before it.
bool Parser::literal_continues() const {
    if (dialect_ == SqlDialectKind::Mysql) return true;
    const std::string_view between = text_.substr(tokens_[code_[pos_ - 1]].end, tok().start - tokens_[code_[pos_ - 1]].end);
    return between.find('\n') != std::string_view::npos && between.find_first_not_of(" \t\r\n\f") == std::string_view::npos;
}

// The number of tokens of a type name that a string follows here (a typed
// literal such as point '(1,2)'), or 0. Where a string after an expression
// may be its alias, only the multi-word names count. PostgreSQL reads any
// name, with or without modifiers in brackets, before a string as a type
// (widget '(0,0,1)', timestamp(2) without time zone 'now', char(20) 'x'):
// no string stands there otherwise.
std::uint32_t Parser::typed_literal_type() const {
    static constexpr std::string_view kTypes[] = {
    "BIGDECIMAL", "BIGINT", "BIGNUMERIC", "BIT", "BOOL", "BOOLEAN", "BOX", "BPCHAR", "BYTEA", "CHAR", "CHARACTER", "CIDR", "CIRCLE", "CUBE",
    "DATERANGE", "DECIMAL", "FLOAT", "FLOAT4", "FLOAT8", "HSTORE", "INET", "INT", "INT2", "INT4", "INT4MULTIRANGE",
    "INT4RANGE", "INT8", "INT8MULTIRANGE", "INT8RANGE", "INTEGER", "JSON", "JSONB", "JSONPATH", "LINE", "LQUERY",
    "LSEG", "LTREE", "MACADDR", "MACADDR8", "MONEY", "NAME", "NUMERIC", "NUMMULTIRANGE", "NUMRANGE", "OID", "PATH",
    "PG_LSN", "POINT", "POLYGON", "REAL", "REGCLASS", "REGCONFIG", "REGPROC", "REGPROCEDURE", "REGTYPE", "SEG",
    "SMALLINT", "TEXT", "TID", "TIMETZ", "TSMULTIRANGE", "TSQUERY", "TSRANGE", "TSTZMULTIRANGE", "TSTZRANGE",
    "TSVECTOR", "TXID_SNAPSHOT", "UUID", "VARBIT", "VARCHAR", "XID", "XML",
    };
    const bool postgres = dialect_ == SqlDialectKind::Postgres;
    std::uint32_t n = 0;
    if (postgres && is(TokenKind::Word) && is(TokenKind::LParen, 1) && !reserved() && match_[pos_ + 1] < limit_) {
        n = match_[pos_ + 1] - pos_ + 1;
    } else if ((word("DOUBLE") && word("PRECISION", 1)) || (any_word(0, "CHARACTER", "BIT") && word("VARYING", 1))) {
        n = 2;
    } else if (is(TokenKind::Word)) {
        std::array<char, 24> buf;
        std::string_view up;
        n = 1;
        if (!upper_word(text(), buf, up) ||
            !((config_.typed_literals && std::binary_search(std::begin(kTypes), std::end(kTypes), up)) ||
              (postgres && !is_keyword_upper(up)) || up == "TIMESTAMP" || up == "TIME")) {
            n = 0;
        }
    }
    if (n > 0 && any_word(0, "TIMESTAMP", "TIME") && any_word(n, "WITH", "WITHOUT") && word("TIME", n + 1) &&
        word("ZONE", n + 2)) {
        n += 3;
    }
    return n > 0 && is(TokenKind::String, n) ? n : 0;
}

// a, t.a, s.t.a, or t.* as a wildcard.
void Parser::column_or_wildcard() {
    // Find whether the chain ends in ".*".
    std::uint32_t j = 0;
    while (is(TokenKind::Dot, j + 1) && (is(TokenKind::Word, j + 2) || is(TokenKind::QuotedIdentifier, j + 2))) j += 2;
    if (is(TokenKind::Dot, j + 1) && op("*", j + 2)) {
        const std::size_t w = open();
        const std::size_t id = open();
        for (std::uint32_t i = 0; i <= j; i += 2) {
            name_part();
            take(K::Dot);
        }
        take(K::Star);
        close(K::WildcardIdentifier, id);
        wildcard_modifiers();
        close(K::WildcardExpression, w);
        return;
    }
    reference(K::ColumnReference);
}

// Expressions, each with its alias, separated by commas.
void Parser::aliased_expressions() {
    while (!at_end() && expression()) {
        alias();
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

// After a star: * EXCEPT (a), * REPLACE (x AS a), * EXCLUDE a, * RENAME a AS b.
void Parser::wildcard_modifiers() {
    const auto items = [this] { aliased_expressions(); };
    while (!at_end()) {
        if ((word("EXCEPT") || word("REPLACE")) && is(TokenKind::LParen, 1)) {
            keyword();
            bracketed(items);
        } else if ((word("EXCLUDE") || word("RENAME")) && (is(TokenKind::LParen, 1) || name(1))) {
            keyword();
            if (is(TokenKind::LParen)) {
                bracketed(items);
            } else {
                reference(K::ColumnReference);
                alias();
            }
        } else {
            return;
        }
    }
}

void Parser::case_expression() {
    Level level(*this);
    if (failed_) return;
    const std::size_t mark = open();
    keyword();
    if (!word("WHEN")) expression();
    while (!at_end() && word("WHEN")) {
        const std::size_t w = open();
        keyword();
        expression();
        if (opt("THEN")) expression();
        close(K::WhenClause, w);
    }
    if (word("ELSE")) {
        const std::size_t e = open();
        keyword();
        expression();
        close(K::ElseClause, e);
    }
    if (word("END")) keyword();
    close(K::CaseExpression, mark);
}

}  // namespace zarnu_sql::parsing
