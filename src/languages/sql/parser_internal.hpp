#pragma once
// The SQL parser's shared parts: the token cursor, the tree building and the
// nesting guard. Its grammar lives in one file per statement family:
// parser.cpp (the driver and statement splitting), parser_query.cpp,
// parser_expression.cpp, parser_dml.cpp, parser_ddl.cpp and
// parser_procedural.cpp.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ascii.hpp"
#include "languages/sql/lexer.hpp"
#include "languages/sql/parser.hpp"

namespace zarnu_sql::parsing {

using K = SegmentKind;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Upper-cases a short word into `buf`; false when it is too long to be a
// keyword.
inline bool upper_word(std::string_view w, std::array<char, 24>& buf, std::string_view& out) {
    if (w.size() >= buf.size()) return false;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char c = w[i];
        buf[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out = std::string_view(buf.data(), w.size());
    return true;
}

// Whether an upper-cased word is reserved: it ends an expression or a name
// list and never stands as a bare alias.
bool is_reserved_upper(std::string_view upper);
// Whether an upper-cased word reads as a keyword.
bool is_keyword_upper(std::string_view upper);

inline bool is_comparison(std::string_view op) {
    return op == "=" || op == "==" || op == "<>" || op == "!=" || op == "<" || op == ">" || op == "<=" ||
           op == ">=" || op == "<=>";
}

class Parser {
public:
    Parser(std::string_view text, SqlDialectKind dialect)
        : text_(text), dialect_(dialect), config_(dialect_config(dialect)), tree_(text) {}

    ParseOutcome run();

private:
    // parser.cpp: the driver, statement splitting and loose statements
    void unparsable_rest();
    void match_brackets();
    void find_glued_quotes();
    void file();
    bool alone_on_line(std::uint32_t i, std::uint32_t extra_after = 0) const;
    bool line_ends_after(std::uint32_t i, std::uint32_t extra_after) const;
    bool is_go(std::uint32_t i) const;
    bool is_slash_line(std::uint32_t i) const;
    bool batch_separator();
    bool procedural_start(std::uint32_t i) const;
    bool routine_word(std::uint32_t i) const;
    bool control_statement(std::uint32_t i) const;
    bool block_body_definition(std::uint32_t i) const;
    bool procedural_definition(std::uint32_t i) const;
    void mark_line_starts();
    bool statement_word(std::uint32_t c) const;
    bool continues_before(std::uint32_t c) const;
    bool meta_command(std::uint32_t i) const;
    bool line_first(std::uint32_t i) const;
    bool client_input();
    bool discarded_by_client(std::uint32_t end) const;
    void take_client_text(std::uint32_t last);
    bool transaction_begin(std::uint32_t i) const;
    std::uint32_t statement_end(std::uint32_t from);
    void statement();
    bool statement_body();
    bool loose_statement(SegmentKind k);
    bool set_statement();
    void loose();
    void loose_item();

    // parser_query.cpp: queries, FROM and joins, and the other clauses
    bool set_operator_next() const;
    bool pipe_next() const;
    void pipe_operators();
    void query();
    bool query_term();
    bool starts_query(std::uint32_t k = 0) const;
    void values_clause();
    bool pivot_statement_next(std::uint32_t k) const;
    void pivot_statement();
    bool with_compound();
    void cte_search_cycle();
    bool clause_start() const;
    void select_statement();
    void order_by_and_limit();
    void select_clause();
    bool mysql_select_option() const;
    void query_hints();
    bool alias(bool column_list = false);
    void expression_clause(SegmentKind k, int keywords);
    void from_clause();
    void from_expressions();
    bool stream_prefix(std::uint32_t k) const;
    bool navigates_alias() const;
    bool join_start() const;
    bool from_expression();
    bool from_element();
    void join_clause();
    bool index_hint() const;
    void system_time();
    void pivot();
    void lateral_view();
    bool joined_subquery_in_brackets() const;
    void element_suffixes();
    bool nested_join_next() const;
    void into_clause();
    bool bulk_collect_next() const;
    bool sample_next() const;
    void sample_clause();
    void group_by_clause();
    void grouping_list();
    bool grouping_item();
    void order_by_clause();
    bool order_siblings() const;
    bool clickhouse_tail_next() const;
    void clickhouse_query_tail();
    void order_items();
    void index_items();
    void take_leaf_as_keyword();
    void limit_clause();
    void window_clause();
    void window_definition();
    void select_items();

    // parser_expression.cpp: expressions, names, functions and data types
    void expression_list();
    void name_list(SegmentKind k);
    void reference(SegmentKind k);
    void name_part();
    bool dotted_function(std::uint32_t k) const;
    void function_name();
    void function();
    void function_arguments(bool cast);
    void interval_fields();
    void data_type();
    bool starts_operand(std::uint32_t k = 0) const;
    bool expression(bool frame = false);
    void postfix();
    bool operator_call();
    bool operand();
    std::uint32_t typed_literal_type() const;
    bool literal_continues() const;
    void column_or_wildcard();
    void wildcard_modifiers();
    void aliased_expressions();
    void case_expression();

    // parser_dml.cpp: INSERT, UPDATE, DELETE, MERGE and TRUNCATE
    bool insert();
    void target_columns();
    void output_clause();
    void returning();
    void set_clause_list(bool with_keyword = true);
    void top_clause();
    void table_hints();
    bool compound_assignment() const;
    void modification_tail();
    bool update();
    void partition_list();
    bool delete_();
    bool delete_names_before_from() const;
    bool merge();
    bool truncate();
    bool copy();
    bool load_data();
    bool rename_tables();
    void read_table();

    // parser_ddl.cpp: CREATE, ALTER, DROP and EXPLAIN
    bool create_modifier_at(std::uint32_t i) const;
    std::uint32_t after_create_modifiers(std::uint32_t i) const;
    void create_modifiers();
    void if_not_exists();
    bool create();
    bool routine(std::size_t mark);
    void view_rest(std::size_t mark, SegmentKind k);
    bool view_redefinition() const;
    bool as_query_ahead(std::uint32_t from) const;
    void table_definitions();
    bool table_definition();
    void references_clause();
    void table_options(bool closed = false);
    void postgres_table_options();
    void loose_tail(bool closed = false);
    bool next_statement_on_line();
    bool statement_ends_here();
    bool next_statement_at(std::uint32_t i) const;
    bool changing_statement_at(std::uint32_t i) const;
    bool on_event_before(std::uint32_t i) const;
    bool object_type_at(std::uint32_t i) const;
    bool next_statement_inline(bool queries = false) const;
    bool query_or_grant_at(std::uint32_t i) const;
    bool statement_stops_here(bool queries = false);
    void rest_unless_ended();
    bool statement_goes_on(std::uint32_t i) const;
    bool alter_has_action(std::uint32_t end) const;
    bool rule_actions(std::uint32_t open_at) const;
    bool misspelled_table(std::uint32_t i) const;
    bool alter();
    bool alter_object(std::size_t mark);
    bool prepare();
    void held_statement();
    bool drop();
    bool explain();
    bool export_data();

    // parser_procedural.cpp: procedural bodies
    bool block_statement();
    void procedural_body();
    std::uint32_t body_statement_end() const;

    // ---- tokens ----------------------------------------------------------
    bool at_end() const { return pos_ >= limit_ || failed_ || line_break(0); }
    // Where the terminator is optional: whether the token k ahead is a
    // statement word (mark_line_starts) outside the brackets the statement
    // opened, and not its own first token. One first on its line ends the
    // statement before it wherever that stands; one inside a line is no
    // name, and starts a statement where the rule before it has finished.
    bool statement_word_next(std::uint32_t k) const {
        return split_.on && pos_ + k != split_.from && brackets_ == split_.brackets && pos_ + k < line_start_.size() &&
               line_start_[pos_ + k] != 0;
    }
    bool line_break(std::uint32_t k) const { return statement_word_next(k) && line_start_[pos_ + k] == kLineStart; }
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
        // PostgreSQL does not reserve PARTITION, nor MINUS (its set
        // operator is EXCEPT): a column may be so named.
        return upper_word(text(k), buf, up) && is_reserved_upper(up) &&
               !(dialect_ == SqlDialectKind::Postgres &&
                 ((up == "PARTITION" && !word("BY", k + 1) && !word("OF", k + 1) && !word("FOR", k + 1)) ||
                  up == "MINUS"));
    }
    // "(+)", the outer-join marker after a column where the dialect has it.
    bool outer_join_marker(std::uint32_t k) const {
        return config_.outer_join_marker && is(TokenKind::LParen, k) && op("+", k + 1) && is(TokenKind::RParen, k + 2);
    }
    // A plain name: a word that is not reserved, or a quoted identifier.
    bool name(std::uint32_t k = 0) const {
        return ((is(TokenKind::Word, k) && !reserved(k)) || is(TokenKind::QuotedIdentifier, k)) &&
               !statement_word_next(k) && !(brackets_ == 0 && next_statement_at(pos_ + k));
    }

    // Statement splitting at line breaks: on, from the statement's first
    // token, at its bracket depth.
    struct Split {
        bool on = false;
        std::uint32_t from = 0;
        std::size_t brackets = 0;
    };
    // Starts splitting for a statement that begins here (when the dialect
    // splits and `allowed`); returns the state to restore after it.
    Split begin_split(bool allowed) {
        const Split saved = split_;
        split_ = {allowed && config_.optional_terminator, pos_, brackets_};
        return saved;
    }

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
        // A quote closed right before a name or number (glued_) pairs with
        // the wrong quote: the token is unparsable.
        pending_.push_back(glued_.empty() || !glued_[pos_] ? id : tree_.add_node(K::Unparsable, std::span(&id, 1), t.start));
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

    // ---- nesting ----------------------------------------------------------
    // The one depth guard: every construct that nests (brackets of both
    // kinds, CASE, sub-statements, procedural bodies) holds a Level while it
    // parses its inside, and past kMaxNesting levels the parse fails.
    struct Level {
        explicit Level(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxNesting) p_.failed_ = true;
        }
        ~Level() { --p_.depth_; }
        Parser& p_;
    };

    // Runs `inner` on the tokens of the bracket that starts here, inside a
    // Bracketed node; what it leaves is unparsable.
    template <class Inner>
    SegmentId bracketed(Inner inner, SegmentKind k = K::Bracketed) {
        Level level(*this);
        const std::size_t mark = open();
        const std::uint32_t open_at = pos_;
        const std::uint32_t close_at = std::min(match_[pos_], limit_);
        take(K::StartBracket);
        const std::uint32_t saved = limit_;
        limit_ = close_at;
        ++brackets_;
        if (!failed_) inner();
        unparsable_rest();
        --brackets_;
        limit_ = saved;
        if (!failed_ && is(TokenKind::RParen)) {
            take(K::EndBracket);
        } else if (!failed_ && !rule_actions(open_at)) {
            close(K::Unparsable, open());  // where the ")" that never comes belongs
        }
        return close(k, mark);
    }
    // "[", what `inner` takes and "]", inside a node of kind `k`: one level
    // deeper, like a bracket.
    template <class Inner>
    SegmentId square_bracketed(Inner inner, SegmentKind k) {
        Level level(*this);
        const std::size_t mark = open();
        take(K::StartSquareBracket);
        if (!failed_) inner();
        if (!failed_ && is(TokenKind::RSquare)) take(K::EndSquareBracket);
        return close(k, mark);
    }

    // Whether the code token at index i is a word of a sorted list of
    // upper-cased words.
    bool word_in_at(std::uint32_t i, std::span<const std::string_view> sorted) const {
        if (i >= code_.size() || tokens_[code_[i]].kind != TokenKind::Word) return false;
        std::array<char, 24> buf;
        std::string_view up;
        const Token& t = tokens_[code_[i]];
        return upper_word(text_.substr(t.start, t.end - t.start), buf, up) &&
               std::binary_search(sorted.begin(), sorted.end(), up);
    }
    bool any_word_at(std::uint32_t i, std::initializer_list<std::string_view> uppers) const {
        return std::any_of(uppers.begin(), uppers.end(), [&](std::string_view w) { return word_at(i, w); });
    }
    bool word_at(std::uint32_t i, std::string_view upper) const {
        if (i >= code_.size()) return false;
        const Token& t = tokens_[code_[i]];
        return t.kind == TokenKind::Word &&
               zarnu_core::equals_ignoring_ascii_case(text_.substr(t.start, t.end - t.start), upper);
    }

    std::string_view text_;
    SqlDialectKind dialect_;
    const DialectConfig& config_;
    std::vector<Token> tokens_;
    std::vector<std::uint32_t> code_;
    std::vector<std::uint32_t> match_;
    std::vector<std::uint32_t> after_parens_;  // the first code index from i on that is no "("
    std::vector<std::uint8_t> glued_;          // by code index: a quoted token closed right before a name or number
    std::vector<std::uint8_t> stray_;          // by code index: a ")" or "]" that closes nothing
    std::vector<std::uint32_t> open_of_;       // by code index of a ")": its "(" (kNone when unmatched)
    std::vector<std::uint8_t> first_on_line_;  // by code index: the first code on its line
    // How far statement_goes_on has looked for an INSERT INTO in a statement.
    struct InsertScan {
        std::uint32_t statement = kNone;
        std::uint32_t next = 0;
        bool found = false;
    };
    mutable InsertScan insert_scan_;
    SegmentTree tree_;
    std::vector<SegmentId> pending_;
    std::uint32_t pos_ = 0;
    std::uint32_t limit_ = 0;
    std::uint32_t emitted_ = 0;
    std::size_t depth_ = 0;
    std::size_t brackets_ = 0;           // open brackets
    std::size_t bodies_ = 0;             // open procedural bodies
    std::vector<std::uint8_t> line_start_;  // by code index: may start a statement (mark_line_starts)
    static constexpr std::uint8_t kLineStart = 1;  // a statement word first on its line
    static constexpr std::uint8_t kInLine = 2;     // one after other code on its line
    Split split_;
    // Redshift and BigQuery: the aliases (and unaliased table names) of the
    // FROM clauses being read, innermost last; FROM c, c.orders navigates
    // into a column of c.
    std::vector<std::string_view> from_aliases_;
    std::size_t from_clauses_ = 0;  // FROM clauses open
    bool failed_ = false;
    std::uint32_t split_before_ = kNone;  // a statement starts here (next_statement_on_line)
    std::uint32_t statement_from_ = 0;    // the first code index of the file-level statement being read
    bool deep_ = false;
    static constexpr std::size_t kShallow = 64;
    static constexpr std::size_t kDeepStack = std::size_t{64} << 20;
};

}  // namespace zarnu_sql::parsing
