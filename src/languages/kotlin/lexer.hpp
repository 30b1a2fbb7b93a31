#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "KotlinLexer.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/lexer_simulator.hpp"
#include "languages/antlr/source_token.hpp"

namespace zarnu_kotlin {

// The work limit of one Kotlin token.
const zarnu_antlr::LexerWorkLimit& kotlin_lexer_work_limit();

// The generated Kotlin lexer, emitting compact tokens, with three changes:
// - a pop on an empty mode stack changes nothing, so a stray "}" at the top
//   level is an RCURL like any other (the runtime throws instead);
// - the block comment that may begin AT_PRE_WS and AT_BOTH_WS ends where
//   DelimitedComment would, instead of at the next "*/@" of the file;
// - each token's work is counted against kotlin_lexer_work_limit(): nested
//   block comments cost the runtime time far beyond linear in their depth,
//   so a token past the limit ends lexing with zarnu_antlr::LexerStopped;
// - in a string with a dollar prefix ($$"…", $$$"""…"""), a dollar run
//   before a name or "{" starts a reference or a template only with as many
//   dollars as the prefix: a shorter run is text, and a longer one is cut
//   after its extra dollars, which are text.
// It lexes with the calling thread's DFA cache.
class KotlinLexer final : public zarnu_antlr::SourceTokenLexer<generated::kotlin_lexer::KotlinLexer> {
public:
    explicit KotlinLexer(zarnu_antlr::SourceCharStream* input,
                         const zarnu_antlr::LexerWorkLimit& limit = kotlin_lexer_work_limit());

    std::unique_ptr<antlr4::Token> nextToken() override;
    void reset() override;
    std::size_t popMode() override;
    antlr4::Token* emit() override;
    using zarnu_antlr::SourceTokenLexer<generated::kotlin_lexer::KotlinLexer>::emit;

    // What the tokens lexed so far spent.
    const zarnu_antlr::LexerWork& work() const;

private:
    // Lexes a prefixed string's opener at the current place, if one is
    // there, into `token`.
    bool prefixed_opener();

    std::size_t plain_dollars_end_ = 0;  // where the last run without a quote ended
    // The dollar prefix of each open prefixed string, innermost last.
    std::vector<std::size_t> prefixes_;
};

}  // namespace zarnu_kotlin
