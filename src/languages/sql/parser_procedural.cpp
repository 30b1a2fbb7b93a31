#include "languages/sql/parser_internal.hpp"

namespace zarnu_sql::parsing {

// ---- procedural bodies --------------------------------------------------
// BEGIN … END, DECLARE … BEGIN … END, as a statement.
bool Parser::block_statement() {
    const std::size_t mark = open();
    if (word("DECLARE")) {
        while (!at_end() && !word("BEGIN")) {
            // A cursor's query: DECLARE c CURSOR [options] FOR SELECT …
            if (dialect_ == SqlDialectKind::Tsql && word("FOR") && starts_query(1)) {
                keyword();
                query();
                continue;
            }
            take_leaf_as_keyword();
        }
    }
    if (word("BEGIN")) procedural_body();
    loose();
    close(K::OtherStatement, mark);
    return true;
}

// BEGIN, the statements of the body, END. Control words stay loose;
// statements get Statement nodes.
void Parser::procedural_body() {
    Level level(*this);
    if (failed_) return;
    const std::size_t mark = open();
    keyword();
    const Split outer = begin_split(false);  // the body runs to its END
    ++bodies_;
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
            const Split body = begin_split(true);
            statement();
            if (!statement_word_next(0)) unparsable_rest();
            split_ = body;
            limit_ = saved;
            continue;
        }
        if (is(TokenKind::LParen) && starts_query(1)) {  // FOR r IN (SELECT …) LOOP
            bracketed([this] { query(); });
        } else if (is(TokenKind::LParen)) {
            bracketed([this] { loose(); });
        } else {
            take_leaf_as_keyword();
        }
    }
    --bodies_;
    split_ = outer;
    close(K::ProceduralBody, mark);
}

// The end of a statement inside a body: its ";", or the END or BEGIN of
// the block, whichever comes first outside brackets.
std::uint32_t Parser::body_statement_end() const {
    std::size_t parens = 0;
    std::size_t cases = 0;
    for (std::uint32_t i = pos_; i < limit_; ++i) {
        const TokenKind k = tokens_[code_[i]].kind;
        if (k == TokenKind::LParen) {
            ++parens;
        } else if (k == TokenKind::RParen) {
            if (parens > 0) --parens;
        } else if (k == TokenKind::Semicolon || k == TokenKind::Unclosed) {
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

}  // namespace zarnu_sql::parsing
