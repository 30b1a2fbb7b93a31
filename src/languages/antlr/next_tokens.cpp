#include "languages/antlr/next_tokens.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Token.h"
#include "atn/RuleStartState.h"
#include "atn/RuleTransition.h"
#include "atn/Transition.h"

namespace zarnu_antlr {

namespace {

using antlr4::Token;
using antlr4::atn::ATNState;
using antlr4::atn::Transition;
using antlr4::misc::IntervalSet;

class NextTokens {
public:
    explicit NextTokens(const antlr4::atn::ATN& atn)
        : atn_(atn), states_(atn.states.size()), rules_(atn.ruleToStartState.size()) {}

    const IntervalSet& at(ATNState* state) {
        std::optional<IntervalSet>& slot = states_[state->stateNumber];
        if (!slot) slot = walk(state);
        return *slot;
    }

private:
    // The first tokens of a rule (without EPSILON), and whether it may
    // match nothing.
    struct First {
        IntervalSet tokens;
        bool empty = false;
        bool busy = false;
        bool known = false;
    };

    // A call of a rule on the way to its own first token is left
    // recursion, which the tool rewrites into loops: such a call adds
    // nothing, as it adds nothing to the runtime's walk either.
    const First& first(std::size_t rule) {
        First& f = rules_[rule];
        if (!f.known && !f.busy) {
            f.busy = true;
            IntervalSet tokens = walk(atn_.ruleToStartState[rule]);
            First& done = rules_[rule];
            done.empty = tokens.contains(Token::EPSILON);
            tokens.remove(Token::EPSILON);
            done.tokens = std::move(tokens);
            done.busy = false;
            done.known = true;
        }
        return rules_[rule];
    }

    // The tokens reachable from `from` without matching one, a called rule
    // contributing its first tokens and, where it may match nothing, what
    // follows the call; EPSILON where the rule's end is reachable so.
    IntervalSet walk(ATNState* from) {
        IntervalSet look;
        std::vector<ATNState*> todo{from};
        std::vector<bool> seen(atn_.states.size());
        while (!todo.empty()) {
            ATNState* s = todo.back();
            todo.pop_back();
            if (seen[s->stateNumber]) continue;
            seen[s->stateNumber] = true;
            if (s->getStateType() == ATNState::RULE_STOP) {
                look.add(Token::EPSILON);
                continue;
            }
            for (const Transition* t : s->transitions) {
                switch (t->getSerializationType()) {
                    case Transition::RULE: {
                        const auto* call = static_cast<const antlr4::atn::RuleTransition*>(t);
                        const First& f = first(call->target->ruleIndex);
                        if (!f.known) break;
                        look.addAll(f.tokens);
                        if (f.empty) todo.push_back(call->followState);
                        break;
                    }
                    case Transition::WILDCARD:
                        look.addAll(IntervalSet::of(Token::MIN_USER_TOKEN_TYPE, static_cast<ssize_t>(atn_.maxTokenType)));
                        break;
                    case Transition::NOT_SET:
                        if (!t->label().isEmpty()) {
                            look.addAll(t->label().complement(
                                IntervalSet::of(Token::MIN_USER_TOKEN_TYPE, static_cast<ssize_t>(atn_.maxTokenType))));
                        }
                        break;
                    default:
                        // Predicates are seen through, as the runtime's
                        // next tokens see through them.
                        if (t->isEpsilon()) {
                            todo.push_back(t->target);
                        } else {
                            look.addAll(t->label());
                        }
                }
            }
        }
        return look;
    }

    const antlr4::atn::ATN& atn_;
    std::vector<std::optional<IntervalSet>> states_;
    std::vector<First> rules_;
};

}  // namespace

const IntervalSet& next_tokens(const antlr4::atn::ATN& atn, ATNState* state) {
    thread_local std::unordered_map<const antlr4::atn::ATN*, std::unique_ptr<NextTokens>> tables;
    std::unique_ptr<NextTokens>& table = tables[&atn];
    if (!table) table = std::make_unique<NextTokens>(atn);
    return table->at(state);
}

}  // namespace zarnu_antlr
