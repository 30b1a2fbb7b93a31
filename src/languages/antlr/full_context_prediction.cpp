// The simulator's full-context predictions: from a decision's first token,
// remembered by rule stack (FullContextMemo), and repeated along a run of
// tokens.
#include "languages/antlr/counting_simulator.hpp"

#include <algorithm>
#include <tuple>

#include "NoViableAltException.h"
#include "ParserRuleContext.h"
#include "atn/ATNConfigSet.h"
#include "atn/SingletonPredictionContext.h"
#include "atn/StarLoopEntryState.h"
#include "languages/antlr/prediction_scope.hpp"

namespace zarnu_antlr {

// The runtime's prediction, minus its context-free first stage: at a
// decision whose context-free alternatives stay alive through a long stretch
// of input (an optional body that could as well be a lambda after the
// declaration), the rule stack settles it within a token or two. Nothing is
// cached, as with any full-context prediction.
std::size_t CountingSimulator::predict_from_start(antlr4::TokenStream* input, std::size_t decision,
                                                  antlr4::ParserRuleContext* outer_context) {
    const PredictionScope scope(*this, input, decision, outer_context);
    antlr4::dfa::DFA& dfa = decisionToDFA[decision];
    const std::size_t index = _startIndex;
    if (outer_context == nullptr) outer_context = &antlr4::ParserRuleContext::EMPTY;
    if (const auto alt = repeat_run_prediction(decision, outer_context, index)) return *alt;
    passed_from_ = -1;
    std::size_t alt = antlr4::atn::ATN::INVALID_ALT_NUMBER;
    bool kept = false;
    if (context_free_) ++budget_.full_context_predictions;
    if (kept_ != nullptr && context_free_ && !predicting_without_ && budget_.stop_reason.empty()) {
        memo_key(outer_context);
        kept = kept_look_ahead(input, index, alt);
        keep_path_ = !kept;
    }
    if (!kept) {
        FullContextSet* const start = full_context_start(dfa.atnStartState, outer_context);
        alt = full_context_look_ahead(start, input, index, outer_context);
    }
    keep_path_ = false;
    run_prediction_.reset();
    if (passed_from_ >= 0 && budget_.stop_reason.empty()) {
        run_prediction_ = RunPrediction{decision, outer_context, index, static_cast<std::size_t>(passed_from_), alt,
                                        work_, steps_};
    }
    return alt;
}

CountingSimulator::FullContextSet* CountingSimulator::full_context_set(
    std::unique_ptr<antlr4::atn::ATNConfigSet> configs) {
    std::size_t alt = antlr4::atn::ATN::INVALID_ALT_NUMBER;
    if (!configs->isEmpty()) {
        alt = getUniqueAlt(configs.get());
        if (alt == antlr4::atn::ATN::INVALID_ALT_NUMBER) {
            alt = single_viable_alt(configs.get());
        }
    }
    // Never added to again: its look-up table, which only adding reads, goes.
    configs->setReadonly(true);
    full_configs_ += configs->size() + 1;
    full_sets_.push_back(std::make_unique<FullContextSet>(FullContextSet{std::move(configs), alt, {}}));
    return full_sets_.back().get();
}

CountingSimulator::FullContextSet* CountingSimulator::full_context_start(antlr4::atn::ATNState* p,
                                                                         antlr4::RuleContext* ctx) {
    if (full_configs_ > max_full_configs_) {
        full_starts_ = {};
        full_sets_.clear();
        full_configs_ = 0;
    }
    // The start set's stack is shared, so the rule stack is known by its
    // address. Precedence predicates met in the decision's own rule are
    // decided by the parser's precedence at once.
    Ref<antlr4::atn::PredictionContext> stack = initial_context(ctx);
    set_chain(stack);
    const AddressKey key{reinterpret_cast<std::uintptr_t>(stack.get()),
                         decision_ | static_cast<std::size_t>(parser->getPrecedence()) << 32};
    if (const FullContextStart* known = full_starts_.find(key)) {
        start_closures_ = known->closures;
        start_frames_ = known->frames;
        start_height_ = known->height;
        spend_cached(0, known->closures);
        return known->set;
    }
    const std::uint64_t before = closure_steps_;
    begin_tracking();
    FullContextSet* const start = full_context_set(start_closure(p, stack, true));
    std::tie(start_frames_, start_height_) = end_tracking();
    start_closures_ = closure_steps_ - before;
    if (budget_.stop_reason.empty()) {
        *full_starts_.insert(key).first = {std::move(stack), start, start_closures_, start_frames_, start_height_};
    }
    return start;
}

void CountingSimulator::set_chain(const Ref<antlr4::atn::PredictionContext>& stack) {
    // The stack is a chain of shared singletons, one per rule, each known
    // with its depth, which note_read looks up. Should one not be, every
    // kept path reads the whole stack.
    chain_.clear();
    for (const antlr4::atn::PredictionContext* c = stack.get(); c != nullptr && c != empty_.get();
         c = static_cast<const antlr4::atn::SingletonPredictionContext*>(c)->parent.get()) {
        chain_.push_back(c);
    }
    chain_.push_back(empty_.get());
    std::reverse(chain_.begin(), chain_.end());
    chain_known_ = true;
    for (std::size_t i = 1; i < chain_.size(); ++i) chain_known_ = chain_known_ && depth(chain_[i]) == i;
}

std::pair<std::uint32_t, std::int32_t> CountingSimulator::end_tracking() noexcept {
    tracking_ = false;
    const std::size_t d = chain_.empty() ? 0 : chain_.size() - 1;
    // Reading the outermost rule, or the empty stack below it, depends on
    // where the stack ends: the whole stack.
    const std::size_t frames = !chain_known_ || lowest_read_ <= 1 ? d : lowest_read_ == SIZE_MAX ? 0 : d + 1 - lowest_read_;
    const std::int32_t height = highest_push_ == 0 ? FullContextMemo::kNoPush
                                                   : static_cast<std::int32_t>(highest_push_) - static_cast<std::int32_t>(d);
    return {static_cast<std::uint32_t>(frames), height};
}

std::size_t CountingSimulator::full_context_look_ahead(FullContextSet* set, antlr4::TokenStream* input,
                                                       std::size_t start_index,
                                                       antlr4::ParserRuleContext* outer_context) {
    input->seek(start_index);
    std::size_t t = input->LA(1);
    path_.clear();
    while (true) {
        FullContextSet* const previous = set;
        std::size_t key = t;
        const std::ptrdiff_t close = matching_close();
        std::uint64_t closures = 0;
        if (close >= 0 && (previous->steps.count(jump_key(t)) != 0 || region_end(*previous->configs, t) >= 0)) {
            key = jump_key(t);
        }
        std::uint32_t frames = 0;
        std::int32_t height = FullContextMemo::kNoPush;
        if (const auto known = previous->steps.find(key); known != previous->steps.end()) {
            // As computeReachSet would, but for the closures.
            ++steps_;
            if (t == antlr4::Token::EOF && (!context_free_ || recovering_) && insertion_alt_ == antlr4::atn::ATN::INVALID_ALT_NUMBER) {
                insertion_alt_ = insertion_alt(*previous->configs);
            }
            closures = known->second.closures;
            frames = known->second.frames;
            height = known->second.height;
            set = spend_cached(previous->configs->size(), known->second.closures) ? known->second.to : nullptr;
            if (set != nullptr && key != t) {
                input->seek(static_cast<std::size_t>(close));
            } else if (set == previous) {
                pass_run();
            }
        } else {
            const std::uint64_t before = closure_steps_;
            begin_tracking();
            auto reach = computeReachSet(previous->configs.get(), t, true);
            std::tie(frames, height) = end_tracking();
            // Nothing computed past the limit is kept.
            const bool keep = budget_.stop_reason.empty();
            if (reach == nullptr) {
                set = nullptr;
            } else if (same_configs(*reach, *previous->configs)) {
                set = previous;
            } else {
                set = full_context_set(std::move(reach));
            }
            closures = closure_steps_ - before;
            if (keep) previous->steps[key] = {set, closures, frames, height};
        }
        if (set == nullptr) {
            // The runtime's answer when nothing matched: an alternative that
            // ended the decision's rule, else the error.
            antlr4::NoViableAltException e = noViableAlt(input, outer_context, previous->configs.get(), start_index, false);
            const std::size_t failed_at = input->index();
            input->seek(start_index);
            const std::size_t alt = getSynValidOrSemInvalidAltThatFinishedDecisionEntryRule(previous->configs.get(),
                                                                                            outer_context);
            if (alt != antlr4::atn::ATN::INVALID_ALT_NUMBER) {
                return rule_ended_alt(alt, failed_at, input, decision_, outer_context, start_index);
            }
            throw e;
        }
        if (keep_path_) {
            path_.push_back(
                {t, close >= 0, key != t, set == previous, previous->configs->size(), closures, 0, height, frames});
        }
        if (set->alt != antlr4::atn::ATN::INVALID_ALT_NUMBER) {
            if (keep_path_ && budget_.stop_reason.empty()) keep_path(set->alt);
            return set->alt;
        }
        if (t != antlr4::Token::EOF) {
            input->consume();
            t = input->LA(1);
        }
    }
}

void CountingSimulator::keep_path(std::size_t alt) {
    // Under the innermost rules the start set and the steps read.
    std::uint32_t frames = start_frames_;
    for (const FullContextMemo::Step& step : path_) frames = std::max(frames, step.frames);
    FullContextMemo::Key& key = kept_key_;
    const std::size_t depth = key.stack.size();
    key.whole = frames >= depth;
    std::vector<std::uint32_t> rest;
    if (!key.whole) rest.assign(key.stack.begin() + frames, key.stack.end());
    key.stack.resize(std::min<std::size_t>(frames, depth));
    kept_->keep(key, start_closures_, start_height_, path_, alt);
    key.stack.insert(key.stack.end(), rest.begin(), rest.end());
}

void CountingSimulator::memo_key(antlr4::RuleContext* ctx) {
    kept_key_.decision = decision_;
    kept_key_.precedence = parser->getPrecedence();
    kept_key_.max_rule_depth = budget_.max_rule_depth;
    kept_key_.pass_runs = !runs_.empty();
    kept_key_.jump_brackets = !matches_.empty();
    std::vector<std::uint32_t>& stack = kept_key_.stack;
    stack.clear();
    for (const antlr4::RuleContext* c = ctx; c != nullptr && c != &antlr4::ParserRuleContext::EMPTY;
         c = static_cast<const antlr4::RuleContext*>(c->parent)) {
        if (c->parent == nullptr) break;
        stack.push_back(static_cast<std::uint32_t>(c->invokingState));
    }
}

bool CountingSimulator::find_kept(antlr4::TokenStream* input, std::size_t start_index) {
    // The look-ahead's moves, as full_context_look_ahead makes them; the
    // run passed over is noted again when the look-ahead is taken.
    const std::ptrdiff_t passed_from = passed_from_;
    const auto advance = [&](const FullContextMemo::Step* done) {
        if (done == nullptr) {
            input->seek(start_index);
        } else {
            if (done->jump) {
                input->seek(static_cast<std::size_t>(matching_close()));
            } else if (done->self) {
                pass_run();
            }
            if (done->token != antlr4::Token::EOF) input->consume();
        }
        return std::make_pair(static_cast<std::size_t>(input->LA(1)), matching_close() >= 0);
    };
    const bool found = kept_->find(kept_key_, advance, kept_start_closures_, kept_steps_, kept_alt_, kept_view_);
    passed_from_ = passed_from;
    input->seek(start_index);
    if (!found) return false;
    // The work as spend would count it, step by step: where it would go
    // over the limit, the prediction is computed, to stop where computing
    // stops.
    const std::uint64_t limit_absolute = budget_.prediction_work_absolute;
    const std::uint64_t per_token = budget_.prediction_work_per_token;
    std::uint64_t work = work_;
    std::uint64_t steps = steps_;
    const auto add = [&](std::uint64_t w) {
        work += w;
        return w == 0 || work <= limit_absolute + per_token * steps;
    };
    if (!add(kept_start_closures_)) return false;
    for (const FullContextMemo::Step& step : kept_steps_) {
        ++steps;
        if (!add(step.configs) || !add(step.closures)) return false;
    }
    return true;
}

bool CountingSimulator::kept_look_ahead(antlr4::TokenStream* input, std::size_t start_index, std::size_t& alt) {
    const std::size_t at = input->index();
    if (!find_kept(input, start_index)) {
        input->seek(at);
        return false;
    }
    ++budget_.kept_full_context_predictions;
    spend_cached(0, kept_start_closures_);
    input->seek(start_index);
    for (std::size_t i = 0; i < kept_steps_.size(); ++i) {
        const FullContextMemo::Step& step = kept_steps_[i];
        ++steps_;
        spend_cached(step.configs, step.closures);
        if (step.jump) {
            input->seek(static_cast<std::size_t>(matching_close()));
        } else if (step.self) {
            pass_run();
        }
        if (i + 1 < kept_steps_.size() && step.token != antlr4::Token::EOF) input->consume();
    }
    alt = kept_alt_;
    return true;
}

std::optional<std::size_t> CountingSimulator::repeat_run_prediction(std::size_t decision,
                                                                    const antlr4::ParserRuleContext* outer_context,
                                                                    std::size_t index) {
    if (!run_prediction_) return std::nullopt;
    RunPrediction& last = *run_prediction_;
    if (last.decision != decision || last.context != outer_context || index <= last.index ||
        runs_[last.index] != runs_[index] || next_visible(last.index) != index) {
        return std::nullopt;
    }
    // The earlier prediction passed the rest of the run from a line break
    // before the last; this one, a token later, meets the same sets a token
    // later, still within the run, and goes on after it as that one did.
    last.index = index;
    last.passed_from = next_visible(last.passed_from);
    if (last.passed_from >= runs_[index]) run_prediction_.reset();
    steps_ = last.steps;
    if (!spend(last.work)) return antlr4::atn::ATN::INVALID_ALT_NUMBER;
    return last.alt;
}

std::size_t CountingSimulator::next_visible(std::size_t index) const {
    for (std::size_t i = index + 1;; ++i) {
        const antlr4::Token* t = _input->get(i);
        if (t->getChannel() == antlr4::Token::DEFAULT_CHANNEL || t->getType() == antlr4::Token::EOF) return i;
    }
}

}  // namespace zarnu_antlr
