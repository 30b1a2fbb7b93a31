#include "languages/sql/parser_internal.hpp"

namespace zarnu_sql::parsing {

// ---- queries ----------------------------------------------------------
bool Parser::set_operator_next() const {
    // BigQuery: FULL | LEFT | INNER [OUTER] UNION … matches columns by name.
    if (dialect_ == SqlDialectKind::Bigquery && any_word(0, "FULL", "LEFT", "INNER")) {
        const std::uint32_t k = word("OUTER", 1) ? 2 : 1;
        return any_word(k, "UNION", "INTERSECT", "EXCEPT");
    }
    // MINUS only before a query (a column may be named minus).
    // PostgreSQL has no MINUS.
    return word("UNION") || word("INTERSECT") || word("EXCEPT") ||
           (word("MINUS") && dialect_ != SqlDialectKind::Postgres &&
            (starts_query(1) || is(TokenKind::LParen, 1) || any_word(1, "ALL", "DISTINCT")));
}

// BigQuery's pipe operator, "|>".
bool Parser::pipe_next() const {
    return dialect_ == SqlDialectKind::Bigquery && op("|") && op(">", 1) && tokens_[code_[pos_ + 1]].start == tok().end;
}

// The pipe operators after a query: |> WHERE …, |> SELECT …, |> AGGREGATE …
// GROUP BY …, |> JOIN …, |> ORDER BY …, |> LIMIT …, |> UNION ALL (…), and
// the other operators (AS, CALL, WINDOW …) loosely. Text that no operator
// takes is left to the statement, which makes it unparsable.
void Parser::pipe_operators() {
    while (!at_end() && pipe_next()) {
        const std::size_t mark = open();
        take(K::Symbol);
        take(K::Symbol);
        if (word("WHERE")) {
            expression_clause(K::WhereClause, 1);
        } else if (word("SELECT")) {
            select_clause();
        } else if (any_word(0, "EXTEND", "AGGREGATE", "DROP", "RENAME") || (word("SET") && name(1))) {
            keyword();
            aliased_expressions();
            if (word("GROUP") && word("BY", 1)) group_by_clause();
        } else if (word("ORDER") && word("BY", 1)) {
            order_by_clause();
        } else if (word("LIMIT")) {
            limit_clause();
        } else if (join_start()) {
            join_clause();
        } else if (set_operator_next()) {
            const std::size_t op_mark = open();
            while (!any_word(0, "UNION", "INTERSECT", "EXCEPT")) keyword();
            keyword();
            if (word("ALL") || word("DISTINCT")) keyword();
            close(K::SetOperator, op_mark);
            while (!at_end() && is(TokenKind::LParen)) {
                bracketed([this] { query(); });
                if (!is(TokenKind::Comma)) break;
                take(K::Comma);
            }
        } else if (any_word(0, "AS", "CALL", "WINDOW", "DISTINCT", "TABLESAMPLE", "PIVOT", "UNPIVOT", "ASSERT",
                            "WITH", "LOG", "MATCH_RECOGNIZE")) {
            while (!at_end() && !pipe_next() && !statement_ends_here()) loose_item();
        }
        close(K::Expression, mark);
    }
}

// A query: query terms joined by set operators.
void Parser::query() {
    if (failed_) return;
    const std::size_t mark = open();
    query_term();
    bool set = false;
    while (!at_end() && set_operator_next()) {
        set = true;
        const std::size_t op_mark = open();
        while (any_word(0, "FULL", "LEFT", "INNER", "OUTER")) keyword();
        keyword();
        if (word("ALL") || word("DISTINCT")) keyword();
        if (word("BY") && word("NAME", 1)) {
            keyword();
            keyword();
        }
        // BigQuery: [STRICT] CORRESPONDING
        if (word("STRICT") && word("CORRESPONDING", 1)) keyword();
        opt("CORRESPONDING");
        close(K::SetOperator, op_mark);
        // The columns matched: BY NAME ON (a, b), CORRESPONDING BY (a, b).
        if (dialect_ == SqlDialectKind::Bigquery && any_word(0, "ON", "BY") && is(TokenKind::LParen, 1)) {
            keyword();
            bracketed([this] { name_list(K::ColumnReference); });
        }
        if (!query_term()) break;
    }
    if (set) {
        order_by_and_limit();
        pipe_operators();
        close(K::SetExpression, mark);
    }
    pipe_operators();
}

bool Parser::query_term() {
    if (word("SELECT")) {
        select_statement();
        return true;
    }
    if (pivot_statement_next(0)) {
        pivot_statement();
        return true;
    }
    // BigQuery's pipe syntax may start a query with FROM.
    if (dialect_ == SqlDialectKind::Bigquery && word("FROM")) {
        const std::size_t mark = open();
        from_clause();
        pipe_operators();
        close(K::SelectStatement, mark);
        return true;
    }
    // PostgreSQL's TABLE t, short for SELECT * FROM t.
    if (dialect_ == SqlDialectKind::Postgres && word("TABLE") && name(1)) {
        const std::size_t mark = open();
        keyword();
        from_element();
        order_by_and_limit();  // TABLE t ORDER BY 1 LIMIT 1
        close(K::SelectStatement, mark);
        return true;
    }
    if (word("VALUES")) {
        values_clause();
        order_by_and_limit();  // VALUES (1), (2) ORDER BY 1 LIMIT 1
        return true;
    }
    if (word("WITH")) return with_compound();
    if (is(TokenKind::LParen)) {
        bracketed([this] { query(); });
        return true;
    }
    return false;
}

bool Parser::starts_query(std::uint32_t k) const {
    if (word("SELECT", k) || word("VALUES", k) || pivot_statement_next(k)) return true;
    // BigQuery: (FROM t |> …), a pipe query in brackets.
    if (dialect_ == SqlDialectKind::Bigquery && k > 0 && word("FROM", k) && is(TokenKind::LParen, k - 1)) return true;
    if (dialect_ == SqlDialectKind::Postgres && word("TABLE", k) && name(k + 1)) return true;  // TABLE t
    // WITH that opens common table expressions, not an option (WITH
    // CONNECTION c, WITH SYSTEM VERSIONING, WITH (…)).
    if (word("WITH", k)) {
        if (any_word(k + 1, "RECURSIVE", "XMLNAMESPACES")) return true;
        if (!name(k + 1)) return false;
        std::uint32_t as = k + 2;
        if (is(TokenKind::LParen, as)) {
            if (match_[pos_ + as] == kNone) return false;
            as = match_[pos_ + as] + 1 - pos_;
        }
        return word("AS", as);
    }
    // (((SELECT …: the first token after the run of "(" decides; but in
    // ((SELECT 1), (SELECT 2)) and ((SELECT a)::text[]) the outer bracket
    // holds a list or an expression.
    if (!is(TokenKind::LParen, k)) return false;
    if (k > 0 && is(TokenKind::LParen, k - 1) && match_[pos_ + k] != kNone && match_[pos_ + k] + 1 < limit_) {
        const TokenKind after = tokens_[code_[match_[pos_ + k] + 1]].kind;
        if (after == TokenKind::Comma || after == TokenKind::Cast || after == TokenKind::Operator) return false;
    }
    const std::uint32_t j = after_parens_[pos_ + k];
    return j < limit_ && (word_at(j, "SELECT") || word_at(j, "WITH") ||
                          (dialect_ == SqlDialectKind::Bigquery && word_at(j, "FROM")) ||
                          (j > pos_ && pivot_statement_next(j - pos_)) ||
                          (dialect_ == SqlDialectKind::Postgres && word_at(j, "TABLE") && j + 1 < limit_ &&
                           tokens_[code_[j + 1]].kind != TokenKind::LParen && !word_at(j + 1, "AS")));
}

// DuckDB's PIVOT and UNPIVOT statements, read as PostgreSQL or ANSI SQL:
// PIVOT t ON cols [IN (…)] USING agg [AS a], … [GROUP BY …], and
// UNPIVOT t ON cols INTO NAME n VALUE v, ….
bool Parser::pivot_statement_next(std::uint32_t k) const {
    return (dialect_ == SqlDialectKind::Postgres || dialect_ == SqlDialectKind::Ansi) &&
           any_word(k, "PIVOT", "UNPIVOT", "PIVOT_WIDER", "PIVOT_LONGER") &&
           ((is(TokenKind::Word, k + 1) && !reserved(k + 1)) || is(TokenKind::QuotedIdentifier, k + 1) ||
            is(TokenKind::LParen, k + 1));
}

void Parser::pivot_statement() {
    const std::size_t mark = open();
    keyword();
    from_element();
    while (!at_end()) {
        if (any_word(0, "ON", "USING")) {
            keyword();
            aliased_expressions();
        } else if (word("INTO") && word("NAME", 1)) {
            keyword();
            keyword();
            if (!at_end()) take(K::NakedIdentifier);
            if (opt("VALUE")) name_list(K::NakedIdentifier);
        } else if (word("GROUP") && word("BY", 1)) {
            group_by_clause();
        } else {
            break;
        }
    }
    order_by_and_limit();
    close(K::SelectStatement, mark);
}

void Parser::values_clause() {
    const std::size_t mark = open();
    keyword();
    while (!at_end()) {
        if (is(TokenKind::LParen)) {
            bracketed([this] { expression_list(); });
        } else if (word("ROW") && is(TokenKind::LParen, 1)) {
            keyword();
            bracketed([this] { expression_list(); });
        } else if (!expression()) {
            break;
        }
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
    close(K::ValuesClause, mark);
}

bool Parser::with_compound() {
    Level level(*this);
    if (failed_) return false;
    const std::size_t mark = open();
    keyword();
    opt("RECURSIVE");
    while (!at_end() && name()) {
        const std::size_t cte = open();
        take(leaf_kind() == K::QuotedIdentifier ? K::QuotedIdentifier : K::NakedIdentifier);
        if (is(TokenKind::LParen)) bracketed([this] { name_list(K::ColumnReference); });
        if (!opt("AS")) {
            close(K::CommonTableExpression, cte);
            break;
        }
        if (word("NOT") && word("MATERIALIZED", 1)) {
            keyword();
            keyword();
        }
        opt("MATERIALIZED");
        if (is(TokenKind::LParen)) bracketed([this] {
                if (!statement_body()) unparsable_rest();
            });
        cte_search_cycle();
        close(K::CommonTableExpression, cte);
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
    // The statement that uses them (also when it starts a line).
    if (!failed_) {
        if (word("SELECT") || word("VALUES") || is(TokenKind::LParen)) {
            query();
        } else if (word("INSERT")) {
            insert();
        } else if (word("UPDATE")) {
            update();
        } else if (word("DELETE")) {
            delete_();
        } else if (word("MERGE")) {
            merge();
        }
    }
    close(K::WithCompoundStatement, mark);
    return true;
}

// PostgreSQL's SEARCH { DEPTH | BREADTH } FIRST BY cols SET col and
// CYCLE cols SET col [TO v DEFAULT d] USING col after a recursive CTE.
void Parser::cte_search_cycle() {
    while (!at_end()) {
        if (word("SEARCH") && any_word(1, "DEPTH", "BREADTH") && word("FIRST", 2) && word("BY", 3)) {
            keyword();
            keyword();
            keyword();
            keyword();
        } else if (word("CYCLE") && name(1)) {
            keyword();
        } else {
            return;
        }
        name_list(K::ColumnReference);
        if (!word("SET") || !name(1)) return;
        keyword();
        take(K::NakedIdentifier);
        if (word("TO")) {
            keyword();
            expression();
            if (opt("DEFAULT")) expression();
        }
        if (word("USING") && name(1)) {
            keyword();
            take(K::NakedIdentifier);
        }
    }
}

bool Parser::clause_start() const {
    return word("FROM") || word("WHERE") || word("GROUP") || word("HAVING") || word("ORDER") || word("LIMIT") ||
           word("QUALIFY") || word("WINDOW") || set_operator_next() || word("OFFSET") || word("FETCH") ||
           word("INTO") || word("CONNECT") || word("UNION");
}

// INTO a new table, MySQL's INTO OUTFILE 'f' … / DUMPFILE 'f', or INTO
// variables.
void Parser::into_clause() {
    const std::size_t into = open();
    if (bulk_collect_next()) {
        keyword();
        keyword();
    }
    keyword();
    if (any_word(0, "OUTFILE", "DUMPFILE")) {
        keyword();
        while (is(TokenKind::String) ||
               any_word(0, "CHARACTER", "SET", "FIELDS", "COLUMNS", "LINES", "TERMINATED", "ENCLOSED", "OPTIONALLY",
                        "ESCAPED", "STARTING", "BY")) {
            take_leaf_as_keyword();
        }
        close(K::IntoClause, into);
        return;
    }
    opt("TEMPORARY");
    opt("TEMP");
    opt("UNLOGGED");
    opt("TABLE");
    if (!at_end() && (name() || is(TokenKind::Parameter))) reference(K::TableReference);
    while (is(TokenKind::Comma) && (is(TokenKind::Parameter, 1) || name(1))) {  // INTO @a, @b or INTO a, b
        take(K::Comma);
        if (is(TokenKind::Parameter)) {
            take(K::Parameter);
        } else {
            reference(K::ObjectReference);
        }
    }
    close(K::IntoClause, into);
}

// Oracle's BULK COLLECT INTO, which fills collections.
bool Parser::bulk_collect_next() const {
    return dialect_ == SqlDialectKind::Oracle && word("BULK") && word("COLLECT", 1) && word("INTO", 2);
}

void Parser::select_statement() {
    const std::size_t mark = open();
    select_clause();
    if (word("INTO") || bulk_collect_next()) into_clause();
    if (word("FROM")) from_clause();
    // ClickHouse's PREWHERE filters before the other columns are read.
    if (dialect_ == SqlDialectKind::Clickhouse && word("PREWHERE")) expression_clause(K::Expression, 1);
    if (word("WHERE")) expression_clause(K::WhereClause, 1);
    // A hierarchy: START WITH and CONNECT BY, in either order.
    for (int i = 0; i < 2; ++i) {
        if (word("START") && word("WITH", 1)) expression_clause(K::Expression, 2);
        if (word("CONNECT") && word("BY", 1)) {
            const std::size_t c = open();
            keyword();
            keyword();
            opt("NOCYCLE");
            expression();
            close(K::Expression, c);
        }
    }
    if (word("GROUP") && word("BY", 1)) group_by_clause();
    if (word("HAVING")) expression_clause(K::HavingClause, 1);
    if (word("WINDOW")) window_clause();
    if (word("QUALIFY")) expression_clause(K::QualifyClause, 1);
    order_by_and_limit();
    if (word("INTO") && (any_word(1, "OUTFILE", "DUMPFILE") || is(TokenKind::Parameter, 1))) into_clause();  // MySQL: at the end
    pipe_operators();
    close(K::SelectStatement, mark);
}

void Parser::order_by_and_limit() {
    // Spark and Hive: CLUSTER BY, DISTRIBUTE BY, SORT BY.
    while (any_word(0, "CLUSTER", "DISTRIBUTE", "SORT") && word("BY", 1)) {
        const std::size_t m = open();
        keyword();
        keyword();
        order_items();
        close(K::Expression, m);
    }
    if (word("ORDER") && (word("BY", 1) || order_siblings())) order_by_clause();
    if (word("LIMIT") || word("OFFSET") || word("FETCH")) limit_clause();
    clickhouse_query_tail();
    if (word("FOR") && any_word(1, "UPDATE", "SHARE", "NO", "KEY", "READ", "XML", "JSON", "BROWSE")) {
        const std::size_t m = open();
        while (!at_end() && !is(TokenKind::Semicolon) && !is(TokenKind::RParen) && !set_operator_next() &&
               !statement_ends_here()) {
            if (is(TokenKind::LParen)) {  // FOR XML PATH ('row'), ROOT ('rows'), TYPE
                bracketed([this] { loose(); });
            } else {
                take_leaf();
            }
        }
        close(K::Expression, m);
    }
    query_hints();
    // DB2's isolation clause: WITH UR | CS | RS | RR.
    if (dialect_ == SqlDialectKind::Db2 && word("WITH") && any_word(1, "UR", "CS", "RS", "RR")) {
        keyword();
        keyword();
    }
}

// MySQL's further SELECT options: SQL_NO_CACHE, DISTINCTROW and the like.
bool Parser::mysql_select_option() const {
    return dialect_ == SqlDialectKind::Mysql &&
           any_word(0, "SQL_NO_CACHE", "SQL_CACHE", "SQL_BUFFER_RESULT", "SQL_SMALL_RESULT", "SQL_BIG_RESULT",
                    "DISTINCTROW");
}

// T-SQL's OPTION (RECOMPILE, MAXDOP 2 …) at the end of a statement.
void Parser::query_hints() {
    if (dialect_ == SqlDialectKind::Tsql && word("OPTION") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { loose(); });
    }
}

void Parser::select_clause() {
    const std::size_t mark = open();
    keyword();
    if (word("DISTINCT") || word("ALL") || word("TOP") || word("AS") || word("STRAIGHT_JOIN") ||
        word("SQL_CALC_FOUND_ROWS") || word("HIGH_PRIORITY") || mysql_select_option()) {
        const std::size_t mod = open();
        while (word("DISTINCT") || word("ALL") || word("TOP") || word("STRAIGHT_JOIN") ||
               word("SQL_CALC_FOUND_ROWS") || word("HIGH_PRIORITY") || mysql_select_option() ||
               (word("AS") && any_word(1, "STRUCT", "VALUE"))) {
            const bool top = word("TOP");
            const bool distinct = word("DISTINCT");
            keyword();
            if (word("STRUCT") || word("VALUE")) keyword();
            if (distinct && word("ON") && is(TokenKind::LParen, 1)) {
                keyword();
                bracketed([this] { expression_list(); });
            }
            if (top) {
                if (is(TokenKind::LParen)) {
                    bracketed([this] { expression(); });
                } else if (is(TokenKind::Number) || is(TokenKind::Parameter)) {
                    take_leaf();
                }
                opt("PERCENT");
                if (word("WITH") && word("TIES", 1)) {
                    keyword();
                    keyword();
                }
            }
        }
        close(K::SelectClauseModifier, mod);
    }
    select_items();
    close(K::SelectClause, mark);
}

// [AS] name, with an optional column list.
bool Parser::alias(bool column_list) {
    // After AS a reserved word names too (AS cross), unless it starts a
    // clause or a query.
    const bool as = word("AS") && (name(1) || is(TokenKind::String, 1) ||
                                   (is(TokenKind::Word, 1) && !statement_word_next(1) &&
                                    !any_word(1, "SELECT", "FROM", "WHERE", "WITH", "VALUES", "SET", "ON", "USING",
                                              "AS", "GROUP", "ORDER", "UNION", "EXCEPT", "INTERSECT", "JOIN")));
    if (!as && !name()) return false;
    // A statement word first on its line starts the next statement (the
    // ";" left out), it names nothing.
    if (!as && next_statement_on_line()) return false;
    if (!as && ((word("START") && word("WITH", 1)) || word("NULL") || word("TRUE") || word("FALSE"))) return false;
    if (!as && any_word(0, "CLUSTER", "DISTRIBUTE", "SORT") && word("BY", 1)) return false;
    // Clauses that start with a word that is no reserved one.
    if (!as && (clickhouse_tail_next() || (dialect_ == SqlDialectKind::Clickhouse && word("PREWHERE")) ||
                bulk_collect_next() || sample_next())) {
        return false;
    }
    const std::size_t mark = open();
    if (as) keyword();
    take(is(TokenKind::String) ? K::QuotedLiteral : leaf_kind() == K::QuotedIdentifier ? K::QuotedIdentifier
                                                                                    : K::NakedIdentifier);
    if (column_list && is(TokenKind::LParen)) bracketed([this] {
            name_list(K::NakedIdentifier);
            loose();  // column types of a record-returning function
        });
    close(K::AliasExpression, mark);
    return true;
}

void Parser::expression_clause(SegmentKind k, int keywords) {
    const std::size_t mark = open();
    for (int i = 0; i < keywords; ++i) keyword();
    expression();
    close(k, mark);
}

// ---- FROM and joins ----------------------------------------------------
void Parser::from_clause() {
    const std::size_t mark = open();
    const std::size_t aliases = from_aliases_.size();
    keyword();
    ++from_clauses_;
    from_expressions();
    --from_clauses_;
    from_aliases_.resize(aliases);
    close(K::FromClause, mark);
}

// Databricks' STREAM before a table or a table function: the rows as a
// stream (Spark SQL's grammar here).
bool Parser::stream_prefix(std::uint32_t k) const {
    return dialect_ == SqlDialectKind::Sparksql && word("STREAM", k) && name(k + 1) &&
           (is(TokenKind::LParen, k + 2) || is(TokenKind::Dot, k + 2));
}

// Redshift and BigQuery: whether the dotted name here starts with an alias
// (or unaliased table name) of an enclosing FROM clause, so that it
// navigates into that table's nested column rather than naming a table.
bool Parser::navigates_alias() const {
    if ((dialect_ != SqlDialectKind::Redshift && dialect_ != SqlDialectKind::Bigquery) || !is(TokenKind::Dot, 1)) {
        return false;
    }
    const std::string_view first = text();
    return std::any_of(from_aliases_.begin(), from_aliases_.end(), [&](std::string_view a) {
        return zarnu_core::equals_ignoring_ascii_case(a, first);
    });
}

void Parser::from_expressions() {
    while (!at_end()) {
        if (!from_expression()) break;
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

bool Parser::join_start() const {
    std::uint32_t k = 0;
    if (word("NATURAL", k)) ++k;
    // ClickHouse: GLOBAL, ANY | ALL | ASOF and SEMI | ANTI around the side.
    if (dialect_ == SqlDialectKind::Clickhouse) {
        while (k < 4 && any_word(k, "GLOBAL", "ANY", "ALL", "ASOF", "SEMI", "ANTI", "INNER", "LEFT", "RIGHT", "FULL",
                                 "OUTER", "CROSS", "PASTE", "ARRAY")) {
            ++k;
        }
        return word("JOIN", k);
    }
    if (any_word(k, "INNER", "CROSS", "LEFT", "RIGHT", "FULL", "OUTER", "SEMI", "ANTI", "ASOF", "POSITIONAL",
                 "GLOBAL", "ANY")) {
        ++k;
        if (word("OUTER", k) || word("SEMI", k) || word("ANTI", k)) ++k;
    }
    // T-SQL's join hints: LEFT MERGE JOIN, INNER HASH JOIN.
    if (dialect_ == SqlDialectKind::Tsql && (k > 0 || word("INNER", 0)) && any_word(k, "HASH", "MERGE", "LOOP", "REMOTE") &&
        word("JOIN", k + 1)) {
        return true;
    }
    if (word("JOIN", k) || word("STRAIGHT_JOIN", k)) return true;
    return k > 0 && word("APPLY", k);
}

bool Parser::from_expression() {
    const std::size_t mark = open();
    if (!from_element()) {
        pending_.resize(mark);
        return false;
    }
    while (!at_end() && (join_start() || (word("LATERAL") && word("VIEW", 1)))) {
        if (word("LATERAL")) {
            lateral_view();
        } else {
            join_clause();
        }
    }
    close(K::FromExpression, mark);
    return true;
}

bool Parser::from_element() {
    std::uint32_t k = 0;
    while (word("LATERAL", k) || word("ONLY", k) || stream_prefix(k)) ++k;
    if (!(is(TokenKind::LParen, k) || name(k) || is(TokenKind::Parameter, k) || (k == 0 && word("VALUES")))) {
        return false;
    }
    const std::size_t mark = open();
    opt("LATERAL");
    opt("ONLY");
    if (stream_prefix(0)) keyword();
    const std::size_t table = open();
    // The name an unaliased table goes by (its last part), for navigation.
    std::string_view implicit_alias;
    if (word("VALUES")) {  // Spark: FROM VALUES (1, 'a'), (2, 'b') AS t(id, name)
        values_clause();
    } else if (dialect_ == SqlDialectKind::Db2 && any_word(0, "FINAL", "NEW", "OLD") && word("TABLE", 1) &&
               is(TokenKind::LParen, 2)) {
        // DB2: the rows a data change returns, FINAL TABLE (INSERT …).
        keyword();
        keyword();
        bracketed([this] {
            if (!statement_body()) unparsable_rest();
        });
    } else if (dialect_ == SqlDialectKind::Postgres &&
               ((word("COLLATION") && word("FOR", 1) && is(TokenKind::LParen, 2)) ||
                any_word(0, "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "LOCALTIME", "LOCALTIMESTAMP") ||
                any_word(0, "CURRENT_USER", "SESSION_USER", "CURRENT_ROLE", "CURRENT_CATALOG", "CURRENT_SCHEMA"))) {
        // Calls written as keywords are functions in FROM too, never tables.
        operand();
    } else if (is(TokenKind::LParen)) {
        if (starts_query(1) && !joined_subquery_in_brackets()) {
            bracketed([this] { query(); });
        } else {
            bracketed([this] { from_expressions(); });
        }
    } else if (dialect_ == SqlDialectKind::Postgres && word("ROWS") && word("FROM", 1) && is(TokenKind::LParen, 2)) {
        // ROWS FROM (f(1) [AS (column definitions)], g(2)): calls side by side.
        keyword();
        keyword();
        bracketed([this] {
            while (!at_end() && expression()) {
                if (word("AS") && is(TokenKind::LParen, 1)) {
                    keyword();
                    bracketed([this] { loose(); });
                }
                if (!is(TokenKind::Comma)) break;
                take(K::Comma);
            }
        });
    } else if ((name() || word("UNNEST") || word("TABLE")) && is(TokenKind::LParen, 1)) {
        function();
    } else if (name() && is(TokenKind::Dot, 1) && dotted_function(0)) {
        function();
    } else if (dialect_ == SqlDialectKind::Tsql && is(TokenKind::Parameter) && is(TokenKind::Dot, 1) &&
               dotted_function(2)) {
        function();  // an XML method on a variable: @x.nodes('/r')
    } else if (navigates_alias()) {
        reference(K::ColumnReference);
    } else if (name() || is(TokenKind::Parameter)) {
        reference(K::TableReference);
        implicit_alias = text_.substr(tokens_[code_[pos_ - 1]].start, tokens_[code_[pos_ - 1]].end - tokens_[code_[pos_ - 1]].start);
        // PostgreSQL's t* (the table and its children, the old spelling).
        if (dialect_ == SqlDialectKind::Postgres && op("*") && tok().start == tokens_[code_[pos_ - 1]].end) {
            take(K::Symbol);
        }
        if (dialect_ == SqlDialectKind::Mysql || dialect_ == SqlDialectKind::Oracle) partition_list();
    } else {
        unparsable_rest();
    }
    close(K::TableExpression, table);
    if (word("FOR") && word("SYSTEM_TIME", 1)) system_time();
    // Snowflake's time travel: AT (TIMESTAMP => …), BEFORE (STATEMENT => …).
    if (dialect_ == SqlDialectKind::Snowflake && any_word(0, "AT", "BEFORE") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { loose(); });
    }
    if (dialect_ == SqlDialectKind::Clickhouse && word("SAMPLE") && starts_operand(1)) {  // SAMPLE 1 / 10 [OFFSET …]
        keyword();
        expression();
        if (word("OFFSET")) {
            keyword();
            expression();
        }
    }
    if (sample_next()) sample_clause();
    element_suffixes();
    const std::uint32_t alias_at = pos_ + (word("AS") ? 1 : 0);
    if (!join_start() && !index_hint() && !(word("MATCH_CONDITION") && is(TokenKind::LParen, 1)) && alias(true)) {
        implicit_alias = text_.substr(tokens_[code_[alias_at]].start, tokens_[code_[alias_at]].end - tokens_[code_[alias_at]].start);
    }
    if ((dialect_ == SqlDialectKind::Redshift || dialect_ == SqlDialectKind::Bigquery) && from_clauses_ > 0 &&
        !implicit_alias.empty()) {
        from_aliases_.push_back(implicit_alias);
    }
    pivot();
    if (sample_next()) sample_clause();  // after the alias (PostgreSQL)
    // DuckDB's USING SAMPLE 10% | 10 PERCENT (bernoulli) | reservoir(50 ROWS)
    // [REPEATABLE (n)], read as PostgreSQL or ANSI SQL.
    if ((dialect_ == SqlDialectKind::Postgres || dialect_ == SqlDialectKind::Ansi) && word("USING") &&
        word("SAMPLE", 1) && (is(TokenKind::Number, 2) || (name(2) && is(TokenKind::LParen, 3)))) {
        keyword();
        keyword();
        while (!at_end()) {
            if (op("%")) {
                take(K::Symbol);
            } else if (any_word(0, "PERCENT", "ROWS") || (word("REPEATABLE") && is(TokenKind::LParen, 1))) {
                keyword();
            } else if (is(TokenKind::LParen)) {
                bracketed([this] { loose(); });
            } else if (is(TokenKind::Number)) {
                take(K::NumericLiteral);
            } else if (name() && is(TokenKind::LParen, 1)) {
                function();
            } else {
                break;
            }
        }
    }
    // PostgreSQL: f() AS (a int, b text), the columns of a record-returning call.
    if (word("AS") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { loose(); });
    }
    element_suffixes();
    if (word("WITH") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { loose(); });
    }
    close(K::FromExpressionElement, mark);
    return true;
}

// TABLESAMPLE, or Oracle's and Snowflake's SAMPLE, before a bracketed size.
bool Parser::sample_next() const {
    if (word("TABLESAMPLE")) return true;
    if (!word("SAMPLE") || (dialect_ != SqlDialectKind::Oracle && dialect_ != SqlDialectKind::Snowflake)) return false;
    return is(TokenKind::LParen, any_word(1, "BLOCK", "SYSTEM", "BERNOULLI", "ROW") ? 2 : 1);
}

// TABLESAMPLE | SAMPLE [method] (10 | 10 PERCENT | 100 ROWS | BUCKET 1 OUT
// OF 4 [ON x]) [REPEATABLE | SEED (n)].
void Parser::sample_clause() {
    keyword();
    if (name() && !word("AS")) take_leaf();
    if (is(TokenKind::LParen)) bracketed([this] {
            while (!at_end()) {
                if (any_word(0, "PERCENT", "ROWS", "BUCKET", "OUT", "OF", "ON")) {
                    keyword();
                } else if (!expression()) {
                    break;
                }
            }
        });
    if (any_word(0, "REPEATABLE", "SEED") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { expression_list(); });
    }
}

// ((SELECT …) s JOIN b ON …): a bracketed subquery that an alias or a
// join follows inside the outer bracket, so the outer one holds a joined
// table, not a query.
bool Parser::joined_subquery_in_brackets() const {
    if (!is(TokenKind::LParen) || !is(TokenKind::LParen, 1)) return false;
    const std::uint32_t outer = match_[pos_], inner = match_[pos_ + 1];
    if (outer == kNone || inner == kNone || inner + 1 >= outer) return false;
    const std::uint32_t n = inner + 1;
    if (tokens_[code_[n]].kind != TokenKind::Word) return false;
    return !(word_at(n, "UNION") || word_at(n, "INTERSECT") || word_at(n, "EXCEPT") || word_at(n, "MINUS") ||
             word_at(n, "ORDER") || word_at(n, "LIMIT") || word_at(n, "OFFSET") || word_at(n, "FETCH") ||
             word_at(n, "FOR"));
}

// FOR SYSTEM_TIME AS OF t | FROM a TO b | BETWEEN a AND b | CONTAINED IN (a, b) | ALL
void Parser::system_time() {
    keyword();
    keyword();
    if (word("AS") && word("OF", 1)) {
        keyword();
        keyword();
        expression();
    } else if (word("FROM")) {
        keyword();
        expression();
        if (opt("TO")) expression();
    } else if (word("BETWEEN")) {
        keyword();
        expression();
    } else if (word("CONTAINED") && word("IN", 1)) {
        keyword();
        keyword();
        if (is(TokenKind::LParen)) bracketed([this] { expression_list(); });
    } else {
        opt("ALL");
    }
}

// PIVOT (agg FOR col IN (…)) and UNPIVOT [INCLUDE | EXCLUDE NULLS] (v FOR col
// IN (…)) after a table, each with its own alias.
void Parser::pivot() {
    while (!at_end() && any_word(0, "PIVOT", "UNPIVOT")) {
        std::uint32_t k = 1;
        if (any_word(1, "INCLUDE", "EXCLUDE") && word("NULLS", 2)) k = 3;
        if (!is(TokenKind::LParen, k)) return;
        for (std::uint32_t i = 0; i < k; ++i) keyword();
        bracketed([this] { loose(); });
        alias(true);
    }
}

// Spark's and Hive's LATERAL VIEW [OUTER] f(x) t AS a, b after a table.
void Parser::lateral_view() {
    const std::size_t mark = open();
    keyword();
    keyword();
    opt("OUTER");
    const std::size_t table = open();
    if (!at_end() && (name() || is(TokenKind::Word)) && is(TokenKind::LParen, 1)) function();
    close(K::TableExpression, table);
    if (!word("AS")) alias();
    if (opt("AS")) name_list(K::NakedIdentifier);
    close(K::FromExpressionElement, mark);
}

bool Parser::index_hint() const { return any_word(0, "USE", "FORCE", "IGNORE") && any_word(1, "INDEX", "KEY"); }

// What may follow a FROM element before or after its alias: WITH ORDINALITY,
// WITH OFFSET [AS name], MySQL's index hints.
void Parser::element_suffixes() {
    while (!at_end()) {
        if (word("WITH") && any_word(1, "ORDINALITY", "OFFSET")) {
            const bool offset = word("OFFSET", 1);
            keyword();
            keyword();
            if (offset) alias();
        } else if (index_hint()) {
            keyword();
            keyword();
            if (word("FOR")) {
                keyword();
                keyword();
                opt("BY");
            }
            if (is(TokenKind::LParen)) bracketed([this] { name_list(K::NakedIdentifier); });
        } else {
            return;
        }
    }
}

// Whether the joins that start here are nested in the join before them (a
// JOIN b JOIN c ON … ON …): more ON conditions follow than they need. The
// look-ahead is bounded (in tokens, and by joins still waiting for their
// condition), so that a long chain of joins costs linear time.
bool Parser::nested_join_next() const {
    constexpr std::uint32_t kReach = 512;  // tokens
    std::size_t needed = 0;
    std::size_t ons = 0;
    std::size_t parens = 0;
    for (std::uint32_t k = 0; has(k) && k < kReach; ++k) {
        if (is(TokenKind::LParen, k)) {
            ++parens;
        } else if (is(TokenKind::RParen, k)) {
            if (parens == 0) break;
            --parens;
        } else if (parens > 0 || !is(TokenKind::Word, k)) {
            if (is(TokenKind::Semicolon, k) && parens == 0) break;
        } else if (word("JOIN", k)) {
            needed += !(k > 0 && (word("CROSS", k - 1) || word("NATURAL", k - 1)));
            if (needed > ons + 4) return false;
        } else if (word("ON", k)) {
            ++ons;
        } else if (word("USING", k)) {
            if (needed > 0) --needed;
        } else if (any_word(k, "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "WINDOW",
                            "QUALIFY", "SET", "RETURNING")) {
            break;
        }
    }
    return ons > needed;
}

void Parser::join_clause() {
    const std::size_t mark = open();
    bool array = false;
    while (!word("JOIN") && !word("APPLY") && !word("STRAIGHT_JOIN") && !at_end()) {
        array = array || word("ARRAY");
        keyword();
    }
    if (!at_end()) keyword();
    if (array) {  // ClickHouse: ARRAY JOIN arr [AS a], … unfolds columns, no table
        while (!at_end() && expression()) {
            alias();
            if (!is(TokenKind::Comma)) break;
            take(K::Comma);
        }
        close(K::JoinClause, mark);
        return;
    }
    opt("LATERAL");  // a keyword of the join, which makes it a lateral one
    from_element();
    // Snowflake's ASOF JOIN t MATCH_CONDITION (a >= b).
    if (word("MATCH_CONDITION") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { expression(); });
    }
    if (join_start() && nested_join_next()) {
        Level level(*this);
        while (!at_end() && join_start()) join_clause();
    }
    if (word("ON")) {
        expression_clause(K::JoinOnCondition, 1);
    } else if (word("USING") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { name_list(K::NakedIdentifier); });
        // PostgreSQL: USING (a) AS j names the joined columns.
        if (word("AS") && name(1)) {
            keyword();
            take(K::NakedIdentifier);
        }
    } else if (dialect_ == SqlDialectKind::Clickhouse && word("USING") && name(1)) {  // USING a, b
        keyword();
        name_list(K::NakedIdentifier);
    }
    close(K::JoinClause, mark);
}

// ---- other clauses --------------------------------------------------
void Parser::group_by_clause() {
    const std::size_t mark = open();
    keyword();
    keyword();
    if (!opt("ALL")) opt("DISTINCT");  // GROUP BY DISTINCT ROLLUP (a, b), ROLLUP (a, c)
    grouping_list();
    if (word("WITH") && any_word(1, "ROLLUP", "CUBE", "TOTALS")) {
        keyword();
        keyword();
    }
    close(K::GroupByClause, mark);
}

// Inside GROUPING SETS ( … ): rollups, cubes and expressions.
void Parser::grouping_list() {
    while (!at_end() && grouping_item()) {
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

// CUBE ( … ), ROLLUP ( … ), GROUPING SETS ( … ) or an expression.
bool Parser::grouping_item() {
    if (word("GROUPING") && word("SETS", 1)) {
        const std::size_t g = open();
        keyword();
        keyword();
        if (is(TokenKind::LParen)) bracketed([this] { grouping_list(); });
        close(K::GroupingSetsClause, g);
        return true;
    }
    if ((word("CUBE") || word("ROLLUP")) && is(TokenKind::LParen, 1)) {
        const std::size_t c = open();
        function_name();
        bracketed([this] { expression_list(); });
        close(K::CubeRollupClause, c);
        return true;
    }
    return expression();
}

void Parser::order_by_clause() {
    const std::size_t mark = open();
    if (order_siblings()) keyword();
    keyword();
    keyword();
    order_items();
    // ClickHouse: INTERPOLATE (a AS a + 1, …) fills the columns of the rows
    // WITH FILL adds.
    if (dialect_ == SqlDialectKind::Clickhouse && word("INTERPOLATE")) {
        keyword();
        if (is(TokenKind::LParen)) bracketed([this] {
                while (!at_end() && expression()) {
                    if (word("AS")) {
                        keyword();
                        expression();
                    }
                    if (!is(TokenKind::Comma)) break;
                    take(K::Comma);
                }
            });
    }
    close(K::OrderByClause, mark);
}

// At ORDER: Oracle's ORDER SIBLINGS BY, which orders the rows of a
// hierarchy within each level.
bool Parser::order_siblings() const {
    return dialect_ == SqlDialectKind::Oracle && word("ORDER") && word("SIBLINGS", 1) && word("BY", 2);
}

// ClickHouse's SETTINGS name = value, … and FORMAT name at the end of a
// query.
bool Parser::clickhouse_tail_next() const {
    return dialect_ == SqlDialectKind::Clickhouse &&
           ((word("SETTINGS") && name(1) && op("=", 2)) || (word("FORMAT") && is(TokenKind::Word, 1)));
}

void Parser::clickhouse_query_tail() {
    while (!at_end() && clickhouse_tail_next()) {
        const std::size_t m = open();
        if (word("FORMAT")) {
            keyword();
            take(K::Keyword);
        } else {
            keyword();
            while (!at_end() && name() && op("=", 1)) {
                take(K::NakedIdentifier);
                take(K::ComparisonOperator);
                expression();
                if (!is(TokenKind::Comma)) break;
                take(K::Comma);
            }
        }
        close(K::Expression, m);
    }
}

void Parser::order_items() {
    while (!at_end()) {
        if (!expression()) break;
        while (word("ASC") || word("DESC") || word("NULLS") || word("FIRST") || word("LAST") ||
               word("COLLATE") || (word("USING") && is(TokenKind::Operator, 1))) {
            if (word("USING")) {
                // An operator of several symbols (~<~) is one.
                keyword();
                take_leaf_as_keyword();
                while (is(TokenKind::Operator) && tok().start == tokens_[code_[pos_ - 1]].end) take_leaf_as_keyword();
                continue;
            }
            if (word("COLLATE") && name(1) && is(TokenKind::Dot, 2)) {
                keyword();
                reference(K::ObjectReference);  // a collation in a schema
                continue;
            }
            take_leaf_as_keyword();
        }
        // ClickHouse: WITH FILL [FROM a] [TO b] [STEP c] [STALENESS d] adds
        // the missing rows.
        if (dialect_ == SqlDialectKind::Clickhouse && word("WITH") && word("FILL", 1)) {
            keyword();
            keyword();
            while (any_word(0, "FROM", "TO", "STEP", "STALENESS")) {
                keyword();
                expression();
            }
        }
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

// The columns of an index or a conflict target: expressions, each with
// COLLATE, an operator class (with its parameters), ASC or DESC and NULLS.
void Parser::index_items() {
    while (!at_end()) {
        if (!expression()) break;
        while (!at_end()) {
            if (any_word(0, "ASC", "DESC", "NULLS", "FIRST", "LAST")) {
                keyword();
            } else if (dialect_ == SqlDialectKind::Tsql && word("LANGUAGE")) {
                keyword();  // a full-text column's language: LANGUAGE 1033 | 'English'
                if (!at_end()) take_leaf();
            } else if (dialect_ == SqlDialectKind::Tsql && word("TYPE") && word("COLUMN", 1)) {
                keyword();  // the column that names a document's type
                keyword();
                if (!at_end() && name()) reference(K::ColumnReference);
            } else if (name() && !is(TokenKind::Comma)) {
                reference(K::ObjectReference);  // the operator class
                if (is(TokenKind::LParen)) bracketed([this] { loose(); });
            } else {
                break;
            }
        }
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

void Parser::take_leaf_as_keyword() {
    if (is(TokenKind::Word)) {
        keyword();
    } else {
        take_leaf();
    }
}

void Parser::limit_clause() {
    const std::size_t mark = open();
    while (!at_end() && (word("LIMIT") || word("OFFSET") || word("FETCH"))) {
        const bool fetch = word("FETCH");
        keyword();
        if (fetch) {
            while (any_word(0, "FIRST", "NEXT")) keyword();
        }
        if (!word("ALL") && !any_word(0, "ROW", "ROWS")) expression();
        if (word("ALL")) keyword();
        if (is(TokenKind::Comma)) {
            take(K::Comma);
            expression();
        }
        if (dialect_ == SqlDialectKind::Clickhouse && word("BY")) {  // LIMIT n BY cols: n rows per group
            keyword();
            expression_list();
        }
        while (any_word(0, "ROW", "ROWS", "ONLY", "PERCENT") || (word("WITH") && word("TIES", 1))) {
            if (word("WITH")) keyword();
            keyword();
        }
    }
    close(K::LimitClause, mark);
}

void Parser::window_clause() {
    const std::size_t mark = open();
    keyword();
    while (!at_end() && name()) {
        const std::size_t w = open();
        take(K::NakedIdentifier);
        opt("AS");
        if (is(TokenKind::LParen)) bracketed([this] { window_definition(); });
        close(K::NamedWindow, w);
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
    close(K::Expression, mark);
}

void Parser::window_definition() {
    const std::size_t mark = open();
    if (name() && !word("PARTITION") && !word("ORDER") && !word("ROWS") && !word("RANGE") && !word("GROUPS")) {
        take(K::NakedIdentifier);
    }
    if (word("PARTITION") && word("BY", 1)) {
        const std::size_t p = open();
        keyword();
        keyword();
        expression_list();
        close(K::PartitionByClause, p);
    }
    if (word("ORDER") && word("BY", 1)) order_by_clause();
    if (word("ROWS") || word("RANGE") || word("GROUPS")) {
        const std::size_t f = open();
        while (!at_end()) {
            if (is(TokenKind::Word) && !is(TokenKind::Dot, 1)) {  // unbounded.x is a column
                if (any_word(0, "UNBOUNDED", "PRECEDING", "FOLLOWING", "CURRENT", "ROW", "ROWS", "RANGE", "GROUPS",
                             "BETWEEN", "AND", "EXCLUDE", "NO", "OTHERS", "TIES", "GROUP")) {
                    keyword();
                    continue;
                }
            }
            if (!expression(true)) break;
        }
        close(K::FrameClause, f);
    }
    close(K::WindowDefinition, mark);
}

// Select-list items with their aliases, up to a clause word.
void Parser::select_items() {
    while (!at_end()) {
        // A clause word before AS is a column (SELECT limit AS l).
        if (clause_start() && !word("OFFSET") && !word("FETCH") && !(word("AS", 1) && name(2))) break;
        const std::size_t element = open();
        if (!expression()) {
            pending_.resize(element);
            break;
        }
        alias();
        close(K::SelectClauseElement, element);
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

}  // namespace zarnu_sql::parsing
