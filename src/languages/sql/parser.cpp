#include "languages/sql/parser.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "core/ascii.hpp"
#include "core/large_stack.hpp"
#include "languages/sql/lexer.hpp"

namespace zarnu_sql {

namespace {

using K = SegmentKind;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Upper-cases a short word into `buf`; false when it is too long to be a
// keyword.
bool upper_word(std::string_view w, std::array<char, 24>& buf, std::string_view& out) {
    if (w.size() >= buf.size()) return false;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char c = w[i];
        buf[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out = std::string_view(buf.data(), w.size());
    return true;
}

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

bool in_sorted(std::string_view upper, const std::string_view* begin, const std::string_view* end) {
    return std::binary_search(begin, end, upper);
}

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

bool is_comparison(std::string_view op) {
    return op == "=" || op == "==" || op == "<>" || op == "!=" || op == "<" || op == ">" || op == "<=" ||
           op == ">=" || op == "<=>";
}

class Parser {
public:
    Parser(std::string_view text, SqlDialectKind dialect)
        : text_(text), dialect_(dialect), config_(dialect_config(dialect)), tree_(text) {}

    ParseOutcome run() {
        ParseOutcome outcome;
        tokens_ = lex(text_, config_);
        if (tokens_.empty()) return outcome;
        code_.reserve(tokens_.size());
        for (std::uint32_t i = 0; i < tokens_.size(); ++i) {
            if (!is_trivia(tokens_[i].kind)) code_.push_back(i);
        }
        match_brackets();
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

private:
    // ---- tokens ----------------------------------------------------------
    bool at_end() const { return pos_ >= limit_ || failed_; }
    const Token& tok(std::uint32_t k = 0) const { return tokens_[code_[pos_ + k]]; }
    bool has(std::uint32_t k = 0) const { return pos_ + k < limit_; }
    TokenKind kind(std::uint32_t k = 0) const { return has(k) ? tok(k).kind : TokenKind::Whitespace; }
    std::string_view text(std::uint32_t k = 0) const {
        if (!has(k)) return {};
        const Token& t = tok(k);
        return text_.substr(t.start, t.end - t.start);
    }
    bool is(TokenKind k, std::uint32_t at = 0) const { return has(at) && tok(at).kind == k; }
    bool op(std::string_view s, std::uint32_t k = 0) const { return is(TokenKind::Operator, k) && text(k) == s; }
    bool word(std::string_view upper, std::uint32_t k = 0) const {
        return is(TokenKind::Word, k) && zarnu_core::equals_ignoring_ascii_case(text(k), upper);
    }
    template <class... W>
    bool any_word(std::uint32_t k, W... words) const {
        return (word(words, k) || ...);
    }
    bool reserved(std::uint32_t k = 0) const {
        if (!is(TokenKind::Word, k)) return false;
        std::array<char, 24> buf;
        std::string_view up;
        return upper_word(text(k), buf, up) && is_reserved_upper(up);
    }
    // A plain name: a word that is not reserved, or a quoted identifier.
    bool name(std::uint32_t k = 0) const { return (is(TokenKind::Word, k) && !reserved(k)) || is(TokenKind::QuotedIdentifier, k); }

    // ---- building --------------------------------------------------------
    // Comments before the current token go to the open node; white space is
    // not kept.
    void flush_trivia(std::uint32_t upto) {
        for (; emitted_ < upto; ++emitted_) {
            const Token& t = tokens_[emitted_];
            if (t.kind == TokenKind::InlineComment || t.kind == TokenKind::BlockComment) {
                pending_.push_back(tree_.add_token(
                    t.kind == TokenKind::InlineComment ? K::InlineComment : K::BlockComment, t.start, t.end));
            }
        }
    }
    void flush_before_current() { flush_trivia(pos_ < code_.size() ? code_[pos_] : static_cast<std::uint32_t>(tokens_.size())); }

    SegmentId take(SegmentKind k) {
        flush_trivia(code_[pos_]);
        const Token& t = tok();
        const SegmentId id = tree_.add_token(k, t.start, t.end);
        pending_.push_back(id);
        emitted_ = code_[pos_] + 1;
        ++pos_;
        return id;
    }
    SegmentKind leaf_kind(std::uint32_t k = 0) const {
        switch (kind(k)) {
            case TokenKind::Word: {
                std::array<char, 24> buf;
                std::string_view up;
                if (upper_word(text(k), buf, up)) {
                    if (up == "NULL") return K::NullLiteral;
                    if (up == "TRUE" || up == "FALSE") return K::BooleanLiteral;
                    if (is_keyword_upper(up)) return K::Keyword;
                }
                return K::NakedIdentifier;
            }
            case TokenKind::QuotedIdentifier: return K::QuotedIdentifier;
            case TokenKind::String: return K::QuotedLiteral;
            case TokenKind::Number: return K::NumericLiteral;
            case TokenKind::Parameter: return K::Parameter;
            case TokenKind::Operator:
                if (is_comparison(text(k))) return K::ComparisonOperator;
                if (text(k) == "*") return K::Star;
                return K::Symbol;
            case TokenKind::Comma: return K::Comma;
            case TokenKind::Dot: return K::Dot;
            case TokenKind::LParen: return K::StartBracket;
            case TokenKind::RParen: return K::EndBracket;
            case TokenKind::LSquare: return K::StartSquareBracket;
            case TokenKind::RSquare: return K::EndSquareBracket;
            case TokenKind::Semicolon: return K::StatementTerminator;
            case TokenKind::Cast: return K::CastingOperator;
            default: return K::Unlexable;
        }
    }
    SegmentId take_leaf() { return take(leaf_kind()); }
    SegmentId keyword() { return take(K::Keyword); }
    // Takes the keyword when it is next.
    bool opt(std::string_view upper) {
        if (!word(upper)) return false;
        keyword();
        return true;
    }

    std::size_t open() {
        flush_before_current();
        return pending_.size();
    }
    SegmentId close(SegmentKind k, std::size_t mark) {
        const std::uint32_t at = has() ? tok().start : (pos_ > 0 ? tokens_[code_[pos_ - 1]].end : 0);
        const SegmentId id =
            tree_.add_node(k, std::span<const SegmentId>(pending_.data() + mark, pending_.size() - mark), at);
        pending_.resize(mark);
        pending_.push_back(id);
        return id;
    }

    // Every token up to the limit, flat, as one unparsable segment.
    void unparsable_rest() {
        if (at_end()) return;
        const std::size_t mark = open();
        while (!at_end()) take_leaf();
        close(K::Unparsable, mark);
    }

    // ---- nesting ----------------------------------------------------------
    struct Level {
        explicit Level(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxNesting) p_.failed_ = true;
        }
        ~Level() { --p_.depth_; }
        Parser& p_;
    };

    // The matching ")" of every "(", by code index (kNone when unclosed);
    // and whether the text may nest deeply (brackets, or words that open
    // nested constructs).
    void match_brackets() {
        match_.assign(code_.size(), kNone);
        std::vector<std::uint32_t> open_at;
        std::size_t nesting_words = 0;
        for (std::uint32_t i = 0; i < code_.size(); ++i) {
            const TokenKind k = tokens_[code_[i]].kind;
            if (k == TokenKind::Word && (word_at(i, "CASE") || word_at(i, "WITH") || word_at(i, "EXPLAIN") ||
                                         word_at(i, "BEGIN"))) {
                ++nesting_words;
            }
            if (k == TokenKind::LParen) {
                open_at.push_back(i);
                deep_ = deep_ || open_at.size() > kShallow;
            } else if (k == TokenKind::RParen && !open_at.empty()) {
                match_[open_at.back()] = i;
                open_at.pop_back();
            }
        }
        deep_ = deep_ || nesting_words > kShallow;
        after_parens_.assign(code_.size(), static_cast<std::uint32_t>(code_.size()));
        for (std::uint32_t i = static_cast<std::uint32_t>(code_.size()); i-- > 0;) {
            const bool paren = tokens_[code_[i]].kind == TokenKind::LParen;
            after_parens_[i] = !paren ? i : i + 1 < code_.size() ? after_parens_[i + 1] : i + 1;
        }
    }

    // Runs `inner` on the tokens of the bracket that starts here, inside a
    // Bracketed node; what it leaves is unparsable.
    template <class Inner>
    SegmentId bracketed(Inner inner, SegmentKind k = K::Bracketed) {
        Level level(*this);
        const std::size_t mark = open();
        const std::uint32_t close_at = std::min(match_[pos_], limit_);
        take(K::StartBracket);
        const std::uint32_t saved = limit_;
        limit_ = close_at;
        if (!failed_) inner();
        unparsable_rest();
        limit_ = saved;
        if (!failed_ && is(TokenKind::RParen)) take(K::EndBracket);
        return close(k, mark);
    }

    // ---- file and statements --------------------------------------------
    void file() {
        const std::size_t mark = pending_.size();
        while (pos_ < code_.size() && !failed_) {
            if (is(TokenKind::Semicolon)) {
                take(K::StatementTerminator);
                continue;
            }
            if (batch_separator()) continue;
            const std::uint32_t end = statement_end(pos_);
            if (failed_) break;
            limit_ = end;
            statement();
            unparsable_rest();
            limit_ = static_cast<std::uint32_t>(code_.size());
        }
        flush_trivia(static_cast<std::uint32_t>(tokens_.size()));
        const SegmentId root = close(K::File, mark);
        tree_.set_range(root, 0, static_cast<std::uint32_t>(text_.size()));  // the file, white space included
        tree_.set_root(root);
    }

    // Whether the code token at code index i stands alone on its line
    // (trailing white space and comments allowed).
    bool alone_on_line(std::uint32_t i, std::uint32_t extra_after = 0) const {
        const std::uint32_t t = code_[i];
        for (std::uint32_t j = t; j-- > 0;) {
            const TokenKind k = tokens_[j].kind;
            if (k == TokenKind::Newline) break;
            if (k != TokenKind::Whitespace) return false;
        }
        for (std::uint32_t j = t + 1 + extra_after; j < tokens_.size(); ++j) {
            const TokenKind k = tokens_[j].kind;
            if (k == TokenKind::Newline) break;
            if (k != TokenKind::Whitespace && k != TokenKind::InlineComment && k != TokenKind::BlockComment) return false;
        }
        return true;
    }

    bool is_go(std::uint32_t i) const {
        if (!config_.go_batches) return false;
        const Token& t = tokens_[code_[i]];
        if (t.kind != TokenKind::Word || !zarnu_core::equals_ignoring_ascii_case(text_.substr(t.start, t.end - t.start), "GO")) {
            return false;
        }
        // "GO 5" repeats the batch.
        const bool count = i + 1 < code_.size() && tokens_[code_[i + 1]].kind == TokenKind::Number;
        return alone_on_line(i, count ? code_[i + 1] - code_[i] : 0);
    }
    bool is_slash_line(std::uint32_t i) const {
        if (!config_.slash_terminator) return false;
        const Token& t = tokens_[code_[i]];
        return t.kind == TokenKind::Operator && text_.substr(t.start, t.end - t.start) == "/" && alone_on_line(i);
    }

    bool batch_separator() {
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

    bool word_at(std::uint32_t i, std::string_view upper) const {
        if (i >= code_.size()) return false;
        const Token& t = tokens_[code_[i]];
        return t.kind == TokenKind::Word &&
               zarnu_core::equals_ignoring_ascii_case(text_.substr(t.start, t.end - t.start), upper);
    }

    // Whether the statement at code index i holds a procedural body.
    bool procedural_start(std::uint32_t i) const {
        if (!config_.procedural_blocks) return false;
        if (word_at(i, "DECLARE")) return dialect_ == SqlDialectKind::Oracle || dialect_ == SqlDialectKind::Db2;
        if (word_at(i, "BEGIN")) return !transaction_begin(i);
        if (!word_at(i, "CREATE") && !word_at(i, "ALTER")) return false;
        for (std::uint32_t j = i + 1; j < code_.size() && j < i + 12; ++j) {
            if (word_at(j, "FUNCTION") || word_at(j, "PROCEDURE") || word_at(j, "PROC") || word_at(j, "TRIGGER") ||
                word_at(j, "PACKAGE")) {
                return true;
            }
            if (tokens_[code_[j]].kind == TokenKind::LParen || tokens_[code_[j]].kind == TokenKind::Semicolon) break;
        }
        return false;
    }
    // A client command such as \\set, which runs to the end of its line.
    bool meta_command(std::uint32_t i) const {
        const Token& t = tokens_[code_[i]];
        return config_.meta_commands && t.kind == TokenKind::Unlexable && text_[t.start] == '\\';
    }

    bool transaction_begin(std::uint32_t i) const {
        const std::uint32_t n = i + 1;
        if (n >= code_.size()) return true;
        const TokenKind k = tokens_[code_[n]].kind;
        if (k == TokenKind::Semicolon) return true;
        return word_at(n, "TRAN") || word_at(n, "TRANSACTION") || word_at(n, "WORK") || word_at(n, "ISOLATION") ||
               word_at(n, "DEFERRED") || word_at(n, "IMMEDIATE") || word_at(n, "EXCLUSIVE") ||
               word_at(n, "DISTRIBUTED") || word_at(n, "READ");
    }

    // The code index where the statement starting at `from` ends (exclusive;
    // its terminator is not part of it). Fails past the nesting limit.
    std::uint32_t statement_end(std::uint32_t from) {
        if (meta_command(from)) {
            std::uint32_t line_end = code_[from];
            while (line_end < tokens_.size() && tokens_[line_end].kind != TokenKind::Newline) ++line_end;
            std::uint32_t i = from + 1;
            while (i < code_.size() && code_[i] < line_end) ++i;
            return i;
        }
        const bool block = procedural_start(from);
        const bool package = block && dialect_ == SqlDialectKind::Oracle;
        std::size_t parens = 0;
        std::size_t blocks = 0;
        bool seen_begin = false;
        for (std::uint32_t i = from; i < code_.size(); ++i) {
            const TokenKind k = tokens_[code_[i]].kind;
            if (k == TokenKind::LParen) {
                if (++parens > kMaxNesting) {
                    failed_ = true;
                    return i;
                }
            } else if (k == TokenKind::RParen) {
                if (parens > 0) --parens;
            } else if (i > from && (is_go(i) || is_slash_line(i))) {
                return i;
            } else if (k == TokenKind::Semicolon) {
                if (!block) return i;
                if (dialect_ == SqlDialectKind::Tsql) continue;  // a body runs to the end of its batch
                if (blocks == 0 && !package && (seen_begin || dialect_ != SqlDialectKind::Oracle)) return i;
            } else if (block && k == TokenKind::Word) {
                if (word_at(i, "BEGIN") && !transaction_begin(i)) {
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
    void statement() {
        if (at_end()) return;
        const std::size_t mark = open();
        if (!statement_body()) {
            pending_.resize(mark);
            return;
        }
        unparsable_rest();
        close(K::Statement, mark);
    }

    bool statement_body() {
        if (failed_) return false;
        if (word("SELECT") || word("VALUES") || is(TokenKind::LParen) || word("WITH")) {
            if (word("WITH")) return with_compound();
            query();
            return true;
        }
        if (word("INSERT") || (word("REPLACE") && (word("INTO", 1) || name(1)))) return insert();
        if (word("UPDATE")) return update();
        if (word("DELETE")) return delete_();
        if (word("MERGE")) return merge();
        if (word("TRUNCATE")) return truncate();
        if (word("CREATE")) return create();
        if (word("ALTER")) return alter();
        if (word("DROP")) return drop();
        if (word("GRANT") || word("REVOKE") || word("DENY")) return loose_statement(K::AccessStatement);
        if (word("COMMIT") || word("ROLLBACK") || word("SAVEPOINT") || word("RELEASE") || word("ABORT") ||
            (word("START") && word("TRANSACTION", 1)) || (word("END") && !has(1)) ||
            (word("END") && any_word(1, "TRANSACTION", "WORK")) || (word("BEGIN") && transaction_begin(pos_))) {
            return loose_statement(K::TransactionStatement);
        }
        if (word("BEGIN") || word("DECLARE")) {
            if (config_.procedural_blocks) return block_statement();
            return loose_statement(K::OtherStatement);
        }
        if (word("EXPLAIN")) return explain();
        if (word("SET")) return loose_statement(K::SetStatement);
        if (word("USE")) {
            const std::size_t mark = open();
            keyword();
            if (!at_end()) reference(K::DatabaseReference);
            loose();
            close(K::UseStatement, mark);
            return true;
        }
        static constexpr std::string_view kOthers[] = {
            "ANALYZE", "ANALYSE", "ATTACH", "CALL", "CHECKPOINT", "CLOSE", "CLUSTER", "COMMENT", "COPY",
            "DEALLOCATE", "DESC", "DESCRIBE", "DETACH", "DISCARD", "DO", "EXEC", "EXECUTE", "FETCH", "GET",
            "IF", "IMPORT", "LISTEN", "LOAD", "LOCK", "MOVE", "MSCK", "NOTIFY", "OPEN", "OPTIMIZE", "PRAGMA",
            "PREPARE", "PRINT", "PUT", "REFRESH", "REINDEX", "RENAME", "RESET", "RETURN", "SECURITY", "SHOW",
            "UNLISTEN", "UNLOAD", "UNSET", "VACUUM", "WHILE",
        };
        for (std::string_view w : kOthers) {
            if (word(w)) return loose_statement(K::OtherStatement);
        }
        return false;
    }

    // Keyword(s) and whatever follows, loosely.
    bool loose_statement(SegmentKind k) {
        const std::size_t mark = open();
        keyword();
        loose();
        close(k, mark);
        return true;
    }

    // The rest up to the limit as keywords, names, literals and brackets.
    void loose() {
        while (!at_end()) {
            if (is(TokenKind::LParen)) {
                bracketed([this] { loose(); });
            } else if (config_.procedural_blocks && word("BEGIN") && !transaction_begin(pos_)) {
                procedural_body();
            } else if (is(TokenKind::Word) && !reserved() && is(TokenKind::LParen, 1)) {
                function();
            } else {
                take_leaf();
            }
        }
    }

    // ---- queries ----------------------------------------------------------
    bool set_operator_next() const {
        return word("UNION") || word("INTERSECT") || word("EXCEPT") || (word("MINUS") && !is(TokenKind::Operator, 1));
    }

    // A query: query terms joined by set operators.
    void query() {
        if (failed_) return;
        const std::size_t mark = open();
        query_term();
        bool set = false;
        while (!at_end() && set_operator_next()) {
            set = true;
            const std::size_t op_mark = open();
            keyword();
            if (word("ALL") || word("DISTINCT")) keyword();
            if (word("BY") && word("NAME", 1)) {
                keyword();
                keyword();
            }
            close(K::SetOperator, op_mark);
            if (!query_term()) break;
        }
        if (set) {
            order_by_and_limit();
            close(K::SetExpression, mark);
        }
    }

    bool query_term() {
        if (word("SELECT")) {
            select_statement();
            return true;
        }
        if (word("VALUES")) {
            values_clause();
            return true;
        }
        if (word("WITH")) return with_compound();
        if (is(TokenKind::LParen)) {
            bracketed([this] { query(); });
            return true;
        }
        return false;
    }

    bool starts_query(std::uint32_t k = 0) const {
        if (word("SELECT", k) || word("WITH", k) || word("VALUES", k)) return true;
        // (((SELECT …: the first token after the run of "(" decides.
        if (!is(TokenKind::LParen, k)) return false;
        const std::uint32_t j = after_parens_[pos_ + k];
        return j < limit_ && (word_at(j, "SELECT") || word_at(j, "WITH"));
    }

    void values_clause() {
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

    bool with_compound() {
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
            close(K::CommonTableExpression, cte);
            if (!is(TokenKind::Comma)) break;
            take(K::Comma);
        }
        // The statement that uses them.
        if (!at_end()) {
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

    bool clause_start() const {
        return word("FROM") || word("WHERE") || word("GROUP") || word("HAVING") || word("ORDER") || word("LIMIT") ||
               word("QUALIFY") || word("WINDOW") || set_operator_next() || word("OFFSET") || word("FETCH") ||
               word("INTO") || word("CONNECT") || word("UNION");
    }

    void select_statement() {
        const std::size_t mark = open();
        select_clause();
        if (word("INTO")) {
            const std::size_t into = open();
            keyword();
            opt("TEMPORARY");
            opt("TEMP");
            opt("UNLOGGED");
            opt("TABLE");
            if (!at_end() && (name() || is(TokenKind::Parameter))) reference(K::TableReference);
            close(K::IntoClause, into);
        }
        if (word("FROM")) from_clause();
        if (word("WHERE")) expression_clause(K::WhereClause, 1);
        if (word("START") && word("WITH", 1)) expression_clause(K::Expression, 2);
        if (word("CONNECT") && word("BY", 1)) {
            const std::size_t c = open();
            keyword();
            keyword();
            opt("NOCYCLE");
            expression();
            close(K::Expression, c);
        }
        if (word("GROUP") && word("BY", 1)) group_by_clause();
        if (word("HAVING")) expression_clause(K::HavingClause, 1);
        if (word("WINDOW")) window_clause();
        if (word("QUALIFY")) expression_clause(K::QualifyClause, 1);
        order_by_and_limit();
        close(K::SelectStatement, mark);
    }

    void order_by_and_limit() {
        if (word("ORDER") && word("BY", 1)) order_by_clause();
        if (word("LIMIT") || word("OFFSET") || word("FETCH")) limit_clause();
        if (word("FOR") && any_word(1, "UPDATE", "SHARE", "NO", "KEY", "READ", "XML", "JSON", "BROWSE")) {
            const std::size_t m = open();
            while (!at_end() && !is(TokenKind::Semicolon) && !is(TokenKind::RParen) && !set_operator_next()) {
                take_leaf();
            }
            close(K::Expression, m);
        }
    }

    void select_clause() {
        const std::size_t mark = open();
        keyword();
        if (word("DISTINCT") || word("ALL") || word("TOP") || word("AS") || word("STRAIGHT_JOIN") ||
            word("SQL_CALC_FOUND_ROWS") || word("HIGH_PRIORITY")) {
            const std::size_t mod = open();
            while (word("DISTINCT") || word("ALL") || word("TOP") || word("STRAIGHT_JOIN") ||
                   word("SQL_CALC_FOUND_ROWS") || word("HIGH_PRIORITY") || (word("AS") && any_word(1, "STRUCT", "VALUE"))) {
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
    bool alias(bool column_list = false) {
        const bool as = word("AS") && (name(1) || is(TokenKind::String, 1));
        if (!as && !name()) return false;
        if (!as && ((word("START") && word("WITH", 1)) || word("NULL") || word("TRUE") || word("FALSE"))) return false;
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

    void expression_clause(SegmentKind k, int keywords) {
        const std::size_t mark = open();
        for (int i = 0; i < keywords; ++i) keyword();
        expression();
        close(k, mark);
    }

    // ---- FROM and joins ----------------------------------------------------
    void from_clause() {
        const std::size_t mark = open();
        keyword();
        from_expressions();
        close(K::FromClause, mark);
    }

    void from_expressions() {
        while (!at_end()) {
            if (!from_expression()) break;
            if (!is(TokenKind::Comma)) break;
            take(K::Comma);
        }
    }

    bool join_start() const {
        std::uint32_t k = 0;
        if (word("NATURAL", k)) ++k;
        if (any_word(k, "INNER", "CROSS", "LEFT", "RIGHT", "FULL", "OUTER", "SEMI", "ANTI", "ASOF", "POSITIONAL",
                     "GLOBAL", "ANY")) {
            ++k;
            if (word("OUTER", k) || word("SEMI", k) || word("ANTI", k)) ++k;
        }
        if (word("JOIN", k) || word("STRAIGHT_JOIN", k)) return true;
        return k > 0 && word("APPLY", k);
    }

    bool from_expression() {
        const std::size_t mark = open();
        if (!from_element()) {
            pending_.resize(mark);
            return false;
        }
        while (!at_end() && join_start()) join_clause();
        close(K::FromExpression, mark);
        return true;
    }

    bool from_element() {
        std::uint32_t k = 0;
        while (word("LATERAL", k) || word("ONLY", k)) ++k;
        if (!(is(TokenKind::LParen, k) || name(k) || is(TokenKind::Parameter, k))) return false;
        const std::size_t mark = open();
        opt("LATERAL");
        opt("ONLY");
        const std::size_t table = open();
        if (is(TokenKind::LParen)) {
            if (starts_query(1)) {
                bracketed([this] { query(); });
            } else {
                bracketed([this] { from_expressions(); });
            }
        } else if ((name() || word("UNNEST") || word("TABLE")) && is(TokenKind::LParen, 1)) {
            function();
        } else if (name() && is(TokenKind::Dot, 1) && dotted_function(0)) {
            function();
        } else if (name() || is(TokenKind::Parameter)) {
            reference(K::TableReference);
        } else {
            unparsable_rest();
        }
        close(K::TableExpression, table);
        if (word("FOR") && word("SYSTEM_TIME", 1)) {
            while (!at_end() && !name() && !is(TokenKind::Comma)) take_leaf();
        }
        if (word("TABLESAMPLE")) {
            keyword();
            if (name() && !word("AS")) take_leaf();
            if (is(TokenKind::LParen)) bracketed([this] { expression_list(); });
        }
        if (!join_start()) alias(true);
        if (word("WITH") && is(TokenKind::LParen, 1)) {
            keyword();
            bracketed([this] { loose(); });
        }
        close(K::FromExpressionElement, mark);
        return true;
    }

    void join_clause() {
        const std::size_t mark = open();
        while (!word("JOIN") && !word("APPLY") && !word("STRAIGHT_JOIN") && !at_end()) keyword();
        if (!at_end()) keyword();
        from_element();
        if (word("ON")) {
            expression_clause(K::JoinOnCondition, 1);
        } else if (word("USING") && is(TokenKind::LParen, 1)) {
            keyword();
            bracketed([this] { name_list(K::NakedIdentifier); });
        }
        close(K::JoinClause, mark);
    }

    // ---- other clauses --------------------------------------------------
    void group_by_clause() {
        const std::size_t mark = open();
        keyword();
        keyword();
        opt("ALL");
        while (!at_end()) {
            if (word("GROUPING") && word("SETS", 1)) {
                const std::size_t g = open();
                keyword();
                keyword();
                if (is(TokenKind::LParen)) bracketed([this] { grouping_list(); });
                close(K::GroupingSetsClause, g);
            } else if (!grouping_item()) {
                break;
            }
            if (!is(TokenKind::Comma)) break;
            take(K::Comma);
        }
        if (word("WITH") && any_word(1, "ROLLUP", "CUBE")) {
            keyword();
            keyword();
        }
        close(K::GroupByClause, mark);
    }

    // Inside GROUPING SETS ( … ): rollups, cubes and expressions.
    void grouping_list() {
        while (!at_end() && grouping_item()) {
            if (!is(TokenKind::Comma)) break;
            take(K::Comma);
        }
    }

    // CUBE ( … ), ROLLUP ( … ) or an expression.
    bool grouping_item() {
        if ((word("CUBE") || word("ROLLUP")) && is(TokenKind::LParen, 1)) {
            const std::size_t c = open();
            function_name();
            bracketed([this] { expression_list(); });
            close(K::CubeRollupClause, c);
            return true;
        }
        return expression();
    }

    void order_by_clause() {
        const std::size_t mark = open();
        keyword();
        keyword();
        order_items();
        close(K::OrderByClause, mark);
    }

    void order_items() {
        while (!at_end()) {
            if (!expression()) break;
            while (word("ASC") || word("DESC") || word("NULLS") || word("FIRST") || word("LAST") ||
                   word("COLLATE") || (word("USING") && is(TokenKind::Operator, 1))) {
                if (word("USING")) keyword();
                take_leaf_as_keyword();
            }
            if (!is(TokenKind::Comma)) break;
            take(K::Comma);
        }
    }

    void take_leaf_as_keyword() {
        if (is(TokenKind::Word)) {
            keyword();
        } else {
            take_leaf();
        }
    }

    void limit_clause() {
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
            while (any_word(0, "ROW", "ROWS", "ONLY", "PERCENT") || (word("WITH") && word("TIES", 1))) keyword();
        }
        close(K::LimitClause, mark);
    }

    void window_clause() {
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

    void window_definition() {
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
                if (is(TokenKind::Word)) {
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

    // ---- expressions ------------------------------------------------------
    void expression_list() {
        while (!at_end()) {
            if (!expression()) break;
            if (!is(TokenKind::Comma)) break;
            take(K::Comma);
        }
    }

    void name_list(SegmentKind k) {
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
    void reference(SegmentKind k) {
        const std::size_t mark = open();
        name_part();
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
        close(k, mark);
    }
    void name_part() {
        if (is(TokenKind::QuotedIdentifier)) {
            take(K::QuotedIdentifier);
        } else if (is(TokenKind::Parameter)) {
            take(K::Parameter);
        } else {
            take(K::NakedIdentifier);
        }
    }

    // Whether name(.name)* ( follows at k.
    bool dotted_function(std::uint32_t k) const {
        std::uint32_t j = k;
        while (has(j) && (is(TokenKind::Word, j) || is(TokenKind::QuotedIdentifier, j))) {
            if (is(TokenKind::LParen, j + 1)) return true;
            if (!is(TokenKind::Dot, j + 1)) return false;
            j += 2;
        }
        return false;
    }

    void function_name() {
        const std::size_t mark = open();
        while (has(1) && is(TokenKind::Dot, 1)) {
            name_part();
            take(K::Dot);
        }
        take(K::FunctionNameIdentifier);
        close(K::FunctionName, mark);
    }

    // name(args) with its trailing WITHIN GROUP, FILTER and OVER.
    void function() {
        const std::size_t mark = open();
        const bool cast = word("CAST") || word("TRY_CAST") || word("SAFE_CAST") || word("CONVERT");
        function_name();
        if (is(TokenKind::LParen)) bracketed([this, cast] { function_arguments(cast); });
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

    void function_arguments(bool cast) {
        if (starts_query()) {
            query();
            return;
        }
        while (!at_end()) {
            if (word("DISTINCT") || word("ALL")) keyword();
            if (is(TokenKind::Operator) && text() == "*") {
                const std::size_t w = open();
                const std::size_t id = open();
                take(K::Star);
                close(K::WildcardIdentifier, id);
                close(K::WildcardExpression, w);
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

    void data_type() {
        if (at_end() || !(is(TokenKind::Word) || is(TokenKind::QuotedIdentifier))) return;
        const std::size_t mark = open();
        take(K::DataTypeIdentifier);
        while (is(TokenKind::Dot) && is(TokenKind::Word, 1)) {
            take(K::Dot);
            take(K::DataTypeIdentifier);
        }
        // DOUBLE PRECISION, CHARACTER VARYING, TIMESTAMP WITH TIME ZONE …
        while (any_word(0, "PRECISION", "VARYING", "UNSIGNED", "SIGNED", "ZONE", "LOCAL")) take(K::Keyword);
        if (is(TokenKind::LParen)) bracketed([this] { expression_list(); });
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
        if (op("<")) {  // ARRAY<INT64>, STRUCT<a INT64>
            std::size_t angles = 0;
            while (!at_end()) {
                if (op("<")) ++angles;
                if (op(">")) --angles;
                if (op(">>")) angles = angles >= 2 ? angles - 2 : 0;
                if (is(TokenKind::Operator)) {
                    take(K::Symbol);  // angle brackets, not comparisons
                } else {
                    take_leaf();
                }
                if (angles == 0) break;
            }
        }
        close(K::DataType, mark);
    }

    bool starts_operand(std::uint32_t k = 0) const {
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
    bool expression(bool frame = false) {
        if (at_end()) return false;
        const std::size_t mark = open();
        bool want_operand = true;
        bool between = false;
        std::size_t items = 0;
        while (!at_end()) {
            if (want_operand) {
                if (is(TokenKind::Operator) && (text() == "-" || text() == "+" || text() == "~" || text() == "!")) {
                    take(K::Symbol);
                    ++items;
                    continue;
                }
                if (word("NOT") || word("PRIOR")) {
                    keyword();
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
                if (is_comparison(o)) {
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
                    } else if (word("UNKNOWN") || word("JSON") || word("DOCUMENT")) {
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
                    between = between || word("BETWEEN");
                    const bool similar = word("SIMILAR");
                    const bool at_time = word("AT");
                    keyword();
                    if (similar) keyword();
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
                    if (!at_end()) take_leaf();
                    items += 2;
                    continue;
                }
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

    // :: type, [index], and the like, after an operand.
    void postfix() {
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
            } else if (is(TokenKind::LSquare)) {
                const std::size_t mark = open();
                take(K::StartSquareBracket);
                while (!at_end() && !is(TokenKind::RSquare)) {
                    if (!expression()) {
                        if (is(TokenKind::RSquare) || at_end()) break;
                        take_leaf();
                    }
                }
                if (is(TokenKind::RSquare)) take(K::EndSquareBracket);
                close(K::ArrayAccessor, mark);
            } else {
                return;
            }
        }
    }

    bool operand() {
        switch (kind()) {
            case TokenKind::Number: take(K::NumericLiteral); return true;
            case TokenKind::String: take(K::QuotedLiteral); return true;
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
                    close(K::WildcardExpression, w);
                    return true;
                }
                return false;
            case TokenKind::LSquare: {  // an array literal
                const std::size_t mark = open();
                take(K::StartSquareBracket);
                expression_list();
                if (is(TokenKind::RSquare)) take(K::EndSquareBracket);
                close(K::Bracketed, mark);
                return true;
            }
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
            while (any_word(0, "YEAR", "YEARS", "MONTH", "MONTHS", "DAY", "DAYS", "HOUR", "HOURS", "MINUTE", "MINUTES",
                            "SECOND", "SECONDS", "TO", "WEEK", "WEEKS")) {
                keyword();
            }
            return true;
        }
        if (any_word(0, "DATE", "TIME", "TIMESTAMP", "TIMESTAMPTZ", "DATETIME") && is(TokenKind::String, 1)) {
            keyword();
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
        if (reserved()) return false;
        if (dotted_function(0)) {
            function();
            return true;
        }
        column_or_wildcard();
        return true;
    }

    // a, t.a, s.t.a, or t.* as a wildcard.
    void column_or_wildcard() {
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
            close(K::WildcardExpression, w);
            return;
        }
        reference(K::ColumnReference);
    }

    void case_expression() {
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

    // ---- data modification ----------------------------------------------
    bool insert() {
        const std::size_t mark = open();
        keyword();
        while (any_word(0, "OR", "REPLACE", "IGNORE", "ABORT", "FAIL", "ROLLBACK", "OVERWRITE", "LOW_PRIORITY",
                        "DELAYED", "HIGH_PRIORITY", "ALL", "FIRST")) {
            keyword();
        }
        opt("INTO");
        opt("TABLE");
        if (!at_end() && (name() || is(TokenKind::Parameter))) {
            reference(K::TableReference);
            if (word("AS") && name(1)) alias();
        }
        if (is(TokenKind::LParen) && !starts_query(1)) bracketed([this] { name_list(K::ColumnReference); });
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
        }
        if (word("ON") && word("CONFLICT", 1)) {
            keyword();
            keyword();
            if (is(TokenKind::LParen)) bracketed([this] { name_list(K::ColumnReference); });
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

    void output_clause() {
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

    // Select-list items with their aliases, up to a clause word.
    void select_items() {
        while (!at_end()) {
            if (clause_start() && !word("OFFSET") && !word("FETCH")) break;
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

    void returning() {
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

    void set_clause_list(bool with_keyword = true) {
        const std::size_t mark = open();
        if (with_keyword) keyword();
        while (!at_end()) {
            const std::size_t s = open();
            if (is(TokenKind::LParen)) {
                bracketed([this] { name_list(K::ColumnReference); });
            } else if (name() || is(TokenKind::Parameter)) {
                reference(K::ColumnReference);
            } else {
                pending_.resize(s);
                break;
            }
            if (op("=") || op("+=") || op("-=") || op(":=")) {
                take(K::Symbol);
                expression();
            }
            close(K::SetClause, s);
            if (!is(TokenKind::Comma)) break;
            take(K::Comma);
        }
        close(K::SetClauseList, mark);
    }

    // T-SQL's TOP (n) of UPDATE, DELETE and MERGE.
    void top_clause() {
        if (word("TOP") && is(TokenKind::LParen, 1)) {
            keyword();
            bracketed([this] { expression(); });
        }
    }

    // WHERE (or WHERE CURRENT OF a cursor), ORDER BY, LIMIT and RETURNING
    // of UPDATE and DELETE.
    void modification_tail() {
        if (word("WHERE")) {
            if (word("CURRENT", 1) && word("OF", 2)) {
                loose();
            } else {
                expression_clause(K::WhereClause, 1);
            }
        }
        order_by_and_limit();
        returning();
    }

    bool update() {
        const std::size_t mark = open();
        keyword();
        while (any_word(0, "LOW_PRIORITY", "IGNORE", "ONLY")) keyword();
        top_clause();
        if (!at_end() && (name() || is(TokenKind::Parameter))) {
            reference(K::TableReference);
            if (!word("SET") && !word("OUTPUT")) alias();
        }
        while (!at_end() && join_start()) join_clause();
        if (word("SET")) set_clause_list();
        if (word("OUTPUT")) output_clause();
        if (word("FROM")) from_clause();
        modification_tail();
        close(K::UpdateStatement, mark);
        return true;
    }

    bool delete_() {
        const std::size_t mark = open();
        keyword();
        while (any_word(0, "LOW_PRIORITY", "QUICK", "IGNORE")) keyword();
        top_clause();
        opt("FROM");
        opt("ONLY");
        if (!at_end() && (name() || is(TokenKind::Parameter))) {
            reference(K::TableReference);
            if (!word("USING") && !word("FROM") && !word("WHERE") && !word("OUTPUT")) alias();
        }
        if (word("OUTPUT")) output_clause();
        if (word("USING") || word("FROM")) from_clause();
        modification_tail();
        close(K::DeleteStatement, mark);
        return true;
    }

    bool merge() {
        const std::size_t mark = open();
        keyword();
        top_clause();
        opt("INTO");
        if (!at_end() && name()) {
            reference(K::TableReference);
            if (!word("USING")) alias();
        }
        if (word("USING")) {
            keyword();
            from_element();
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
                if (word("SET")) set_clause_list();
                if (word("WHERE")) expression_clause(K::WhereClause, 1);
            } else if (word("DELETE")) {
                keyword();
            } else if (word("INSERT")) {
                keyword();
                if (is(TokenKind::LParen)) bracketed([this] { name_list(K::ColumnReference); });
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

    bool truncate() {
        const std::size_t mark = open();
        keyword();
        opt("TABLE");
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

    // ---- definitions ------------------------------------------------------
    // The words between CREATE and the object type.
    void create_modifiers() {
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

    void if_not_exists() {
        while (any_word(0, "IF", "NOT", "EXISTS")) keyword();
    }

    bool create() {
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
            if (is(TokenKind::LParen)) bracketed([this] { order_items(); });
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
    void table_definitions() {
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
                    if (is(TokenKind::LParen)) {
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

    // ENGINE=…, WITH (…), PARTITION BY …, until AS or the query.
    void table_options() {
        while (!at_end() && !word("AS") && !starts_query() && !word("LIKE")) {
            if (is(TokenKind::LParen)) {
                bracketed([this] { loose(); });
            } else {
                take_leaf_as_keyword();
            }
        }
    }

    // Whatever follows a definition's known parts.
    void loose_tail() { loose(); }

    bool alter() {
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

    bool drop() {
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

    bool explain() {
        Level level(*this);
        const std::size_t mark = open();
        keyword();
        while (any_word(0, "ANALYZE", "ANALYSE", "VERBOSE", "QUERY", "PLAN", "FORMAT", "EXTENDED", "COSTS",
                        "CODEGEN", "LOGICAL", "FORMATTED", "USING", "TEXT", "JSON", "SET", "STATEMENT_ID")) {
            keyword();
        }
        if (is(TokenKind::LParen) && !starts_query(1)) bracketed([this] { loose(); });
        if (!at_end() && !statement_body()) unparsable_rest();
        close(K::ExplainStatement, mark);
        return true;
    }

    // ---- procedural bodies --------------------------------------------------
    // BEGIN … END, DECLARE … BEGIN … END, as a statement.
    bool block_statement() {
        const std::size_t mark = open();
        if (word("DECLARE")) {
            while (!at_end() && !word("BEGIN")) take_leaf_as_keyword();
        }
        if (word("BEGIN")) procedural_body();
        loose();
        close(K::OtherStatement, mark);
        return true;
    }

    // BEGIN, the statements of the body, END. Control words stay loose;
    // statements get Statement nodes.
    void procedural_body() {
        Level level(*this);
        if (failed_) return;
        const std::size_t mark = open();
        keyword();
        while (!at_end()) {
            if (word("END") && !any_word(1, "IF", "LOOP", "WHILE", "REPEAT", "FOR", "CASE")) {
                keyword();
                break;
            }
            if (word("BEGIN") && !transaction_begin(pos_)) {
                procedural_body();
                continue;
            }
            if (is(TokenKind::Semicolon)) {
                take(K::StatementTerminator);
                continue;
            }
            if (word("WITH") || word("SELECT") || word("INSERT") || word("UPDATE") || word("DELETE") ||
                word("MERGE") || word("TRUNCATE") || word("CREATE") || word("DROP") || word("ALTER")) {
                const std::uint32_t saved = limit_;
                limit_ = body_statement_end();
                statement();
                unparsable_rest();
                limit_ = saved;
                continue;
            }
            if (is(TokenKind::LParen)) {
                bracketed([this] { loose(); });
            } else {
                take_leaf_as_keyword();
            }
        }
        close(K::ProceduralBody, mark);
    }

    // The end of a statement inside a body: its ";", or the END or BEGIN of
    // the block, whichever comes first outside brackets.
    std::uint32_t body_statement_end() const {
        std::size_t parens = 0;
        std::size_t cases = 0;
        for (std::uint32_t i = pos_; i < limit_; ++i) {
            const TokenKind k = tokens_[code_[i]].kind;
            if (k == TokenKind::LParen) {
                ++parens;
            } else if (k == TokenKind::RParen) {
                if (parens > 0) --parens;
            } else if (k == TokenKind::Semicolon) {
                return i;
            } else if (parens == 0 && k == TokenKind::Word) {
                if (word_at(i, "CASE")) {
                    ++cases;
                } else if (word_at(i, "END")) {
                    if (cases == 0) return i;
                    --cases;
                } else if (word_at(i, "BEGIN") && i > pos_) {
                    return i;
                }
            }
        }
        return limit_;
    }

    std::string_view text_;
    SqlDialectKind dialect_;
    const DialectConfig& config_;
    std::vector<Token> tokens_;
    std::vector<std::uint32_t> code_;
    std::vector<std::uint32_t> match_;
    std::vector<std::uint32_t> after_parens_;  // the first code index from i on that is no "("
    SegmentTree tree_;
    std::vector<SegmentId> pending_;
    std::uint32_t pos_ = 0;
    std::uint32_t limit_ = 0;
    std::uint32_t emitted_ = 0;
    std::size_t depth_ = 0;
    bool failed_ = false;
    bool deep_ = false;
    static constexpr std::size_t kShallow = 64;
    static constexpr std::size_t kDeepStack = std::size_t{64} << 20;
};

}  // namespace

ParseOutcome parse_sql(std::string_view text, SqlDialectKind dialect) {
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        ParseOutcome outcome;
        outcome.error = "text longer than 4 GiB";
        return outcome;
    }
    return Parser(text, dialect).run();
}

}  // namespace zarnu_sql
