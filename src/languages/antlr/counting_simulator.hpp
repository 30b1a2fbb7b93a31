#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "NoViableAltException.h"
#include "Parser.h"
#include "atn/ATNConfigSet.h"
#include "atn/ParserATNSimulator.h"
#include "atn/PredictionContext.h"
#include "atn/RuleTransition.h"
#include "atn/SemanticContext.h"
#include "languages/antlr/address_table.hpp"
#include "languages/antlr/bracket_depth.hpp"
#include "languages/antlr/config_equality.hpp"
#include "languages/antlr/full_context_memo.hpp"
#include "languages/antlr/look_ahead_memo.hpp"
#include "languages/antlr/parse_budget.hpp"
#include "languages/antlr/parser_base.hpp"
#include "languages/antlr/prediction_costs.hpp"
#include "languages/antlr/thread_caches.hpp"
#include "languages/antlr/token_view.hpp"

namespace zarnu_antlr {

// A decision predicted with the parser's rule stack from its first token
// where the rule that holds it was called from the rule `caller`, unless that
// token is of the type `unless_first` (where the context-free look-ahead ends
// soon and its DFA states are cached), and, when `only_first` is set, only
// where it is of that type.
struct FullContextCall {
    std::size_t decision = 0;
    std::size_t caller = 0;
    std::size_t unless_first = 0;
    std::size_t only_first = 0;
};

// The parser's prediction, counting the work of each prediction against the
// budget: the configurations of every look-ahead step and every step of the
// closures it computes, which grow with the depth of the rule nesting they
// climb out of. With `charge_cached_steps`, a step or start state found in
// the DFA cache is charged what computing it cost (kept there), so a
// prediction costs the same with a warm cache as with an empty one, and the
// limit stops the same files whatever any thread parsed before; without,
// cached steps cost nothing. Full-context prediction is not kept in the DFA
// cache (it depends on the rule stack); the parse remembers its sets and
// steps by rule stack (see FullContextSet) and charges a remembered step
// what computing it cost either way. Once a prediction goes over, closures
// stop and every step finds nothing, so prediction fails at once and the
// parser stops at its next rule entry; nothing computed then is cached.
class CountingSimulator final : public antlr4::atn::ParserATNSimulator {
public:
    // `cache` may serve other threads' simulators at the same time (see
    // DfaCache); `contexts` is the calling thread's own.
    CountingSimulator(antlr4::Parser* parser, DfaCache& cache, antlr4::atn::PredictionContextCache& contexts,
                      ParseBudget& budget, bool charge_cached_steps)
        : antlr4::atn::ParserATNSimulator(parser, parser->getATN(), cache.decisions(), contexts),
          none_(std::make_shared<char>(), antlr4::atn::SemanticContext::NONE.get()),
          empty_(std::make_shared<char>(), antlr4::atn::PredictionContext::EMPTY.get()),
          parser_base_(dynamic_cast<const ParserBase*>(parser)),
          cache_(cache),
          budget_(budget),
          charge_(charge_cached_steps) {}

    std::size_t adaptivePredict(antlr4::TokenStream* input, std::size_t decision,
                                antlr4::ParserRuleContext* outer_context) override;

    // With `context_free`, predictions are context-free except at the
    // decisions of `full_context` (ascending), which keep full-context
    // prediction where the context-free one conflicts.
    void set_context_free(bool context_free, const std::vector<std::size_t>* full_context = nullptr);
    // Context-free predictions of a parse that recovers from errors take,
    // as full-context ones do, the alternative one missing token would let
    // end where the input ends (see insertion_alt).
    void set_recovering(bool recovering) noexcept { recovering_ = recovering; }
    // The parser freed rule contexts: none recorded here may be compared
    // with a new one that took its address.
    void forget_contexts() noexcept { run_prediction_.reset(); }
    // The same for one freed context.
    void forget_context(const antlr4::ParserRuleContext* ctx) noexcept {
        if (run_prediction_ && run_prediction_->context == ctx) run_prediction_.reset();
    }

    // Past this many configurations in the remembered full-context sets
    // (each set counting one more), they are forgotten before the next
    // full-context start set (see full_context_start).
    void set_full_context_bound(std::size_t configs) noexcept { max_full_configs_ = configs; }

    // Decisions (ascending) predicted with the parser's real rule stack from
    // the first token on, in either mode.
    void set_full_context_from_start(const std::vector<std::size_t>* decisions) { from_start_ = decisions; }
    // Decisions (ascending) predicted so where they are called from a given
    // rule (FullContextCall).
    void set_full_context_calls(const std::vector<FullContextCall>* calls) {
        calls_ = calls != nullptr && !calls->empty() ? calls : nullptr;
        if (calls_ != nullptr) {
            first_call_ = calls_->front().decision;
            last_call_ = calls_->back().decision;
        }
    }

    // Lets context-free predictions pass over bracketed stretches whole (see
    // region_end): `brackets` of the grammar, with their region ends, which
    // must outlive the simulator, and the matching closing bracket of each
    // token (matching_brackets).
    void set_bracket_regions(const Brackets* brackets, std::vector<std::int32_t> matches) {
        brackets_ = brackets;
        matches_ = std::move(matches);
    }

    // Lets every prediction pass over the rest of a run of tokens of one
    // type at once where a step on the run's token leads back to the set it
    // started from (see pass_run): `runs` as token_runs gives them.
    void set_token_runs(std::vector<std::uint32_t> runs) { runs_ = std::move(runs); }

    // Lets the context-free attempt take its full-context predictions from
    // `memo`, and keep there those it computes (see FullContextMemo); not
    // owned.
    // With `view` (the calling thread's own, not owned), what the memo's
    // look-ups found is looked up there again without the memo's lock.
    void set_full_context_memo(FullContextMemo* memo, FullContextMemo::View* view = nullptr) noexcept {
        kept_ = memo;
        kept_view_ = view;
    }

    // Lets the look-ups of cached steps and start states find those this
    // thread found before in `view`, without the cache's locks, and keep
    // there those they find in the cache (see DfaCacheView); not owned.
    void set_view(DfaCacheView* view) {
        view_ = view;
        if (view_ != nullptr) view_->follow(cache_);
    }

    // The runtime's merge of two stacks (PredictionContext::merge and its
    // helpers, with the same merge cache), over shared stacks: what it
    // builds is shared as it is built, two stacks compare by address, and
    // the kinds of stack by their type, where the runtime casts. Stacks not
    // shared yet are shared first; the result is shared.
    using ContextRef = Ref<antlr4::atn::PredictionContext>;
    ContextRef merge(const ContextRef& a, const ContextRef& b, bool root_is_wildcard,
                     antlr4::atn::PredictionContextMergeCache* cache);

protected:
    // The runtime guards every DFA lookup with one process-wide lock, which
    // parsers on several threads then fight over. These take the lock of
    // the decision's cache instead (see DfaCache), shared to look up and
    // exclusive to add.
    antlr4::dfa::DFAState* getExistingTargetState(antlr4::dfa::DFAState* previous, std::size_t t) override;
    // The runtime's addition of a state and an edge, with what the step
    // cost, at once: another thread that finds the edge finds its cost.
    // A step computed after the budget was spent (a partial closure) is
    // kept out of the cache, and belongs to the simulator.
    antlr4::dfa::DFAState* addDFAEdge(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* from, ssize_t t,
                                      antlr4::dfa::DFAState* to) override;
    antlr4::dfa::DFAState* computeTargetState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* previous,
                                              std::size_t t) override;
    std::unique_ptr<antlr4::atn::ATNConfigSet> computeStartState(antlr4::atn::ATNState* p, antlr4::RuleContext* ctx,
                                                                 bool full_ctx) override;

    // The runtime's step, in sets whose stacks are shared (see shared).
    std::unique_ptr<antlr4::atn::ATNConfigSet> computeReachSet(antlr4::atn::ATNConfigSet* closure, std::size_t t,
                                                               bool full_ctx) override;
    antlr4::atn::ATNConfigSet* removeAllConfigsNotInRuleStopState(antlr4::atn::ATNConfigSet* configs,
                                                                  bool look_to_end_of_rule) override;
    // The runtime's addition of a state, minus its context cache: the
    // stacks are shared already, and the cache compares them structurally.
    antlr4::dfa::DFAState* addDFAState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* d) override;
    void closureCheckingStopState(Ref<antlr4::atn::ATNConfig> const& config, antlr4::atn::ATNConfigSet* configs,
                                  antlr4::atn::ATNConfig::Set& closure_busy, bool collect_predicates, bool full_ctx,
                                  int depth, bool treat_eof_as_epsilon) override;
    void closure_(Ref<antlr4::atn::ATNConfig> const& config, antlr4::atn::ATNConfigSet* configs,
                  antlr4::atn::ATNConfig::Set& closure_busy, bool collect_predicates, bool full_ctx, int depth,
                  bool treat_eof_as_epsilon) override;
    std::size_t execATNWithFullContext(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* d,
                                       antlr4::atn::ATNConfigSet* s0, antlr4::TokenStream* input,
                                       std::size_t start_index, antlr4::ParserRuleContext* outer_context) override;
    // The runtime's push of a rule's return state, stopping the prediction
    // once the stack it climbs into would be deeper than the rule-depth
    // limit allows, as the parse would stop once it got there: a look-ahead
    // through a long else-if chain nests deeper with every branch, and costs
    // more per token the deeper it is.
    Ref<antlr4::atn::ATNConfig> ruleTransition(Ref<antlr4::atn::ATNConfig> const& config,
                                               antlr4::atn::RuleTransition* t) override;

private:
    // closure_ from the configuration `config` with its state replaced by
    // `p`, reached over plain epsilon transitions.
    void closure_at(Ref<antlr4::atn::ATNConfig> const& config, antlr4::atn::ATNState* p,
                    antlr4::atn::ATNConfigSet* configs, antlr4::atn::ATNConfig::Set& closure_busy,
                    bool collect_predicates, bool full_ctx, int depth, bool treat_eof_as_epsilon);
    // closureCheckingStopState likewise, from `config` with its state
    // replaced by `p`.
    void checking_stop_at(Ref<antlr4::atn::ATNConfig> const& config, antlr4::atn::ATNState* p,
                          antlr4::atn::ATNConfigSet* configs, antlr4::atn::ATNConfig::Set& closure_busy,
                          bool collect_predicates, bool full_ctx, int depth, bool treat_eof_as_epsilon);
    std::size_t predict(antlr4::TokenStream* input, std::size_t decision, antlr4::ParserRuleContext* outer_context);
    // The runtime's set-up of a prediction of `decision` at the input's
    // position, undone when it ends.
    class PredictionScope;
    // The runtime's adaptivePredict from the cached start state `s0` (null:
    // none yet), which it computes and adds to the cache as addDFAEdge adds
    // a step.
    std::size_t look_ahead(antlr4::TokenStream* input, std::size_t decision, antlr4::ParserRuleContext* outer_context,
                           antlr4::dfa::DFAState* s0);
    // Adds the start state made of `configs` to the cache, or takes the one
    // another thread added meanwhile; `closures` is what computing it cost.
    antlr4::dfa::DFAState* add_start_state(antlr4::dfa::DFA& dfa, std::unique_ptr<antlr4::atn::ATNConfigSet> configs,
                                           std::uint64_t closures);
    // Tells whether a computed state is one the cache holds (addDFAState).
    ConfigSetEquality state_equality_;
    // The runtime's computeTargetState, with the conflict test below.
    antlr4::dfa::DFAState* compute_target(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* previous, std::size_t t);
    // The runtime's tests over the groups of configurations by state and
    // stack (PredictionModeClass): hasSLLConflictTerminatingPrediction, and
    // the alternative resolvesToJustOneViableAlt gives. The runtime builds a
    // set of 2,048 bits per group and counts each bit by bit, and compares
    // stacks structurally; here the stacks, which are shared, compare by
    // address (see shared). Where a stack is not shared, or predicates would
    // merge configurations first, they ask the runtime.
    bool sll_conflict(antlr4::atn::ATNConfigSet* configs);
    std::size_t single_viable_alt(antlr4::atn::ATNConfigSet* configs);
    // Per group of `configs` by state and stack: its lowest alternative, and
    // whether it holds another; false, and nothing made, where a stack is
    // not shared.
    struct AltGroup {
        std::size_t alt = 0;
        bool several = false;
    };
    bool group_alts(const antlr4::atn::ATNConfigSet& configs);
    AddressTable<AddressKey, AltGroup, AddressKeyHash> groups_;
    // States computed after the budget was spent, kept out of the cache.
    std::vector<std::unique_ptr<antlr4::dfa::DFAState>> uncached_;
    antlr4::dfa::DFAState* keep_uncached(antlr4::dfa::DFAState* state);
    std::uint64_t step_before_ = 0;  // closure steps before the step being computed
    std::size_t predict_from_start(antlr4::TokenStream* input, std::size_t decision,
                                   antlr4::ParserRuleContext* outer_context);
    // Whether `decision` at this place is one of `calls_`.
    bool listed_call(antlr4::TokenStream* input, std::size_t decision,
                     const antlr4::ParserRuleContext* outer_context) const;
    // The lowest alternative of `configs` (the set the look-ahead had when
    // the end of input matched nothing) that one missing token would let
    // the input end after; ATN::INVALID_ALT_NUMBER if none. Where the parse
    // recovers from errors, a prediction that fails at the end of input
    // takes it, and the match of that token conjures it.
    std::size_t insertion_alt(const antlr4::atn::ATNConfigSet& configs) const;
    // Where the parse recovers from errors and a prediction fails at a
    // token past its first: the alternative predicted as if that token
    // were not there (a stray `)` before a statement; see predict_without);
    // failing that, in the outermost rule, the lowest alternative alive
    // before it (a misspelt import after others); else
    // ATN::INVALID_ALT_NUMBER.
    std::size_t stray_token_alt(const antlr4::NoViableAltException& e, antlr4::TokenStream* input,
                                std::size_t decision, antlr4::ParserRuleContext* outer_context);
    // Where nothing matched the token at `failed_at` and the runtime
    // answered `alt`, an alternative that ended the decision's rule: the
    // prediction without that token where there is one, else `alt`.
    std::size_t rule_ended_alt(std::size_t alt, std::size_t failed_at, antlr4::TokenStream* input,
                               std::size_t decision, antlr4::ParserRuleContext* outer_context,
                               std::size_t start_index);
    // The prediction from `start_index` with the token at `failed_at` off
    // the channel, where the parse recovers from errors and that token comes
    // after the first; ATN::INVALID_ALT_NUMBER when it fails too or is not
    // tried. The parse goes on as it would without the token and meets the
    // error at it, where deleting it mends the error, instead of
    // resynchronising at the decision or leaving the rule there, which
    // skips the structure around it (the function's closing brace, then its
    // class's).
    std::size_t predict_without(std::size_t failed_at, antlr4::TokenStream* input, std::size_t decision,
                                antlr4::ParserRuleContext* outer_context, std::size_t start_index);
    // Whether the token at `index` has the type of the default-channel token
    // before or after it, and so may belong to a run (see token_runs).
    bool joins_run(antlr4::TokenStream* input, std::size_t index) const;
    // Whether the input may end after a token matched into `state`, with
    // `context` below it (where a context-free stack ends, the callers are
    // unknown, and it may).
    bool may_end_after(antlr4::atn::ATNState* state, const antlr4::atn::PredictionContext* context) const;
    // Where the look-ahead may jump to, instead of stepping onto the next
    // token: the index of the bracket that closes it, when the next token
    // opens a bracket, the parse is in its context-free attempt, every
    // configuration of `configs` that matches the token waits at the start
    // of a bracketed stretch of its rule (Brackets::region_ends), and each
    // alternative enters at every place where a lower one does; else -1.
    // The step then moves those configurations to the ends of their
    // stretches, as if each matched what lies between. They include the
    // real step's, so every alternative that can still complete the parse
    // stays, and where the look-ahead stops the choice is the lowest one
    // left. When the attempt then parses the file without error, each
    // choice it made could complete the parse and no lower one could, which
    // is the choice full-context prediction makes; a wrong guess meets a
    // syntax error, and the parse runs again with full context. Where a
    // lower alternative enters somewhere of its own (a class body against
    // an enum's, a block against a lambda), what lies between often
    // decides, and a guess would often be wrong, so there is no jump. The
    // DFA keeps a jump apart from the step onto the token, under jump_key.
    std::ptrdiff_t region_end(const antlr4::atn::ATNConfigSet& configs, std::size_t t);
    // The index of the bracket that closes the next token, when that opens
    // one and the parse is in its context-free attempt; else -1.
    std::ptrdiff_t matching_close() const;
    std::size_t jump_key(std::size_t t) const { return atn.maxTokenType + 1 + t; }
    // After a step on the next token that led back to the very set it
    // started from: moves the input to the last token of the run of tokens
    // of that type the next token starts. Each of them would lead back to
    // the same set, and every test of the prediction (an accepting state, a
    // conflict, a unique alternative) would answer as it did for this one,
    // so the look-ahead goes on after the run with the same set, the choice
    // is the same, and a run of line breaks costs one step instead of one
    // per line break: the decisions at each of them would otherwise read to
    // its end, quadratic in its length.
    void pass_run();
    // A prediction predicted with full context from its first token, made
    // at a run's token `index`, which passed the rest of the run from the
    // token `passed_from` (before its last): the same decision, from the
    // same rule, at the run's next token, follows the same sets a token
    // later and passes the run from the same set, so it makes the same
    // choice with the same work, charged again. Without this each line
    // break of a long run would compute the start state and the first steps
    // again (a property's end, before a run of blank lines, is predicted so).
    struct RunPrediction {
        std::size_t decision;
        const antlr4::ParserRuleContext* context;
        std::size_t index;
        std::size_t passed_from;
        std::size_t alt;
        std::uint64_t work;
        std::uint64_t steps;
    };
    std::optional<RunPrediction> run_prediction_;
    std::ptrdiff_t passed_from_ = -1;  // where the current prediction passed a run, if it did
    // The choice of the prediction recorded in run_prediction_ where this
    // one repeats it (see there), with its work spent.
    std::optional<std::size_t> repeat_run_prediction(std::size_t decision, const antlr4::ParserRuleContext* outer_context,
                                                     std::size_t index);
    // Full-context predictions (from a decision's first token, or after a
    // context-free conflict), remembered for the rest of the parse: the
    // start set of each decision and rule stack, and the steps from each set
    // on each token. A decision is met again and again with the same rule
    // stack (every property of a class body, every statement of a block),
    // and its start state and first steps, which climb out through the whole
    // stack, cost the same each time. A remembered step is charged what
    // computing it cost, so the work is the same either way. A set's stacks
    // are shared, so a step that leads back to its own set is seen as in a
    // computed step. Past a bound on their configurations (see
    // set_full_context_bound) the remembered sets are forgotten. (Kept for
    // the thread instead, with the shared stacks, they saved a quarter of
    // the instructions but cost more time than they saved: the tables of
    // shared stacks grow large.)
    struct FullContextSet;
    FullContextSet* full_context_set(std::unique_ptr<antlr4::atn::ATNConfigSet> configs);
    // The start set of the current decision from the rule stack of `ctx`,
    // remembered or computed.
    FullContextSet* full_context_start(antlr4::atn::ATNState* p, antlr4::RuleContext* ctx);
    FullContextSet* full_start_ = nullptr;  // of the current fall-back to full context
    // The runtime's start state of `p` over the stack `initial`.
    std::unique_ptr<antlr4::atn::ATNConfigSet> start_closure(antlr4::atn::ATNState* p,
                                                             const Ref<antlr4::atn::PredictionContext>& initial,
                                                             bool full_ctx);
    // The runtime's full-context look-ahead (execATNWithFullContext) from
    // `start` over the remembered steps, computing those not met before.
    std::size_t full_context_look_ahead(FullContextSet* start, antlr4::TokenStream* input, std::size_t start_index,
                                        antlr4::ParserRuleContext* outer_context);
    // The memo's key of the current prediction, from the rule stack of `ctx`.
    void memo_key(antlr4::RuleContext* ctx);
    // Keeps the look-ahead just computed, which chose `alt`, in the memo.
    void keep_path(std::size_t alt);
    // The current full-context prediction from `start_index` as the memo
    // kept it: false, with nothing spent and the input where it was, when
    // the memo lacks part of the look-ahead or its work would go over the
    // limit (computing it then meets the limit as it would have); else the
    // choice in `alt`, with the work charged as computing it would.
    bool kept_look_ahead(antlr4::TokenStream* input, std::size_t start_index, std::size_t& alt);
    // Looks the prediction up without spending: whether the memo has it
    // whole, within the limit; its steps then in `kept_steps_`.
    bool find_kept(antlr4::TokenStream* input, std::size_t start_index);
    FullContextMemo* kept_ = nullptr;
    FullContextMemo::View* kept_view_ = nullptr;
    FullContextMemo::Key kept_key_;  // of the current prediction
    std::vector<FullContextMemo::Step> kept_steps_;
    std::uint64_t kept_start_closures_ = 0;
    std::size_t kept_alt_ = 0;
    // The steps of the full-context look-ahead being computed, to keep.
    std::vector<FullContextMemo::Step> path_;
    bool keep_path_ = false;           // the current look-ahead goes to the memo once it chooses
    bool replay_pending_ = false;      // the fall-back to full context is the memo's
    std::uint64_t start_closures_ = 0;  // of the current full-context start set
    // The index of the first default-channel token (or the end) after `index`.
    std::size_t next_visible(std::size_t index) const;
    // Adds to the work; false once the budget is spent. Inline, as every
    // closure step spends one; what stops the prediction is out of line.
    bool spend(std::uint64_t work) {
        if (!budget_.stop_reason.empty()) return false;
        work_ += work;
        budget_.prediction_work += work;
        if (work_ > budget_.largest_prediction) budget_.largest_prediction = work_;
        // work_ / steps_ > largest, without a division on every closure step.
        if (steps_ != 0 && work_ >= (budget_.largest_per_token + 1) * steps_) {
            budget_.largest_per_token = work_ / steps_;
        }
        if (in_full_context_ && budget_.full_context_stage && !spend_recovery(work)) return false;
        if (work_ <= budget_.prediction_work_absolute + budget_.prediction_work_per_token * steps_) return true;
        return over_limit();
    }
    // The recovering parse's share of spend: false, with the reason noted,
    // once its full-context work is over its bound.
    bool spend_recovery(std::uint64_t work);
    // Notes the work limit as the reason to stop; false.
    bool over_limit();
    // Charges a cached step as its computation spent: `configs` at once,
    // then one per closure step, stopping (as the computation would) at the
    // first step past the limit.
    bool spend_cached(std::uint64_t configs, std::uint64_t closures);

    Ref<antlr4::atn::PredictionContext> initial_context(antlr4::RuleContext* ctx);

    // The runtime's empty semantic context and empty stack, which nearly
    // every configuration of a prediction holds a reference to, counted in
    // blocks of this simulator's own: the runtime's are process-wide, and
    // parsers on several threads writing one reference count spent more time
    // waiting for it than predicting (three times the work with 8 threads).
    // The objects are the same, so comparisons with the runtime's hold.
    const Ref<antlr4::atn::SemanticContext> none_;
    const Ref<antlr4::atn::PredictionContext> empty_;
    const ParserBase* parser_base_;  // the parser, when it counts its rule depth
    DfaCache& cache_;
    DfaCacheView* view_ = nullptr;
    ParseBudget& budget_;
    const bool charge_;
    PredictionCosts* costs_ = nullptr;  // of the current decision, when cached steps are charged
    std::uint64_t closure_steps_ = 0;  // over the simulator's life
    int start_precedence_ = 0;         // of the current prediction's start state
    bool context_free_ = false;
    bool recovering_ = false;
    const Brackets* brackets_ = nullptr;
    std::vector<std::int32_t> matches_;  // empty: no jumps
    std::vector<std::uint32_t> runs_;    // empty: no runs passed over
    bool jumped_ = false;  // the context-free step being computed jumped a stretch
    std::size_t insertion_alt_ = 0;  // of the current prediction's failure at the end of input
    static constexpr std::size_t kNotFailed = static_cast<std::size_t>(-1);
    std::size_t failed_at_ = kNotFailed;  // the token a context-free look-ahead step matched nothing at
    bool predicting_without_ = false;     // predict_without runs
    std::size_t hidden_at_ = 0;           // the token predict_without hides
    std::vector<std::pair<std::size_t, std::size_t>> region_entries_;  // region_end's scratch space
    const std::vector<std::size_t>* full_context_ = nullptr;
    const std::vector<std::size_t>* from_start_ = nullptr;
    const std::vector<FullContextCall>* calls_ = nullptr;  // null: none
    std::size_t first_call_ = 0;                           // the lowest decision of calls_
    std::size_t last_call_ = 0;                            // and the highest
    // One object per stack: the runtime compares stacks structurally, which
    // walks a merged stack (a graph) as the tree it unfolds to unless the
    // two are the same object, and the tree doubles with every branch of an
    // else-if chain inside a lambda. Pushes give shared stacks of shared
    // parents; `shared` replaces what a merge built by the shared copy.
    Ref<antlr4::atn::PredictionContext> shared(const Ref<antlr4::atn::PredictionContext>& context);
    bool is_shared(const antlr4::atn::PredictionContext* context) const {
        return context == nullptr || context == empty_.get() || depths_.find(context) != nullptr;
    }
    // The shared stacks with their number of rule levels (the longest path
    // to the root: a merged stack is a graph). The push and array tables
    // below hold the stacks, so the keys stay valid; this one holds only
    // addresses, as it is the largest (it has every shared stack). `mark`
    // is the sweep's, zero between sweeps.
    struct Depth {
        std::uint32_t depth = 0;
        std::uint32_t mark = 0;
    };
    AddressTable<const antlr4::atn::PredictionContext*, Depth, std::hash<const void*>> depths_;
    std::size_t depth(const antlr4::atn::PredictionContext* shared) const {
        const Depth* known = depths_.find(shared);
        return known != nullptr ? known->depth : 0;
    }
    // The shared stacks of one return state, by parent and return state,
    // with their depths. An entry keeps its parent alive (the context holds
    // it), so its key stays valid.
    struct Pushed {
        Ref<antlr4::atn::PredictionContext> context;
        std::size_t depth = 0;
    };
    AddressTable<AddressKey, Pushed, AddressKeyHash> pushes_;
    // The shared stack of `parent` (shared) and `return_state`; `made`, when
    // given, is the one to keep if there is none yet. The reference lasts
    // until the next push.
    const Pushed& push(const Ref<antlr4::atn::PredictionContext>& parent, std::size_t return_state,
                       const Ref<antlr4::atn::PredictionContext>* made = nullptr);
    // The shared merged stacks (arrays of parents and return states), by
    // their parents' addresses and return states; a key points at its
    // entry's own context. A probe is an array not built yet, with the hash
    // it would have.
    struct ArrayProbe {
        std::size_t hash;
        const std::vector<const Ref<antlr4::atn::PredictionContext>*>& parents;
        const std::vector<std::size_t>& return_states;
    };
    struct ArrayHash {
        using is_transparent = void;
        std::size_t operator()(const antlr4::atn::PredictionContext* c) const noexcept { return c->hashCode(); }
        std::size_t operator()(const ArrayProbe& p) const noexcept { return p.hash; }
    };
    struct ArrayEqual {
        using is_transparent = void;
        bool operator()(const antlr4::atn::PredictionContext* a, const antlr4::atn::PredictionContext* b) const;
        bool operator()(const ArrayProbe& a, const antlr4::atn::PredictionContext* b) const;
        bool operator()(const antlr4::atn::PredictionContext* a, const ArrayProbe& b) const { return (*this)(b, a); }
    };
    struct FullContextSet {
        std::unique_ptr<antlr4::atn::ATNConfigSet> configs;
        // The choice made on reaching this set, or ATN::INVALID_ALT_NUMBER
        // when the look-ahead goes on.
        std::size_t alt;
        struct Step {
            FullContextSet* to;  // null: no configuration matched the token
            std::uint64_t closures;
            std::uint32_t frames;  // as FullContextMemo::Step's
            std::int32_t height;
        };
        // By token, or by jump_key for a jump over brackets.
        std::unordered_map<std::size_t, Step> steps;
    };
    struct FullContextStart {
        Ref<antlr4::atn::PredictionContext> stack;  // keeps the key's address taken
        FullContextSet* set;
        std::uint64_t closures;
        std::uint32_t frames;  // as FullContextMemo::Step's
        std::int32_t height;
    };
    // What the full-context closures being computed read of the rule stack
    // they started from, for the memo (see FullContextMemo): the stack's
    // contexts by depth (chain_[d] has d rules, the whole stack is last),
    // the lowest one whose rule they read (by popping it or merging it),
    // and the deepest stack they pushed.
    std::vector<const antlr4::atn::PredictionContext*> chain_;
    bool chain_known_ = false;
    bool tracking_ = false;
    std::size_t lowest_read_ = SIZE_MAX;
    std::size_t highest_push_ = 0;
    void set_chain(const Ref<antlr4::atn::PredictionContext>& stack);
    void begin_tracking() noexcept {
        // Only a parse with a memo keeps what it reads.
        tracking_ = kept_ != nullptr;
        lowest_read_ = SIZE_MAX;
        highest_push_ = 0;
    }
    // Ends what begin_tracking began: the innermost rules read and the
    // height pushed to, as FullContextMemo::Step has them.
    std::pair<std::uint32_t, std::int32_t> end_tracking() noexcept;
    void note_read(const antlr4::atn::PredictionContext* context) {
        if (!tracking_) return;
        const std::size_t d = depth(context);
        if (d < chain_.size() && chain_[d] == context && d < lowest_read_) lowest_read_ = d;
    }
    std::uint32_t start_frames_ = 0;  // of the current full-context start set
    std::int32_t start_height_ = FullContextMemo::kNoPush;
    std::vector<std::unique_ptr<FullContextSet>> full_sets_;
    std::size_t full_configs_ = 0;  // of full_sets_, each set counting one more
    std::size_t max_full_configs_ = SIZE_MAX;  // no bound until set_full_context_bound
    // By rule stack (its address) and decision.
    AddressTable<AddressKey, FullContextStart, AddressKeyHash> full_starts_;
    std::unordered_map<const antlr4::atn::PredictionContext*, Ref<antlr4::atn::PredictionContext>, ArrayHash,
                       ArrayEqual>
        arrays_;
    ContextRef merge_shared(const ContextRef& a, const ContextRef& b, bool root_is_wildcard,
                            antlr4::atn::PredictionContextMergeCache* cache);
    // Two singletons (the empty stack among them).
    ContextRef merge_singletons(const ContextRef& a, const ContextRef& b, bool root_is_wildcard,
                                antlr4::atn::PredictionContextMergeCache* cache);
    ContextRef merge_root(const ContextRef& a, const ContextRef& b, bool root_is_wildcard);
    // `a` and `b` are shared stacks, each an array or (`a_single`,
    // `b_single`) a singleton taken as an array of one.
    ContextRef merge_arrays(const ContextRef& a, bool a_single, const ContextRef& b, bool b_single,
                            bool root_is_wildcard, antlr4::atn::PredictionContextMergeCache* cache);
    // The merge cache: the merge of a and b made before in this prediction,
    // either way round (null if none), and the one made now. The runtime's
    // cache compares stacks structurally; this prediction's own table
    // compares addresses, which for shared stacks is the same. A precedence
    // decision keeps the runtime's, as the runtime's own merges, filtering
    // its start state, write there.
    ContextRef merged_before(const ContextRef& a, std::uintptr_t a_key, const ContextRef& b, std::uintptr_t b_key,
                             antlr4::atn::PredictionContextMergeCache* cache);
    void remember_merge(const ContextRef& a, std::uintptr_t a_key, const ContextRef& b, std::uintptr_t b_key,
                        const ContextRef& merged, antlr4::atn::PredictionContextMergeCache* cache);
    AddressTable<AddressKey, ContextRef, AddressKeyHash> merges_;
    bool runtime_merge_cache_ = false;
    // The shared stack of one return state over a shared parent (the empty
    // stack for none), and of several.
    ContextRef singleton(const ContextRef& parent, std::size_t return_state);
    ContextRef array(const std::vector<ContextRef>& parents, const std::vector<std::size_t>& return_states);
    // This simulator's shared copy of a stack of a cached DFA state, which
    // another simulator (another thread's, or an earlier parse's) may have
    // made: configurations built from a cached state then hold stacks of
    // this simulator alone, whose reference counts no other thread writes
    // (threads writing one count wait for each other, see none_).
    ContextRef own(const ContextRef& context);
    struct Foreign {
        ContextRef theirs;  // keeps the key's address taken
        ContextRef mine;
    };
    AddressTable<const antlr4::atn::PredictionContext*, Foreign, std::hash<const void*>> foreign_;
    struct OwnWalk {
        const ContextRef* context;
        std::size_t next;
    };
    std::vector<OwnWalk> own_stack_;  // own()'s scratch space
    // Past `forget_above_` shared stacks, those nothing outside the tables
    // holds any more are forgotten; those a cached DFA state holds stay
    // shared, or the cache's look-ups would compare copies structurally.
    void forget_unused_contexts();
    std::size_t forget_above_ = 10'000;
    // Scratch space of shared(), kept for its capacity.
    struct SharedWalk {
        const Ref<antlr4::atn::PredictionContext>* context;
        const Ref<antlr4::atn::PredictionContext>* parents;  // the stack's own
        std::size_t count;
        std::size_t next;
        bool array;
    };
    std::vector<SharedWalk> shared_stack_;
    std::vector<std::pair<const antlr4::atn::PredictionContext*, Ref<antlr4::atn::PredictionContext>>> shared_done_;
    std::vector<const Ref<antlr4::atn::PredictionContext>*> shared_parents_;
    class ConfigSet;
    bool full_context_step_ = false;  // of the closure being computed
    bool in_full_context_ = false;    // a fall-back to full context is being predicted
    std::uint64_t work_ = 0;   // of the current prediction
    std::uint64_t steps_ = 0;  // look-ahead tokens of the current prediction
    std::size_t decision_ = 0;
    // Where long context-free look-aheads met before; note_step tells it how
    // each step ended and passes `target` on.
    LookAheadMemo<antlr4::dfa::DFAState> memo_;
    antlr4::dfa::DFAState* note_step(antlr4::dfa::DFAState* target);
};

// For each token of `tokens` (by index) on the default channel, the index of
// the last token of the run of default-channel tokens of its type that it
// starts (tokens of other channels may lie between); its own index where the
// next default-channel token is of another type. The end of input is never
// part of a run.
std::vector<std::uint32_t> token_runs(TokenView tokens);

}  // namespace zarnu_antlr
