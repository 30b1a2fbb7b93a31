#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DefaultErrorStrategy.h"
#include "InputMismatchException.h"
#include "WritableToken.h"
#include "languages/antlr/token_view.hpp"
#include "misc/IntervalSet.h"

namespace zarnu_antlr {

// A decision of the entry rule itself could not resynchronise: the input
// cannot start (or go on as) what the entry rule parses, and the whole parse
// fails. Deliberately not a RecognitionException, so the generated rule's own
// recovery does not catch it.
class EntryRuleFailure final : public std::runtime_error {
public:
    EntryRuleFailure() : std::runtime_error("the entry rule cannot resynchronise") {}
};

// A mismatch that carries the expected set its report names.
class ExpectedMismatch final : public antlr4::InputMismatchException {
public:
    ExpectedMismatch(antlr4::Parser* parser, antlr4::misc::IntervalSet expected)
        : antlr4::InputMismatchException(parser), expected_(std::move(expected)) {}

    const antlr4::misc::IntervalSet& expected() const noexcept { return expected_; }

private:
    antlr4::misc::IntervalSet expected_;
};

// A block that the tokens ahead cannot be part of ends there without its
// closing bracket (see ErrorStrategy::set_block_end).
class MissingClose final : public antlr4::InputMismatchException {
public:
    MissingClose(antlr4::Parser* parser, std::size_t close) : antlr4::InputMismatchException(parser), close_(close) {}

    std::size_t close() const noexcept { return close_; }

private:
    std::size_t close_;
};

// The runtime's default recovery with these changes:
// - every error is reported; the recovery mode only makes skipped tokens
//   error nodes and no longer hides later reports;
// - a decision sync knows whether its rule has produced anything yet and
//   whether it re-tests a loop after a pass, and at a loop's later tests
//   deletes any run of stray tokens up to one it expects, with one report,
//   but no run that holds a bracket closing one opened before it;
// - a sync that gives up at a decision that may leave the rule remembers
//   its expected set, and the next failed match reports that set;
// - no token is conjured at the end of input in the outermost rule unless
//   the end of input may follow the match;
// - at the end of input a decision sync lets the parse go on to the match
//   of a token the input lacks when the end may follow that token, so that
//   the match conjures it;
// - a token conjured by a token-set match becomes an error node, as one
//   conjured by a single-token match already does;
// - tokens are quoted as they stand in the input (no escapes) in the
//   extraneous, missing and mismatched reports;
// - a failed sync at a decision of one of `entry_rules`, in the outermost
//   rule, throws EntryRuleFailure, unless an entry line (see
//   set_entry_line) stands there, or that line's words and brackets
//   stand before a token the rule expects on the same line (which are
//   then deleted as extraneous);
// - a word where a keyword was expected, followed by a name, that is the
//   one expected keyword it misspells (two letters swapped; in longer
//   keywords one letter missing, extra or, longer still, wrong) is read as
//   that keyword, with a report: `clsas A {` declares a type, `fnu f()` a
//   function.
class ErrorStrategy final : public antlr4::DefaultErrorStrategy {
public:
    explicit ErrorStrategy(std::vector<std::size_t> entry_rules) : entry_rules_(std::move(entry_rules)) {}

    // Where a sync of the entry rule would fail the parse, a run of tokens
    // of `words` on one line ending with the token `end`, after which comes
    // a token the decision expects, is deleted instead, with one
    // "extraneous input" report: a header line whose keyword is misspelt
    // (`pakcage a;`, `improt b.C;`, `packag)e a;`) costs that line, not the
    // file.
    // The opening and closing token of each kind of bracket (see
    // Brackets::pairs), for the guard on deleting a run; none: no guard.
    void set_bracket_pairs(std::vector<std::pair<std::size_t, std::size_t>> pairs) {
        opening_.clear();
        closing_.clear();
        for (const auto& [open, close] : pairs) {
            opening_.add(static_cast<ssize_t>(open));
            closing_.add(static_cast<ssize_t>(close));
        }
        bracket_pairs_ = std::move(pairs);
    }

    // Where a closing bracket is missing before an opening one, as in
    // `void a( {`, a sync does not delete the opening bracket (and with it
    // the body it opens) but lets the parse go on to the match of the
    // closing one, which conjures it: when a closing bracket of one opened
    // before is expected, and the opening bracket may follow it there.
    void set_close_before_open(bool on) { close_before_open_ = on; }

    // Where the opening bracket `open` is expected, the file holds fewer of
    // them than of its closing bracket `close`, and the current token may
    // follow it, as in a method header whose `{` is missing, a sync that
    // finds no token to delete puts the bracket before the current token,
    // reported as missing: the body is read as the body it is.
    void set_missing_open(std::size_t open, std::size_t close) {
        missing_open_ = open;
        missing_open_close_ = close;
    }

    // At each pass of the loop of `rule` (a block of statements), when
    // `foreign` says the tokens ahead begin what no such block holds (a
    // member of a type body), the block ends before them without its
    // closing token `close`, reported as missing, and nothing is skipped.
    void set_block_end(std::size_t rule, std::size_t close, std::function<bool(antlr4::TokenStream&)> foreign) {
        block_rule_ = rule;
        block_close_ = close;
        block_foreign_ = std::move(foreign);
    }

    // At the first decision of `rule`, a list in brackets whose opening one
    // it has just matched, `end` finds where the list stops without its
    // closing bracket `close`, as at the `{` of `void a(int n {`: the index
    // of the token the bracket goes before, from the current token's index
    // on, or 0 for none. The bracket is put there, reported as missing, so
    // that the list and what follows it read as they stand. At the current
    // token itself the match of the closing bracket conjures it.
    void set_list_end(std::size_t rule, std::size_t close, std::function<std::size_t(const TokenView&, std::size_t)> end) {
        list_rule_ = rule;
        list_close_ = close;
        list_end_ = std::move(end);
    }

    void set_entry_line(antlr4::misc::IntervalSet words, std::size_t end) {
        line_words_ = std::move(words);
        line_end_ = end;
    }

    void reset(antlr4::Parser* parser) override;
    void reportMatch(antlr4::Parser* parser) override;
    void reportError(antlr4::Parser* parser, const antlr4::RecognitionException& e) override;
    void recover(antlr4::Parser* parser, std::exception_ptr e) override;
    void sync(antlr4::Parser* parser) override;
    antlr4::Token* recoverInline(antlr4::Parser* parser) override;

private:
    void report(antlr4::Parser* parser, antlr4::Token* at, const std::string& message);
    // Reports the next token as extraneous and deletes it and the
    // `count - 1` after it.
    void delete_tokens(antlr4::Parser* parser, std::size_t count, const antlr4::misc::IntervalSet& expected);
    // How many tokens an entry line ahead holds, when one does (see
    // set_entry_line), before a token of `expected` or (with `end_ok`) the
    // end of input; else 0.
    std::size_t entry_line_length(antlr4::TokenStream* tokens, const antlr4::misc::IntervalSet& expected,
                                  bool end_ok) const;
    // How many words and brackets of an entry line (see set_entry_line)
    // come before a token of `expected` on the next token's line, when
    // there are any (a bracket typed into a declaration's first word:
    // `pub]lic class A`); else 0.
    std::size_t entry_words_length(antlr4::TokenStream* tokens, const antlr4::misc::IntervalSet& expected) const;
    // A token of `type` for one the input lacks before `current`.
    antlr4::Token* conjure(antlr4::Parser* parser, std::size_t type, antlr4::Token* current);
    // See set_list_end.
    void close_list(antlr4::Parser* parser);
    // The closing brackets of those opened before the current token and
    // still open.
    antlr4::misc::IntervalSet open_brackets(antlr4::Parser* parser) const;
    bool is_entry_rule(std::size_t rule) const;
    // Whether the bracket of set_missing_open goes before the current token
    // at the decision at `state` (see there).
    bool open_missing(antlr4::Parser* parser, antlr4::atn::ATNState* state, const antlr4::misc::IntervalSet& expected);
    // The keyword of `expected` the current token misspells when it is a
    // word before a name (see the class comment); 0 when there is none or
    // more than one.
    std::size_t misspelt_keyword(antlr4::Parser* parser, const antlr4::misc::IntervalSet& expected) const;
    // Whether a closing bracket of `open` is one the decision at `state`
    // leads to within its rule, after which the current token may come.
    bool closes_before(antlr4::Parser* parser, antlr4::atn::ATNState* state,
                       const antlr4::misc::IntervalSet& open) const;

    std::vector<std::size_t> entry_rules_;
    antlr4::misc::IntervalSet line_words_;
    std::size_t line_end_ = 0;  // none
    bool close_before_open_ = false;
    std::size_t missing_open_ = 0;  // none
    std::size_t missing_open_close_ = 0;
    // The file's closing brackets of that kind less its opening ones, once
    // counted, less those put in since the parse began.
    std::optional<std::ptrdiff_t> open_lacking_;
    std::size_t opens_put_ = 0;
    std::size_t list_rule_ = 0;
    std::size_t list_close_ = 0;
    std::function<std::size_t(const TokenView&, std::size_t)> list_end_;
    // The token at which the list's end was last looked for.
    std::size_t list_checked_at_ = INVALID_INDEX;
    // The bracket put in for a list, until it is matched.
    antlr4::Token* list_closer_ = nullptr;
    std::size_t block_rule_ = 0;
    std::size_t block_close_ = 0;
    std::function<bool(antlr4::TokenStream&)> block_foreign_;
    std::optional<antlr4::misc::IntervalSet> expectation_;
    // The grammar's brackets of each kind (see set_bracket_pairs).
    std::vector<std::pair<std::size_t, std::size_t>> bracket_pairs_;
    antlr4::misc::IntervalSet opening_;
    antlr4::misc::IntervalSet closing_;
    // Tokens read as the keyword they misspell, with their own type, which
    // a reset gives back so that a parse read again meets them again.
    std::vector<std::pair<antlr4::WritableToken*, std::size_t>> respelt_;
    // Tokens conjured for missing ones; error nodes of the tree point here.
    std::vector<std::unique_ptr<antlr4::Token>> conjured_;
};

// A token as error reports write it: its text between single quotes, as it
// stands in the input; the end of input as '<EOF>'.
std::string quoted_token(const antlr4::Token* token);

// A set of token types in ascending order: <EOF> for the end of input, a
// type's literal name (with its quotes) or else its symbolic name or
// number; one member alone, several in braces, separated by ", ".
std::string expected_set_text(const antlr4::misc::IntervalSet& set, const antlr4::dfa::Vocabulary& vocabulary);

}  // namespace zarnu_antlr
