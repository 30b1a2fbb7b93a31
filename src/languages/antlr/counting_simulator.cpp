#include "languages/antlr/counting_simulator.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <tuple>

#include "NoViableAltException.h"
#include "ParserRuleContext.h"
#include "WritableToken.h"
#include "atn/ATNConfigSet.h"
#include "atn/ArrayPredictionContext.h"
#include "atn/DecisionState.h"
#include "atn/EpsilonTransition.h"
#include "atn/PredictionMode.h"
#include "atn/RuleStopState.h"
#include "atn/SingletonPredictionContext.h"
#include "atn/StarLoopEntryState.h"
#include "dfa/DFA.h"
#include "dfa/DFAState.h"
#include "languages/antlr/config_pool.hpp"
#include "languages/antlr/dfa_snapshot.hpp"
#include "languages/antlr/next_tokens.hpp"
#include "languages/antlr/prediction_scope.hpp"

namespace zarnu_antlr {

// The runtime's configuration set, keeping its stacks shared: where an
// added configuration merges into one already there, the simulator's merge
// gives the merged stack shared. A set that becomes a DFA state
// outlives the simulator, and is read-only by then.
class CountingSimulator::ConfigSet final : public antlr4::atn::ATNConfigSet {
public:
    ConfigSet(CountingSimulator& simulator, bool full_ctx)
        : antlr4::atn::ATNConfigSet(full_ctx), simulator_(&simulator) {}

    using antlr4::atn::ATNConfigSet::add;
    // The runtime's add, with its own look-up (the base set's is private).
    bool add(const Ref<antlr4::atn::ATNConfig>& config, antlr4::atn::PredictionContextMergeCache* cache) override {
        if (_readonly) return antlr4::atn::ATNConfigSet::add(config, cache);  // throws
        if (config->semanticContext != antlr4::atn::SemanticContext::NONE) hasSemanticContext = true;
        if (config->getOuterContextDepth() > 0) dipsIntoOuterContext = true;
        const auto [at, fresh] = lookup_.try_emplace(config_hash(*config), config.get());
        if (fresh) {
            configs.push_back(config);
            return true;
        }
        antlr4::atn::ATNConfig& existing = *at->second;
        Ref<antlr4::atn::PredictionContext> merged = simulator_->merge(existing.context, config->context, !fullCtx, cache);
        existing.reachesIntoOuterContext = std::max(existing.reachesIntoOuterContext, config->reachesIntoOuterContext);
        if (config->isPrecedenceFilterSuppressed()) existing.setPrecedenceFilterSuppressed(true);
        if (merged != existing.context) existing.context = std::move(merged);
        return true;
    }
    void clear() override {
        antlr4::atn::ATNConfigSet::clear();
        lookup_.clear();
    }
    void setReadonly(bool readonly) override {
        antlr4::atn::ATNConfigSet::setReadonly(readonly);
        lookup_ = {};
    }

private:
    // The runtime's getHash, by which the set tells its configurations
    // apart, without hashing the empty semantic context (nearly every
    // configuration's) again each time.
    static std::size_t config_hash(const antlr4::atn::ATNConfig& c) {
        static const std::size_t none_hash = antlr4::atn::SemanticContext::NONE->hashCode();
        const std::size_t semantic =
            c.semanticContext.get() == antlr4::atn::SemanticContext::NONE.get() ? none_hash : c.semanticContext->hashCode();
        std::size_t hash = 7;
        hash = 31 * hash + c.state->stateNumber;
        hash = 31 * hash + c.alt;
        return 31 * hash + semantic;
    }

    CountingSimulator* simulator_;
    std::unordered_map<std::size_t, antlr4::atn::ATNConfig*> lookup_;
};

void CountingSimulator::set_context_free(bool context_free, const std::vector<std::size_t>* full_context) {
    run_prediction_.reset();
    memo_.clear();
    context_free_ = context_free;
    full_context_ = full_context;
    setPredictionMode(context_free ? antlr4::atn::PredictionMode::SLL : antlr4::atn::PredictionMode::LL);
}

std::size_t CountingSimulator::adaptivePredict(antlr4::TokenStream* input, std::size_t decision,
                                              antlr4::ParserRuleContext* outer_context) {
    insertion_alt_ = antlr4::atn::ATN::INVALID_ALT_NUMBER;
    try {
        return predict(input, decision, outer_context);
    } catch (const antlr4::NoViableAltException& e) {
        const antlr4::Token* offending = e.getOffendingToken();
        if ((context_free_ && !recovering_) || offending == nullptr) throw;
        if (offending->getType() == antlr4::Token::EOF) {
            if (insertion_alt_ == antlr4::atn::ATN::INVALID_ALT_NUMBER) throw;
            return insertion_alt_;
        }
        const std::size_t alt = stray_token_alt(e, input, decision, outer_context);
        if (alt == antlr4::atn::ATN::INVALID_ALT_NUMBER) throw;
        return alt;
    }
}

std::size_t CountingSimulator::predict(antlr4::TokenStream* input, std::size_t decision,
                                       antlr4::ParserRuleContext* outer_context) {
    cache_.prepare(decision);
    costs_ = charge_ ? &cache_.costs(decision) : nullptr;
    keep_path_ = false;
    replay_pending_ = false;
    work_ = 0;
    steps_ = 0;
    decision_ = decision;
    // The runtime empties the merge cache after every prediction, which
    // costs its bucket count, kept from the largest prediction so far: a
    // new one costs nothing (clearing took an eighth of the parse time).
    mergeCache = antlr4::atn::PredictionContextMergeCache();
    if (merges_.size() != 0) merges_ = {};
    runtime_merge_cache_ = decisionToDFA[decision].isPrecedenceDfa();
    // The tables of contexts are swept only once they are large, as a sweep
    // costs their size.
    if (depths_.size() > forget_above_) forget_unused_contexts();
    if (from_start_ != nullptr && std::binary_search(from_start_->begin(), from_start_->end(), decision)) {
        return predict_from_start(input, decision, outer_context);
    }
    // Every prediction passes here: the range first, the rest out of line.
    if (calls_ != nullptr && decision >= first_call_ && decision <= last_call_ &&
        listed_call(input, decision, outer_context)) {
        return predict_from_start(input, decision, outer_context);
    }
    if (context_free_) {
        const bool full = full_context_ != nullptr &&
                          std::binary_search(full_context_->begin(), full_context_->end(), decision);
        setPredictionMode(full ? antlr4::atn::PredictionMode::LL : antlr4::atn::PredictionMode::SLL);
    }
    // A cached start state is charged its closure; a missing one is
    // computed (look_ahead adds it with its cost).
    const antlr4::dfa::DFA& dfa = decisionToDFA[decision];
    start_precedence_ = dfa.isPrecedenceDfa() ? parser->getPrecedence() : -1;
    antlr4::dfa::DFAState* s0 = nullptr;
    std::uint64_t closures = 0;
    const DfaCacheView::Found* seen = view_ != nullptr ? view_->start(decision, start_precedence_) : nullptr;
    if (seen != nullptr && seen->charged == (costs_ != nullptr)) {
        s0 = seen->target;
        closures = seen->closures;
    } else {
        {
            const std::shared_lock lock(cache_.guard(decision));
            s0 = dfa.isPrecedenceDfa() ? dfa.getPrecedenceStartState(start_precedence_) : dfa.s0;
            if (s0 != nullptr && costs_ != nullptr) {
                const std::uint64_t* known = costs_->start(decision, start_precedence_);
                closures = known != nullptr ? *known : 0;
            }
        }
        if (s0 != nullptr && view_ != nullptr) view_->keep_start(decision, start_precedence_, {s0, closures, costs_ != nullptr});
    }
    if (s0 != nullptr && costs_ != nullptr) spend_cached(0, closures);
    memo_.begin();
    return look_ahead(input, decision, outer_context, s0);
}

bool CountingSimulator::listed_call(antlr4::TokenStream* input, std::size_t decision,
                                    const antlr4::ParserRuleContext* outer_context) const {
    if (outer_context == nullptr) return false;
    auto call = std::lower_bound(calls_->begin(), calls_->end(), decision,
                                 [](const FullContextCall& c, std::size_t d) { return c.decision < d; });
    if (call == calls_->end() || call->decision != decision) return false;
    const auto* caller = dynamic_cast<const antlr4::RuleContext*>(outer_context->parent);
    if (caller == nullptr) return false;
    const std::size_t first = input->LA(1);
    for (; call != calls_->end() && call->decision == decision; ++call) {
        if (call->caller == caller->getRuleIndex() && call->unless_first != first &&
            (call->only_first == 0 || call->only_first == first)) {
            return true;
        }
    }
    return false;
}

std::size_t CountingSimulator::look_ahead(antlr4::TokenStream* input, std::size_t decision,
                                          antlr4::ParserRuleContext* outer_context, antlr4::dfa::DFAState* s0) {
    const PredictionScope scope(*this, input, decision, outer_context);
    antlr4::dfa::DFA& dfa = decisionToDFA[decision];
    const std::size_t index = _startIndex;
    if (s0 == nullptr) {
        const std::uint64_t before = closure_steps_;
        auto configs = computeStartState(dfa.atnStartState, &antlr4::ParserRuleContext::EMPTY, false);
        s0 = add_start_state(dfa, std::move(configs), closure_steps_ - before);
    }
    failed_at_ = kNotFailed;
    const std::size_t alt =
        execATN(dfa, s0, input, index, outer_context != nullptr ? outer_context : &antlr4::ParserRuleContext::EMPTY);
    // The runtime's answer where nothing matched a token: an alternative
    // that ended the decision's rule (see rule_ended_alt).
    if (failed_at_ == kNotFailed) return alt;
    return rule_ended_alt(alt, failed_at_, input, decision, outer_context, index);
}

antlr4::dfa::DFAState* CountingSimulator::keep_uncached(antlr4::dfa::DFAState* state) {
    if (state != nullptr && state != ERROR.get()) uncached_.emplace_back(state);
    return state;
}

antlr4::dfa::DFAState* CountingSimulator::add_start_state(antlr4::dfa::DFA& dfa,
                                                           std::unique_ptr<antlr4::atn::ATNConfigSet> configs,
                                                           std::uint64_t closures) {
    const bool precedence = dfa.isPrecedenceDfa();
    if (!budget_.stop_reason.empty()) {
        // A partial closure: the prediction fails on it, and no other may
        // find it.
        if (precedence) configs = applyPrecedenceFilter(configs.get());
        return keep_uncached(new antlr4::dfa::DFAState(std::move(configs)));
    }
    const std::unique_lock lock(cache_.guard(dfa.decision));
    antlr4::dfa::DFAState* known = precedence ? dfa.getPrecedenceStartState(start_precedence_) : dfa.s0;
    if (known != nullptr) return known;
    std::unique_ptr<antlr4::dfa::DFAState> made;
    if (precedence) {
        // As the runtime: the unfiltered set stays with the DFA's own start
        // state (read by nothing that predicts), the filtered one starts.
        dfa.s0->configs = std::move(configs);
        made = std::make_unique<antlr4::dfa::DFAState>(applyPrecedenceFilter(dfa.s0->configs.get()));
    } else {
        made = std::make_unique<antlr4::dfa::DFAState>(std::move(configs));
    }
    antlr4::dfa::DFAState* const s0 = addDFAState(dfa, made.get());
    if (s0 == made.get()) made.release();
    if (costs_ != nullptr) costs_->record_start(dfa.decision, start_precedence_, closures);
    if (!precedence) {
        dfa.s0 = s0;
    } else if (start_precedence_ >= 0) {
        dfa.s0->edges[static_cast<std::size_t>(start_precedence_)] = s0;
    }
    return s0;
}

namespace {

// Marks the work counted while it lives as a fall-back to full context's.
struct FullContextScope {
    bool& flag;
    explicit FullContextScope(bool& f) : flag(f) { flag = true; }
    ~FullContextScope() { flag = false; }
    FullContextScope(const FullContextScope&) = delete;
    FullContextScope& operator=(const FullContextScope&) = delete;
};

}  // namespace

std::unique_ptr<antlr4::atn::ATNConfigSet> CountingSimulator::computeStartState(antlr4::atn::ATNState* p,
                                                                                 antlr4::RuleContext* ctx,
                                                                                 bool full_ctx) {
    if (full_ctx) {
        // Only the fall-back to full context after a context-free conflict
        // asks for it, and passes the set straight to
        // execATNWithFullContext, which takes the remembered one instead.
        const FullContextScope scope(in_full_context_);
        if (context_free_) ++budget_.full_context_predictions;
        if (kept_ != nullptr && context_free_ && !predicting_without_ && budget_.stop_reason.empty()) {
            // Taken from the memo, if it has the whole look-ahead, when the
            // look-ahead runs (from the decision's first token).
            memo_key(ctx);
            const std::size_t at = _input->index();
            replay_pending_ = find_kept(_input, _startIndex);
            _input->seek(at);
            if (replay_pending_) return std::make_unique<ConfigSet>(*this, true);
            keep_path_ = true;
        }
        full_start_ = full_context_start(p, ctx);
        return std::make_unique<ConfigSet>(*this, true);
    }
    // The context-free start state is the one the DFA caches (see
    // add_start_state).
    return start_closure(p, initial_context(ctx), false);
}

std::unique_ptr<antlr4::atn::ATNConfigSet> CountingSimulator::start_closure(
    antlr4::atn::ATNState* p, const Ref<antlr4::atn::PredictionContext>& initial, bool full_ctx) {
    // The runtime's start state, from this simulator's own empty stack and
    // empty semantic context (see none_).
    auto configs = std::make_unique<ConfigSet>(*this, full_ctx);
    for (std::size_t i = 0; i < p->transitions.size(); ++i) {
        const auto start = make_config(p->transitions[i]->target, i + 1, initial, none_);
        antlr4::atn::ATNConfig::Set busy;
        closure(start, configs.get(), busy, true, full_ctx, false);
    }
    return configs;
}

std::size_t CountingSimulator::execATNWithFullContext(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* d,
                                                      antlr4::atn::ATNConfigSet*, antlr4::TokenStream* input,
                                                      std::size_t start_index,
                                                      antlr4::ParserRuleContext* outer_context) {
    const std::size_t alt = [&] {
        const FullContextScope scope(in_full_context_);
        if (replay_pending_) {
            replay_pending_ = false;
            std::size_t kept = antlr4::atn::ATN::INVALID_ALT_NUMBER;
            if (kept_look_ahead(input, start_index, kept)) return kept;
            full_start_ = full_context_start(dfa.atnStartState, outer_context);
        }
        return full_context_look_ahead(full_start_, input, start_index, outer_context);
    }();
    keep_path_ = false;
    // d is the conflicting context-free state; its prediction is the lowest
    // of the conflicting alternatives.
    if (alt != d->prediction) {
        auto& seen = budget_.context_sensitive;
        const auto at = std::lower_bound(seen.begin(), seen.end(), dfa.decision);
        if (at == seen.end() || *at != dfa.decision) seen.insert(at, dfa.decision);
    }
    return alt;
}

Ref<antlr4::atn::ATNConfig> CountingSimulator::ruleTransition(Ref<antlr4::atn::ATNConfig> const& config,
                                                              antlr4::atn::RuleTransition* t) {
    // The runtime's push, of a shared context.
    const Pushed& pushed = push(shared(config->context), t->followState->stateNumber);
    // A full-context stack holds the parser's own rules; a context-free one
    // only those the prediction entered.
    std::size_t depth = pushed.depth;
    if (tracking_ && full_context_step_ && depth > highest_push_) highest_push_ = depth;
    if (!full_context_step_ && parser_base_ != nullptr) depth += parser_base_->rule_depth();
    if (depth > budget_.max_rule_depth) {
        if (budget_.stop_reason.empty()) budget_.stop_reason = rule_depth_reason(budget_.max_rule_depth);
        return nullptr;
    }
    return make_config(config, t->target, pushed.context);
}

bool CountingSimulator::spend_recovery(std::uint64_t work) {
    budget_.recovery_work += work;
    if (budget_.recovery_work <= budget_.recovery_bound()) {
        return true;
    }
    budget_.stop_reason = "full-context prediction work of the recovering parse above " +
                          std::to_string(budget_.recovery_work_absolute) + " + " +
                          std::to_string(budget_.recovery_work_per_token) + " per token of the file";
    return false;
}

bool CountingSimulator::over_limit() {
    budget_.stop_reason = "prediction work above " + std::to_string(budget_.prediction_work_absolute) + " + " +
                          std::to_string(budget_.prediction_work_per_token) + " per token looked ahead";
    return false;
}

bool CountingSimulator::spend_cached(std::uint64_t configs, std::uint64_t closures) {
    if (configs != 0 && !spend(configs)) return false;
    if (closures == 0) return true;
    const std::uint64_t limit = budget_.prediction_work_absolute + budget_.prediction_work_per_token * steps_;
    const std::uint64_t room = limit - work_;
    return spend(std::min(closures, room + 1));
}

std::unique_ptr<antlr4::atn::ATNConfigSet> CountingSimulator::computeReachSet(antlr4::atn::ATNConfigSet* previous,
                                                                               std::size_t t, bool full_ctx) {
    // With costs, a context-free step was counted where the cache was
    // looked up.
    if (full_ctx || costs_ == nullptr) ++steps_;
    const std::ptrdiff_t jump = region_end(*previous, t);
    if (!spend(previous->size())) return nullptr;
    // The set that meets the end of input first, should nothing follow.
    if (t == antlr4::Token::EOF && (!context_free_ || recovering_) && insertion_alt_ == antlr4::atn::ATN::INVALID_ALT_NUMBER) {
        insertion_alt_ = insertion_alt(*previous);
    }
    // The runtime's step. Stacks from a cached DFA state may predate the
    // shared copies (the tables are emptied now and then), so they are
    // shared as they enter; closures push and pop shared stacks.
    auto intermediate = std::make_unique<ConfigSet>(*this, full_ctx);
    // Configurations already at a rule's end stay out of the closure.
    std::vector<Ref<antlr4::atn::ATNConfig>> skipped_stop_states;
    for (const auto& c : previous->configs) {
        if (c->state->getStateType() == antlr4::atn::ATNState::RULE_STOP) {
            if (full_ctx || t == antlr4::Token::EOF) skipped_stop_states.push_back(c);
            continue;
        }
        Ref<antlr4::atn::PredictionContext> context;
        // A cached state's configurations may hold another simulator's
        // empty semantic context: this one's own (see none_).
        const Ref<antlr4::atn::SemanticContext>& semantic =
            c->semanticContext.get() == none_.get() ? none_ : c->semanticContext;
        for (antlr4::atn::Transition* trans : c->state->transitions) {
            antlr4::atn::ATNState* target = getReachableTarget(trans, t);
            if (target == nullptr) continue;
            if (context == nullptr) context = own(c->context);
            if (jump < 0) {
                intermediate->add(make_config(c, target, context, semantic), &mergeCache);
                continue;
            }
            for (antlr4::atn::ATNState* end : brackets_->region_ends[c->state->stateNumber]) {
                intermediate->add(make_config(c, end, context, semantic), &mergeCache);
            }
        }
    }
    std::unique_ptr<antlr4::atn::ATNConfigSet> reach;
    // One configuration, or one alternative, needs no closure.
    if (skipped_stop_states.empty() && t != antlr4::Token::EOF &&
        (intermediate->size() == 1 || getUniqueAlt(intermediate.get()) != antlr4::atn::ATN::INVALID_ALT_NUMBER)) {
        reach = std::move(intermediate);
    }
    if (reach == nullptr) {
        reach = std::make_unique<ConfigSet>(*this, full_ctx);
        antlr4::atn::ATNConfig::Set busy;
        const bool treat_eof_as_epsilon = t == antlr4::Token::EOF;
        for (const auto& c : intermediate->configs) {
            closure(c, reach.get(), busy, false, full_ctx, treat_eof_as_epsilon);
        }
    }
    if (t == antlr4::IntStream::EOF) {
        // Only configurations at a rule's end remain after EOF. The runtime
        // compares the sets (not their addresses) to tell whether a closure
        // ran; kept so.
        antlr4::atn::ATNConfigSet* ended = removeAllConfigsNotInRuleStopState(reach.get(), *reach == *intermediate);
        if (ended != reach.get()) reach.reset(ended);
    }
    // A full-context stack that ended the start rule counts only where no
    // other did in this step: the longest match wins.
    if (!skipped_stop_states.empty() &&
        (!full_ctx || !antlr4::atn::PredictionModeClass::hasConfigInRuleStopState(reach.get()))) {
        for (const auto& c : skipped_stop_states) {
            // As they entered the closure: with this simulator's stacks.
            const ContextRef context = own(c->context);
            const bool plain = c->semanticContext.get() == none_.get();
            if (context == c->context && !plain) {
                reach->add(c, &mergeCache);
                continue;
            }
            reach->add(make_config(c, c->state, context, plain ? none_ : c->semanticContext),
                       &mergeCache);
        }
    }
    if (reach->isEmpty()) return nullptr;
    if (jump >= 0) {
        // The caller's next step reads the token after the closing bracket.
        _input->seek(static_cast<std::size_t>(jump));
        jumped_ = !full_ctx;
    } else if (full_ctx && same_configs(*reach, *previous)) {
        // A context-free step is a DFA state's, found the same by its
        // caller.
        pass_run();
    }
    return reach;
}

std::ptrdiff_t CountingSimulator::matching_close() const {
    if (!context_free_) return -1;
    const std::size_t at = _input->index();
    const std::ptrdiff_t close = at < matches_.size() ? matches_[at] : -1;
    // Without the token predict_without hides, a stretch around it may
    // close elsewhere.
    if (predicting_without_ && at < hidden_at_ && close >= static_cast<std::ptrdiff_t>(hidden_at_)) return -1;
    return close;
}

bool CountingSimulator::joins_run(antlr4::TokenStream* input, std::size_t index) const {
    const std::size_t type = input->get(index)->getType();
    for (std::size_t i = index; i-- > 0;) {
        const antlr4::Token* t = input->get(i);
        if (t->getChannel() == antlr4::Token::DEFAULT_CHANNEL) {
            if (t->getType() == type) return true;
            break;
        }
    }
    for (std::size_t i = index + 1;; ++i) {
        const antlr4::Token* t = input->get(i);
        if (t->getType() == antlr4::Token::EOF) return false;
        if (t->getChannel() == antlr4::Token::DEFAULT_CHANNEL) return t->getType() == type;
    }
}

std::ptrdiff_t CountingSimulator::region_end(const antlr4::atn::ATNConfigSet& configs, std::size_t t) {
    const std::ptrdiff_t close = matching_close();
    if (close < 0) return -1;
    // The alternatives and places of the configurations that enter.
    auto& entries = region_entries_;
    entries.clear();
    for (const auto& c : configs.configs) {
        if (c->state->getStateType() == antlr4::atn::ATNState::RULE_STOP) continue;
        for (antlr4::atn::Transition* trans : c->state->transitions) {
            if (getReachableTarget(trans, t) == nullptr) continue;
            if (brackets_->region_ends[c->state->stateNumber].empty()) return -1;
            entries.emplace_back(c->alt, c->state->stateNumber);
        }
    }
    if (entries.empty()) return -1;
    // Each alternative enters at least where the next lower one does.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    for (auto group = entries.begin(); group != entries.end();) {
        const auto next = std::find_if(group, entries.end(), [&](const auto& e) { return e.first != group->first; });
        if (next != entries.end()) {
            const auto after = std::find_if(next, entries.end(), [&](const auto& e) { return e.first != next->first; });
            const auto place = [](const auto& a, const auto& b) { return a.second < b.second; };
            if (!std::includes(next, after, group, next, place)) return -1;
        }
        group = next;
    }
    return close;
}

antlr4::atn::ATNConfigSet* CountingSimulator::removeAllConfigsNotInRuleStopState(antlr4::atn::ATNConfigSet* configs,
                                                                                 bool look_to_end_of_rule) {
    if (antlr4::atn::PredictionModeClass::allConfigsInRuleStopStates(configs)) return configs;
    auto result = std::make_unique<ConfigSet>(*this, configs->fullCtx);
    for (const auto& config : configs->configs) {
        if (config->state->getStateType() == antlr4::atn::ATNState::RULE_STOP) {
            result->add(config, &mergeCache);
            continue;
        }
        if (look_to_end_of_rule && config->state->epsilonOnlyTransitions &&
            next_tokens(atn, config->state).contains(antlr4::Token::EPSILON)) {
            antlr4::atn::ATNState* end_of_rule = atn.ruleToStopState[config->state->ruleIndex];
            result->add(make_config(config, end_of_rule), &mergeCache);
        }
    }
    return result.release();
}

antlr4::dfa::DFAState* CountingSimulator::addDFAState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* d) {
    if (d == ERROR.get()) return d;
    if (!d->configs->isReadonly()) d->configs->setReadonly(true);
    // The states it may equal, which compare their configurations: read
    // them first (the caller holds the decision's lock exclusively).
    if (dfa.states.bucket_count() != 0) {
        const std::size_t bucket = dfa.states.bucket(d);
        for (auto it = dfa.states.begin(bucket); it != dfa.states.end(bucket); ++it) read_configs(*it);
        // The set's look-up, comparing the hashes and then the states as
        // the runtime does, only faster (see ConfigSetEquality).
        const std::size_t hash = d->hashCode();
        for (auto it = dfa.states.begin(bucket); it != dfa.states.end(bucket); ++it) {
            antlr4::dfa::DFAState* const known = *it;
            if (known == d) return known;
            if (known->hashCode() == hash && state_equality_.equal(*known->configs, *d->configs)) return known;
        }
    }
    d->stateNumber = static_cast<int>(dfa.states.size());
    if (!d->configs->isReadonly()) d->configs->setReadonly(true);
    dfa.states.insert(d);
    return d;
}

void CountingSimulator::closureCheckingStopState(Ref<antlr4::atn::ATNConfig> const& config,
                                                 antlr4::atn::ATNConfigSet* configs,
                                                 antlr4::atn::ATNConfig::Set& closure_busy, bool collect_predicates,
                                                 bool full_ctx, int depth, bool treat_eof_as_epsilon) {
    checking_stop_at(config, config->state, configs, closure_busy, collect_predicates, full_ctx, depth,
                     treat_eof_as_epsilon);
}

void CountingSimulator::checking_stop_at(Ref<antlr4::atn::ATNConfig> const& config, antlr4::atn::ATNState* p,
                                         antlr4::atn::ATNConfigSet* configs, antlr4::atn::ATNConfig::Set& closure_busy,
                                         bool collect_predicates, bool full_ctx, int depth, bool treat_eof_as_epsilon) {
    ++closure_steps_;
    if (!spend(1)) return;
    full_context_step_ = full_ctx;
    // The runtime's step, telling states and transitions apart by their type
    // numbers where it asks dynamic_cast (a fifth of the parse time), and
    // ending a full-context stack in this simulator's empty stack.
    const antlr4::atn::PredictionContext& context = *config->context;
    if (p->getStateType() == antlr4::atn::ATNState::RULE_STOP) {
        if (&context != empty_.get()) {
            note_read(&context);
            for (std::size_t i = 0; i < context.size(); ++i) {
                if (context.getReturnState(i) == antlr4::atn::PredictionContext::EMPTY_RETURN_STATE) {
                    if (full_ctx) {
                        configs->add(make_config(config, p, empty_), &mergeCache);
                    } else {
                        // No context: follow the rule's follow links.
                        closure_at(config, p, configs, closure_busy, collect_predicates, full_ctx, depth,
                                   treat_eof_as_epsilon);
                    }
                    continue;
                }
                // Pop the return state.
                auto popped = make_config(
                    atn.states[context.getReturnState(i)], config->alt, context.getParent(i), config->semanticContext);
                popped->reachesIntoOuterContext = config->reachesIntoOuterContext;
                closureCheckingStopState(popped, configs, closure_busy, collect_predicates, full_ctx, depth - 1,
                                         treat_eof_as_epsilon);
            }
            return;
        }
        if (full_ctx) {
            // The end of the start rule.
            configs->add(p == config->state ? config : make_config(config, p), &mergeCache);
            return;
        }
    }
    closure_at(config, p, configs, closure_busy, collect_predicates, full_ctx, depth, treat_eof_as_epsilon);
}

namespace {

// A transition that matches tokens (not an epsilon one).
bool matches_tokens(std::size_t type) {
    switch (type) {
        case antlr4::atn::Transition::ATOM:
        case antlr4::atn::Transition::RANGE:
        case antlr4::atn::Transition::SET:
        case antlr4::atn::Transition::NOT_SET:
        case antlr4::atn::Transition::WILDCARD:
            return true;
        default:
            return false;
    }
}

}  // namespace

void CountingSimulator::closure_(Ref<antlr4::atn::ATNConfig> const& config, antlr4::atn::ATNConfigSet* configs,
                                 antlr4::atn::ATNConfig::Set& closure_busy, bool collect_predicates, bool full_ctx,
                                 int depth, bool treat_eof_as_epsilon) {
    closure_at(config, config->state, configs, closure_busy, collect_predicates, full_ctx, depth, treat_eof_as_epsilon);
}

void CountingSimulator::closure_at(Ref<antlr4::atn::ATNConfig> const& config, antlr4::atn::ATNState* p,
                                   antlr4::atn::ATNConfigSet* configs, antlr4::atn::ATNConfig::Set& closure_busy,
                                   bool collect_predicates, bool full_ctx, int depth, bool treat_eof_as_epsilon) {
    // The runtime's closure step, with type numbers for dynamic_cast. A
    // plain epsilon transition gives the configuration with only its state
    // changed, so `config` stands for it, with `p` for its state, and one is
    // made only where it is kept or a transition needs it: most states a
    // closure passes lead on by epsilon transitions alone, and making and
    // dropping their configurations took a fifth of the prediction time.
    Ref<antlr4::atn::ATNConfig> made;
    const auto here = [&]() -> const Ref<antlr4::atn::ATNConfig>& {
        if (p == config->state) return config;
        if (made == nullptr) made = make_config(config, p);
        return made;
    };
    // EOF transitions act as epsilon and as non-epsilon transitions alike,
    // so the configuration is added and the loop goes on.
    if (!p->epsilonOnlyTransitions) configs->add(here(), &mergeCache);
    const bool at_rule_stop = p->getStateType() == antlr4::atn::ATNState::RULE_STOP;
    for (std::size_t i = 0; i < p->transitions.size(); ++i) {
        // Only a left-recursive rule's loop entry may drop its first edge.
        if (i == 0 && p->getStateType() == antlr4::atn::ATNState::STAR_LOOP_ENTRY) {
            // At a left-recursive rule's loop this reads the rules atop the
            // stack.
            if (static_cast<const antlr4::atn::StarLoopEntryState*>(p)->isPrecedenceDecision) {
                note_read(config->context.get());
            }
            if (canDropLoopEntryEdgeInLeftRecursiveRule(here().get())) continue;
        }
        antlr4::atn::Transition* t = p->transitions[i];
        const auto type = t->getSerializationType();
        const bool continue_collecting = type != antlr4::atn::Transition::ACTION && collect_predicates;
        if (type == antlr4::atn::Transition::EPSILON && !at_rule_stop &&
            t->target->getStateType() != antlr4::atn::ATNState::RULE_STOP) {
            // closureCheckingStopState's step, without the configuration.
            ++closure_steps_;
            if (!spend(1)) continue;
            full_context_step_ = full_ctx;
            closure_at(config, t->target, configs, closure_busy, continue_collecting, full_ctx, depth,
                       treat_eof_as_epsilon);
            continue;
        }
        if (type == antlr4::atn::Transition::EPSILON && !at_rule_stop) {
            // Into a rule's end: the runtime's target is the configuration
            // with the end's state, which the step below stands for.
            checking_stop_at(config, t->target, configs, closure_busy, continue_collecting, full_ctx, depth,
                             treat_eof_as_epsilon);
            continue;
        }
        // The runtime's target of a call is the pushed configuration, made
        // from the configuration's stack alone, and of an epsilon
        // transition (out of a rule's end) the configuration with the
        // target's state.
        Ref<antlr4::atn::ATNConfig> c;
        if (!treat_eof_as_epsilon && matches_tokens(type)) {
            // The runtime's target of a token's transition is none, but for
            // the end of input after the first.
            continue;
        }
        if (type == antlr4::atn::Transition::RULE) {
            c = ruleTransition(config, static_cast<antlr4::atn::RuleTransition*>(t));
        } else if (type == antlr4::atn::Transition::EPSILON) {
            c = make_config(config, t->target);
        } else {
            c = getEpsilonTarget(here(), t, continue_collecting, depth == 0, full_ctx, treat_eof_as_epsilon);
        }
        if (c == nullptr) continue;
        int new_depth = depth;
        if (at_rule_stop) {
            // Fell off the end of the rule into the outer context; the busy
            // set stops right-recursive rules from recursing forever.
            if (!closure_busy.insert(c).second) continue;
            if (_dfa != nullptr && _dfa->isPrecedenceDfa()) {
                const std::size_t outermost =
                    static_cast<antlr4::atn::EpsilonTransition*>(t)->outermostPrecedenceReturn();
                if (outermost == _dfa->atnStartState->ruleIndex) c->setPrecedenceFilterSuppressed(true);
            }
            ++c->reachesIntoOuterContext;
            if (!t->isEpsilon()) {
                // EOF* and EOF+.
                if (!closure_busy.insert(c).second) continue;
            }
            configs->dipsIntoOuterContext = true;
            --new_depth;
        } else if (!t->isEpsilon()) {
            if (!closure_busy.insert(c).second) continue;
        }
        // Once the depth goes negative the entry context is left for good.
        if (type == antlr4::atn::Transition::RULE && new_depth >= 0) ++new_depth;
        closureCheckingStopState(c, configs, closure_busy, continue_collecting, full_ctx, new_depth,
                                 treat_eof_as_epsilon);
    }
}

antlr4::dfa::DFAState* CountingSimulator::getExistingTargetState(antlr4::dfa::DFAState* previous, std::size_t t) {
    // Every context-free look-ahead token passes here once, cached or not.
    if (costs_ != nullptr) ++steps_;
    if (antlr4::dfa::DFAState* end = memo_.step(previous, _input->index())) return end;
    // A jump over brackets from this state, when the token opens a pair,
    // is cached under its own key, as its target depends on the state and
    // the token alone; where a jump is to be made, no step onto the token
    // is taken, cached or not, so that the work is the same with any cache.
    std::size_t key = t;
    const std::ptrdiff_t close = matching_close();
    // region_end reads the configurations.
    if (close >= 0) cache_.complete(decision_, previous);
    antlr4::dfa::DFAState* target = nullptr;
    std::uint64_t closures = 0;
    // A jump found before is taken again; a step onto the token only where
    // no jump is possible, as the cache may hold one found since.
    const std::size_t seen_key = close >= 0 ? jump_key(t) : t;
    const DfaCacheView::Found* seen = view_ != nullptr ? view_->step(previous, seen_key) : nullptr;
    if (seen != nullptr && seen->charged == (costs_ != nullptr)) {
        key = seen_key;
        target = seen->target;
        closures = seen->closures;
    } else {
        {
            const std::shared_lock lock(cache_.guard(decision_));
            if (close >= 0 && (previous->edges.count(jump_key(t)) != 0 || region_end(*previous->configs, t) >= 0)) {
                key = jump_key(t);
            }
            const auto it = previous->edges.find(key);
            if (it == previous->edges.end()) return nullptr;
            target = it->second;
            if (costs_ != nullptr) {
                const std::uint64_t* known = costs_->step(previous, key);
                closures = known != nullptr ? *known : 0;
            }
        }
        if (view_ != nullptr) view_->keep_step(previous, key, {target, closures, costs_ != nullptr});
    }
    if (t == antlr4::Token::EOF && (!context_free_ || recovering_) && insertion_alt_ == antlr4::atn::ATN::INVALID_ALT_NUMBER) {
        cache_.complete(decision_, previous);
        insertion_alt_ = insertion_alt(*previous->configs);
    }
    // Past the limit the computed step would have found nothing. The
    // runtime reads the configurations of the state that ends at an error,
    // of one that calls for full context and of one with predicates.
    if (costs_ != nullptr && !spend_cached(config_count(previous), closures)) {
        cache_.complete(decision_, previous);
        return note_step(ERROR.get());
    }
    if (target == ERROR.get()) {
        cache_.complete(decision_, previous);
    } else if (target->requiresFullContext || !target->predicates.empty()) {
        cache_.complete(decision_, target);
    }
    if (key != t) {
        _input->seek(static_cast<std::size_t>(close));
    } else if (target == previous) {
        pass_run();
    }
    return note_step(target);
}

antlr4::dfa::DFAState* CountingSimulator::computeTargetState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* previous,
                                                             std::size_t t) {
    // addDFAEdge records the step's cost.
    cache_.complete(dfa.decision, previous);
    step_before_ = closure_steps_;
    jumped_ = false;
    antlr4::dfa::DFAState* target = compute_target(dfa, previous, t);
    const bool jumped = jumped_;
    jumped_ = false;
    if (!jumped && target == previous) pass_run();
    return note_step(target);
}

antlr4::dfa::DFAState* CountingSimulator::compute_target(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* previous,
                                                          std::size_t t) {
    // The runtime's step, as ParserATNSimulator::computeTargetState has it.
    std::unique_ptr<antlr4::atn::ATNConfigSet> reach = computeReachSet(previous->configs.get(), t, false);
    if (reach == nullptr) {
        addDFAEdge(dfa, previous, static_cast<ssize_t>(t), ERROR.get());
        return ERROR.get();
    }
    auto* made = new antlr4::dfa::DFAState(std::move(reach));
    const std::size_t predicted = getUniqueAlt(made->configs.get());
    if (predicted != antlr4::atn::ATN::INVALID_ALT_NUMBER) {
        made->isAcceptState = true;
        made->configs->uniqueAlt = predicted;
        made->prediction = predicted;
    } else if (sll_conflict(made->configs.get())) {
        made->configs->conflictingAlts = getConflictingAlts(made->configs.get());
        made->requiresFullContext = true;
        made->isAcceptState = true;
        made->prediction = made->configs->conflictingAlts.nextSetBit(0);
    }
    if (made->isAcceptState && made->configs->hasSemanticContext) {
        predicateDFAState(made, atn.getDecisionState(dfa.decision));
        if (!made->predicates.empty()) made->prediction = antlr4::atn::ATN::INVALID_ALT_NUMBER;
    }
    antlr4::dfa::DFAState* const state = addDFAEdge(dfa, previous, static_cast<ssize_t>(t), made);
    if (state != made) delete made;
    return state;
}

bool CountingSimulator::group_alts(const antlr4::atn::ATNConfigSet& configs) {
    groups_ = {};
    groups_.reserve(configs.configs.size());
    for (const auto& c : configs.configs) {
        if (!is_shared(c->context.get())) return false;
        const auto [group, fresh] =
            groups_.insert({reinterpret_cast<std::uintptr_t>(c->state), reinterpret_cast<std::size_t>(c->context.get())});
        if (fresh) {
            group->alt = c->alt;
        } else if (c->alt != group->alt) {
            group->several = true;
            if (c->alt < group->alt) group->alt = c->alt;
        }
    }
    return true;
}

bool CountingSimulator::sll_conflict(antlr4::atn::ATNConfigSet* configs) {
    const auto mode = getPredictionMode();
    // All configurations at a rule's end: nothing more to read.
    bool all_ended = true;
    for (const auto& c : configs->configs) {
        if (c->state->getStateType() != antlr4::atn::ATNState::RULE_STOP) {
            all_ended = false;
            break;
        }
    }
    if (all_ended) return true;
    // Context-free prediction drops the predicates first, which may merge
    // configurations.
    if ((mode == antlr4::atn::PredictionMode::SLL && configs->hasSemanticContext) || !group_alts(*configs)) {
        return antlr4::atn::PredictionModeClass::hasSLLConflictTerminatingPrediction(mode, configs);
    }
    // hasConflictingAltSet: a group with two alternatives or more.
    bool conflict = false;
    groups_.for_each([&](const AddressKey&, const AltGroup& group) { conflict = conflict || group.several; });
    if (!conflict) return false;
    // hasStateAssociatedWithOneAlt: a state whose configurations, over all
    // their stacks, hold one alternative.
    AddressTable<AddressKey, AltGroup, AddressKeyHash> states;
    states.reserve(configs->configs.size());
    for (const auto& c : configs->configs) {
        const auto [group, fresh] = states.insert({reinterpret_cast<std::uintptr_t>(c->state), 0});
        if (fresh) {
            group->alt = c->alt;
        } else if (c->alt != group->alt) {
            group->several = true;
        }
    }
    bool one_alt_state = false;
    states.for_each([&](const AddressKey&, const AltGroup& group) { one_alt_state = one_alt_state || !group.several; });
    return !one_alt_state;
}

std::size_t CountingSimulator::single_viable_alt(antlr4::atn::ATNConfigSet* configs) {
    if (!group_alts(*configs)) {
        return antlr4::atn::PredictionModeClass::resolvesToJustOneViableAlt(
            antlr4::atn::PredictionModeClass::getConflictingAltSubsets(configs));
    }
    // getSingleViableAlt: the lowest alternative of every group, if the
    // same.
    std::size_t alt = antlr4::atn::ATN::INVALID_ALT_NUMBER;
    bool single = true;
    groups_.for_each([&](const AddressKey&, const AltGroup& group) {
        if (alt == antlr4::atn::ATN::INVALID_ALT_NUMBER) {
            alt = group.alt;
        } else if (group.alt != alt) {
            single = false;
        }
    });
    return single ? alt : antlr4::atn::ATN::INVALID_ALT_NUMBER;
}

antlr4::dfa::DFAState* CountingSimulator::note_step(antlr4::dfa::DFAState* target) {
    // The runtime's look-ahead (execATN) ends at an error, at a state that
    // calls for full context outside context-free mode, and at an accepting
    // state, whose predicates, if any, it then evaluates against the rule
    // stack. Only an end that the states alone decide is remembered.
    if (target == nullptr) return target;
    if (target == ERROR.get()) failed_at_ = _input->index();
    if (target == ERROR.get() || !budget_.stop_reason.empty() ||
        (target->requiresFullContext && getPredictionMode() != antlr4::atn::PredictionMode::SLL)) {
        memo_.abandon();
    } else if (target->isAcceptState) {
        if (target->predicates.empty()) {
            memo_.end(target);
        } else {
            memo_.abandon();
        }
    }
    return target;
}

void CountingSimulator::pass_run() {
    const std::size_t at = _input->index();
    if (at < runs_.size() && runs_[at] > at) {
        if (passed_from_ < 0) passed_from_ = static_cast<std::ptrdiff_t>(at);
        _input->seek(runs_[at]);
    }
}

std::vector<std::uint32_t> token_runs(TokenView tokens) {
    std::vector<std::uint32_t> runs(tokens.size());
    // From the end: each default-channel token takes the run end of the
    // next one when that has its type.
    std::size_t next = tokens.size();
    for (std::size_t i = tokens.size(); i-- > 0;) {
        runs[i] = static_cast<std::uint32_t>(i);
        const antlr4::Token* t = tokens[i];
        if (t->getChannel() != antlr4::Token::DEFAULT_CHANNEL) continue;
        if (next < tokens.size() && t->getType() != antlr4::Token::EOF && tokens[next]->getType() == t->getType()) {
            runs[i] = runs[next];
        }
        next = i;
    }
    return runs;
}

antlr4::dfa::DFAState* CountingSimulator::addDFAEdge(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* from, ssize_t t,
                                                      antlr4::dfa::DFAState* to) {
    if (to == nullptr) return nullptr;
    if (!budget_.stop_reason.empty()) return keep_uncached(to);
    const std::unique_lock lock(cache_.guard(dfa.decision));
    to = addDFAState(dfa, to);  // an equal state already cached, if any
    if (from == nullptr || t > static_cast<ssize_t>(atn.maxTokenType)) return to;
    // A jump over brackets is kept apart from the step onto the token.
    const std::size_t key = jumped_ ? jump_key(static_cast<std::size_t>(t)) : static_cast<std::size_t>(t);
    // The cost first: memory running out in between leaves a cost without
    // an edge, which nothing reads, never an edge without its cost.
    if (costs_ != nullptr) costs_->record_step(from, key, closure_steps_ - step_before_);
    from->edges[key] = to;
    return to;
}

}  // namespace zarnu_antlr
