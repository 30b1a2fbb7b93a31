// The simulator's choices where the parse recovers from errors: the
// alternative a missing token at the end of input would complete, and the
// prediction as if a stray token were not there.
#include "languages/antlr/counting_simulator.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "NoViableAltException.h"
#include "ParserRuleContext.h"
#include "WritableToken.h"
#include "languages/antlr/next_tokens.hpp"
#include "atn/ATNConfigSet.h"

namespace zarnu_antlr {

std::size_t CountingSimulator::stray_token_alt(const antlr4::NoViableAltException& e, antlr4::TokenStream* input,
                                               std::size_t decision, antlr4::ParserRuleContext* outer_context) {
    const antlr4::Token* start = e.getStartToken();
    // A token that recovery put in (it has no place in the stream) is not
    // one the input may hold by mistake.
    if (start == nullptr || start->getTokenIndex() == INVALID_INDEX ||
        e.getOffendingToken()->getTokenIndex() == INVALID_INDEX) {
        return antlr4::atn::ATN::INVALID_ALT_NUMBER;
    }
    std::size_t alt = predict_without(e.getOffendingToken()->getTokenIndex(), input, decision, outer_context,
                                      start->getTokenIndex());
    if (alt != antlr4::atn::ATN::INVALID_ALT_NUMBER || !budget_.stop_reason.empty() ||
        e.getOffendingToken()->getTokenIndex() <= start->getTokenIndex()) {
        return alt;
    }
    // In the outermost rule any alternative that read on to the error
    // loses less than resynchronising there, which skips to the end: the
    // lowest one alive before the failing token.
    const antlr4::atn::ATNConfigSet* configs = e.getDeadEndConfigs();
    if (configs == nullptr || (outer_context != nullptr && outer_context->parent != nullptr)) return alt;
    for (const auto& c : configs->configs) {
        if (alt == antlr4::atn::ATN::INVALID_ALT_NUMBER || c->alt < alt) alt = c->alt;
    }
    return alt;
}

std::size_t CountingSimulator::predict_without(std::size_t failed_at, antlr4::TokenStream* input, std::size_t decision,
                                               antlr4::ParserRuleContext* outer_context, std::size_t start_index) {
    auto* failing = dynamic_cast<antlr4::WritableToken*>(input->get(failed_at));
    // Only a parse that recovers from errors, once per prediction, and not
    // after a prediction ran out of work (which failed for that reason).
    if ((context_free_ && !recovering_) || predicting_without_ || !budget_.stop_reason.empty() ||
        failed_at <= start_index || failing == nullptr || failing->getType() == antlr4::Token::EOF) {
        return antlr4::atn::ATN::INVALID_ALT_NUMBER;
    }
    // What this parse remembers by token position (look-ahead ends, a
    // run's prediction) does not hold for the input without the token, so
    // it is set aside meanwhile. Bracket jumps stay but for the stretches
    // around the token (see matching_close): a stretch's match depends only
    // on the tokens inside it. Runs of one token stay unless the token
    // could belong to one: its removal then only joins two runs, which the
    // look-ahead passes in two moves. Without either, a look-ahead that
    // read a long class before the token stepped through every token of it
    // again, at many times the first look-ahead's cost. The memo of
    // full-context look-aheads, kept across files, is neither read nor
    // written meanwhile: it holds look-aheads over input as it stands.
    const std::size_t channel = failing->getChannel();
    const bool in_run = !runs_.empty() && joins_run(input, failed_at);
    failing->setChannel(antlr4::Token::HIDDEN_CHANNEL);
    LookAheadMemo<antlr4::dfa::DFAState> memo;
    std::vector<std::uint32_t> runs;
    const auto swap_out = [&] {
        std::swap(memo, memo_);
        if (in_run) std::swap(runs, runs_);
        run_prediction_.reset();
        predicting_without_ = !predicting_without_;
        hidden_at_ = failed_at;
    };
    swap_out();
    struct Restore {
        decltype(swap_out)& swap_back;
        antlr4::WritableToken* failing;
        std::size_t channel;
        antlr4::TokenStream* input;
        std::size_t start_index;
        ~Restore() {
            swap_back();
            failing->setChannel(channel);
            input->seek(start_index);
        }
    } restore{swap_out, failing, channel, input, start_index};
    try {
        return predict(input, decision, outer_context);
    } catch (const antlr4::NoViableAltException&) {
        return antlr4::atn::ATN::INVALID_ALT_NUMBER;
    }
}

std::size_t CountingSimulator::insertion_alt(const antlr4::atn::ATNConfigSet& configs) const {
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const auto& c : configs.configs) {
        if (c->alt >= best) continue;
        for (const antlr4::atn::Transition* t : c->state->transitions) {
            if (t->isEpsilon() || !may_end_after(t->target, c->context.get())) continue;
            best = c->alt;
            break;
        }
    }
    return best == std::numeric_limits<std::size_t>::max() ? antlr4::atn::ATN::INVALID_ALT_NUMBER : best;
}

bool CountingSimulator::may_end_after(antlr4::atn::ATNState* state,
                                      const antlr4::atn::PredictionContext* context) const {
    std::vector<std::pair<antlr4::atn::ATNState*, const antlr4::atn::PredictionContext*>> todo{{state, context}};
    std::vector<std::pair<antlr4::atn::ATNState*, const antlr4::atn::PredictionContext*>> seen;
    while (!todo.empty()) {
        const auto item = todo.back();
        todo.pop_back();
        if (std::find(seen.begin(), seen.end(), item) != seen.end()) continue;
        seen.push_back(item);
        const auto& [s, ctx] = item;
        const antlr4::misc::IntervalSet& next = next_tokens(atn, s);
        if (next.contains(antlr4::Token::EOF)) return true;
        if (!next.contains(antlr4::Token::EPSILON)) continue;
        // The rule may end here: on to what follows its call.
        if (ctx == nullptr || ctx->isEmpty()) return true;
        for (std::size_t i = 0; i < ctx->size(); ++i) {
            if (ctx->getReturnState(i) == antlr4::atn::PredictionContext::EMPTY_RETURN_STATE) return true;
            todo.emplace_back(atn.states[ctx->getReturnState(i)], ctx->getParent(i).get());
        }
    }
    return false;
}

std::size_t CountingSimulator::rule_ended_alt(std::size_t alt, std::size_t failed_at, antlr4::TokenStream* input,
                                              std::size_t decision, antlr4::ParserRuleContext* outer_context,
                                              std::size_t start_index) {
    const std::size_t without = predict_without(failed_at, input, decision, outer_context, start_index);
    return without != antlr4::atn::ATN::INVALID_ALT_NUMBER ? without : alt;
}

}  // namespace zarnu_antlr
