#pragma once
// Bracket nesting as a cheap bound on rule nesting. Deep brackets make the
// parser nest rules and look ahead over every open bracket, which costs far
// more than the rule-depth limit that finally stops it; one pass over the
// tokens finds such input before prediction runs. The same pairs mark the
// stretches a look-ahead may pass over whole (CountingSimulator).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Token.h"
#include "atn/ATN.h"
#include "languages/antlr/token_view.hpp"

namespace zarnu_antlr {

// A grammar's bracket tokens, and the fewest rule levels each level of
// bracket nesting opens (0: no bound is known).
struct Brackets {
    std::vector<std::size_t> open;
    std::vector<std::size_t> close;
    std::size_t rules_per_level = 0;
    // By ATN state number, for a state whose one transition matches only
    // opening brackets: the states right after each closing bracket of the
    // same rule that can match it. Empty where a path may leave the rule
    // inside the brackets, or pass a rule that may leave a bracket open or
    // close one it did not open, and where no path between them calls a
    // rule.
    std::vector<std::vector<antlr4::atn::ATNState*>> region_ends;
    // The opening and closing bracket of each kind: the entries at the same
    // place of `open` and `close` (openings past the last closing one, as
    // a string template's, close with a bracket of another kind).
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
};

// The fewest rule invocations a parse of `atn` can have open between matching
// an opening bracket and matching an opening bracket nested in it, read from
// the grammar's ATN: for every transition that can match an opening bracket,
// the shallowest path within the rule (and the rules it calls) to the next
// one, where a call may also be passed over whole and a closing bracket in
// the rule itself ends the path. 0 when a rule may end after an opening
// bracket without closing it, so that brackets and rules need not pair up.
std::size_t fewest_rules_per_bracket(const antlr4::atn::ATN& atn, const std::vector<std::size_t>& open,
                                     const std::vector<std::size_t>& close);

// The ends of bracketed stretches within each rule of `atn` (see
// Brackets::region_ends). Brackets of any kind pair up, as they do among
// the tokens of a file (see matching_brackets).
std::vector<std::vector<antlr4::atn::ATNState*>> bracket_region_ends(const antlr4::atn::ATN& atn,
                                                                         const std::vector<std::size_t>& open,
                                                                         const std::vector<std::size_t>& close);

// The bracket tokens `open` and `close` of the grammar of `atn`, with the
// fewest rule levels per bracket level and the bracketed stretches read from
// it.
Brackets grammar_brackets(const antlr4::atn::ATN& atn, std::vector<std::size_t> open, std::vector<std::size_t> close);

// How `brackets` nest among `tokens` on the default channel: the deepest
// level (an opening bracket one level deeper, a closing one a level out,
// never below the top level), and whether every bracket pairs up with one
// of another place, each closing one with an opening one before it and each
// opening one with a closing one after it (of any kind, as matching_brackets
// pairs them).
struct BracketNesting {
    std::size_t deepest = 0;
    bool pair_up = true;
};
BracketNesting bracket_nesting(TokenView tokens, const Brackets& brackets);

// For each token of `tokens` (by index) that opens a bracket on the default
// channel, the index of the one that closes it; -1 for every other token
// and for an opening bracket never closed. 32 bits a token, held through the
// parse: empty (no bracket is matched) for more tokens than that holds.
std::vector<std::int32_t> matching_brackets(TokenView tokens, const Brackets& brackets);

// The rule nesting a parse that follows the grammar needs for `depth` levels
// of brackets: one rule around the outermost, `rules_per_level` more for each
// level inside it.
std::size_t rules_for_brackets(std::size_t depth, const Brackets& brackets);

}  // namespace zarnu_antlr
