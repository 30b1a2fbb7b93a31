#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BufferedTokenStream.h"
#include "Lexer.h"
#include "languages/antlr/bracket_depth.hpp"
#include "languages/antlr/counting_simulator.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/antlr/parser_base.hpp"

namespace zarnu_antlr {

// A bracket a file lacks, as the tokens show (ParseLimits::
// missing_brackets): its type, the index of the token it goes before and
// of the token its report names.
struct MissingBracket {
    std::size_t type = 0;
    std::size_t before = 0;
    std::size_t named = 0;
};

struct ParseLimits {
    // Rule nesting the parse stack holds safely.
    std::size_t max_rule_depth = 4000;
    // Work one adaptive prediction may do: a fixed part plus a part per token
    // it looks ahead.
    std::uint64_t work_absolute = 0;
    std::uint64_t work_per_token = 0;
    // Work all full-context look-aheads of the recovering parse (after the
    // context-free attempt met an error) may do together: a fixed part plus
    // a part per token of the file, past which the file is read again with
    // the first attempt's predictions (see run_parse). Zero for both: no
    // such limit.
    std::uint64_t recovery_work_absolute = 0;
    std::uint64_t recovery_work_per_token = 0;
    // The least such work a token of the recovering parse takes: where the
    // stretch from the top-level declaration's start (see resume_rules) to
    // the error holds more tokens than what is left of the limit allows at
    // that rate, the full-context reading is not tried, and the file reads
    // on as past the limit. Zero: always tried.
    std::uint64_t recovery_work_least_per_token = 0;
    // The fixed part of that limit instead, when less, for a file whose
    // brackets do not pair up (BracketNesting), which no reading of it
    // can parse without a syntax error: its recovering parse only reads its
    // errors, which the first attempt's predictions read about as well,
    // while a file that may be valid needs the full-context parse to read
    // it right. Zero: the same limit for every file.
    std::uint64_t recovery_work_absolute_unpaired = 0;
    // What an earlier parse of the same file (from another entry rule) spent
    // of that limit: the file's parses share it.
    std::uint64_t recovery_work_before = 0;
    // A lexer's DFA cache (the thread's) is emptied, and a parser's (the
    // process's) replaced by a new one, before a parse once it holds more
    // states than this.
    std::size_t max_cached_states = 0;
    // Charge a prediction step found in the DFA cache what computing it
    // cost, so a file's work, and whether it passes the limits, are the same
    // with a warm cache as with an empty one. Off: cached steps cost nothing.
    bool charge_cached_steps = false;
    // Stack reserved for the parsing thread.
    std::size_t stack_bytes = std::size_t{256} << 20;
    // Parse first with context-free (SLL) prediction and no recovery, and
    // again with full-context prediction only when that attempt meets a
    // syntax error. Off: every parse is the full-context one (for comparing
    // the two).
    bool sll_first = true;
    // Decisions (ascending) that the context-free attempt still predicts with
    // full context where the context-free prediction conflicts: those where
    // the lowest conflicting alternative, which context-free prediction
    // takes, is wrong for common valid code, so that the attempt would fail
    // and the whole parse run twice.
    std::vector<std::size_t> full_context_decisions;
    // Keep the context-free attempt's full-context predictions for later
    // parses (FullContextMemo).
    bool keep_full_context_predictions = false;
    // A parse remembers its full-context predictions' sets and steps until
    // they hold more configurations than this (each set counts one more),
    // then forgets them before the next full-context start set: the bound
    // of their memory, about 300 bytes a configuration with the stacks only
    // they hold. Forgetting changes no choice and no work, only the time
    // spent computing again. A large Kotlin file's sets hold about 55
    // configurations each; 5,000 of them were a third of the peak memory of
    // a 4 MB file. At this bound that file takes about 3.5 % more
    // instructions, and no file of the sample Kotlin corpus reaches it.
    std::size_t max_full_context_configs = 60'000;
    // Decisions (ascending) predicted with full context from their first
    // token in both attempts, where context-free prediction reads far ahead
    // before it conflicts.
    std::vector<std::size_t> full_context_from_start;
    // Decisions (ascending) predicted so too where the rule that holds them
    // is called from a given rule (FullContextCall).
    std::vector<FullContextCall> full_context_calls;
    // Let the context-free attempt's predictions pass over bracketed
    // stretches whole (CountingSimulator::region_end).
    bool jump_brackets = false;
    // Let predictions pass over the rest of a run of tokens of one type
    // (line breaks) where a step leads back to the set it started from
    // (CountingSimulator::set_token_runs). Off: every token is a step (for
    // comparing the two).
    bool pass_runs = true;
    // Rules of the entry rule's children (top-level declarations) from whose
    // first token a parse with a syntax error may go on (see run_parse).
    // Empty, or a parser without a RootChildSink: the recovering parse
    // starts from the first token.
    std::vector<std::size_t> resume_rules;
    // The parse ends, failed, at the next child of the entry rule once it
    // has reported this many syntax errors: another reading of the file
    // with as many is of no use (0: no limit).
    std::size_t max_syntax_errors = 0;
    // A check of every token before the parse, for input whose prediction
    // cost no count bounds in time: the reason it gives stops the parse.
    std::function<std::optional<std::string>(TokenView)> check_tokens;
    // Gives tokens the types the lexer cannot tell, from the tokens around
    // them, before anything else reads them.
    std::function<void(const std::vector<antlr4::Token*>&)> retype_tokens;
    // Finds, after retype_tokens and before anything else reads the tokens,
    // the brackets the file lacks where the tokens tell their place
    // (ascending by `before`). Each is put there: the parse reads it as an
    // error node, and it is reported as missing, naming its `named` token.
    std::function<std::vector<MissingBracket>(TokenView)> missing_brackets;
};

// Runs `entry` (which enters the parser's entry rule) for one file:
// - the lexer uses the calling thread's DFA cache and the parser the one
//   the grammar's parsers on all threads share (ThreadCaches), each emptied
//   or replaced first when it has grown past the limit; a stopped parse
//   adds none of its failed predictions;
// - bracket nesting that needs more rule nesting than the limit allows
//   stops the parse before it starts, with the rule-depth reason;
// - the parse runs on a helper thread with a large stack while the caller
//   waits, within the rule-depth and prediction-work limits;
// - with `limits.sll_first`, `entry` runs first with context-free
//   prediction, which is all most files need, and again from the first
//   token with full-context prediction and the parser's own error strategy
//   when that attempt meets a syntax error. A context-free parse that meets
//   no error builds the tree the full-context parse builds: where the two
//   predictions differ, the context-free choice leads to a syntax error. A
//   limit reached in the first attempt stops the parse.
//   Once that parse's full-context look-aheads go over their limit, or a
//   prediction over its own, the file is read again, recovering, with the
//   first attempt's predictions; `parser_errors`, the parser's list of
//   reports (if given), then loses those of the parse given up.
//   With `limits.resume_rules` and a RootChildSink, the recovering parse
//   starts instead at the entry rule's child that held the error (the sink
//   keeps the ones before), and once past the error the parse goes on as
//   the context-free attempt from the next such child: each error costs
//   its own top-level declaration, not the file.
// Returns why the parse failed: EntryRuleFailure, a spent budget, or any
// other exception; nothing when `entry` returned normally. Running out of
// memory is no reason of the file's: std::bad_alloc reaches the caller.
std::optional<std::string> run_parse(antlr4::Lexer& lexer, antlr4::BufferedTokenStream& tokens, ParserBase& parser,
                                     const ParseLimits& limits, const std::function<void()>& entry,
                                     const Brackets& brackets = {}, ErrorList* parser_errors = nullptr);

}  // namespace zarnu_antlr
