#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "atn/LexerATNSimulator.h"
#include "atn/LexerActionExecutor.h"
#include "atn/PredictionContext.h"
#include "languages/antlr/parse_budget.hpp"

namespace zarnu_antlr {

// The work a lexer may do for one token: the configurations of the DFA
// state each character after the first leads to, whether the state was
// cached or had to be computed, so a text costs the same on every thread and
// after any earlier text. (The first character's state holds every rule of
// the mode that can start with it.) Configurations grow with the nesting of
// recursive rules, and the runtime's time with them, faster than linearly.
struct LexerWorkLimit {
    std::size_t configs_per_char = std::numeric_limits<std::size_t>::max();
};

// What a lexer's tokens needed, for calibrating the limit: the most
// configurations of one character's state after a token's first.
struct LexerWork {
    std::size_t most_configs = 0;
};

// Drops configurations from the set a lexer reaches on a character, before
// the set becomes a DFA state. The result may depend on the set alone: the
// state is cached for every later text.
class LexerReachFilter {
public:
    virtual ~LexerReachFilter() = default;
    // The configurations of `reach` to keep, in order; null to keep them all.
    virtual std::unique_ptr<antlr4::atn::ATNConfigSet> filter(const antlr4::atn::ATNConfigSet& reach) const = 0;
};

// Thrown by the lexer once a token goes over its work limit. Not a
// recognition error: no lexer recovers from it, lexing ends.
class LexerStopped final : public std::runtime_error {
public:
    explicit LexerStopped(const std::string& reason) : std::runtime_error(reason) {}
};

// The lexer's simulator, with its DFA lookups likewise without the
// process-wide lock (its cache too belongs to one thread), the work of each
// token counted against a limit, and an optional filter of reached sets
// (static data, not owned).
class ThreadLexerSimulator final : public antlr4::atn::LexerATNSimulator {
public:
    ThreadLexerSimulator(antlr4::Lexer* lexer, const antlr4::atn::ATN& atn, std::vector<antlr4::dfa::DFA>& dfa,
                         antlr4::atn::PredictionContextCache& contexts, LexerWorkLimit limit = {},
                         const LexerReachFilter* filter = nullptr)
        : antlr4::atn::LexerATNSimulator(lexer, atn, dfa, contexts), limit_(limit), filter_(filter) {}

    std::size_t match(antlr4::CharStream* input, std::size_t mode) override;

    const LexerWorkLimit& work_limit() const noexcept { return limit_; }
    const LexerReachFilter* reach_filter() const noexcept { return filter_; }
    const LexerWork& work() const noexcept { return spent_; }
    // Checked every so many tokens while set; not owned.
    void set_memory(const MemoryWatch* memory) noexcept { memory_ = memory; }

protected:
    antlr4::dfa::DFAState* getExistingTargetState(antlr4::dfa::DFAState* s, std::size_t t) override;
    // The runtime's additions to the cache, without the process-wide lock.
    using antlr4::atn::LexerATNSimulator::addDFAEdge;
    void addDFAEdge(antlr4::dfa::DFAState* from, std::size_t t, antlr4::dfa::DFAState* to) override;
    antlr4::dfa::DFAState* addDFAState(antlr4::atn::ATNConfigSet* configs) override;
    antlr4::dfa::DFAState* computeTargetState(antlr4::CharStream* input, antlr4::dfa::DFAState* s,
                                              std::size_t t) override;
    // The runtime's acceptance of a token, running its actions (a channel,
    // a mode, a type) without the std::function and the dynamic cast per
    // action that the runtime's executor spends on every token.
    void accept(antlr4::CharStream* input, const Ref<antlr4::atn::LexerActionExecutor>& executor,
                std::size_t start_index, std::size_t index, std::size_t line, std::size_t column) override;

private:
    // Counts the work of reaching `target`; throws LexerStopped past the
    // limit.
    void spend(const antlr4::dfa::DFAState* target);

    LexerWorkLimit limit_;
    const LexerReachFilter* filter_;
    LexerWork spent_;
    std::size_t steps_ = 0;  // characters the current token examined
    const MemoryWatch* memory_ = nullptr;
    std::size_t tokens_ = 0;
};

}  // namespace zarnu_antlr
