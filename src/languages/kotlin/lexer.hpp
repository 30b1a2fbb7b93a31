#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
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
//   after its extra dollars, which are text;
// - a parenthesis or bracket that its closer never closes as written (a `}`
//   or the end of the text ends its mode instead) ends at a line break
//   before a line that cannot go on with it: one standing no deeper than
//   the line that opened it and beginning with a name, an annotation or a
//   `}` (comments before it passed over), or the end of a line string left
//   open that took in its closer, as in `f(a, "b)`. The line break is then a line break (NL) for the parser, as are
//   those after it, instead of white space of the brackets up to the next
//   `}`, which hid every line break of the declarations after it. A `{`
//   that ends the line the bracket opened on ends it before the brace, as
//   in `if (a {`, and a `}` closing a brace opened on its line before that
//   brace, as in `let { f(a }`.
//   ended_brackets() tells where. A bracket closed by its
//   closer is never ended, so a text whose brackets pair lexes as before;
// - a `{` in parentheses or brackets that a `)` or `]` meets before its own
//   `}`, as in `f(a{b, c)`, is stray: it opens nothing, the parser never
//   sees it (hidden channel) and it is reported as extraneous. A valid
//   text has no such brace;
// - likewise a `(` or `[` directly in braces and left open as written that
//   was typed before a statement, first on a line that ends with `{`, as in
//   `(for (x in xs) {`, or after one, last on its line before a line that
//   cannot go on with it, as in `return f(x)[`.
// It lexes with the calling thread's DFA cache.
class KotlinLexer final : public zarnu_antlr::SourceTokenLexer<generated::kotlin_lexer::KotlinLexer> {
public:
    explicit KotlinLexer(zarnu_antlr::SourceCharStream* input,
                         const zarnu_antlr::LexerWorkLimit& limit = kotlin_lexer_work_limit());

    std::unique_ptr<antlr4::Token> nextToken() override;
    void reset() override;
    void pushMode(std::size_t m) override;
    std::size_t popMode() override;
    antlr4::Token* emit() override;
    void notifyListeners(const antlr4::LexerNoViableAltException& e) override;
    using zarnu_antlr::SourceTokenLexer<generated::kotlin_lexer::KotlinLexer>::emit;

    // What the tokens lexed so far spent.
    const zarnu_antlr::LexerWork& work() const;

    // A bracket ended at a line break or a brace: the start of the token it
    // ended before, and the closer it lacks (RPAREN or RSQUARE).
    struct EndedBracket {
        std::size_t before;
        std::size_t closer;
    };
    // The brackets ended so far, in text order.
    const std::vector<EndedBracket>& ended_brackets() const { return ended_; }

private:
    // Lexes a prefixed string's opener at the current place, if one is
    // there, into `token`.
    bool prefixed_opener();

    // The level of the innermost parenthesis or bracket, when it stands
    // directly in braces (not a string template's) or at the top level (so
    // that its line breaks are
    // the parser's once it ends), or a line string directly in it does.
    std::optional<std::size_t> innermost_bracket() const;
    // That level, when the line break at the current place ends it (see the
    // class comment).
    std::optional<std::size_t> bracket_ending_at_line_break();
    // Whether the text of the line string open at the current place holds
    // the closer of the bracket of `level`: the string took it in.
    bool string_took_closer(std::size_t level);
    // That level, when the `{` at the current place ends its line and the
    // line that opened it: the block of `if (a {` or `fun f(a: A {` (a
    // parenthesis only).
    std::optional<std::size_t> bracket_ending_at_block();
    // That level, when the `}` at the current place closes a brace opened
    // on its line once the bracket has ended, as in `let { f(a }`.
    std::optional<std::size_t> bracket_ending_at_brace() const;
    // Whether the parenthesis or bracket of `level` is left open as written
    // (closed_as_written, once per level).
    bool left_open(std::size_t level);
    // Whether the parenthesis or bracket of `level` is closed by its closer,
    // lexing on from here as written; the state is as before afterwards.
    bool closed_as_written(std::size_t level);
    // Whether the `{` at the current place, in parentheses or brackets, is
    // stray (see the class comment), once per brace.
    bool stray_brace();
    // Whether the parenthesis or bracket just lexed, directly in braces,
    // is stray (see the class comment).
    bool stray_opener(bool first_on_line);
    // Whether the next line with code, from the current place on, cannot
    // go on with the parenthesis or bracket of `level` (see the class
    // comment).
    bool next_line_cannot_go_on(std::size_t level);
    // Lexes on from here as written until `done` (called after each token)
    // tells an answer, or to the end (false); the state is as before
    // afterwards.
    template <class Done>
    bool look_ahead(Done done);

    std::size_t plain_dollars_end_ = 0;  // where the last run without a quote ended
    // The dollar prefix of each open prefixed string, innermost last.
    std::vector<std::size_t> prefixes_;
    // Per mode pushed (innermost last): the indentation of the line that
    // pushed it, and, for a parenthesis or bracket, whether its closer
    // closes it (unknown until a look ahead found out).
    struct Level {
        std::size_t indent;
        std::size_t line;
        std::size_t closer;  // of a parenthesis or bracket
        bool string_template;  // the "${" of one
        std::size_t opener;    // where the token that pushed it starts
        bool brace_in_brackets = false;  // a `{` in parentheses or brackets
        enum class Fate : std::uint8_t { Unknown, Closed, Open } fate = Fate::Unknown;
    };
    std::vector<Level> levels_;
    // What look aheads found of the brackets they passed, by where each
    // opened (for a brace in brackets: Closed by its `}`, Open when stray).
    std::unordered_map<std::size_t, Level::Fate> fates_;
    // The last line with a token other than blanks and line breaks, and the
    // column of its first such token.
    std::size_t indent_line_ = 0;
    std::size_t line_indent_ = 0;
    std::size_t string_start_ = 0;  // of the last line string opened
    bool looking_ahead_ = false;    // in closed_as_written
    // The last character of a line other than blanks and a line comment,
    // from the first opener stray_opener looked at on it.
    struct LineEnd {
        std::size_t line = 0;
        std::size_t at = 0;  // where it stands
        std::size_t last = 0;
    } line_end_;
    std::vector<EndedBracket> ended_;
};

}  // namespace zarnu_kotlin
