#include "languages/antlr/lexer_simulator.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

#include "atn/ATNConfigSet.h"
#include "atn/LexerATNConfig.h"
#include "atn/LexerAction.h"
#include "atn/OrderedATNConfigSet.h"
#include "atn/RuleStopState.h"
#include "dfa/DFA.h"
#include "dfa/DFAState.h"
#include "languages/antlr/char_stream.hpp"

namespace zarnu_antlr {

std::size_t ThreadLexerSimulator::match(antlr4::CharStream* input, std::size_t mode) {
    steps_ = 0;
    if (memory_ != nullptr && ++tokens_ % 1024 == 0) memory_->check();
    // The runtime's match, but for the std::function that releases the
    // mark. Its reset of the last accepted place clears the place's state,
    // which is all that is read of it until a state is accepted again:
    // capturing no state does the same.
    ++match_calls;
    _mode = mode;
    const StreamMark mark(input);
    _startIndex = input->index();
    captureSimState(input, nullptr);
    antlr4::dfa::DFA& dfa = _decisionToDFA[mode];
    if (dfa.s0 == nullptr) return matchATN(input);
    return execATN(input, dfa.s0);
}

void ThreadLexerSimulator::spend(const antlr4::dfa::DFAState* target) {
    if (target == ERROR.get() || ++steps_ == 1) return;
    const std::size_t configs = target->configs->size();
    if (configs > spent_.most_configs) spent_.most_configs = configs;
    if (configs <= limit_.configs_per_char) return;
    throw LexerStopped("lexer work above " + std::to_string(limit_.configs_per_char) +
                       " configurations per character at line " + std::to_string(getLine()) + ":" +
                       std::to_string(getCharPositionInLine()));
}

antlr4::dfa::DFAState* ThreadLexerSimulator::getExistingTargetState(antlr4::dfa::DFAState* s, std::size_t t) {
    if (t > MAX_DFA_EDGE) return nullptr;
    const auto it = s->edges.find(t - MIN_DFA_EDGE);
    if (it == s->edges.end()) return nullptr;
    spend(it->second);
    return it->second;
}

void ThreadLexerSimulator::addDFAEdge(antlr4::dfa::DFAState* from, std::size_t t, antlr4::dfa::DFAState* to) {
    if (t > MAX_DFA_EDGE) return;
    from->edges[t - MIN_DFA_EDGE] = to;
}

antlr4::dfa::DFAState* ThreadLexerSimulator::addDFAState(antlr4::atn::ATNConfigSet* configs) {
    auto proposed = std::make_unique<antlr4::dfa::DFAState>(std::unique_ptr<antlr4::atn::ATNConfigSet>(configs));
    // The first configuration that ends a rule decides the token.
    for (const auto& c : configs->configs) {
        if (dynamic_cast<const antlr4::atn::RuleStopState*>(c->state) == nullptr) continue;
        proposed->isAcceptState = true;
        proposed->lexerActionExecutor =
            std::static_pointer_cast<antlr4::atn::LexerATNConfig>(c)->getLexerActionExecutor();
        proposed->prediction = atn.ruleToTokenType[c->state->ruleIndex];
        break;
    }
    antlr4::dfa::DFA& dfa = _decisionToDFA[_mode];
    const auto existing = dfa.states.find(proposed.get());
    if (existing != dfa.states.end()) return *existing;
    proposed->stateNumber = static_cast<int>(dfa.states.size());
    proposed->configs->setReadonly(true);
    return *dfa.states.insert(proposed.release()).first;
}

namespace {

// An executor's actions, when none depends on the input's position (the
// runtime's executor seeks around those, and runs an indexed custom action
// at its own place): they then run in order, each on its own. Null for an
// executor with such an action. Kept per thread, by executor (which the
// entry keeps alive, so the key is never another's), as the executors are
// the lexer's cached states', which belong to the thread; forgotten past a
// bound, should caches be emptied and filled again many times.
const std::vector<Ref<antlr4::atn::LexerAction>>* plain_actions(
    const Ref<antlr4::atn::LexerActionExecutor>& executor) {
    struct Entry {
        Ref<antlr4::atn::LexerActionExecutor> executor;
        bool plain = true;
        std::vector<Ref<antlr4::atn::LexerAction>> actions;
    };
    thread_local std::unordered_map<const antlr4::atn::LexerActionExecutor*, Entry> known;
    const auto found = known.find(executor.get());
    if (found != known.end()) return found->second.plain ? &found->second.actions : nullptr;
    constexpr std::size_t kMaxKnown = 4096;
    if (known.size() >= kMaxKnown) known.clear();
    Entry entry{executor, true, executor->getLexerActions()};
    for (const auto& action : entry.actions) {
        if (action->isPositionDependent()) entry.plain = false;
    }
    const Entry& kept = known.emplace(executor.get(), std::move(entry)).first->second;
    return kept.plain ? &kept.actions : nullptr;
}

}  // namespace

void ThreadLexerSimulator::accept(antlr4::CharStream* input, const Ref<antlr4::atn::LexerActionExecutor>& executor,
                                  std::size_t start_index, std::size_t index, std::size_t line, std::size_t column) {
    const std::vector<Ref<antlr4::atn::LexerAction>>* actions =
        executor != nullptr && _recog != nullptr ? plain_actions(executor) : nullptr;
    if (actions == nullptr) {
        antlr4::atn::LexerATNSimulator::accept(input, executor, start_index, index, line, column);
        return;
    }
    input->seek(index);
    _line = line;
    _charPositionInLine = column;
    for (const auto& action : *actions) action->execute(_recog);
}

antlr4::dfa::DFAState* ThreadLexerSimulator::computeTargetState(antlr4::CharStream* input, antlr4::dfa::DFAState* s,
                                                                std::size_t t) {
    if (filter_ == nullptr) {
        antlr4::dfa::DFAState* target = antlr4::atn::LexerATNSimulator::computeTargetState(input, s, t);
        spend(target);
        return target;
    }
    // The runtime's step with the filter between the reached set and the
    // state made of it.
    auto reach = std::make_unique<antlr4::atn::OrderedATNConfigSet>();
    getReachableConfigSet(input, s->configs.get(), reach.get(), t);
    std::unique_ptr<antlr4::atn::ATNConfigSet> kept = filter_->filter(*reach);
    std::unique_ptr<antlr4::atn::ATNConfigSet> configs = kept ? std::move(kept) : std::move(reach);
    if (configs->isEmpty()) {
        if (!configs->hasSemanticContext) addDFAEdge(s, t, ERROR.get());
        return ERROR.get();
    }
    // The new state owns the set.
    antlr4::dfa::DFAState* target = addDFAEdge(s, t, configs.release());
    spend(target);
    return target;
}

}  // namespace zarnu_antlr
