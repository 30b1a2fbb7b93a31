#include "languages/antlr/bracket_depth.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

#include "atn/ATNState.h"
#include "atn/RuleStartState.h"
#include "atn/RuleTransition.h"
#include "atn/Transition.h"

namespace zarnu_antlr {

namespace {

using antlr4::atn::ATNState;
using antlr4::atn::Transition;

constexpr std::size_t kUnreachable = std::numeric_limits<std::size_t>::max();

bool contains(const std::vector<std::size_t>& types, std::size_t type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// What a transition matches, as far as brackets go.
enum class Match {
    kEpsilon,
    kCall,
    kOpen,        // opening brackets only
    kClose,       // closing brackets only
    kOther,       // no bracket (EOF counts as other)
    kOpenAmong,   // an opening bracket among other tokens
    kCloseAmong,  // a closing bracket, no opening one, among other tokens
};

Match match_of(const Transition* t, const std::vector<std::size_t>& open, const std::vector<std::size_t>& close,
               std::size_t max_type) {
    if (t->getSerializationType() == Transition::RULE) return Match::kCall;
    if (t->isEpsilon()) return Match::kEpsilon;
    bool opens = false, closes = false, other = t->matches(antlr4::Token::EOF, 1, max_type);
    for (std::size_t type = 1; type <= max_type; ++type) {
        if (!t->matches(type, 1, max_type)) continue;
        if (contains(open, type)) {
            opens = true;
        } else if (contains(close, type)) {
            closes = true;
        } else {
            other = true;
        }
    }
    if (opens) return closes || other ? Match::kOpenAmong : Match::kOpen;
    if (closes) return other ? Match::kCloseAmong : Match::kClose;
    return Match::kOther;
}

// A few items for each ATN state, by state number (an ATN holds its states
// at their numbers), kept in one block: the analyses below run at every
// start, over thousands of states.
template <class T>
class PerState {
public:
    // Starts the items of the next state number.
    void next_state() { first_.push_back(items_.size()); }
    void add(const T& item) { items_.push_back(item); }
    std::span<const T> operator[](std::size_t state) const {
        const std::size_t end = state + 1 < first_.size() ? first_[state + 1] : items_.size();
        return {items_.data() + first_[state], end - first_[state]};
    }
    std::size_t size() const noexcept { return first_.size(); }

private:
    std::vector<std::size_t> first_;
    std::vector<T> items_;
};

// Match of every transition, by state number and transition index; none
// for rule stop states, whose edges lead back to every caller and are never
// walked (a call is passed over whole instead).
using Matches = PerState<Match>;

Matches transition_matches(const antlr4::atn::ATN& atn, const std::vector<std::size_t>& open,
                           const std::vector<std::size_t>& close) {
    Matches matches;
    for (ATNState* s : atn.states) {
        matches.next_state();
        if (s == nullptr || s->getStateType() == ATNState::RULE_STOP) continue;
        for (const Transition* t : s->transitions) matches.add(match_of(t, open, close, atn.maxTokenType));
    }
    return matches;
}

// One transition as the walk for the rule levels between brackets sees it:
// any transition that may match an opening bracket opens one, one that
// matches only closing brackets ends the path, any other goes on.
struct Step {
    enum Kind { kPass, kCall, kOpen, kClose } kind = kPass;
    const ATNState* target = nullptr;
    const ATNState* follow = nullptr;  // after a call
};

Step step_of(const Transition* t, Match match) {
    Step step;
    step.target = t->target;
    switch (match) {
        case Match::kCall:
            step.kind = Step::kCall;
            step.follow = static_cast<const antlr4::atn::RuleTransition*>(t)->followState;
            break;
        case Match::kOpen:
        case Match::kOpenAmong: step.kind = Step::kOpen; break;
        case Match::kClose: step.kind = Step::kClose; break;
        default: break;
    }
    return step;
}

// Marks over a fixed range that are cleared in time proportional to those
// set: the walks below start afresh hundreds of times over a large range.
class Marks {
public:
    explicit Marks(std::size_t size) : marked_(size) {}
    // True when `i` was not marked yet.
    bool mark(std::size_t i) {
        if (marked_[i]) return false;
        marked_[i] = 1;
        set_.push_back(i);
        return true;
    }
    void clear() {
        for (const std::size_t i : set_) marked_[i] = 0;
        set_.clear();
    }

private:
    std::vector<char> marked_;
    std::vector<std::size_t> set_;
};

std::size_t after_call(std::size_t cost) { return cost == kUnreachable ? cost : cost + 1; }

std::size_t fewest_rules_per_bracket(const antlr4::atn::ATN& atn, const Matches& matches) {
    PerState<Step> steps;
    std::vector<char> stop(atn.states.size());
    for (ATNState* s : atn.states) {
        steps.next_state();
        if (s == nullptr) continue;
        if (s->getStateType() == ATNState::RULE_STOP) {
            stop[s->stateNumber] = 1;
            continue;
        }
        const std::span<const Match> match = matches[s->stateNumber];
        for (std::size_t i = 0; i < s->transitions.size(); ++i) steps.add(step_of(s->transitions[i], match[i]));
    }

    // cost[s]: the fewest rule levels below the rule of s at which a path
    // from s reaches an opening bracket, never leaving that rule.
    // Transitions mostly lead to higher state numbers: walked from the last
    // state back, a pass takes in most of what the states after it learnt.
    // Any order reaches the same costs.
    std::vector<std::size_t> cost(atn.states.size(), kUnreachable);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t s = steps.size(); s-- > 0;) {
            std::size_t best = cost[s];
            for (const Step& step : steps[s]) {
                switch (step.kind) {
                    case Step::kOpen: best = 0; break;
                    case Step::kClose: break;
                    case Step::kPass: best = std::min(best, cost[step.target->stateNumber]); break;
                    case Step::kCall:
                        best = std::min({best, after_call(cost[step.target->stateNumber]),
                                         cost[step.follow->stateNumber]});
                        break;
                }
            }
            if (best < cost[s]) {
                cost[s] = best;
                changed = true;
            }
        }
    }

    std::size_t fewest = kUnreachable;
    Marks seen(atn.states.size());
    for (std::size_t s = 0; s < steps.size(); ++s) {
        for (const Step& first : steps[s]) {
            if (first.kind != Step::kOpen) continue;
            fewest = std::min(fewest, cost[first.target->stateNumber]);
            // The rule must close what it opened before it ends.
            seen.clear();
            std::vector<const ATNState*> todo{first.target};
            while (!todo.empty()) {
                const ATNState* at = todo.back();
                todo.pop_back();
                if (!seen.mark(at->stateNumber)) continue;
                if (stop[at->stateNumber]) return 0;
                for (const Step& step : steps[at->stateNumber]) {
                    if (step.kind == Step::kPass || step.kind == Step::kOpen) todo.push_back(step.target);
                    if (step.kind == Step::kCall) todo.push_back(step.follow);
                }
            }
        }
    }
    return fewest == kUnreachable ? 0 : fewest;
}

// Deeper nesting within one rule than this is taken as a loop that opens
// brackets without closing them.
constexpr std::size_t kMaxRuleBrackets = 8;

// Walks rule paths from `from` at bracket depth `depth` (within the rule,
// calls passed over whole), calling `called(rule)` for each call and
// `closed(target)` for a closing bracket at depth 0, which ends its path;
// false when a path ends the rule at another depth than `rule_end_depth`,
// closes below depth 0 or nests too deep, or meets a transition that
// matches brackets among other tokens.
// `seen` spans the ATN's states times kMaxRuleBrackets + 1.
template <class Called, class Closed>
bool walk_rule(const Matches& matches, Marks& seen, ATNState* from, std::size_t depth, std::size_t rule_end_depth,
               const Called& called, const Closed& closed) {
    seen.clear();
    std::vector<std::pair<ATNState*, std::size_t>> todo{{from, depth}};
    while (!todo.empty()) {
        const auto [at, d] = todo.back();
        todo.pop_back();
        if (!seen.mark(at->stateNumber * (kMaxRuleBrackets + 1) + d)) continue;
        if (at->getStateType() == ATNState::RULE_STOP) {
            if (d != rule_end_depth) return false;
            continue;
        }
        for (std::size_t i = 0; i < at->transitions.size(); ++i) {
            const Transition* t = at->transitions[i];
            switch (matches[at->stateNumber][i]) {
                case Match::kOpenAmong:
                case Match::kCloseAmong: return false;
                case Match::kCall:
                    called(t->target->ruleIndex);
                    todo.emplace_back(static_cast<const antlr4::atn::RuleTransition*>(t)->followState, d);
                    break;
                case Match::kOpen:
                    if (d == kMaxRuleBrackets) return false;
                    todo.emplace_back(t->target, d + 1);
                    break;
                case Match::kClose:
                    if (d == 0) {
                        if (!closed(t->target)) return false;
                    } else {
                        todo.emplace_back(t->target, d - 1);
                    }
                    break;
                case Match::kEpsilon:
                case Match::kOther: todo.emplace_back(t->target, d); break;
            }
        }
    }
    return true;
}

std::vector<std::vector<ATNState*>> bracket_region_ends(const antlr4::atn::ATN& atn, const Matches& matches) {
    // A rule is balanced when every path through it closes what it opens
    // and nothing more, and so is every rule it calls.
    const std::size_t rules = atn.ruleToStartState.size();
    std::vector<char> balanced(rules, 1);
    std::vector<std::vector<std::size_t>> callers(rules);
    Marks seen(atn.states.size() * (kMaxRuleBrackets + 1));
    for (std::size_t r = 0; r < rules; ++r) {
        const bool own = walk_rule(
            matches, seen, atn.ruleToStartState[r], 0, 0, [&](std::size_t callee) { callers[callee].push_back(r); },
            [](ATNState*) { return false; });
        balanced[r] = own;
    }
    std::vector<std::size_t> todo;
    for (std::size_t r = 0; r < rules; ++r) {
        if (!balanced[r]) todo.push_back(r);
    }
    while (!todo.empty()) {
        const std::size_t r = todo.back();
        todo.pop_back();
        for (const std::size_t caller : callers[r]) {
            if (balanced[caller]) {
                balanced[caller] = 0;
                todo.push_back(caller);
            }
        }
    }

    std::vector<std::vector<ATNState*>> ends(atn.states.size());
    for (ATNState* s : atn.states) {
        if (s == nullptr || s->transitions.size() != 1 || matches[s->stateNumber].empty() ||
            matches[s->stateNumber][0] != Match::kOpen) {
            continue;
        }
        std::vector<ATNState*> found;
        bool callees_balanced = true;
        bool calls = false;
        // A path that reaches the rule's end inside the brackets fails the
        // walk (the end depth asked for is never reached there).
        const bool ok = walk_rule(
            matches, seen, s->transitions[0]->target, 0, kMaxRuleBrackets + 1,
            [&](std::size_t callee) {
                calls = true;
                callees_balanced = callees_balanced && balanced[callee];
            },
            [&](ATNState* after) {
                if (std::find(found.begin(), found.end(), after) == found.end()) found.push_back(after);
                return true;
            });
        // Brackets that hold only tokens of their own rule, as the empty
        // parentheses of a getter, are no stretch to pass over: a jump
        // would take `get("/")` for `get()`, and stepping over them costs
        // little.
        if (ok && calls && callees_balanced && !found.empty()) ends[s->stateNumber] = std::move(found);
    }
    return ends;
}

}  // namespace

std::size_t fewest_rules_per_bracket(const antlr4::atn::ATN& atn, const std::vector<std::size_t>& open,
                                     const std::vector<std::size_t>& close) {
    return fewest_rules_per_bracket(atn, transition_matches(atn, open, close));
}

std::vector<std::vector<antlr4::atn::ATNState*>> bracket_region_ends(const antlr4::atn::ATN& atn,
                                                                         const std::vector<std::size_t>& open,
                                                                         const std::vector<std::size_t>& close) {
    return bracket_region_ends(atn, transition_matches(atn, open, close));
}

std::vector<std::int32_t> matching_brackets(TokenView tokens, const Brackets& brackets) {
    if (tokens.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return {};
    std::vector<std::int32_t> match(tokens.size(), -1);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const antlr4::Token* t = tokens[i];
        if (t->getChannel() != antlr4::Token::DEFAULT_CHANNEL) continue;
        const std::size_t type = t->getType();
        if (contains(brackets.open, type)) {
            open.push_back(i);
        } else if (!open.empty() && contains(brackets.close, type)) {
            match[open.back()] = static_cast<std::int32_t>(i);
            open.pop_back();
        }
    }
    return match;
}

BracketNesting bracket_nesting(TokenView tokens, const Brackets& brackets) {
    BracketNesting nesting;
    std::size_t depth = 0;
    for (const antlr4::Token* t : tokens) {
        if (t->getChannel() != antlr4::Token::DEFAULT_CHANNEL) continue;
        const std::size_t type = t->getType();
        if (contains(brackets.open, type)) {
            nesting.deepest = std::max(nesting.deepest, ++depth);
        } else if (contains(brackets.close, type)) {
            if (depth == 0) {
                nesting.pair_up = false;
            } else {
                --depth;
            }
        }
    }
    if (depth != 0) nesting.pair_up = false;
    return nesting;
}

std::size_t rules_for_brackets(std::size_t depth, const Brackets& brackets) {
    if (depth == 0) return 0;
    const std::size_t inner = depth - 1;
    const std::size_t per = brackets.rules_per_level;
    if (per != 0 && inner > (kUnreachable - 1) / per) return kUnreachable;
    return 1 + inner * per;
}

Brackets grammar_brackets(const antlr4::atn::ATN& atn, std::vector<std::size_t> open, std::vector<std::size_t> close) {
    Brackets b;
    const Matches matches = transition_matches(atn, open, close);
    b.rules_per_level = fewest_rules_per_bracket(atn, matches);
    b.region_ends = bracket_region_ends(atn, matches);
    for (std::size_t i = 0; i < open.size() && i < close.size(); ++i) b.pairs.emplace_back(open[i], close[i]);
    b.open = std::move(open);
    b.close = std::move(close);
    return b;
}

}  // namespace zarnu_antlr
