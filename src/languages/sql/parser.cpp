#include "languages/sql/parser_internal.hpp"

#include "core/large_stack.hpp"

namespace zarnu_sql::parsing {

namespace {

bool in_sorted(std::string_view upper, const std::string_view* begin, const std::string_view* end) {
    return std::binary_search(begin, end, upper);
}

}  // namespace

// Words that end an expression or a name list and never stand as a bare
// alias (sorted).
constexpr std::string_view kReserved[] = {
    "ALL",       "AND",    "ANTI",     "APPLY",   "AS",       "ASC",       "BETWEEN", "BY",        "CASE",
    "CONNECT",   "CROSS",  "DESC",     "DISTINCT", "ELSE",    "END",       "EXCEPT",  "EXISTS",    "FETCH",
    "FOR",       "FROM",   "FULL",     "GO",      "GROUP",    "HAVING",    "ILIKE",   "IN",        "INNER",
    "INTERSECT", "INTO",   "IS",       "JOIN",    "LATERAL",  "LEFT",      "LIKE",    "LIMIT",     "MINUS",
    "NATURAL",   "NOT",    "OFFSET",   "ON",      "OR",       "ORDER",     "OUTER",   "OVER",      "PARTITION",
    "PIVOT",     "QUALIFY", "RETURNING", "RIGHT", "SELECT",   "SEMI",      "SET",     "STRAIGHT_JOIN", "THEN",
    "UNION",     "UNPIVOT", "USING",    "VALUES",  "WHEN",     "WHERE",     "WINDOW",  "WITH",
};

bool is_reserved_upper(std::string_view upper) {
    return in_sorted(upper, std::begin(kReserved), std::end(kReserved));
}

// Further words that read as keywords where no rule names them (sorted).
constexpr std::string_view kKeywords[] = {
    "ACTION", "ADD", "AFTER", "ALTER", "ALWAYS", "AUTHORIZATION", "AUTO_INCREMENT", "BEFORE", "BEGIN", "CACHE",
    "CASCADE", "CHARACTER", "CHARSET", "CHECK", "CLUSTERED", "COLLATE", "COLUMN", "COLUMNS", "COMMENT", "COMMIT",
    "CONCURRENTLY", "CONSTRAINT", "CONSTRAINTS", "COPY", "CREATE", "CURRENT", "CYCLE", "DATA", "DATABASE", "DECLARE",
    "DEFAULT", "DEFERRABLE", "DEFERRED", "DEFINER", "DELETE", "DISABLE", "DO", "DOMAIN", "DROP", "EACH",
    "ENABLE", "ENGINE", "EXECUTE", "EXTENSION", "FOREIGN", "FUNCTION", "GENERATED", "GRANT", "IDENTITY", "IF",
    "IMMEDIATE", "INCREMENT", "INDEX", "INHERITS", "INITIALLY", "INSERT", "INSTEAD", "KEY", "LANGUAGE", "LOCAL",
    "LOOP", "MATCH", "MAXVALUE", "MINVALUE", "NO", "NOCHECK", "NOTHING", "NULLS", "OF", "OPTION",
    "OPTIONS", "OWNED", "OWNER", "PRIMARY", "PRIVILEGES", "PROCEDURE", "PUBLIC", "REFERENCES", "RENAME", "REPLACE",
    "RESTART", "RESTRICT", "RETURN", "RETURNS", "ROLE", "ROLLBACK", "ROW", "ROWS", "RULE", "SCHEMA",
    "SEQUENCE", "SESSION", "START", "STORAGE", "TABLE", "TABLESPACE", "TEMP", "TEMPORARY", "TO", "TRIGGER",
    "TRUNCATE", "TYPE", "UNIQUE", "UNLOGGED", "UPDATE", "USAGE", "USER", "VALIDATE", "VIEW", "WHILE",
    "WITHOUT", "WORK", "ZONE",
};

bool is_keyword_upper(std::string_view upper) {
    return is_reserved_upper(upper) || in_sorted(upper, std::begin(kKeywords), std::end(kKeywords));
}

ParseOutcome Parser::run() {
    ParseOutcome outcome;
    tokens_ = lex(text_, config_);
    if (tokens_.empty()) return outcome;
    const auto unclosed = std::find_if(tokens_.begin(), tokens_.end(),
                                       [](const Token& t) { return t.kind == TokenKind::Unclosed; });
    if (unclosed != tokens_.end()) {
        const char quote = text_[unclosed->start];
        const bool name = quote == '`' || quote == '[' || (quote == '"' && !config_.double_quoted_strings);
        const bool comment = quote == '/';
        outcome.unclosed = UnclosedQuote{unclosed->start, name && !comment, unclosed->end == text_.size(), comment};
    }
    code_.reserve(tokens_.size());
    for (std::uint32_t i = 0; i < tokens_.size(); ++i) {
        if (!is_trivia(tokens_[i].kind)) code_.push_back(i);
    }
    match_brackets();
    find_glued_quotes();
    // Whether each code token is the first code on its line (line_first),
    // known in one pass: it is asked of names everywhere.
    first_on_line_.assign(code_.size(), 0);
    bool first = true;
    for (std::uint32_t t = 0, c = 0; t < tokens_.size(); ++t) {
        const TokenKind k = tokens_[t].kind;
        if (k == TokenKind::Newline) {
            first = true;
        } else if (k != TokenKind::Whitespace && k != TokenKind::BlockComment) {
            if (!is_trivia(k)) first_on_line_[c++] = first;
            first = false;
        }
    }
    mark_line_starts();
    tree_.reserve(code_.size() * 2 + 16);
    limit_ = static_cast<std::uint32_t>(code_.size());
    // Deeply nested text recurses up to the nesting limit, which takes
    // more than a small thread stack under the sanitizers.
    const auto parse = [this] { file(); };
    if (!deep_ || !zarnu_core::run_on_large_stack(kDeepStack, parse)) parse();
    if (failed_) {
        outcome.error = "nesting deeper than " + std::to_string(kMaxNesting) + " levels";
        return outcome;
    }
    outcome.tree = std::move(tree_);
    return outcome;
}

// Every token up to the limit, flat, as one unparsable segment.
void Parser::unparsable_rest() {
    if (at_end()) return;
    const std::size_t mark = open();
    while (!at_end()) take_leaf();
    close(K::Unparsable, mark);
}

// The matching ")" of every "(", by code index (kNone when unclosed);
// and whether the text may nest deeply (brackets, or words that open
// nested constructs).
void Parser::match_brackets() {
    match_.assign(code_.size(), kNone);
    open_of_.assign(code_.size(), kNone);
    std::vector<std::uint32_t> open_at;
    std::size_t squares = 0;  // open "["
    std::size_t nesting_words = 0;
    for (std::uint32_t i = 0; i < code_.size(); ++i) {
        const TokenKind k = tokens_[code_[i]].kind;
        if (k == TokenKind::Word && (word_at(i, "CASE") || word_at(i, "WITH") || word_at(i, "EXPLAIN") ||
                                     word_at(i, "BEGIN") || word_at(i, "JOIN"))) {
            ++nesting_words;
        }
        if (k == TokenKind::LParen) {
            open_at.push_back(i);
            deep_ = deep_ || open_at.size() + squares > kShallow;
        } else if (k == TokenKind::RParen && !open_at.empty()) {
            match_[open_at.back()] = i;
            open_of_[i] = open_at.back();
            open_at.pop_back();
        } else if (k == TokenKind::LSquare) {
            ++squares;
            deep_ = deep_ || open_at.size() + squares > kShallow;
        } else if (k == TokenKind::RSquare && squares > 0) {
            --squares;
        } else if (k == TokenKind::RParen || k == TokenKind::RSquare) {
            if (stray_.empty()) stray_.assign(code_.size(), 0);
            stray_[i] = 1;  // closes nothing
        }
    }
    deep_ = deep_ || nesting_words > kShallow;
    after_parens_.assign(code_.size(), static_cast<std::uint32_t>(code_.size()));
    for (std::uint32_t i = static_cast<std::uint32_t>(code_.size()); i-- > 0;) {
        const bool paren = tokens_[code_[i]].kind == TokenKind::LParen;
        after_parens_[i] = !paren ? i : i + 1 < code_.size() ? after_parens_[i + 1] : i + 1;
    }
}

// A string or quoted name whose closing quote touches a name or number
// ('abc'def, "a"1): valid SQL puts something between them, so the quote is
// most likely the opening one of the next literal, paired with a quote that
// is missing or stray earlier on; every later pairing is then off by one,
// and the reader is told where it first shows.
void Parser::find_glued_quotes() {
    // Words that may stand right before a literal's opening quote: typed
    // literals (DATE'2024-01-01') and Oracle's q'[…]'.
    static constexpr std::string_view kBeforeQuote[] = {
        "BIGNUMERIC", "DATE", "DATETIME", "INTERVAL", "JSON", "NQ", "NUMERIC", "Q", "TIME", "TIMESTAMP",
    };
    for (std::uint32_t i = 0; i + 1 < code_.size(); ++i) {
        const Token& t = tokens_[code_[i]];
        const Token& n = tokens_[code_[i + 1]];
        // The same slip seen from the other side: a quote that opens right
        // after a name (stdou't).
        std::array<char, 24> buf;
        std::string_view up;
        if (t.kind == TokenKind::Word && n.start == t.end &&
            (n.kind == TokenKind::String || n.kind == TokenKind::QuotedIdentifier) &&
            (text_[n.start] == '\'' || text_[n.start] == '"') && text_[t.start] != '_' &&
            !(upper_word(text_.substr(t.start, t.end - t.start), buf, up) &&
              std::find(std::begin(kBeforeQuote), std::end(kBeforeQuote), up) != std::end(kBeforeQuote))) {
            if (glued_.empty()) glued_.assign(code_.size(), 0);
            glued_[i + 1] = 1;
        }
        if ((t.kind != TokenKind::String && t.kind != TokenKind::QuotedIdentifier) || n.start != t.end ||
            (n.kind != TokenKind::Word && n.kind != TokenKind::Number)) {
            continue;
        }
        const char last = text_[t.end - 1];
        if (last != '\'' && last != '"' && last != '`' && last != ']') continue;
        if (glued_.empty()) glued_.assign(code_.size(), 0);
        glued_[i] = 1;
    }
}

// ---- file and statements --------------------------------------------
void Parser::file() {
    const std::size_t mark = pending_.size();
    std::uint32_t end = 0;
    bool end_block = false;
    while (pos_ < code_.size() && !failed_) {
        if (is(TokenKind::Semicolon)) {
            take(K::StatementTerminator);
            continue;
        }
        if (batch_separator() || client_input()) continue;
        // A statement that starts at a line break of the one before (where
        // the terminator is optional) ends where that one ended, unless it
        // opens a body of its own.
        const bool block = procedural_start(pos_);
        if (pos_ >= end || block || end_block) end = statement_end(pos_);
        end_block = block;
        if (failed_) break;
        if (end > pos_ && discarded_by_client(end)) {
            take_client_text(code_[end - 1]);
            continue;
        }
        limit_ = end;
        statement_from_ = pos_;
        const Split split = begin_split(!procedural_definition(pos_));
        statement();
        rest_unless_ended();
        // The ";" left out where the dialect needs it: the next statement
        // starts, and an empty unparsable segment where the ";" belongs
        // tells the reader.
        if (pos_ == split_before_ && pos_ < limit_) close(K::Unparsable, open());
        split_ = split;
        limit_ = static_cast<std::uint32_t>(code_.size());
    }
    flush_trivia(static_cast<std::uint32_t>(tokens_.size()));
    const SegmentId root = close(K::File, mark);
    tree_.set_range(root, 0, static_cast<std::uint32_t>(text_.size()));  // the file, white space included
    tree_.set_root(root);
}

// Where the terminator is optional, the code tokens that may start a
// statement. A statement word first on its line starts one (kLineStart)
// unless the statement before is plainly not complete: the word follows a
// comma (the next item of a list), AS, FOR or THEN (a body, a cursor's
// query, a MERGE action), or it is the first action of an ALTER
// (ALTER DATABASE d⏎SET …, ALTER TABLE t⏎DROP COLUMN c). Elsewhere on a line
// a statement word (kInLine) is no name, and it starts a statement where the
// one before it is complete: SELECT 1 DELETE FROM t (an ALTER's words are
// its actions: ALTER TABLE t DROP COLUMN c).
void Parser::mark_line_starts() {
    if (!config_.optional_terminator) return;
    struct Start {
        std::string_view word;
        bool in_line;  // also starts a statement after another on the same line
    };
    static constexpr Start kStarts[] = {
        {"ALTER", true},   {"BACKUP", true},      {"BEGIN", false},  {"BREAK", true},    {"BULK", true},
        {"CLOSE", true},
        {"COMMIT", true},  {"CONTINUE", true},    {"CREATE", true},  {"DBCC", true},     {"DEALLOCATE", true},
        {"DECLARE", true}, {"DELETE", true},      {"DENY", true},    {"DROP", true},     {"EXEC", true},
        {"EXECUTE", true}, {"FETCH", true},       {"GOTO", true},    {"GRANT", true},    {"IF", false},
        {"INSERT", true},  {"MERGE", true},       {"OPEN", true},    {"PRINT", true},    {"RAISERROR", true},
        {"RECONFIGURE", true}, {"RESTORE", true}, {"RETURN", true},  {"REVERT", true},   {"REVOKE", true},
        {"ROLLBACK", true}, {"SAVE", true},
        {"SELECT", true},  {"SET", true},         {"THROW", false},  {"TRUNCATE", true}, {"UPDATE", true},
        {"USE", true},     {"WAITFOR", true},     {"WHILE", false},  {"WITH", true},
    };
    // (BEGIN, IF, WHILE open blocks whose statements a line break splits
    // today; THROW is no reserved word, so it may be a name.)
    // Words after which an ALTER has its action or its body (so a later
    // SET, DROP or ALTER first on a line is a statement of its own).
    static constexpr std::string_view kAlterActions[] = {
        "ADD", "ALTER", "AS", "CHECK", "DISABLE", "DROP", "ENABLE", "MODIFY", "NOCHECK", "REBUILD", "RENAME",
        "REORGANIZE", "SET", "SWITCH", "WITH",
    };
    line_start_.assign(code_.size(), 0);
    bool first = true;           // the next code token is the first of its line
    bool in_alter = false;       // the current statement is an ALTER …
    bool alter_action = false;   // … that has had its action
    std::uint32_t c = 0;
    for (std::uint32_t t = 0; t < tokens_.size(); ++t) {
        const TokenKind k = tokens_[t].kind;
        if (k == TokenKind::Newline) {
            first = true;
            continue;
        }
        if (is_trivia(k)) continue;
        std::array<char, 24> buf;
        std::string_view up;
        const bool is_word = k == TokenKind::Word &&
                             upper_word(text_.substr(tokens_[t].start, tokens_[t].end - tokens_[t].start), buf, up);
        const auto start = is_word ? std::lower_bound(std::begin(kStarts), std::end(kStarts), up,
                                                      [](const Start& s, std::string_view w) { return s.word < w; })
                                   : std::end(kStarts);
        if (start != std::end(kStarts) && start->word == up && (first || start->in_line) && statement_word(c)) {
            const bool alter_first_action = in_alter && !alter_action && (up == "SET" || up == "DROP" || up == "ALTER");
            if (first && !alter_first_action && !continues_before(c)) {
                line_start_[c] = kLineStart;
            } else if (!first && start->in_line && !in_alter && !continues_before(c)) {
                line_start_[c] = kInLine;
            }
            if (line_start_[c] != 0) {
                in_alter = up == "ALTER";
                alter_action = false;
            }
        }
        if (k == TokenKind::Semicolon || (is_word && up == "GO")) in_alter = false;
        if (in_alter && is_word && c > 0 && line_start_[c] == 0 &&
            std::binary_search(std::begin(kAlterActions), std::end(kAlterActions), up)) {
            alter_action = true;
        }
        first = false;
        ++c;
    }
}

// Whether the statement word at code index c stands where a statement may
// start: WITH only as WITH name [(…)] AS ( or WITH XMLNAMESPACES (, not as
// a hint or an option (WITH (NOLOCK), WITH SCHEMABINDING); FETCH not as the
// FETCH NEXT … ROWS of an OFFSET.
bool Parser::statement_word(std::uint32_t c) const {
    auto kind_at = [this](std::uint32_t i) { return i < code_.size() ? tokens_[code_[i]].kind : TokenKind::Whitespace; };
    if (word_at(c, "WITH")) {
        if (word_at(c + 1, "XMLNAMESPACES")) return kind_at(c + 2) == TokenKind::LParen;
        if (kind_at(c + 1) != TokenKind::Word && kind_at(c + 1) != TokenKind::QuotedIdentifier) return false;
        std::uint32_t as = c + 2;
        if (kind_at(as) == TokenKind::LParen) {
            if (match_[as] == kNone) return false;
            as = match_[as] + 1;
        }
        return word_at(as, "AS") && kind_at(as + 1) == TokenKind::LParen;
    }
    if (word_at(c, "FETCH")) return !(c > 0 && (word_at(c - 1, "ROW") || word_at(c - 1, "ROWS")));
    return true;
}

// Whether the token before code index c leaves its statement open for
// what follows (a comma, AS, FOR or THEN), or the word there goes on with
// its statement.
bool Parser::continues_before(std::uint32_t c) const {
    if (c == 0) return false;
    // FOR NO KEY UPDATE locks rows; Teradata's SET QUERY_BAND = '…' UPDATE
    // FOR SESSION keeps a setting.
    if (word_at(c, "UPDATE") && ((c > 1 && word_at(c - 1, "KEY") && word_at(c - 2, "NO")) || word_at(c + 1, "FOR"))) {
        return true;
    }
    return tokens_[code_[c - 1]].kind == TokenKind::Comma || word_at(c - 1, "AS") || word_at(c - 1, "FOR") ||
           word_at(c - 1, "THEN");
}

// Where the terminator is required: whether the statement being read ends
// here, before a statement word first on its line at the statement's own
// bracket depth (next_statement_on_line): its ";" was left out. Loose runs
// and the rules that take whatever follows stop here, so a slip never
// makes the next statement part of the one before.
bool Parser::statement_ends_here() {
    return !config_.optional_terminator && brackets_ == 0 && next_statement_on_line();
}

// Where the terminator is required: whether a statement word stands first
// on its line at code index i (before the limit) and starts a statement
// there, the statement before not going on with it (statement_goes_on).
bool Parser::next_statement_at(std::uint32_t i) const {
    if (config_.optional_terminator || i >= limit_ || tokens_[code_[i]].kind != TokenKind::Word) return false;
    static constexpr std::string_view kWords[] = {
        "ALTER", "CREATE", "DELETE", "DROP", "GRANT", "INSERT", "MERGE", "REVOKE", "SELECT", "TRUNCATE", "UPDATE",
    };
    const bool starts = std::any_of(std::begin(kWords), std::end(kWords), [&](std::string_view w) { return word_at(i, w); }) ||
                        (word_at(i, "LOAD") && word_at(i + 1, "DATA")) ||
                        (word_at(i, "WITH") && (word_at(i + 1, "RECURSIVE") || statement_word(i)));
    if (!starts || !line_first(i)) return false;
    if (on_event_before(i)) return false;  // ON⏎DELETE …
    if (i > 1 && word_at(i - 1, "COMMIT") && word_at(i - 2, "ON")) return false;  // ON COMMIT DROP
    return !statement_goes_on(i);
}

// Words that name a kind of object after CREATE and its modifiers, ALTER
// or DROP, in any dialect (sorted): another word there is a slip (a TABLE
// left out or misspelt), not an object of some unknown kind.
constexpr std::string_view kObjectKinds[] = {
    "ACCESS",      "ACCOUNT",     "AGGREGATE",    "ALERT",        "ALIAS",       "APPLICATION", "ASSEMBLY",
    "ASSIGNMENT",  "ASYMMETRIC",  "AUDIT",        "AUTHORIZATION", "AVAILABILITY", "BI_CAPACITY", "BITMAP",
    "BROKER",      "BUFFERPOOL",  "CAPACITY",     "CAST",         "CATALOG",     "CERTIFICATE", "CLUSTER",
    "CLUSTERED",   "COLLATION",   "COLUMNSTORE",  "COMPUTE",      "CONNECTION",  "CONNECTOR",   "CONSUMER",
    "CONTEXT",     "CONTRACT",    "CONTROLFILE",  "CONVERSION",   "CREDENTIAL",  "DATA",        "DATABASE",
    "DATASHARE",   "DEFAULT",     "DICTIONARY",   "DIMENSION",    "DIRECTORY",   "DISKGROUP",   "DOMAIN",
    "DYNAMIC",     "EDITION",     "ENDPOINT",     "EVENT",        "EXTENSION",   "EXTERNAL",    "FILE",
    "FILEGROUP",   "FOREIGN",     "FORMAT",       "FULLTEXT",     "FUNCTION",    "FUNCTIONS",   "GROUP",
    "HASH",        "ICEBERG",     "IDENTITY",     "INDEX",        "INSTANCE",    "INTEGRATION", "JAVA",
    "JOB",         "JOIN",        "KEY",          "LANGUAGE",     "LARGE",       "LIBRARY",     "LINK",
    "LIVE",        "LOCATION",    "LOCKDOWN",     "LOGFILE",      "LOGIN",       "MACRO",       "MAPPING",
    "MASK",        "MASKING",     "MASTER",       "MATERIALIZED", "MESSAGE",     "MODEL",       "MODULE",
    "NAMED",       "NETWORK",     "NICKNAME",     "NONCLUSTERED", "NOTIFICATION", "OPERATOR",   "ORGANIZATION",
    "OUTLINE",     "OWNED",       "PACKAGE",      "PARTITION",    "PERMISSION",  "PFILE",       "PIPE",
    "PLUGGABLE",   "POLICY",      "PRIMARY",      "PRIVILEGES",   "PROC",        "PROCEDURAL",  "PROCEDURE",
    "PROFILE",     "PROJECT",     "PROJECTION",   "PROVIDER",     "PUBLIC",      "PUBLICATION", "QUEUE",
    "QUOTA",       "RECIPIENT",   "REMOTE",       "REPLICATION",  "RESERVATION", "RESOURCE",    "ROLE",
    "ROLLBACK",    "ROUTE",       "ROUTINE",      "ROW",          "RULE",        "SCHEMA",      "SCHEMAS",
    "SCRIPT",      "SEARCH",      "SECRET",       "SECURITY",     "SEQUENCE",    "SERVER",      "SERVICE",
    "SESSION",     "SET",         "SETTINGS",     "SHARE",        "SHARED",      "SINK",        "SNAPSHOT",
    "SOURCE",      "SPATIAL",     "SPFILE",       "STAGE",        "STATISTICS",  "STATS",       "STORAGE",
    "STREAM",      "STREAMING",   "SUBSCRIPTION", "SYMMETRIC",    "SYNONYM",     "SYSTEM",      "TABLE",
    "TABLEGROUP",  "TABLES",      "TABLESPACE",   "TAG",          "TASK",        "TEMP",        "TEMPORARY",
    "TEXT",        "TRANSFORM",   "TRIGGER",      "TRUSTED",      "TYPE",        "UNDO",        "UNIQUE",
    "USER",        "VARIABLE",    "VECTOR",       "VIEW",         "VIRTUAL",     "VOLUME",      "WAREHOUSE",
    "WORKLOAD",    "XML",
};

bool Parser::object_type_at(std::uint32_t i) const { return word_in_at(i, kObjectKinds); }

// Whether the words at code index i plainly start a statement that changes
// data or definitions: DELETE FROM, INSERT INTO, UPDATE t SET, MERGE INTO,
// TRUNCATE TABLE, and CREATE, ALTER or DROP of a kind of object.
bool Parser::changing_statement_at(std::uint32_t i) const {
    if (word_at(i, "DELETE")) {  // also Teradata's DELETE * FROM
        const bool star = i + 1 < code_.size() && tokens_[code_[i + 1]].kind == TokenKind::Operator &&
                          text_.substr(tokens_[code_[i + 1]].start, 1) == "*";
        return word_at(i + 1 + (star ? 1 : 0), "FROM");
    }
    if (word_at(i, "INSERT")) return word_at(i + 1, "INTO") || word_at(i + 1, "OVERWRITE");
    if (word_at(i, "MERGE")) return word_at(i + 1, "INTO");
    if (word_at(i, "TRUNCATE")) return word_at(i + 1, "TABLE");
    if (word_at(i, "UPDATE")) {
        // UPDATE a.b [AS] x SET: names and dots, then SET.
        for (std::uint32_t j = i + 1; j < code_.size() && j < i + 8; ++j) {
            if (word_at(j, "SET")) return j > i + 1;
            const TokenKind k = tokens_[code_[j]].kind;
            if (k != TokenKind::Word && k != TokenKind::QuotedIdentifier && k != TokenKind::Dot) return false;
        }
        return false;
    }
    if (word_at(i, "DROP") || word_at(i, "ALTER")) return object_type_at(i + 1) && !word_at(i + 1, "DEFAULT");
    if (word_at(i, "CREATE")) return object_type_at(after_create_modifiers(i + 1));
    return false;
}

// Whether ON before code index i names the event of a rule, trigger or
// foreign key (ON DELETE, ON UPDATE …), not a value (SET x = on).
bool Parser::on_event_before(std::uint32_t i) const {
    if (i == 0 || !word_at(i - 1, "ON")) return false;
    const bool value = i > 1 && tokens_[code_[i - 2]].kind == TokenKind::Operator;
    return !value;
}

// Whether a changing statement starts here, on the line of the file-level
// statement being read, after its grammar has ended: nothing before it leaves
// that statement open (statement_goes_on), and it is no part of a control
// statement (IF … DROP TABLE t) or a procedural body.
bool Parser::next_statement_inline(bool queries) const {
    const std::uint32_t i = pos_;
    if (bodies_ > 0 || brackets_ != 0 || i <= statement_from_ || i >= limit_ || line_first(i)) return false;
    if (!changing_statement_at(i) && !(queries && query_or_grant_at(i))) return false;
    if (word_at(statement_from_, "IF") || word_at(statement_from_, "WHILE") || word_at(statement_from_, "ELSE")) {
        return false;
    }
    if (on_event_before(i) || (i > 1 && word_at(i - 1, "COMMIT") && word_at(i - 2, "ON"))) return false;
    return !statement_goes_on(i);
}

// Whether a query (SELECT …) or a GRANT (not WITH GRANT OPTION) starts at
// code index i. After a statement read loosely nothing else stands there:
// DROP TABLE a SELECT 1 lost its ";". (After a query's select list the
// same word is a bare label, SELECT 1 DELETE, which no loose run reads.)
bool Parser::query_or_grant_at(std::uint32_t i) const {
    if (i + 1 >= code_.size()) return false;
    const TokenKind next = tokens_[code_[i + 1]].kind;
    if (word_at(i, "GRANT")) return next == TokenKind::Word && !word_at(i + 1, "OPTION");
    return word_at(i, "SELECT") && next != TokenKind::RParen && next != TokenKind::Comma &&
           next != TokenKind::Semicolon && !word_at(statement_from_, "CACHE");  // Spark: CACHE TABLE t [AS] query
}

// Where a loose run stops: the statement ends at a line break of its own
// (statement_ends_here), or another starts on its line; with `queries`,
// also a query or a GRANT (query_or_grant_at).
bool Parser::statement_stops_here(bool queries) {
    return statement_ends_here() || next_statement_inline(queries);
}

// After a statement's grammar: what is left before its end is unparsable,
// unless the next statement starts here.
void Parser::rest_unless_ended() {
    if (!statement_word_next(0) && pos_ != split_before_ && !statement_ends_here()) unparsable_rest();
}

// Whether the statement word at code index i goes on with the statement
// being read instead of starting one: after a comma, AS, FOR, THEN or
// another word that leaves its statement open (GRANT⏎INSERT …, a rule's DO
// INSTEAD⏎DELETE …, a trigger's AFTER⏎INSERT OR⏎UPDATE); DELETE WHERE (an
// Oracle MERGE action); the query of an INSERT; the main statement after
// common table expressions;
// CREATE and GRANT as the elements of a CREATE SCHEMA where the dialect has
// them; GRANT and REVOKE of ALTER DEFAULT PRIVILEGES; and DROP or ALTER in
// an ALTER, unless the ALTER has had its action and an object type follows
// (ALTER TABLE t⏎DROP INDEX i is its action, ALTER TABLE t ALTER c⏎DROP
// DEFAULT goes on with one, ALTER TABLE a ADD c int⏎DROP TABLE b starts a
// statement).
bool Parser::statement_goes_on(std::uint32_t i) const {
    if (continues_before(i)) return true;
    static constexpr std::string_view kOpenAfter[] = {
        "AFTER", "ALSO", "AND", "BEFORE", "DENY", "DO", "ELSE", "GRANT", "INSTEAD", "OF", "OR", "REVOKE", "ROW",
    };
    for (std::string_view w : kOpenAfter) {
        if (i > 0 && word_at(i - 1, w)) return true;
    }
    if (word_at(i, "DELETE") && word_at(i + 1, "WHERE")) return true;
    // The query of an INSERT read loosely inside another statement (a rule's
    // DO ALSO INSERT INTO t⏎SELECT …, a task's AS INSERT INTO t⏎SELECT …).
    if (word_at(i, "SELECT") || word_at(i, "WITH")) {
        // Scanned once per statement, however many such words it holds.
        if (insert_scan_.statement != statement_from_) insert_scan_ = {statement_from_, statement_from_ + 1, false};
        // (An INSERT that has its VALUES has no query to come.)
        for (; insert_scan_.next < i; ++insert_scan_.next) {
            const std::uint32_t j = insert_scan_.next;
            if (word_at(j, "INSERT") && (word_at(j + 1, "INTO") || word_at(j + 1, "OVERWRITE"))) {
                insert_scan_.found = true;
            } else if (word_at(j, "VALUES")) {
                insert_scan_.found = false;
            }
        }
        if (insert_scan_.found) return true;
    }
    // The main statement after common table expressions read loosely (a
    // rule's DO INSTEAD WITH x AS (…)⏎INSERT …).
    if (i > 0 && open_of_[i - 1] != kNone) {
        std::uint32_t j = open_of_[i - 1];
        while (j > 0 && (word_at(j - 1, "MATERIALIZED") || word_at(j - 1, "NOT"))) --j;
        // … name [(columns)] AS (…), after WITH [RECURSIVE] or a comma.
        if (j > 1 && word_at(j - 1, "AS")) {
            std::uint32_t n = j - 2;
            if (tokens_[code_[n]].kind == TokenKind::RParen && open_of_[n] != kNone && open_of_[n] > 0) n = open_of_[n] - 1;
            if (n > 0 && (word_at(n - 1, "WITH") || word_at(n - 1, "RECURSIVE") ||
                          tokens_[code_[n - 1]].kind == TokenKind::Comma)) {
                return true;
            }
        }
    }
    const std::uint32_t from = statement_from_;
    const bool schema_elements =
        dialect_ == SqlDialectKind::Postgres || dialect_ == SqlDialectKind::Ansi || dialect_ == SqlDialectKind::Db2;
    if (schema_elements && word_at(from, "CREATE") && word_at(after_create_modifiers(from + 1), "SCHEMA")) {
        return word_at(i, "CREATE") || word_at(i, "GRANT");
    }
    if (!word_at(from, "ALTER")) return false;
    if (word_at(from + 1, "DEFAULT") && word_at(from + 2, "PRIVILEGES")) {
        return word_at(i, "GRANT") || word_at(i, "REVOKE");
    }
    if (!word_at(i, "DROP") && !word_at(i, "ALTER")) return false;
    // ALTER SUBSCRIPTION s … ALTER SUBSCRIPTION: the same kind again.
    if (word_at(i, "ALTER") && i + 1 < code_.size() && tokens_[code_[i + 1]].kind == TokenKind::Word) {
        const Token& kind = tokens_[code_[i + 1]];
        if (word_at(from + 1, text_.substr(kind.start, kind.end - kind.start))) return false;
    }
    // Kinds of object whose ALTER has no DROP or ALTER of a part: any such
    // word with a kind of object after it starts a statement.
    if (any_word_at(from + 1, {"FUNCTION", "PROCEDURE", "ROUTINE", "AGGREGATE", "SEQUENCE", "ROLE", "USER", "SCHEMA",
                               "TRIGGER", "POLICY", "RULE", "COLLATION", "CONVERSION", "LANGUAGE", "TABLESPACE"})) {
        return !object_type_at(i + 1);
    }
    static constexpr std::string_view kObjectTypes[] = {
        "AGGREGATE", "COLLATION", "CONVERSION", "DATABASE", "DOMAIN", "EVENT", "EXTENSION", "EXTERNAL",
        "FOREIGN", "FUNCTION", "GROUP", "INDEX", "LANGUAGE", "MATERIALIZED", "OPERATOR", "PIPE", "POLICY",
        "PROCEDURE", "PUBLICATION", "ROLE", "ROUTINE", "RULE", "SCHEMA", "SEQUENCE", "SERVER", "STAGE",
        "STATISTICS", "STREAM", "SUBSCRIPTION", "TABLE", "TABLESPACE", "TASK", "TEMP", "TEMPORARY", "TEXT",
        "TRIGGER", "TYPE", "USER", "VIEW", "WAREHOUSE",
    };
    std::array<char, 24> buf;
    std::string_view up;
    const bool object = i + 1 < code_.size() && tokens_[code_[i + 1]].kind == TokenKind::Word &&
                        upper_word(text_.substr(tokens_[code_[i + 1]].start,
                                                tokens_[code_[i + 1]].end - tokens_[code_[i + 1]].start),
                                   buf, up) &&
                        std::binary_search(std::begin(kObjectTypes), std::end(kObjectTypes), up);
    return !object || !alter_has_action(i);
}

// Whether the ALTER being read has had its action before code index end.
bool Parser::alter_has_action(std::uint32_t end) const {
    static constexpr std::string_view kActions[] = {
        "ADD", "ALTER", "AS", "ATTACH", "CHECK", "CLUSTER", "DETACH", "DISABLE", "DROP", "ENABLE", "INHERIT",
        "MODIFY", "NOCHECK", "OPTIONS", "OWNER", "REBUILD", "REFRESH", "RENAME", "REORGANIZE", "REPLICA",
        "RESET", "RESUME", "SET", "SUSPEND", "SWAP", "SWITCH", "UNSET", "VALIDATE", "WITH",
    };
    for (std::uint32_t i = statement_from_ + 1; i < end; ++i) {
        const Token& t = tokens_[code_[i]];
        std::array<char, 24> buf;
        std::string_view up;
        if (t.kind == TokenKind::Word && upper_word(text_.substr(t.start, t.end - t.start), buf, up) &&
            std::binary_search(std::begin(kActions), std::end(kActions), up)) {
            return true;
        }
    }
    return false;
}

// Whether the bracket at code index i holds the actions of a rule (DO
// [INSTEAD | ALSO] (…; …)), whose ";" ends the statement before its ")":
// that bracket is cut, not left open.
bool Parser::rule_actions(std::uint32_t i) const {
    return i > 0 && (word_at(i - 1, "DO") || word_at(i - 1, "INSTEAD") || word_at(i - 1, "ALSO"));
}

// CREATE or ALTER of a function, procedure or trigger: its body runs to the
// end of the batch.
bool Parser::procedural_definition(std::uint32_t i) const {
    return procedural_start(i) && !word_at(i, "BEGIN") && !word_at(i, "DECLARE");
}

// Whether the code token at code index i stands alone on its line
// (trailing white space and comments allowed).
bool Parser::alone_on_line(std::uint32_t i, std::uint32_t extra_after) const {
    for (std::uint32_t j = code_[i]; j-- > 0;) {
        const TokenKind k = tokens_[j].kind;
        if (k == TokenKind::Newline) break;
        if (k != TokenKind::Whitespace) return false;
    }
    return line_ends_after(i, extra_after);
}

// Whether only white space and comments follow the code token at code index
// i (and `extra_after` tokens after it) on its line.
bool Parser::line_ends_after(std::uint32_t i, std::uint32_t extra_after) const {
    for (std::uint32_t j = code_[i] + 1 + extra_after; j < tokens_.size(); ++j) {
        const TokenKind k = tokens_[j].kind;
        if (k == TokenKind::Newline) break;
        if (k != TokenKind::Whitespace && k != TokenKind::InlineComment && k != TokenKind::BlockComment) return false;
    }
    return true;
}

bool Parser::is_go(std::uint32_t i) const {
    if (!config_.go_batches) return false;
    const Token& t = tokens_[code_[i]];
    if (t.kind != TokenKind::Word || !zarnu_core::equals_ignoring_ascii_case(text_.substr(t.start, t.end - t.start), "GO")) {
        return false;
    }
    // "GO 5" repeats the batch; a ";" may end the statement before it on
    // its line (SELECT 1; GO).
    const bool count = i + 1 < code_.size() && tokens_[code_[i + 1]].kind == TokenKind::Number;
    const std::uint32_t extra = count ? code_[i + 1] - code_[i] : 0;
    if (i > 0 && tokens_[code_[i - 1]].kind == TokenKind::Semicolon && !line_first(i)) return line_ends_after(i, extra);
    return alone_on_line(i, extra);
}

bool Parser::is_slash_line(std::uint32_t i) const {
    if (!config_.slash_terminator) return false;
    const Token& t = tokens_[code_[i]];
    return t.kind == TokenKind::Operator && text_.substr(t.start, t.end - t.start) == "/" && alone_on_line(i);
}

bool Parser::batch_separator() {
    if (is_go(pos_)) {
        const std::size_t mark = open();
        take(K::Keyword);
        if (is(TokenKind::Number)) take(K::NumericLiteral);
        close(K::BatchSeparator, mark);
        return true;
    }
    if (is_slash_line(pos_)) {
        take(K::StatementTerminator);
        return true;
    }
    return false;
}

// Whether the statement at code index i holds a procedural body: a block
// (BEGIN …, or DECLARE … in Oracle and DB2), or the creation of a function,
// procedure, trigger or package, read as the grammar reads it: CREATE, its
// modifiers, then the object type. Only T-SQL alters a routine with its
// body (ALTER PROC p … AS …); elsewhere ALTER PROCEDURE p COMPILE and the
// like change properties.
bool Parser::procedural_start(std::uint32_t i) const {
    if (!config_.procedural_blocks || dialect_ == SqlDialectKind::Snowflake) {
        if (block_body_definition(i)) return true;
        if (!config_.procedural_blocks) return false;
    }
    if (word_at(i, "DECLARE")) return dialect_ == SqlDialectKind::Oracle || dialect_ == SqlDialectKind::Db2;
    if (word_at(i, "BEGIN")) return !transaction_begin(i);
    if (control_statement(i)) return true;
    if (word_at(i, "ALTER")) return dialect_ == SqlDialectKind::Tsql && routine_word(i + 1);
    if (!word_at(i, "CREATE")) return false;
    return routine_word(after_create_modifiers(i + 1));
}

// Definitions whose body is a block of statements where the dialect has
// no other blocks: SQLite's CREATE TRIGGER … BEGIN … END, PostgreSQL's
// CREATE FUNCTION or PROCEDURE … BEGIN ATOMIC … END, Snowflake's CREATE
// TASK … AS BEGIN … END (or DECLARE … BEGIN … END), also as ALTER TASK …
// [MODIFY] AS BEGIN … END.
bool Parser::block_body_definition(std::uint32_t i) const {
    const bool alter_task = dialect_ == SqlDialectKind::Snowflake && word_at(i, "ALTER") && word_at(i + 1, "TASK");
    if (!word_at(i, "CREATE") && !alter_task) return false;
    const std::uint32_t type = alter_task ? i + 1 : after_create_modifiers(i + 1);
    switch (dialect_) {
        case SqlDialectKind::Sqlite: return word_at(type, "TRIGGER");
        case SqlDialectKind::Postgres:
            if (!word_at(type, "FUNCTION") && !word_at(type, "PROCEDURE")) return false;
            break;
        case SqlDialectKind::Snowflake:
            if (!word_at(type, "TASK")) return false;
            break;
        default: return false;
    }
    // The body's first words, before the statement's first ";" outside
    // brackets.
    std::size_t parens = 0;
    for (std::uint32_t j = type + 1; j < code_.size(); ++j) {
        const TokenKind k = tokens_[code_[j]].kind;
        if (k == TokenKind::LParen) {
            ++parens;
        } else if (k == TokenKind::RParen) {
            if (parens > 0) --parens;
        } else if (k == TokenKind::Semicolon) {
            return false;
        } else if (parens == 0 && dialect_ == SqlDialectKind::Postgres) {
            if (word_at(j, "BEGIN") && word_at(j + 1, "ATOMIC")) return true;
        } else if (parens == 0 && word_at(j, "AS")) {
            return word_at(j + 1, "BEGIN") || word_at(j + 1, "DECLARE");
        }
    }
    return false;
}

// BigQuery's control statements, which hold statements up to their END IF,
// END LOOP, END WHILE, END FOR or END REPEAT.
bool Parser::control_statement(std::uint32_t i) const {
    return dialect_ == SqlDialectKind::Bigquery &&
           (word_at(i, "IF") || word_at(i, "LOOP") || word_at(i, "WHILE") || word_at(i, "FOR") ||
            word_at(i, "REPEAT"));
}

// FUNCTION, PROCEDURE, PROC, TRIGGER or PACKAGE at code index i,
// BigQuery's TABLE FUNCTION, MySQL's EVENT, or Oracle's TYPE BODY (the
// bodies of a type's methods).
bool Parser::routine_word(std::uint32_t i) const {
    return word_at(i, "FUNCTION") || word_at(i, "PROCEDURE") || word_at(i, "PROC") || word_at(i, "TRIGGER") ||
           word_at(i, "PACKAGE") || (word_at(i, "TABLE") && word_at(i + 1, "FUNCTION")) ||
           (word_at(i, "TYPE") && word_at(i + 1, "BODY")) ||
           (dialect_ == SqlDialectKind::Mysql && word_at(i, "EVENT"));
}

// A client command such as \\set, which runs to the end of its line.
bool Parser::meta_command(std::uint32_t i) const {
    const Token& t = tokens_[code_[i]];
    if (config_.meta_commands && t.kind == TokenKind::Unlexable && text_[t.start] == '\\') return true;
    // sqlcmd: :setvar, :r, :connect, :on error … first on their line.
    return config_.go_batches && t.kind == TokenKind::Operator && text_[t.start] == ':' && t.end == t.start + 1 &&
           i + 1 < code_.size() && tokens_[code_[i + 1]].kind == TokenKind::Word &&
           tokens_[code_[i + 1]].start == t.end && line_first(i);
}

// Whether the code token at code index i is the first code on its line.
bool Parser::line_first(std::uint32_t i) const {
    if (!first_on_line_.empty()) return first_on_line_[i] != 0;
    for (std::uint32_t j = code_[i]; j-- > 0;) {
        const TokenKind k = tokens_[j].kind;
        if (k == TokenKind::Newline) return true;
        if (k != TokenKind::Whitespace && k != TokenKind::BlockComment) return false;
    }
    return true;
}

// Input for the client, not SQL: a client command up to the end of its
// line, or the data rows of a COPY, as one segment.
bool Parser::client_input() {
    if (is(TokenKind::ClientCommand)) {  // DELIMITER //
        take(K::MetaCommand);
        return true;
    }
    if (is(TokenKind::CopyData)) {
        // Rows that no line "\." ends run to the end of the text, and the
        // lines sent after a row that ended the data are read by no one:
        // what they hold is no SQL the client runs, and the reader is told.
        const bool lost = pos_ > 0 && tokens_[code_[pos_ - 1]].kind == TokenKind::CopyData;
        if (text().ends_with("\\.") && !lost) {
            take(K::CopyData);
        } else {
            const std::size_t mark = open();
            take(K::CopyData);
            close(K::Unparsable, mark);
        }
        return true;
    }
    if (!meta_command(pos_)) return false;
    std::uint32_t t = code_[pos_];
    while (t + 1 < tokens_.size() && tokens_[t + 1].kind != TokenKind::Newline) ++t;
    take_client_text(t);
    return true;
}

// The text from here to the end of token `last` as one client segment.
void Parser::take_client_text(std::uint32_t last) {
    flush_trivia(code_[pos_]);
    pending_.push_back(tree_.add_token(K::MetaCommand, tokens_[code_[pos_]].start, tokens_[last].end));
    emitted_ = last + 1;
    while (pos_ < code_.size() && code_[pos_] <= last) ++pos_;
}

// Whether psql discards the text before code index `end` unsent: the
// client commands that follow it reach \r (reset the buffer) before one
// that sends it (\g and its kin, \crosstabview, \watch) or more SQL.
bool Parser::discarded_by_client(std::uint32_t end) const {
    if (!config_.psql_scripts) return false;
    for (std::uint32_t i = end; i < code_.size() && meta_command(i);) {
        const std::uint32_t at = tokens_[code_[i]].start + 1;
        std::uint32_t name_end = at;
        while (name_end < text_.size() && zarnu_core::is_ascii_alpha(text_[name_end])) ++name_end;
        const std::string_view name = text_.substr(at, name_end - at);
        if (name == "r" || name == "reset") return true;
        if (name == "g" || name == "gx" || name == "gset" || name == "gdesc" || name == "gexec" ||
            name == "crosstabview" || name == "watch") {
            return false;
        }
        // the next client command, on a later line
        const std::size_t line_end = text_.find('\n', at);
        if (line_end == std::string_view::npos) return false;
        while (i < code_.size() && tokens_[code_[i]].start < line_end) ++i;
    }
    return false;
}

bool Parser::transaction_begin(std::uint32_t i) const {
    const std::uint32_t n = i + 1;
    if (n >= code_.size()) return true;
    const TokenKind k = tokens_[code_[n]].kind;
    if (k == TokenKind::Semicolon) return true;
    // Snowflake: BEGIN NAME t;
    if (dialect_ == SqlDialectKind::Snowflake && word_at(n, "NAME") && n + 2 < code_.size() &&
        tokens_[code_[n + 2]].kind == TokenKind::Semicolon) {
        return true;
    }
    return word_at(n, "TRAN") || word_at(n, "TRANSACTION") || word_at(n, "WORK") || word_at(n, "ISOLATION") ||
           word_at(n, "DEFERRED") || word_at(n, "IMMEDIATE") || word_at(n, "EXCLUSIVE") ||
           word_at(n, "DISTRIBUTED") || word_at(n, "READ");
}

// The code index where the statement starting at `from` ends (exclusive;
// its terminator is not part of it). Fails past the nesting limit.
std::uint32_t Parser::statement_end(std::uint32_t from) {
    const bool block = procedural_start(from);
    const bool package = block && dialect_ == SqlDialectKind::Oracle;
    const bool control = control_statement(from);
    // Where a statement of a control body may start: after ";", THEN,
    // ELSE, DO, LOOP, REPEAT or BEGIN.
    const auto body_start = [&](std::uint32_t i) {
        return i == from || tokens_[code_[i - 1]].kind == TokenKind::Semicolon || word_at(i - 1, "THEN") ||
               word_at(i - 1, "ELSE") || word_at(i - 1, "DO") || (word_at(i - 1, "LOOP") && !word_at(i - 2, "END")) ||
               (word_at(i - 1, "REPEAT") && !word_at(i - 2, "END")) || word_at(i - 1, "BEGIN");
    };
    std::size_t parens = 0;
    std::size_t blocks = 0;
    bool seen_begin = false;
    bool dollar_body = false;  // the body is a dollar-quoted string
    std::uint32_t actions_close = kNone;  // the ")" of a rule's actions, whose ";" end no statement
    for (std::uint32_t i = from; i < code_.size(); ++i) {
        const TokenKind k = tokens_[code_[i]].kind;
        if (k == TokenKind::String && block && parens == 0 && text_[tokens_[code_[i]].start] == '$') {
            dollar_body = true;
        } else if (k == TokenKind::LParen) {
            if (actions_close == kNone && dialect_ == SqlDialectKind::Postgres && rule_actions(i) && match_[i] != kNone) {
                actions_close = match_[i];
            }
            if (++parens > kMaxNesting) {
                failed_ = true;
                return i;
            }
        } else if (k == TokenKind::RParen) {
            if (parens > 0) --parens;
        } else if (i > from && (is_go(i) || is_slash_line(i) || meta_command(i) || k == TokenKind::CopyData ||
                                k == TokenKind::Unclosed || k == TokenKind::ClientCommand)) {
            return i;
        } else if (k == TokenKind::Semicolon) {
            if (actions_close != kNone && i < actions_close) continue;
            if (!block) return i;
            // A body runs to the end of its batch, unless it is plainly
            // another dialect's, quoted in dollars: then its ";" ends it.
            if (dialect_ == SqlDialectKind::Tsql && !dollar_body) continue;
            if (blocks == 0 && !package && (seen_begin || dialect_ != SqlDialectKind::Oracle)) return i;
        } else if (block && k == TokenKind::Word) {
            if (control && control_statement(i) && body_start(i)) {
                ++blocks;
            } else if (control && word_at(i, "END") && control_statement(i + 1)) {
                if (blocks > 0) --blocks;
            } else if (word_at(i, "BEGIN") && !transaction_begin(i)) {
                ++blocks;
                seen_begin = true;
            } else if (word_at(i, "CASE") && !word_at(i - 1, "END")) {
                ++blocks;
            } else if (word_at(i, "END") && blocks > 0) {
                if (!(word_at(i + 1, "IF") || word_at(i + 1, "LOOP") || word_at(i + 1, "WHILE") ||
                      word_at(i + 1, "REPEAT") || word_at(i + 1, "FOR"))) {
                    --blocks;
                }
            }
        }
    }
    return static_cast<std::uint32_t>(code_.size());
}

// One statement inside a Statement node; nothing when its first word
// starts no statement this parser knows (the caller makes the rest
// unparsable).
void Parser::statement() {
    if (at_end()) return;
    const std::size_t mark = open();
    if (!statement_body()) {
        pending_.resize(mark);
        return;
    }
    // … or a statement follows on the line, or on the next where the ";" is
    // left out
    rest_unless_ended();
    // A quote that is never closed ends the statement it opens in: it and
    // what it runs over are unparsable, and the statement is incomplete.
    if (pos_ == limit_ && limit_ < code_.size() && tokens_[code_[limit_]].kind == TokenKind::Unclosed) {
        ++limit_;
        unparsable_rest();
    }
    close(K::Statement, mark);
}

bool Parser::statement_body() {
    if (failed_) return false;
    if (word("SELECT") || word("VALUES") || is(TokenKind::LParen) || word("WITH") ||
        (dialect_ == SqlDialectKind::Bigquery && word("FROM")) || pivot_statement_next(0) ||
        (dialect_ == SqlDialectKind::Postgres && word("TABLE") && name(1))) {
        if (word("WITH")) return with_compound();
        query();
        return true;
    }
    // REPLACE TABLE t … (Spark) creates the table anew.
    if (word("REPLACE") && word("TABLE", 1) && !word("INTO", 2)) return create();
    // Teradata's REPLACE VIEW v AS … creates or replaces the view.
    if (word("REPLACE") && word("VIEW", 1) && name(2)) return create();
    if (word("INSERT") || (word("REPLACE") && (word("INTO", 1) || name(1)))) return insert();
    // T-SQL's UPDATE STATISTICS t [index] [WITH …] refreshes statistics and
    // changes no rows.
    if (word("UPDATE") && dialect_ == SqlDialectKind::Tsql && word("STATISTICS", 1) && !word("SET", 2) &&
        !word("SET", 3)) {
        return loose_statement(K::OtherStatement);
    }
    if (word("UPDATE")) return update();
    if (word("DELETE")) return delete_();
    if (word("MERGE")) return merge();
    if (word("TRUNCATE")) return truncate();
    if (word("CREATE")) return create();
    if (word("ALTER")) return alter();
    // DROP PREPARE s frees a prepared statement, as DEALLOCATE does.
    if (word("DROP") && word("PREPARE", 1)) return loose_statement(K::OtherStatement);
    if (word("DROP")) return drop();
    if (word("GRANT") || word("REVOKE") || word("DENY")) return loose_statement(K::AccessStatement);
    if (word("COMMIT") || word("ROLLBACK") || word("SAVEPOINT") || word("RELEASE") || word("ABORT") ||
        (word("START") && word("TRANSACTION", 1)) || (word("END") && !has(1)) ||
        (word("END") && any_word(1, "TRANSACTION", "WORK")) || (word("BEGIN") && (transaction_begin(pos_) || !config_.procedural_blocks)) ||
        (word("SAVE") && any_word(1, "TRAN", "TRANSACTION"))) {
        return loose_statement(K::TransactionStatement);
    }
    // BigQuery's scripting outside a block: IF … END IF, LOOP, WHILE, FOR,
    // REPEAT, each holding statements.
    if (control_statement(pos_)) {
        const std::size_t mark = open();
        procedural_body();
        close(K::OtherStatement, mark);
        return true;
    }
    if (word("BEGIN") || word("DECLARE")) {
        if (config_.procedural_blocks) return block_statement();
        return loose_statement(K::OtherStatement);
    }
    if (word("EXPLAIN")) return explain();
    if (word("EXPORT") && word("DATA", 1)) return export_data();
    if (word("ASSERT")) {  // BigQuery: ASSERT condition [AS 'message']
        const std::size_t mark = open();
        keyword();
        expression();
        if (word("AS") && is(TokenKind::String, 1)) {
            keyword();
            take(K::QuotedLiteral);
        }
        close(K::OtherStatement, mark);
        return true;
    }
    if (word("SET")) return set_statement();
    // A psql variable that holds a whole statement (:query;).
    if (config_.meta_commands && is(TokenKind::Parameter) && text().starts_with(":")) {
        const std::size_t mark = open();
        take(K::Parameter);
        loose();
        close(K::OtherStatement, mark);
        return true;
    }
    if (word("USE")) {
        const std::size_t mark = open();
        keyword();
        if (!at_end()) reference(K::DatabaseReference);
        loose();
        close(K::UseStatement, mark);
        return true;
    }
    if (word("COPY") && (name(1) || is(TokenKind::LParen, 1) || word("INTO", 1))) return copy();
    if (word("PREPARE") && name(1) && !word("TRANSACTION", 1)) return prepare();
    if (word("LOAD") && any_word(1, "DATA", "XML")) return load_data();
    if (word("LOAD") && (is(TokenKind::String, 1) || is(TokenKind::Parameter, 1) || op(":", 1))) {
        return loose_statement(K::OtherStatement);  // a library
    }
    if (word("RENAME") && (word("TABLE", 1) || (name(1) && word("TO", 2)))) return rename_tables();
    if (word("RENAME") && word("USER", 1)) return loose_statement(K::OtherStatement);
    // Teradata's COLLECT STATISTICS ON t COLUMN (a) refreshes statistics.
    if (word("COLLECT") && any_word(1, "STATISTICS", "STATS", "STAT")) return loose_statement(K::OtherStatement);
    static constexpr std::string_view kOthers[] = {
        "ANALYZE", "ANALYSE", "ATTACH", "CALL", "CHECKPOINT", "CLOSE", "CLUSTER", "COMMENT",
        "DEALLOCATE", "DESC", "DESCRIBE", "DETACH", "DISCARD", "DO", "EXEC", "EXECUTE", "FETCH", "GET",
        "IF", "IMPORT", "LISTEN", "LOCK", "MOVE", "MSCK", "NOTIFY", "OPEN", "OPTIMIZE", "PRAGMA",
        "PREPARE", "PRINT", "PUT", "REASSIGN", "RECONFIGURE", "REFRESH", "REINDEX", "RESET", "RETURN", "SECURITY", "SHOW",
        "UNLISTEN", "UNLOAD", "UNSET", "VACUUM", "WHILE",
        // T-SQL
        "BACKUP", "BREAK", "BULK", "CONTINUE", "DBCC", "DISABLE", "ENABLE", "GOTO", "RAISERROR", "RESTORE",
        "REVERT", "THROW", "WAITFOR",
        // MySQL
        "CHECKSUM", "FLUSH", "HANDLER", "KILL", "PURGE", "REPAIR", "RESIGNAL", "SIGNAL",
        // Spark, Snowflake
        "CACHE", "CLEAR", "LIST", "REMOVE", "UNCACHE", "UNDROP",
    };
    for (std::string_view w : kOthers) {
        if (word(w)) return loose_statement(K::OtherStatement);
    }
    // MySQL's CHECK TABLE t, ClickHouse's SYSTEM STOP MERGES t, Spark's
    // ADD JAR 'x.jar'.
    if ((word("CHECK") && word("TABLE", 1)) || (dialect_ == SqlDialectKind::Clickhouse && word("SYSTEM")) ||
        (word("ADD") && any_word(1, "JAR", "JARS", "FILE", "FILES", "ARCHIVE", "ARCHIVES"))) {
        return loose_statement(K::OtherStatement);
    }
    return false;
}

// PREPARE p [(types)] AS statement: the statement is held, read as its
// kind (a prepared UPDATE without WHERE is one); PREPARE p FROM 'text'
// loosely.
bool Parser::prepare() {
    const std::size_t mark = open();
    keyword();
    take(K::NakedIdentifier);
    if (is(TokenKind::LParen)) bracketed([this] { loose(); });
    if (opt("AS") && !at_end()) held_statement();
    loose();
    close(K::OtherStatement, mark);
    return true;
}

// A statement that another holds to run later (a prepared statement, a
// rule's action), read as its own kind in a held_statement node.
void Parser::held_statement() {
    const std::size_t mark = open();
    if (!statement_body()) unparsable_rest();
    close(K::HeldStatement, mark);
}

// SET …, loosely, except that a query in brackets (SET @x = (SELECT …))
// is read as a query.
bool Parser::set_statement() {
    const std::size_t mark = open();
    keyword();
    while (!at_end() && !statement_stops_here(true)) {
        if (is(TokenKind::LParen) && starts_query(1)) {
            bracketed([this] { query(); });
        } else {
            loose_item();
        }
    }
    close(K::SetStatement, mark);
    return true;
}

// Keyword(s) and whatever follows, loosely.
bool Parser::loose_statement(SegmentKind k) {
    const std::size_t mark = open();
    keyword();
    loose();
    close(k, mark);
    return true;
}

// The rest up to the limit as keywords, names, literals and brackets.
void Parser::loose() {
    while (!at_end() && !statement_stops_here(true)) loose_item();
}

// One bracket, body, call, foreign-key target or token of a loose run; a
// ")" or "]" that closes nothing is unparsable, not part of the run.
void Parser::loose_item() {
    if (!stray_.empty() && stray_[pos_]) {
        const std::size_t mark = open();
        take_leaf();
        close(K::Unparsable, mark);
    } else if (is(TokenKind::LParen)) {
        bracketed([this] { loose(); });
    } else if (config_.procedural_blocks && word("BEGIN") && !transaction_begin(pos_)) {
        procedural_body();
    } else if (word("REFERENCES") && name(1)) {
        references_clause();
    } else if (is(TokenKind::Word) && !reserved() && is(TokenKind::LParen, 1)) {
        function();
    } else {
        take_leaf();
    }
}

}  // namespace zarnu_sql::parsing

namespace zarnu_sql {

ParseOutcome parse_sql(std::string_view text, SqlDialectKind dialect) {
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        ParseOutcome outcome;
        outcome.error = "text longer than 4 GiB";
        return outcome;
    }
    return parsing::Parser(text, dialect).run();
}

}  // namespace zarnu_sql
