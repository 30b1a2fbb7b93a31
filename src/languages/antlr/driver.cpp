#include "languages/antlr/driver.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <unordered_map>

#include "CommonToken.h"
#include "DefaultErrorStrategy.h"
#include "core/large_stack.hpp"
#include "core/memory_budget.hpp"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_strategy.hpp"
#include "languages/antlr/lexer_simulator.hpp"
#include "languages/antlr/parse_bundle.hpp"
#include "languages/antlr/thread_caches.hpp"

namespace zarnu_antlr {

namespace {

// Ends the context-free attempt. Not a std::exception: nothing but the
// driver catches it.
struct AttemptFailed {};

// Ends a parse that reached ParseLimits::max_syntax_errors.
struct TooManyErrors {};

// The context-free attempt's error handling: none. The first syntax error
// abandons the attempt without a report; sync never deletes a token, so
// the error surfaces where prediction or a match fails.
class BailOut final : public antlr4::DefaultErrorStrategy {
public:
    void reportError(antlr4::Parser*, const antlr4::RecognitionException&) override {}
    void recover(antlr4::Parser*, std::exception_ptr) override { throw AttemptFailed{}; }
    antlr4::Token* recoverInline(antlr4::Parser*) override { throw AttemptFailed{}; }
    void sync(antlr4::Parser*) override {}
};

DfaCache& lexer_cache_for(const antlr4::atn::ATN& atn, const ParseLimits& limits) {
    DfaCache& cache = this_thread_caches().for_atn(atn);
    if (cache.state_count() > limits.max_cached_states) cache.reset();
    return cache;
}

}  // namespace

std::optional<std::string> run_parse(antlr4::Lexer& lexer, antlr4::BufferedTokenStream& tokens, ParserBase& parser,
                                     const ParseLimits& limits, const std::function<void()>& entry,
                                     const Brackets& brackets, ErrorList* parser_errors) {
    // setInterpreter deletes the simulator it replaces; a work limit and a
    // filter the lexer set for itself stay.
    LexerWorkLimit lexer_work;
    const LexerReachFilter* lexer_filter = nullptr;
    if (const auto* own = dynamic_cast<const ThreadLexerSimulator*>(lexer.getInterpreter<antlr4::atn::ATNSimulator>())) {
        lexer_work = own->work_limit();
        lexer_filter = own->reach_filter();
    }
    DfaCache& lexer_cache = lexer_cache_for(lexer.getATN(), limits);
    lexer.setInterpreter(new ThreadLexerSimulator(&lexer, lexer.getATN(), lexer_cache.decisions(),
                                                  lexer_cache.contexts(), lexer_work, lexer_filter));
    // Shared with the other threads' parsers of the grammar, and replaced
    // (not emptied) once grown past the limit. A parse that stops or runs
    // out of memory leaves nothing half-computed in it (see
    // CountingSimulator), so it is kept either way.
    DfaCache& parser_cache = this_thread_caches().for_atn(parser.getATN(), limits.max_cached_states);
    // The runtime wants a context cache of the simulator's; ours adds no
    // stacks there (see CountingSimulator::addDFAState).
    thread_local antlr4::atn::PredictionContextCache parser_contexts;

    std::optional<std::string> failure;
    // The parse's memory budget, as the tree-sitter parses have (half of
    // the machine's memory or of the address-space or data limit): lexing
    // here and parsing on the helper thread together, past which the file
    // ends as out of memory.
    const std::size_t memory_limit = zarnu_core::memory::default_parse_budget();
    // The parse's thread, before lexing fills memory (its failure to start
    // shows when the parse runs there).
    zarnu_core::prepare_large_stack(limits.stack_bytes);
    const MemoryWatch lexing(memory_limit);
    // Every token first: the lexer runs here, and the count is known.
    auto* lexer_simulator = dynamic_cast<ThreadLexerSimulator*>(lexer.getInterpreter<antlr4::atn::ATNSimulator>());
    struct Unwatch {
        ThreadLexerSimulator* simulator;
        ~Unwatch() { simulator->set_memory(nullptr); }
    } unwatch{lexer_simulator};
    try {
        lexer_simulator->set_memory(&lexing);
        tokens.fill();
        lexing.check();
    } catch (const std::bad_alloc&) {
        // Not a reason of the file's: the caller reports running out of
        // memory. What the lexer half cached goes too.
        lexer_cache.reset();
        throw;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    // The lexer is done; tokens read their text from the source bytes.
    if (auto* chars = dynamic_cast<SourceCharStream*>(lexer.getInputStream())) chars->release_code_points();
    if (limits.retype_tokens) limits.retype_tokens(tokens.getTokens());
    // Brackets the file lacks, put where the tokens show them, and the
    // tokens their reports name.
    std::vector<std::pair<const antlr4::Token*, const antlr4::Token*>> put_named;
    if (auto* stream = dynamic_cast<ParseTokens*>(&tokens); stream != nullptr && limits.missing_brackets) {
        const std::vector<MissingBracket> missing = limits.missing_brackets(TokenView::of(tokens));
        std::vector<std::pair<std::size_t, std::unique_ptr<antlr4::Token>>> put;
        std::vector<const antlr4::Token*> put_tokens;
        for (const MissingBracket& m : missing) {
            const antlr4::Token* before = tokens.get(m.before);
            const antlr4::Token* previous = m.before > 0 ? tokens.get(m.before - 1) : before;
            const antlr4::Token* named = tokens.get(m.named);
            antlr4::misc::IntervalSet one;
            one.add(static_cast<ssize_t>(m.type));
            // Empty, right after the token before it, but on the line of
            // the token its report names, so that the error node and the
            // report tell one line.
            const std::size_t start = previous->getStopIndex() + 1;
            put.emplace_back(m.before, lexer.getTokenFactory()->create(
                                           {before->getTokenSource(), before->getInputStream()}, m.type,
                                           "<missing " + expected_set_text(one, parser.getVocabulary()) + ">",
                                           antlr4::Token::DEFAULT_CHANNEL, start, start - 1, named->getLine(),
                                           named->getCharPositionInLine()));
            put_tokens.push_back(put.back().second.get());
            put_named.emplace_back(put.back().second.get(), named);
        }
        stream->put_before(std::move(put));
        parser.set_put_tokens(std::move(put_tokens));
    }

    ParseBudget& budget = parser.budget();
    budget = ParseBudget{};
    budget.max_rule_depth = limits.max_rule_depth;
    // Every token the lexer made counts, also those the stream dropped.
    const auto* parse_tokens = dynamic_cast<const ParseTokens*>(&tokens);
    budget.tokens = parse_tokens != nullptr ? parse_tokens->read_count() : tokens.size();
    budget.prediction_work_absolute = limits.work_absolute;
    budget.prediction_work_per_token = limits.work_per_token;
    if (limits.recovery_work_absolute != 0 || limits.recovery_work_per_token != 0) {
        budget.recovery_work_absolute = limits.recovery_work_absolute;
        budget.recovery_work_per_token = limits.recovery_work_per_token;
        budget.recovery_work = limits.recovery_work_before;
    }
    const bool unpaired_bound = limits.recovery_work_absolute_unpaired != 0 &&
                                limits.recovery_work_absolute_unpaired < budget.recovery_work_absolute;
    BracketNesting nesting;
    if (brackets.rules_per_level != 0 || unpaired_bound) nesting = bracket_nesting(TokenView::of(tokens), brackets);
    if (unpaired_bound && !nesting.pair_up) budget.recovery_work_absolute = limits.recovery_work_absolute_unpaired;
    if (brackets.rules_per_level != 0 &&
        rules_for_brackets(nesting.deepest, brackets) > limits.max_rule_depth) {
        budget.stop_reason = rule_depth_reason(limits.max_rule_depth);
        return budget.stop_reason;
    }
    if (limits.check_tokens) {
        if (auto reason = limits.check_tokens(TokenView::of(tokens))) {
            budget.stop_reason = *reason;
            return budget.stop_reason;
        }
    }
    auto* simulator = new CountingSimulator(&parser, parser_cache, parser_contexts, budget, limits.charge_cached_steps);
    parser.setInterpreter(simulator);
    simulator->set_full_context_from_start(&limits.full_context_from_start);
    simulator->set_full_context_calls(&limits.full_context_calls);
    simulator->set_full_context_bound(limits.max_full_context_configs);
    // What this thread found in the shared cache before, read without its
    // locks.
    simulator->set_view(&this_thread_caches().view(parser.getATN()));
    if (limits.keep_full_context_predictions) {
        FullContextMemo& memo = full_context_memo(parser.getATN());
        // What this thread found in the memo before, read without its lock.
        thread_local std::unordered_map<const FullContextMemo*, FullContextMemo::View> memo_views;
        simulator->set_full_context_memo(&memo, &memo_views[&memo]);
    }
    if (limits.pass_runs) simulator->set_token_runs(token_runs(TokenView::of(tokens)));
    if (limits.jump_brackets && !brackets.region_ends.empty()) {
        simulator->set_bracket_regions(&brackets, matching_brackets(TokenView::of(tokens), brackets));
    }

    // How the parse predicts and meets errors at the moment: the first
    // attempt's way (context-free but at the decisions of
    // `full_context_decisions`, no recovery: the first syntax error ends
    // it), full-context prediction with the parser's own error strategy, or
    // that strategy with the first attempt's predictions.
    enum class Mode { ContextFree, FullContext, ContextFreeRecovering };
    const auto strategy = parser.getErrorHandler();
    if (auto* own = dynamic_cast<ErrorStrategy*>(strategy.get())) own->set_bracket_pairs(brackets.pairs);
    const auto bail_out = std::make_shared<BailOut>();
    Mode mode = Mode::ContextFree;
    const auto set_mode = [&](Mode next) {
        mode = next;
        parser.setErrorHandler(next == Mode::ContextFree ? bail_out : strategy);
        simulator->set_context_free(next != Mode::FullContext,
                                    next != Mode::FullContext ? &limits.full_context_decisions : nullptr);
        simulator->set_recovering(next == Mode::ContextFreeRecovering);
        // Only the full-context look-aheads of the recovering parse count
        // against its bound.
        budget.full_context_stage = next == Mode::FullContext;
    };
    bool met_error = false;
    const auto restore = [&] {
        simulator->set_context_free(false);
        simulator->set_recovering(false);
        parser.setErrorHandler(strategy);
        budget.full_context_stage = met_error;
    };

    // The first token of the last child of the entry rule the parse may go
    // on from, with the syntax errors and reports before it.
    struct Mark {
        std::size_t token = 0;
        std::size_t syntax_errors = 0;
        std::size_t reports = 0;
    };
    std::optional<Mark> mark;
    const bool resumable = !limits.resume_rules.empty() && parser.has_root_sink();
    // The furthest token at which a reading failed or stopped.
    std::size_t failed_at = 0;
    // The recovering parse went over its bound (here or in an earlier
    // parse of the file): later errors are read with the first attempt's
    // predictions.
    bool recovery_spent = budget.recovery_work > budget.recovery_bound();
    antlr4::Token* const root_start = parser.getCurrentToken();
    if (resumable || limits.max_syntax_errors != 0) {
        parser.set_root_child_watch([&](std::size_t index, std::size_t rule) {
            const bool resume_point = resumable && std::find(limits.resume_rules.begin(), limits.resume_rules.end(),
                                                             rule) != limits.resume_rules.end();
            if (resume_point) {
                // Past the error, with the strategy out of its recovery:
                // the rest reads as the first attempt does.
                if (mode != Mode::ContextFree && index > failed_at && !strategy->inErrorRecoveryMode(&parser)) {
                    set_mode(Mode::ContextFree);
                }
                mark = Mark{index, parser.getNumberOfSyntaxErrors(),
                            parser_errors != nullptr ? parser_errors->errors().size() : 0};
            }
            // No later reading goes back before the mark: its errors stay.
            if (limits.max_syntax_errors != 0 && mark && mark->syntax_errors >= limits.max_syntax_errors) {
                throw TooManyErrors{};
            }
            // A child after the mark that is no place to go on from (a
            // script statement's `semi`) stays until the next mark: a
            // reading that goes back to the mark would read the children
            // after it again, and the sink would take them twice.
            return resume_point || !resumable;
        });
    }
    struct ChildWatchReset {
        ParserBase& parser;
        ~ChildWatchReset() { parser.set_root_child_watch({}); }
    } unwatch_children{parser};
    // Back to the mark, or else to the first token, to read on in `next`
    // mode; what the parse met after that place is forgotten.
    const auto go_back = [&](Mode next) {
        failed_at = std::max(failed_at, tokens.index());
        // First, so that the reset below resets the strategy of that mode.
        set_mode(next);
        parser.getTreeTracker().reset();
        if (mark) {
            parser.resume(mark->token, mark->syntax_errors, root_start);
            if (parser_errors != nullptr) parser_errors->truncate(mark->reports);
        } else {
            parser.reset();
            if (parser_errors != nullptr) parser_errors->clear();
        }
        budget.stop_reason.clear();
    };
    // A stop other than the rule depth's after the first error: the
    // recovering parse's full-context look-aheads went over their bound, or
    // a prediction over its own.
    const auto stopped_in_recovery = [&] {
        return met_error && mode != Mode::ContextFreeRecovering && !budget.stop_reason.empty() &&
               budget.stop_reason != rule_depth_reason(limits.max_rule_depth);
    };
    // Whether the full-context reading from the mark would spend what is
    // left of its bound before it reaches the token the first attempt
    // failed at, at the least work a token it takes.
    const auto out_of_reach = [&] {
        if (limits.recovery_work_least_per_token == 0) return false;
        const std::size_t from = mark ? mark->token : 0;
        const std::size_t at = tokens.index();
        const std::uint64_t left = budget.recovery_bound() - std::min(budget.recovery_work, budget.recovery_bound());
        return at > from && (at - from) * limits.recovery_work_least_per_token > left;
    };
    // The first attempt, with context-free prediction, fails on a syntax
    // error or on a decision where context-free prediction chose wrong. The
    // parse then runs again with full-context prediction and the parser's
    // own error strategy, which builds the full-context parse's tree for a
    // valid file and recovers from each error of an invalid one: from the
    // first token, or from the entry rule's child that held the error (see
    // run_parse). In a file with an error its full-context look-aheads may
    // read on to the error from every statement before it, which grows with
    // the square of the length read: once they go over their limit, or a
    // prediction over its own, the recovering parse reads on predicting as
    // the first attempt does. Where its choices lead to no syntax error they
    // are those of full context, so the valid parts of the file read as
    // they would; every error is still reported.
    const auto two_stage = [&] {
        set_mode(Mode::ContextFree);
        for (;;) {
            try {
                entry();
                // A stop that the last rule's recovery caught ends the
                // parse without an exception.
                if (!stopped_in_recovery()) break;
            } catch (const AttemptFailed&) {
                // A spent budget makes prediction fail, which looks like a
                // syntax error here; it stops the parse.
                if (budget.stop_reason.empty() || stopped_in_recovery()) {
                    const bool stopped = !budget.stop_reason.empty();
                    met_error = true;
                    recovery_spent = recovery_spent || stopped;
                    if (!recovery_spent && mode == Mode::ContextFree && out_of_reach()) {
                        // As if the full-context reading had spent the
                        // bound, which it would: the file's later readings
                        // too go on the context-free way.
                        budget.recovery_work = std::max(budget.recovery_work, budget.recovery_bound() + 1);
                        recovery_spent = true;
                    }
                    budget.context_free_recovery = budget.context_free_recovery || recovery_spent;
                    go_back(recovery_spent ? Mode::ContextFreeRecovering : Mode::FullContext);
                    continue;
                }
                restore();
                throw ParseStopped(budget.stop_reason);
            } catch (const ParseStopped&) {
                if (!stopped_in_recovery()) {
                    restore();
                    throw;
                }
            } catch (...) {
                restore();
                throw;
            }
            recovery_spent = true;
            budget.context_free_recovery = true;
            go_back(Mode::ContextFreeRecovering);
        }
        restore();
    };

    const std::int64_t lexed = lexing.used();
    const std::function<void()> task = [&] {
        const MemoryWatch parsing(memory_limit, lexed);
        parser.set_memory(&parsing);
        struct Unset {
            ParserBase& parser;
            ~Unset() { parser.set_memory(nullptr); }
        } unset{parser};
        try {
            if (limits.sll_first) {
                two_stage();
            } else {
                entry();
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const TooManyErrors&) {
            failure = "more than " + std::to_string(limits.max_syntax_errors - 1) + " syntax errors";
        } catch (const EntryRuleFailure& e) {
            failure = e.what();
        } catch (const ParseStopped& e) {
            failure = e.what();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown error";
        }
    };
    // No thread with that stack to be had is a lack of memory too.
    if (!zarnu_core::run_on_large_stack(limits.stack_bytes, task)) throw std::bad_alloc();
    if (!failure && !budget.stop_reason.empty()) failure = budget.stop_reason;
    if (!failure) {
        for (const auto& [put, named] : put_named) {
            antlr4::misc::IntervalSet one;
            one.add(static_cast<ssize_t>(put->getType()));
            parser.notifyErrorListeners(const_cast<antlr4::Token*>(named),
                                        "missing " + expected_set_text(one, parser.getVocabulary()) + " at " +
                                            quoted_token(named),
                                        nullptr);
        }
    }
    return failure;
}

}  // namespace zarnu_antlr
