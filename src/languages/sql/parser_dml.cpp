#include "languages/sql/parser_internal.hpp"

namespace zarnu_sql::parsing {

// ---- data modification ----------------------------------------------
// The columns of an INSERT, each perhaps with subscripts and fields
// (a[1:2], b[1].f).
void Parser::target_columns() {
    while (!at_end() && (name() || is(TokenKind::Word))) {
        reference(K::ColumnReference);
        postfix();
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

bool Parser::insert() {
    const std::size_t mark = open();
    keyword();
    bool multi = false;  // Oracle: INSERT ALL | FIRST [WHEN … THEN] INTO … INTO … query
    while (any_word(0, "OR", "REPLACE", "IGNORE", "ABORT", "FAIL", "ROLLBACK", "OVERWRITE", "LOW_PRIORITY",
                    "DELAYED", "HIGH_PRIORITY", "ALL", "FIRST")) {
        multi = multi || (dialect_ == SqlDialectKind::Oracle && any_word(0, "ALL", "FIRST"));
        keyword();
    }
    if (multi) {
        while (!at_end() && any_word(0, "INTO", "WHEN", "ELSE")) {
            if (word("WHEN")) {
                keyword();
                expression();
                opt("THEN");
                continue;
            }
            // Each INTO inserts into its own table.
            const std::size_t into = open();
            keyword();
            if (!at_end() && name()) reference(K::TableReference);
            if (is(TokenKind::LParen) && !starts_query(1)) bracketed([this] { target_columns(); });
            if (word("VALUES")) values_clause();
            close(K::InsertStatement, into);
        }
        if (starts_query() || is(TokenKind::LParen)) query();
        close(K::InsertStatement, mark);
        return true;
    }
    top_clause();
    // Hive and Spark: INSERT OVERWRITE [LOCAL] DIRECTORY 'path' [ROW FORMAT
    // … | STORED AS … | USING … | OPTIONS (…)] query writes files, no table.
    if ((word("DIRECTORY") || (word("LOCAL") && word("DIRECTORY", 1))) && pos_ > 0 && word_at(pos_ - 1, "OVERWRITE")) {
        opt("LOCAL");
        keyword();
        while (!at_end() && !starts_query() && !statement_stops_here()) {
            if (is(TokenKind::LParen)) {
                bracketed([this] { loose(); });
            } else {
                take_leaf_as_keyword();
            }
        }
        if (starts_query() || is(TokenKind::LParen)) query();
        close(K::InsertStatement, mark);
        return true;
    }
    opt("INTO");
    opt("TABLE");
    if (!at_end() && (name() || is(TokenKind::Parameter))) {
        reference(K::TableReference);
        table_hints();
        if (word("AS") && name(1)) alias();
    }
    // Hive and Spark: PARTITION (p = 1) [IF NOT EXISTS]; MySQL: PARTITION (p0).
    if (word("PARTITION") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { loose(); });
        if_not_exists();
    }
    if (is(TokenKind::LParen) && !starts_query(1)) bracketed([this] { target_columns(); });
    if (word("OUTPUT")) output_clause();
    if (word("OVERRIDING")) {
        while (any_word(0, "OVERRIDING", "SYSTEM", "USER", "VALUE")) keyword();
    }
    if (word("DEFAULT") && word("VALUES", 1)) {
        keyword();
        keyword();
    } else if (word("VALUES") || word("VALUE")) {
        values_clause();
    } else if (word("SET")) {
        set_clause_list();
    } else if (starts_query() || is(TokenKind::LParen)) {
        query();
    } else if (word("EXEC") || word("EXECUTE")) {  // T-SQL: the rows a procedure returns
        keyword();
        loose();
    }
    // MySQL: VALUES (…) AS new [(a, b)] names the new row for ON DUPLICATE KEY.
    if (dialect_ == SqlDialectKind::Mysql && word("AS") && name(1)) alias(true);
    if (word("ON") && word("CONFLICT", 1)) {
        keyword();
        keyword();
        if (is(TokenKind::LParen)) bracketed([this] { index_items(); });
        if (word("ON") && word("CONSTRAINT", 1)) {
            keyword();
            keyword();
            reference(K::ObjectReference);
        }
        if (word("WHERE")) expression_clause(K::WhereClause, 1);
        if (opt("DO")) {
            if (!opt("NOTHING") && opt("UPDATE")) {
                set_clause_list();
                if (word("WHERE")) expression_clause(K::WhereClause, 1);
            }
        }
    } else if (word("ON") && word("DUPLICATE", 1)) {
        keyword();
        keyword();
        opt("KEY");
        if (opt("UPDATE")) set_clause_list(false);
    }
    returning();
    close(K::InsertStatement, mark);
    return true;
}

void Parser::output_clause() {
    const std::size_t mark = open();
    keyword();
    select_items();
    if (word("INTO")) {
        keyword();
        if (name() || is(TokenKind::Parameter)) reference(K::TableReference);
        if (is(TokenKind::LParen)) bracketed([this] { name_list(K::ColumnReference); });
    }
    close(K::ReturningClause, mark);
}

void Parser::returning() {
    if (!word("RETURNING") && !word("OUTPUT")) return;
    if (word("OUTPUT")) {
        output_clause();
        return;
    }
    const std::size_t mark = open();
    keyword();
    select_items();
    if (word("INTO")) {
        keyword();
        while (!at_end() && (name() || is(TokenKind::Parameter) || is(TokenKind::Comma))) take_leaf();
    }
    close(K::ReturningClause, mark);
}

void Parser::set_clause_list(bool with_keyword) {
    const std::size_t mark = open();
    if (with_keyword) keyword();
    while (!at_end()) {
        const std::size_t s = open();
        if (is(TokenKind::LParen)) {
            // (a, b[1], c.f) = …: each target may be subscripted or a field
            bracketed([this] {
                while (!at_end() && (name() || is(TokenKind::Word))) {
                    reference(K::ColumnReference);
                    postfix();
                    if (!is(TokenKind::Comma)) break;
                    take(K::Comma);
                }
            });
        } else if (dialect_ == SqlDialectKind::Tsql && name() && is(TokenKind::Dot, 1) && dotted_function(0)) {
            function();  // an XML method that changes the column: x.modify('…')
        } else if (name() || is(TokenKind::Parameter)) {
            reference(K::ColumnReference);
            postfix();  // arr[4] = …
        } else {
            pending_.resize(s);
            break;
        }
        if (compound_assignment()) {  // T-SQL's a += 1: the operator and "="
            take(K::Symbol);
            take(K::Symbol);
            expression();
        } else if (op("=") || op("+=") || op("-=") || op(":=")) {
            take(K::Symbol);
            expression();
        }
        close(K::SetClause, s);
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
    close(K::SetClauseList, mark);
}

// T-SQL's TOP (n) [PERCENT] of UPDATE, DELETE and MERGE.
void Parser::top_clause() {
    if (word("TOP") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { expression(); });
        opt("PERCENT");
    }
}

// T-SQL's table hints after a target: WITH (TABLOCK, …).
void Parser::table_hints() {
    if (word("WITH") && is(TokenKind::LParen, 1)) {
        keyword();
        bracketed([this] { loose(); });
    }
}

// An operator written apart from its "=" (+= lexes as "+" and "=").
bool Parser::compound_assignment() const {
    if (!is(TokenKind::Operator) || !op("=", 1) || tokens_[code_[pos_ + 1]].start != tok().end) return false;
    const std::string_view o = text();
    return o == "+" || o == "-" || o == "*" || o == "/" || o == "%" || o == "&" || o == "^" || o == "|";
}

// WHERE (or WHERE CURRENT OF a cursor, which names the one row to change),
// ORDER BY, LIMIT and RETURNING of UPDATE and DELETE.
void Parser::modification_tail() {
    if (word("WHERE")) {
        if (word("CURRENT", 1) && word("OF", 2)) {
            const std::size_t m = open();
            keyword();
            keyword();
            keyword();
            opt("GLOBAL");
            if (!at_end() && (name() || is(TokenKind::Parameter))) take(leaf_kind());
            close(K::WhereClause, m);
        } else {
            expression_clause(K::WhereClause, 1);
        }
    }
    order_by_and_limit();
    returning();
}

bool Parser::update() {
    const std::size_t mark = open();
    keyword();
    // SQLite: UPDATE OR IGNORE | ABORT | FAIL | REPLACE | ROLLBACK.
    if (word("OR") && any_word(1, "IGNORE", "ABORT", "FAIL", "REPLACE", "ROLLBACK")) {
        keyword();
        keyword();
    }
    while (any_word(0, "LOW_PRIORITY", "IGNORE", "ONLY")) keyword();
    top_clause();
    if (name() && is(TokenKind::LParen, 1) && dialect_ == SqlDialectKind::Tsql) {
        function();  // a rowset: UPDATE OPENQUERY (srv, '…') SET …
    } else if (!at_end() && (name() || is(TokenKind::Parameter))) {
        reference(K::TableReference);
        table_hints();
        if (!word("SET") && !word("OUTPUT") && !is(TokenKind::Comma)) alias();
        table_hints();
        // MySQL updates several tables at once (UPDATE a, b SET …).
        while (is(TokenKind::Comma) && (name(1) || is(TokenKind::LParen, 1))) {
            take(K::Comma);
            if (!from_expression()) break;
        }
    }
    while (!at_end() && join_start()) join_clause();
    if (word("SET")) set_clause_list();
    if (word("OUTPUT")) output_clause();
    if (word("FROM")) from_clause();
    modification_tail();
    close(K::UpdateStatement, mark);
    return true;
}

// MySQL's PARTITION (p, …) after a target table; Oracle's PARTITION (p),
// SUBPARTITION (p) and [SUB]PARTITION FOR (key, …).
void Parser::partition_list() {
    const bool oracle = dialect_ == SqlDialectKind::Oracle;
    if (!(word("PARTITION") || (oracle && word("SUBPARTITION")))) return;
    if (oracle && word("FOR", 1) && is(TokenKind::LParen, 2)) {
        keyword();
        keyword();
        bracketed([this] { expression_list(); });
        return;
    }
    if (!is(TokenKind::LParen, 1)) return;
    keyword();
    bracketed([this] { name_list(K::NakedIdentifier); });
}

bool Parser::delete_() {
    const std::size_t mark = open();
    keyword();
    while (any_word(0, "LOW_PRIORITY", "QUICK", "IGNORE")) keyword();
    top_clause();
    if (op("*") && word("FROM", 1)) take(K::Star);  // DELETE * FROM t: every row of t
    // DELETE a[, b] FROM … (MySQL, T-SQL): the names before FROM stand for
    // tables the FROM clause lists, often by their aliases; those are the
    // objects.
    const bool names_then_from = !word("FROM") && delete_names_before_from();
    opt("FROM");
    opt("ONLY");
    if (!at_end() && (name() || is(TokenKind::Parameter))) {
        // MySQL deletes from several tables at once (DELETE t1, t2.* FROM …).
        while (true) {
            reference(names_then_from ? K::ObjectReference : K::TableReference);
            if (is(TokenKind::Dot) && op("*", 1)) {
                take(K::Dot);
                take(K::Star);
            }
            if (!is(TokenKind::Comma) || !(name(1) || is(TokenKind::Parameter, 1))) break;
            take(K::Comma);
        }
        table_hints();
        if (!word("USING") && !word("FROM") && !word("WHERE") && !word("OUTPUT")) alias();
        table_hints();
        partition_list();
    }
    if (word("OUTPUT")) output_clause();
    if (word("USING") || word("FROM")) from_clause();
    modification_tail();
    close(K::DeleteStatement, mark);
    return true;
}

// Whether names (a, b.*) and then FROM follow.
bool Parser::delete_names_before_from() const {
    std::uint32_t k = 0;
    while (has(k) && ((is(TokenKind::Word, k) && !reserved(k)) || is(TokenKind::QuotedIdentifier, k) ||
                      is(TokenKind::Dot, k) || is(TokenKind::Comma, k) || op("*", k))) {
        ++k;
    }
    return k > 0 && word("FROM", k);
}

bool Parser::merge() {
    const std::size_t mark = open();
    keyword();
    top_clause();
    opt("INTO");
    opt("ONLY");
    if (!at_end() && name()) {
        reference(K::TableReference);
        table_hints();
        if (!word("USING")) alias();
    }
    if (word("USING")) {
        keyword();
        from_element();
        while (!at_end() && join_start()) join_clause();  // USING a JOIN b ON … ON …
    }
    if (word("ON")) expression_clause(K::JoinOnCondition, 1);
    while (!at_end() && word("WHEN")) {
        const std::size_t m = open();
        keyword();
        opt("NOT");
        opt("MATCHED");
        if (word("BY")) {
            keyword();
            if (!at_end() && is(TokenKind::Word)) keyword();
        }
        if (word("AND")) {
            keyword();
            expression();
        }
        opt("THEN");
        if (word("UPDATE")) {
            keyword();
            if (word("SET") && op("*", 1)) {  // Spark and Databricks: UPDATE SET * takes every column
                keyword();
                take(K::Star);
            } else if (word("SET")) {
                set_clause_list();
            }
            if (word("WHERE")) expression_clause(K::WhereClause, 1);
        } else if (word("DELETE")) {
            keyword();
        } else if (word("INSERT")) {
            keyword();
            if (op("*")) take(K::Star);  // Spark and Databricks: INSERT * takes every column
            if (is(TokenKind::LParen)) bracketed([this] { target_columns(); });
            while (any_word(0, "OVERRIDING", "SYSTEM", "USER", "VALUE")) keyword();
            if (word("VALUES")) values_clause();
            if (word("DEFAULT") && word("VALUES", 1)) {
                keyword();
                keyword();
            }
        } else if (word("DO") && word("NOTHING", 1)) {
            keyword();
            keyword();
        }
        close(K::MergeMatch, m);
    }
    if (word("OUTPUT")) output_clause();
    close(K::MergeStatement, mark);
    return true;
}

bool Parser::truncate() {
    const std::size_t mark = open();
    keyword();
    // ClickHouse: TRUNCATE DATABASE d and TRUNCATE [ALL] TABLES FROM d empty
    // every table of the database.
    if (dialect_ == SqlDialectKind::Clickhouse &&
        (word("DATABASE") || (word("TABLES") && word("FROM", 1)) || (word("ALL") && word("TABLES", 1)))) {
        while (any_word(0, "DATABASE", "ALL", "TABLES", "FROM")) keyword();
        if (word("IF") && word("EXISTS", 1)) {
            keyword();
            keyword();
        }
        if (!at_end() && name()) reference(K::DatabaseReference);
        loose();
        close(K::TruncateStatement, mark);
        return true;
    }
    opt("TABLE");
    if (word("IF") && word("EXISTS", 1)) {
        keyword();
        keyword();
    }
    opt("ONLY");
    while (!at_end() && name()) {
        reference(K::TableReference);
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
    loose();
    close(K::TruncateStatement, mark);
    return true;
}

// ---- loading and renaming ---------------------------------------------
// COPY. Snowflake's COPY INTO t FROM … loads t; COPY INTO @stage FROM t
// unloads t, which it reads; PostgreSQL's COPY (query) TO … reads what the
// query reads. The other forms are taken loosely.
bool Parser::copy() {
    const std::size_t mark = open();
    keyword();
    SegmentKind k = K::OtherStatement;
    if (word("INTO")) {
        keyword();
        if (!at_end() && name()) {
            reference(K::TableReference);
            k = K::WriteStatement;
            if (is(TokenKind::LParen) && !starts_query(1)) bracketed([this] { name_list(K::ColumnReference); });
        }
        while (!at_end() && !word("FROM") && !statement_ends_here()) loose_item();  // a stage or a location
        if (word("FROM")) {
            keyword();
            if (is(TokenKind::LParen) && starts_query(1)) {
                bracketed([this] { query(); });
            } else if (k == K::OtherStatement && !at_end() && name()) {
                read_table();
            }
        }
    } else if (is(TokenKind::LParen) && starts_query(1)) {
        bracketed([this] { query(); });
    } else if (!at_end() && name()) {
        // COPY a.b [(columns)] FROM … loads the table.
        std::uint32_t j = pos_ + 1;
        while (j + 1 < limit_ && tokens_[code_[j]].kind == TokenKind::Dot) j += 2;
        if (j < limit_ && tokens_[code_[j]].kind == TokenKind::LParen && match_[j] != kNone) j = match_[j] + 1;
        if (j < limit_ && word_at(j, "FROM")) {
            reference(K::TableReference);
            k = K::WriteStatement;
        }
    }
    loose();
    close(k, mark);
    return true;
}

// A table a statement reads where it names it, as a FROM element without
// alias.
void Parser::read_table() {
    const std::size_t mark = open();
    const std::size_t table = open();
    reference(K::TableReference);
    close(K::TableExpression, table);
    close(K::FromExpressionElement, mark);
}

// LOAD DATA … INTO TABLE t (MySQL, Hive, Spark) and BigQuery's LOAD DATA
// INTO | OVERWRITE [TEMP] [TABLE] t: the table is written.
bool Parser::load_data() {
    const std::size_t mark = open();
    keyword();
    keyword();
    if (dialect_ == SqlDialectKind::Bigquery && any_word(0, "INTO", "OVERWRITE")) {
        keyword();
        while (any_word(0, "TEMP", "TEMPORARY", "TABLE")) keyword();
    } else {
        // LOCAL INFILE 'f' …
        while (!at_end() && !(word("INTO") && word("TABLE", 1)) && !statement_ends_here()) take_leaf_as_keyword();
        if (!(word("INTO") && word("TABLE", 1))) {
            close(K::WriteStatement, mark);
            return true;
        }
        keyword();
        keyword();
    }
    if (!at_end() && (name() || is(TokenKind::Parameter))) reference(K::TableReference);
    loose();
    close(K::WriteStatement, mark);
    return true;
}

// RENAME [TABLE] a TO b [, c TO d] [ON CLUSTER c] (MySQL, ClickHouse, Oracle): the
// old names go and the new ones come, so every table named is written.
// What does not fit is left unparsable.
bool Parser::rename_tables() {
    const std::size_t mark = open();
    keyword();
    opt("TABLE");  // Oracle: RENAME a TO b
    while (!at_end() && name() && word("TO", 1) && name(2)) {
        reference(K::TableReference);
        keyword();
        reference(K::TableReference);
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
    if (word("ON") && word("CLUSTER", 1) && has(2)) {
        keyword();
        keyword();
        take_leaf();
    }
    close(K::WriteStatement, mark);
    return true;
}

}  // namespace zarnu_sql::parsing
