#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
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
    // Back to the start: the seed of the ATN (see add_dfa_seeds) where there
    // is one, else empty. No simulator may be using the cache.
    void reset();
    // Back to empty.
    void clear();
    // Reads the seed's states of `decision` on its first use, before any
    // prediction there. A lexer's are read at once.
    void prepare(std::size_t decision) {
        if (decision < pending_.size() && pending_[decision]) load(decision);
    }

private:
    void load(std::size_t decision);

    const antlr4::atn::ATN& atn_;
    std::string_view seed_;
    std::vector<std::string_view> sections_;  // of the seed, by decision
    std::vector<bool> pending_;               // sections not read yet
    std::vector<antlr4::dfa::DFA> decisions_;
    std::unique_ptr<antlr4::atn::PredictionContextCache> contexts_;
    PredictionCosts costs_;
};

// One thread's DFA caches, one per ATN. Parsers of the same grammar on the
// thread share them, so each file reuses the work of the earlier ones.
class ThreadCaches {
public:
    DfaCache& for_atn(const antlr4::atn::ATN& atn);
    // f(atn, cache) for every cache made so far.
    template <class F>
    void each(F&& f) {
        for (auto& [atn, cache] : caches_) f(*atn, *cache);
    }

private:
    std::unordered_map<const antlr4::atn::ATN*, std::unique_ptr<DfaCache>> caches_;
};

// The calling thread's caches.
ThreadCaches& this_thread_caches();

// Snapshots of DFA caches (save_dfa_cache), each preceded by its size as
// eight little-endian bytes, that caches made from now on start from: each
// cache takes the one written for its ATN. The bytes must outlive the
// process's caches. Call before other threads make caches.
void add_dfa_seeds(std::string_view bundle);

}  // namespace zarnu_antlr
