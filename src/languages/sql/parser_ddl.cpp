#include "languages/sql/parser_internal.hpp"

namespace zarnu_sql::parsing {

// ---- definitions ------------------------------------------------------
// The words between CREATE and the object type.
void Parser::create_modifiers() {
    while (!at_end()) {
        if (word("OR") && any_word(1, "REPLACE", "ALTER")) {
            keyword();
            keyword();
        } else if (any_word(0, "TEMP", "TEMPORARY", "GLOBAL", "LOCAL", "VOLATILE", "TRANSIENT", "UNLOGGED",
                            "EXTERNAL", "MULTISET", "SECURE", "RECURSIVE", "UNIQUE", "CLUSTERED",
                            "NONCLUSTERED", "FORCE", "NOFORCE", "EDITIONABLE", "NONEDITIONABLE", "ALGORITHM",
                            "SQL", "SECURITY", "DEFINER", "INVOKER", "UNDEFINED", "MERGE", "TEMPTABLE",
                            "CONSTRAINT", "AGGREGATE", "IF", "NOT", "EXISTS", "DEFINER", "BITMAP", "FULLTEXT",
                            "SPATIAL", "ONLINE", "HYBRID", "DYNAMIC", "ICEBERG", "DISTRIBUTED", "REPLICATED")) {
            const bool algorithm = word("ALGORITHM") || word("DEFINER");
            keyword();
            if (algorithm && op("=")) {
                take(K::Symbol);
                if (!at_end()) take_leaf();
                while (op("@") || is(TokenKind::Parameter) || is(TokenKind::String) || is(TokenKind::QuotedIdentifier)) {
                    take_leaf();
                }
            }
        } else {
            return;
        }
    }
}

void Parser::if_not_exists() {
    while (any_word(0, "IF", "NOT", "EXISTS")) keyword();
}

bool Parser::create() {
    const std::size_t mark = open();
    keyword();
    create_modifiers();
    if (word("TABLE")) {
        keyword();
        if_not_exists();
        if (!at_end() && (name() || is(TokenKind::Parameter))) reference(K::TableReference);
        bool definitions = false;
        if (is(TokenKind::LParen) && !starts_query(1)) {
            definitions = true;
            bracketed([this] { table_definitions(); });
        }
        table_options();
        if (word("AS") || starts_query()) {
            opt("AS");
            if (starts_query() || is(TokenKind::LParen)) query();
            if (word("WITH") && any_word(1, "DATA", "NO")) loose();
        } else if (!definitions && word("LIKE")) {
            keyword();
            if (name()) reference(K::TableReference);
        }
        loose_tail();
        close(K::CreateTableStatement, mark);
        return true;
    }
    const bool materialized = word("MATERIALIZED");
    if (materialized) keyword();
    if (word("VIEW")) {
        keyword();
        if_not_exists();
        if (!at_end() && name()) reference(K::TableReference);
        if (is(TokenKind::LParen)) bracketed([this] { name_list(K::ColumnReference); });
        while (!at_end() && !word("AS")) {
            if (is(TokenKind::LParen)) {
                bracketed([this] { loose(); });
            } else {
                take_leaf_as_keyword();
            }
        }
        if (opt("AS")) {
            if (starts_query() || is(TokenKind::LParen)) query();
        }
        loose_tail();
        close(materialized ? K::CreateMaterializedViewStatement : K::CreateViewStatement, mark);
        return true;
    }
    if (word("INDEX")) {
        keyword();
        opt("CONCURRENTLY");
        if_not_exists();
        if (!word("ON") && name()) reference(K::ObjectReference);
        if (opt("ON")) {
            opt("ONLY");
            if (name()) reference(K::TableReference);
        }
        if (word("USING") && name(1)) {
            keyword();
            keyword();
        }
        if (is(TokenKind::LParen)) bracketed([this] { index_items(); });
        // INCLUDE (columns): more columns, no call.
        if (word("INCLUDE") && is(TokenKind::LParen, 1)) {
            keyword();
            bracketed([this] { name_list(K::ColumnReference); });
        }
        loose_tail();
        close(K::CreateIndexStatement, mark);
        return true;
    }
    if (word("FUNCTION") || word("PROCEDURE") || word("PROC") || word("TRIGGER") || word("PACKAGE")) {
        const SegmentKind k = word("FUNCTION")  ? K::CreateFunctionStatement
                              : word("TRIGGER") ? K::CreateTriggerStatement
                                                : K::CreateProcedureStatement;
        keyword();
        opt("BODY");
        if_not_exists();
        if (!at_end() && (name() || is(TokenKind::Parameter))) {
            if (k == K::CreateFunctionStatement) {
                function_name();
            } else {
                reference(K::ObjectReference);
            }
        }
        loose();
        close(k, mark);
        return true;
    }
    if (word("SCHEMA") || word("DATABASE")) {
        const SegmentKind k = word("SCHEMA") ? K::CreateSchemaStatement : K::CreateDatabaseStatement;
        keyword();
        if_not_exists();
        if (!at_end() && name() && !word("AUTHORIZATION")) reference(K::DatabaseReference);
        loose();
        close(k, mark);
        return true;
    }
    loose();
    close(K::CreateStatement, mark);
    return true;
}

// Column definitions and table constraints.
void Parser::table_definitions() {
    while (!at_end()) {
        const std::size_t d = open();
        const bool constraint = any_word(0, "CONSTRAINT", "PRIMARY", "FOREIGN", "UNIQUE", "CHECK", "KEY", "INDEX",
                                         "EXCLUDE", "LIKE", "PERIOD", "FULLTEXT");
        if (!constraint) {
            if (!(name() || is(TokenKind::Word))) {
                pending_.resize(d);
                return;
            }
            take(leaf_kind() == K::QuotedIdentifier ? K::QuotedIdentifier : K::NakedIdentifier);
            data_type();
        }
        // Constraints, defaults and the rest of the definition.
        while (!at_end() && !is(TokenKind::Comma)) {
            if (word("REFERENCES")) {
                keyword();
                if (name()) reference(K::TableReference);
            } else if (word("DEFAULT") || word("CHECK") || word("AS") || word("GENERATED")) {
                keyword();
                if (is(TokenKind::LParen) && starts_query(1)) {
                    operand();  // DEFAULT (SELECT …)
                } else if (is(TokenKind::LParen)) {
                    bracketed([this] { expression(); });
                } else if (!word("ALWAYS") && !word("BY")) {
                    expression();
                }
            } else if (is(TokenKind::LParen)) {
                bracketed([this] { loose(); });
            } else {
                take_leaf_as_keyword();
            }
        }
        close(constraint ? K::TableConstraint : K::ColumnDefinition, d);
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

// ENGINE=…, WITH (…), PARTITION BY …, until AS or the query. WITH (…)
// holds storage options here, not a query's CTEs.
void Parser::table_options() {
    while (!at_end() && !word("AS") && !(starts_query() && !(word("WITH") && is(TokenKind::LParen, 1))) &&
           !word("LIKE")) {
        if (is(TokenKind::LParen)) {
            bracketed([this] { loose(); });
        } else {
            take_leaf_as_keyword();
        }
    }
}

// Whatever follows a definition's known parts.
void Parser::loose_tail() {
loose();
}

bool Parser::alter() {
    const std::size_t mark = open();
    keyword();
    if (word("TABLE")) {
        keyword();
        if_not_exists();
        opt("ONLY");
        if (!at_end() && name()) reference(K::TableReference);
        loose();
        close(K::AlterTableStatement, mark);
        return true;
    }
    loose();
    close(K::OtherStatement, mark);
    return true;
}

bool Parser::drop() {
    const std::size_t mark = open();
    keyword();
    while (any_word(0, "TEMPORARY", "TEMP", "EXTERNAL")) keyword();
    const bool materialized = word("MATERIALIZED");
    if (materialized) keyword();
    SegmentKind k = K::DropStatement;
    SegmentKind ref = K::ObjectReference;
    if (word("TABLE")) {
        k = K::DropTableStatement;
        ref = K::TableReference;
    } else if (word("VIEW")) {
        k = K::DropViewStatement;
        ref = K::TableReference;
    } else if (word("INDEX")) {
        k = K::DropIndexStatement;
    } else if (word("FUNCTION")) {
        k = K::DropFunctionStatement;
        ref = K::FunctionName;
    } else if (word("SCHEMA")) {
        k = K::DropSchemaStatement;
        ref = K::DatabaseReference;
    } else if (word("DATABASE")) {
        ref = K::DatabaseReference;
    }
    if (!at_end()) keyword();
    opt("CONCURRENTLY");
    if (word("IF") && word("EXISTS", 1)) {
        keyword();
        keyword();
    }
    while (!at_end() && (name() || is(TokenKind::Parameter))) {
        if (ref == K::FunctionName) {
            function_name();
            if (is(TokenKind::LParen)) bracketed([this] { loose(); });
        } else {
            reference(ref);
        }
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
    if (k == K::DropIndexStatement && word("ON")) {
        keyword();
        if (name()) reference(K::TableReference);
    }
    loose();
    close(k, mark);
    return true;
}

// BigQuery: EXPORT DATA [WITH CONNECTION c] OPTIONS (…) AS query.
bool Parser::export_data() {
    const std::size_t mark = open();
    keyword();
    keyword();
    while (!at_end() && !word("AS")) {
        if (is(TokenKind::LParen)) {
            bracketed([this] { loose(); });
        } else {
            take_leaf_as_keyword();
        }
    }
    if (opt("AS") && (starts_query() || is(TokenKind::LParen))) query();
    close(K::OtherStatement, mark);
    return true;
}

bool Parser::explain() {
    Level level(*this);
    const std::size_t mark = open();
    keyword();
    while (any_word(0, "ANALYZE", "ANALYSE", "VERBOSE", "QUERY", "PLAN", "FORMAT", "EXTENDED", "COSTS",
                    "CODEGEN", "LOGICAL", "FORMATTED", "USING", "TEXT", "JSON", "SET", "STATEMENT_ID")) {
        keyword();
    }
    if (is(TokenKind::LParen) && !starts_query(1)) bracketed([this] { loose(); });
    if (has() && !failed_ && !statement_body()) unparsable_rest();  // also on the next line
    close(K::ExplainStatement, mark);
    return true;
}

}  // namespace zarnu_sql::parsing
