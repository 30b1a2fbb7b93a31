#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "atn/ATN.h"
#include "atn/PredictionContext.h"
#include "dfa/DFA.h"
#include "languages/antlr/prediction_costs.hpp"

namespace zarnu_antlr {

// The DFA cache of one grammar's lexer or parser: one DFA per decision, the
// prediction contexts they share and what the parser's cached steps cost.
class DfaCache {
public:
    explicit DfaCache(const antlr4::atn::ATN& atn);

    std::vector<antlr4::dfa::DFA>& decisions() noexcept { return decisions_; }
    antlr4::atn::PredictionContextCache& contexts() noexcept { return *contexts_; }
    PredictionCosts& costs() noexcept { return costs_; }

    // DFA states over all decisions.
    std::size_t state_count() const noexcept;
    // Back to empty. No simulator may be using the cache.
    void reset();

private:
    const antlr4::atn::ATN& atn_;
    std::vector<antlr4::dfa::DFA> decisions_;
    std::unique_ptr<antlr4::atn::PredictionContextCache> contexts_;
    PredictionCosts costs_;
};

// One thread's DFA caches, one per ATN. Parsers of the same grammar on the
// thread share them, so each file reuses the work of the earlier ones.
class ThreadCaches {
public:
    DfaCache& for_atn(const antlr4::atn::ATN& atn);

private:
    std::unordered_map<const antlr4::atn::ATN*, std::unique_ptr<DfaCache>> caches_;
};

// The calling thread's caches.
ThreadCaches& this_thread_caches();

}  // namespace zarnu_antlr
