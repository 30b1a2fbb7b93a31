#include "languages/sql/parser_internal.hpp"

namespace zarnu_sql::parsing {

// ---- definitions ------------------------------------------------------
namespace {

// The words between CREATE and the object type (sorted).
constexpr std::string_view kCreateModifiers[] = {
    "AGGREGATE", "ALGORITHM", "BITMAP", "CLUSTERED", "CONSTRAINT", "DEFINER", "DISTRIBUTED", "DYNAMIC",
    "EDITIONABLE", "EDITIONING", "EXISTS", "EXTERNAL", "FORCE", "FULLTEXT", "GLOBAL", "HYBRID", "ICEBERG", "IF",
    "INTERACTIVE", "INVOKER", "LIVE", "LOCAL", "MERGE", "MULTISET", "NOFORCE", "NONCLUSTERED", "NONEDITIONABLE",
    "NOT", "ONLINE", "RECURSIVE", "REPLICATED", "SECURE", "SECURITY", "SPATIAL", "SQL", "STREAMING", "TEMP",
    "TEMPORARY", "TEMPTABLE", "TRANSIENT", "UNDEFINED", "UNIQUE", "UNLOGGED", "VOLATILE",
};

}  // namespace

bool Parser::create_modifier_at(std::uint32_t i) const { return word_in_at(i, kCreateModifiers); }

// The code index of the object type after CREATE's modifiers from code
// index i, as create_modifiers reads them.
std::uint32_t Parser::after_create_modifiers(std::uint32_t i) const {
    const auto kind_at = [this](std::uint32_t j) {
        return j < code_.size() ? tokens_[code_[j]].kind : TokenKind::Whitespace;
    };
    const auto op_at = [&](std::uint32_t j, std::string_view o) {
        return kind_at(j) == TokenKind::Operator && text_.substr(tokens_[code_[j]].start, o.size()) == o &&
               tokens_[code_[j]].end - tokens_[code_[j]].start == o.size();
    };
    while (i < code_.size()) {
        if ((word_at(i, "OR") && (word_at(i + 1, "REPLACE") || word_at(i + 1, "ALTER") || word_at(i + 1, "REFRESH"))) ||
            (word_at(i, "NO") && word_at(i + 1, "FORCE"))) {
            i += 2;
            continue;
        }
        if (!create_modifier_at(i)) return i;
        const bool algorithm = word_at(i, "ALGORITHM") || word_at(i, "DEFINER");
        ++i;
        if (algorithm && op_at(i, "=")) {
            i += 2;
            while (op_at(i, "@") || kind_at(i) == TokenKind::Parameter || kind_at(i) == TokenKind::String ||
                   kind_at(i) == TokenKind::QuotedIdentifier) {
                ++i;
            }
        }
    }
    return i;
}

// The words between CREATE and the object type.
void Parser::create_modifiers() {
    while (!at_end()) {
        if ((word("OR") && any_word(1, "REPLACE", "ALTER", "REFRESH")) || (word("NO") && word("FORCE", 1))) {
            keyword();
            keyword();
        } else if (create_modifier_at(pos_)) {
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
    if (word("TABLE") && !routine_word(pos_)) {
        keyword();
        if_not_exists();
        if (!at_end() && (name() || is(TokenKind::Parameter))) reference(K::TableReference);
        bool definitions = false;
        if (is(TokenKind::LParen) && !starts_query(1)) {
            definitions = true;
            bracketed([this] { table_definitions(); });
        }
        table_options(definitions);
        if (definitions && dialect_ == SqlDialectKind::Postgres && !word("AS")) {  // nothing but AS query follows
            close(K::CreateTableStatement, mark);
            return true;
        }
        bool closed = definitions;
        // LIKE s copies the definition of s, which it reads; a query may
        // still fill the table.
        if (!definitions && word("LIKE")) {
            const std::size_t like = open();
            keyword();
            if (!at_end() && name()) reference(K::TableReference);
            close(K::LikeClause, like);
            if (!(word("AS") && (starts_query(1) || is(TokenKind::LParen, 1)))) {
                loose_tail(false);
                close(K::CreateTableStatement, mark);
                return true;
            }
        }
        if (word("AS") || starts_query()) {
            opt("AS");
            if (starts_query() || is(TokenKind::LParen)) {
                query();
                closed = true;
            } else if (!at_end() && !any_word(0, "EXECUTE", "TABLE", "NODE", "EDGE", "FILETABLE") &&
                       !word_at(pos_ - 2, "STORED")) {  // STORED AS ORC names a format
                unparsable_rest();  // AS and no query: a misspelt or missing word
            }
            if (word("WITH") && any_word(1, "DATA", "NO")) loose();
        }
        loose_tail(closed);
        close(K::CreateTableStatement, mark);
        return true;
    }
    const bool materialized = word("MATERIALIZED");
    if (materialized) keyword();
    if (word("VIEW")) {
        view_rest(mark, materialized ? K::CreateMaterializedViewStatement : K::CreateViewStatement);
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
    if (routine_word(pos_)) return routine(mark);
    // RULE r AS ON event TO t [WHERE …] DO [ALSO | INSTEAD] action: one
    // action is a statement of its own kind, held by the rule.
    if (word("RULE") && dialect_ == SqlDialectKind::Postgres) {
        while (!at_end() && !word("DO") && !statement_stops_here()) loose_item();
        if (opt("DO")) {
            if (!opt("ALSO")) opt("INSTEAD");
            if (is(TokenKind::LParen)) {
                bracketed([this] {  // (action; action)
                    while (!at_end()) {
                        if (is(TokenKind::Semicolon)) {
                            take(K::StatementTerminator);
                        } else {
                            held_statement();
                        }
                    }
                });
            } else if (!word("NOTHING") && !at_end()) {
                held_statement();
            }
        }
        loose();
        close(K::CreateStatement, mark);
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
    // A word that names no kind of object (CREATE t (…), CREATE TALBE t) is a
    // slip: the rest is unparsable.
    // (AGGREGATE, a modifier of FUNCTION in MySQL, is a kind of its own in
    // PostgreSQL.)
    if (!object_type_at(pos_) && !(pos_ > 0 && word_at(pos_ - 1, "AGGREGATE"))) unparsable_rest();
    loose();
    close(K::CreateStatement, mark);
    return true;
}

// VIEW v [(columns)] [options] AS query and what follows, closed as a node
// of kind k opened at mark. ClickHouse's materialized view may name the
// table it fills: TO t.
void Parser::view_rest(std::size_t mark, SegmentKind k) {
    keyword();
    if_not_exists();
    if (!at_end() && name()) reference(K::TableReference);
    if (is(TokenKind::LParen)) bracketed([this] { name_list(K::ColumnReference); });
    while (!at_end() && !word("AS") && !statement_stops_here()) {
        if (is(TokenKind::LParen)) {
            bracketed([this] { loose(); });
        } else if (dialect_ == SqlDialectKind::Clickhouse && k == K::CreateMaterializedViewStatement && word("TO") &&
                   name(1)) {
            keyword();
            reference(K::TableReference);
        } else {
            take_leaf_as_keyword();
        }
    }
    bool closed = false;
    if (opt("AS")) {
        closed = starts_query() || is(TokenKind::LParen);
        if (closed) {
            query();
        } else {
            unparsable_rest();  // AS and no query: a misspelt or missing word
        }
    }
    if (closed) {
        // After the query only its options: WITH [CASCADED | LOCAL] CHECK
        // OPTION, WITH [NO] DATA, WITH READ ONLY …; the rest is unparsable.
        if (word("WITH")) {
            while (!at_end() && !statement_stops_here() && !next_statement_on_line() &&
                   (is(TokenKind::Word) || is(TokenKind::LParen))) {
                loose_item();
            }
        }
    } else {
        loose_tail(false);
    }
    close(k, mark);
}

// A function, procedure, trigger or package, its body included (ALTER in
// T-SQL redefines one whole), closed as a node opened at mark.
bool Parser::routine(std::size_t mark) {
    opt("TABLE");  // BigQuery: CREATE TABLE FUNCTION
    // MySQL's EVENT runs its body on a schedule, as a trigger runs on a change.
    const SegmentKind k = word("FUNCTION")                      ? K::CreateFunctionStatement
                          : any_word(0, "TRIGGER", "EVENT")     ? K::CreateTriggerStatement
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
    // A body of statements: BEGIN … END, also SQLite's trigger body and
    // PostgreSQL's BEGIN ATOMIC … END. Where a body may also be one bare
    // statement (MySQL's CREATE PROCEDURE p() DELETE …, DB2's trigger
    // after MODE DB2SQL) or runs to a "/" line (Oracle), a statement word
    // first on its line belongs to the definition; elsewhere it starts the
    // next statement.
    const bool bare_body = dialect_ == SqlDialectKind::Mysql || dialect_ == SqlDialectKind::Db2 ||
                           dialect_ == SqlDialectKind::Oracle;
    while (!at_end() && (bare_body || !statement_stops_here())) {
        if (word("BEGIN") && !transaction_begin(pos_)) {
            procedural_body();
        } else {
            loose_item();
        }
    }
    close(k, mark);
    return true;
}

// Column definitions and table constraints.
void Parser::table_definitions() {
    while (!at_end() && table_definition()) {
        if (!is(TokenKind::Comma)) break;
        take(K::Comma);
    }
}

// One column definition or table constraint; false when none starts here.
bool Parser::table_definition() {
    const std::size_t d = open();
    const bool constraint = any_word(0, "CONSTRAINT", "PRIMARY", "FOREIGN", "UNIQUE", "CHECK", "KEY", "INDEX",
                                     "EXCLUDE", "LIKE", "PERIOD", "FULLTEXT");
    if (!constraint) {
        if (!(name() || is(TokenKind::Word))) {
            pending_.resize(d);
            return false;
        }
        take(leaf_kind() == K::QuotedIdentifier ? K::QuotedIdentifier : K::NakedIdentifier);
        data_type();
    }
    // Constraints, defaults and the rest of the definition.
    while (!at_end() && !is(TokenKind::Comma) && !statement_stops_here(true)) {
        if (word("REFERENCES") && (name(1) || is(TokenKind::Word, 1))) {
            references_clause();
        } else if (word("DEFAULT") && pos_ > 0 && word_at(pos_ - 1, "SET")) {
            keyword();  // ON DELETE SET DEFAULT [(columns)]: the columns to reset, no default value
            if (is(TokenKind::LParen)) bracketed([this] { name_list(K::ColumnReference); });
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
    return true;
}

// REFERENCES t [(columns)]: the table a foreign key reads.
void Parser::references_clause() {
    const std::size_t mark = open();
    keyword();
    reference(K::TableReference);
    if (is(TokenKind::LParen)) bracketed([this] { loose(); });
    close(K::ReferencesClause, mark);
}

// ENGINE=…, WITH (…), PARTITION BY …, until AS or the query. WITH (…)
// holds storage options here, not a query's CTEs.
void Parser::table_options(bool closed) {
    if (closed && dialect_ == SqlDialectKind::Postgres) {
        postgres_table_options();
        return;
    }
    while (!at_end() && !word("AS") && !(starts_query() && !(word("WITH") && is(TokenKind::LParen, 1))) &&
           !word("LIKE") && !(closed && next_statement_on_line()) && !statement_stops_here()) {
        // Hive's STORED AS ORC names a format, its AS opens no query; a
        // query may follow (without one, the rest is read as before).
        if (word("STORED") && word("AS", 1) && is(TokenKind::Word, 2) && as_query_ahead(pos_ + 3)) {
            keyword();
            keyword();
            take_leaf();
            continue;
        }
        // PostgreSQL's partition bound, FOR VALUES IN (…) | FROM (…) TO (…) |
        // WITH (…), holds no rows.
        if (word("FOR") && word("VALUES", 1)) {
            keyword();
            keyword();
            loose_tail(true);
            return;
        }
        if (is(TokenKind::LParen)) {
            bracketed([this] { loose(); });
        } else {
            take_leaf_as_keyword();
        }
    }
}

// PostgreSQL's options after a column list; a word that starts none is left
// for the caller (unparsable).
void Parser::postgres_table_options() {
    while (!at_end() && !statement_stops_here() && !next_statement_on_line()) {
        if (any_word(0, "INHERITS", "OPTIONS") && is(TokenKind::LParen, 1)) {
            keyword();
            bracketed([this] { loose(); });
        } else if (word("PARTITION") && word("BY", 1)) {  // PARTITION BY RANGE (a)
            keyword();
            keyword();
            if (is(TokenKind::Word)) keyword();
            if (is(TokenKind::LParen)) bracketed([this] { loose(); });
        } else if (any_word(0, "USING", "TABLESPACE", "SERVER") && has(1)) {
            keyword();
            take_leaf();
        } else if (word("WITH") && is(TokenKind::LParen, 1)) {
            keyword();
            bracketed([this] { loose(); });
        } else if (any_word(0, "WITH", "WITHOUT") && word("OIDS", 1)) {
            keyword();
            keyword();
        } else if (word("ON") && word("COMMIT", 1)) {  // ON COMMIT PRESERVE ROWS | DELETE ROWS | DROP
            keyword();
            keyword();
            while (any_word(0, "PRESERVE", "DELETE", "ROWS", "DROP")) keyword();
        } else if (word("FOR") && word("VALUES", 1)) {  // a partition's bound
            keyword();
            keyword();
            loose_tail(true);
        } else if (word("DEFAULT")) {  // the default partition
            keyword();
        } else {
            return;
        }
    }
}

// Whatever follows a definition's known parts; after a complete one
// (`closed`), up to a statement on a line of its own.
void Parser::loose_tail(bool closed) {
    while (!at_end() && !(closed && next_statement_on_line()) && !statement_stops_here(true)) loose_item();
}

// Where the terminator is required: whether a statement word that changes
// data or definitions stands first on its line here, after a definition
// that cannot go on (a closed column list, a view's query). The ";" was
// left out, and the word starts the next statement.
bool Parser::next_statement_on_line() {
    if (!next_statement_at(pos_)) return false;
    split_before_ = pos_;
    return true;
}

bool Parser::alter() {
    const std::size_t mark = open();
    keyword();
    // T-SQL's ALTER PROCEDURE, FUNCTION or TRIGGER restates the whole
    // definition, body included.
    if (dialect_ == SqlDialectKind::Tsql && routine_word(pos_)) return routine(mark);
    // ALTER VIEW v AS query redefines the view: it is written and the query
    // read, as an ALTER of the relation.
    if (view_redefinition()) {
        create_modifiers();
        view_rest(mark, K::AlterTableStatement);
        return true;
    }
    if (word("TABLE")) {
        keyword();
        if_not_exists();
        opt("ONLY");
        if (!at_end() && name()) reference(K::TableReference);
        // Its actions: what ADD and MODIFY add are definitions as in CREATE
        // TABLE (ADD (c NUMBER(18)), ADD COLUMN c int DEFAULT now(), ADD
        // CONSTRAINT … REFERENCES t); the others are taken loosely.
        while (!at_end() && !statement_stops_here(true)) {
            if (any_word(0, "ADD", "MODIFY") && is(TokenKind::LParen, 1)) {
                keyword();
                bracketed([this] { table_definitions(); });
            } else if (any_word(0, "ADD", "REPLACE") && word("COLUMNS", 1) && is(TokenKind::LParen, 2)) {
                keyword();  // Hive and Spark: ADD COLUMNS (c int, …)
                keyword();
                bracketed([this] { table_definitions(); });
            } else if (word("SWAP") && word("WITH", 1) && name(2)) {  // Snowflake: the two tables trade contents
                keyword();
                keyword();
                reference(K::TableReference);
            } else if (word("ADD") && !any_word(1, "PARTITION", "FILE", "LOG", "FILEGROUP") && !line_break(1)) {
                keyword();
                opt("COLUMN");
                if_not_exists();
                table_definition();
            } else {
                loose_item();
            }
        }
        close(K::AlterTableStatement, mark);
        return true;
    }
    return alter_object(mark);
}

// ALTER of any other kind of object: the object is changed, as a table is,
// and written. Settings of a session, the system, the account or a
// database's scope and default privileges change no object. A word that
// names no kind of object (ALTER t ADD c, ALTER TALBE t) is a slip: the
// rest is unparsable, the ALTER kept.
bool Parser::alter_object(std::size_t mark) {
    if (any_word(0, "SESSION", "SYSTEM", "ACCOUNT", "DEFAULT", "INSTANCE") ||
        (word("DATABASE") && word("SCOPED", 1))) {
        loose();
        close(K::OtherStatement, mark);
        return true;
    }
    if (!object_type_at(pos_)) {
        unparsable_rest();
        close(K::AlterTableStatement, mark);
        return true;
    }
    const bool view = word("VIEW") || word("MATERIALIZED");
    const bool routine_kind = any_word(0, "FUNCTION", "PROCEDURE", "ROUTINE", "AGGREGATE", "PROC");
    const SegmentKind ref = any_word(0, "SCHEMA", "DATABASE") ? K::DatabaseReference : K::TableReference;
    keyword();
    // The further words of the kind (MATERIALIZED VIEW, FOREIGN DATA
    // WRAPPER, TEXT SEARCH CONFIGURATION …), each before another name.
    while (object_type_at(pos_) && (is(TokenKind::Word, 1) || is(TokenKind::QuotedIdentifier, 1)) &&
           !statement_word_next(0)) {
        keyword();
    }
    if (word("IF") && word("EXISTS", 1)) {
        keyword();
        keyword();
    }
    opt("ONLY");
    if (!at_end() && name()) {
        if (routine_kind) {
            function_name();
            if (is(TokenKind::LParen)) bracketed([this] { loose(); });
        } else {
            reference(ref);
        }
    }
    // ALTER VIEW v AS … redefines a view with a query; anything else there
    // is unparsable.
    if (view && word("AS")) unparsable_rest();
    loose();
    close(K::AlterTableStatement, mark);
    return true;
}

// At the word after ALTER: [modifiers] VIEW v … AS query.
bool Parser::view_redefinition() const {
    const std::uint32_t i = after_create_modifiers(pos_);
    return word_at(i, "VIEW") && as_query_ahead(i + 1);
}

// Whether AS and a query follow from code index `from`, outside brackets
// and before the statement's end.
bool Parser::as_query_ahead(std::uint32_t from) const {
    std::size_t parens = 0;
    for (std::uint32_t i = from; i < limit_; ++i) {
        const TokenKind k = tokens_[code_[i]].kind;
        if (k == TokenKind::LParen) {
            ++parens;
        } else if (k == TokenKind::RParen) {
            if (parens > 0) --parens;
        } else if (parens == 0 && word_at(i, "AS")) {
            return word_at(i + 1, "SELECT") || word_at(i + 1, "WITH") ||
                   (i + 1 < limit_ && tokens_[code_[i + 1]].kind == TokenKind::LParen);
        }
    }
    return false;
}

bool Parser::drop() {
    const std::size_t mark = open();
    keyword();
    while (any_word(0, "TEMPORARY", "TEMP", "EXTERNAL") || (word("SNAPSHOT") && word("TABLE", 1))) keyword();
    const bool materialized = word("MATERIALIZED");
    if (materialized) keyword();
    SegmentKind k = K::DropStatement;
    SegmentKind ref = K::ObjectReference;
    if (word("TABLE") && word("FUNCTION", 1)) {  // BigQuery: DROP TABLE FUNCTION
        keyword();
        k = K::DropFunctionStatement;
        ref = K::FunctionName;
    } else if (word("TABLE")) {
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
    // A word that names no kind of object (DROP t, DROP TALBE t) is a slip:
    // the rest is unparsable, the DROP kept.
    if (!object_type_at(pos_)) {
        unparsable_rest();
        close(k, mark);
        return true;
    }
    if (!at_end()) keyword();
    // The further words of a type (DATABASE SCOPED CREDENTIAL, EXTERNAL DATA
    // SOURCE, TEXT SEARCH CONFIGURATION …), each before another word.
    static constexpr std::string_view kTypeWords[] = {
        "ACCESS", "CATALOG", "CLASS", "COLLECTION", "CONFIGURATION", "CREDENTIAL", "DATA", "DICTIONARY",
        "ENCRYPTION", "FAMILY", "FILE", "FORMAT", "FUNCTION", "INDEX", "KEY", "LIST", "MAPPING", "MASTER",
        "METHOD", "MONITOR", "PARSER", "POLICY", "PROFILE", "PROPERTY", "ROLE", "SCHEME", "SCOPED", "SEARCH",
        "SOURCE", "TEMPLATE", "TRIGGER", "WRAPPER",
    };
    if (k == K::DropStatement) {
        while (is(TokenKind::Word) && (is(TokenKind::Word, 1) || is(TokenKind::QuotedIdentifier, 1)) &&
               !word("IF") && !statement_word_next(0)) {
            std::array<char, 24> buf;
            std::string_view up;
            if (!upper_word(text(), buf, up) || !std::binary_search(std::begin(kTypeWords), std::end(kTypeWords), up)) {
                break;
            }
            keyword();
        }
    }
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
    // Only EXPLAIN ANALYZE runs the statement; a plain EXPLAIN plans it,
    // and the statement stands in an explained_statement node.
    bool runs = false;
    while (any_word(0, "ANALYZE", "ANALYSE", "VERBOSE", "QUERY", "PLAN", "FORMAT", "EXTENDED", "COSTS",
                    "CODEGEN", "LOGICAL", "FORMATTED", "USING", "TEXT", "JSON", "SET", "STATEMENT_ID") ||
           (word("FOR") && !starts_query(1) && pos_ > 0 && word_at(pos_ - 1, "PLAN")) ||
           (word("FOR") && starts_query(1))) {
        runs = runs || any_word(0, "ANALYZE", "ANALYSE");
        keyword();
    }
    if (is(TokenKind::LParen) && !starts_query(1)) {
        // (ANALYZE [TRUE | ON | 1], …)
        for (std::uint32_t i = pos_ + 1; i < match_[pos_] && i < limit_; ++i) {
            if ((word_at(i, "ANALYZE") || word_at(i, "ANALYSE")) &&
                !(word_at(i + 1, "FALSE") || word_at(i + 1, "OFF") ||
                  (i + 1 < code_.size() && tokens_[code_[i + 1]].kind == TokenKind::Number &&
                   text_.substr(tokens_[code_[i + 1]].start, 1) == "0"))) {
                runs = true;
            }
        }
        bracketed([this] { loose(); });
    }
    if (has() && !failed_) {
        const std::size_t inner = open();
        if (!statement_body()) unparsable_rest();  // also on the next line
        if (!runs && pending_.size() > inner) close(K::ExplainedStatement, inner);
    }
    close(K::ExplainStatement, mark);
    return true;
}

}  // namespace zarnu_sql::parsing
