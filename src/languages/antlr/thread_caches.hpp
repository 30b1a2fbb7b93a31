#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <shared_mutex>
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
// A parser's cache serves every thread (see ThreadCaches): each decision
// has a lock, held shared to read the decision's states, edges and costs
// and exclusively to add to them; its states never change once added. A
// lexer's cache belongs to one thread and takes no locks.
class DfaCache {
public:
    explicit DfaCache(const antlr4::atn::ATN& atn);

    std::vector<antlr4::dfa::DFA>& decisions() noexcept { return decisions_; }
    antlr4::atn::PredictionContextCache& contexts() noexcept { return *contexts_; }
    // What the cached steps of `decision` cost.
    PredictionCosts& costs(std::size_t decision) noexcept { return slots_[decision].costs; }
    std::shared_mutex& guard(std::size_t decision) noexcept { return slots_[decision].guard; }

    // DFA states over all decisions.
    std::size_t state_count();
    // Back to the start: the seed of the ATN (see add_dfa_seeds) where there
    // is one, else empty. No simulator may be using the cache.
    void reset();
    // Back to empty. No simulator may be using the cache.
    void clear();
    // Reads the seed's states of `decision` on its first use, before any
    // prediction there. A lexer's are read at once.
    void prepare(std::size_t decision) {
        if (decision < decisions_.size() && slots_[decision].pending.load(std::memory_order_acquire)) load(decision);
    }

    // Reads the configurations of `state` of `decision` where the seed's
    // state holds none yet (see read_configs), before they are read.
    void complete(std::size_t decision, antlr4::dfa::DFAState* state);

private:
    void load(std::size_t decision);

    struct Slot {
        std::shared_mutex guard;
        std::atomic<bool> pending{false};  // the seed's section not read yet
        PredictionCosts costs;
    };

    const antlr4::atn::ATN& atn_;
    std::string_view seed_;
    std::vector<std::string_view> sections_;  // of the seed, by decision
    std::vector<antlr4::dfa::DFA> decisions_;
    std::unique_ptr<Slot[]> slots_;
    std::unique_ptr<antlr4::atn::PredictionContextCache> contexts_;
};

// The DFA caches a thread uses, one per ATN. A lexer's is the thread's
// own. A parser's is the process's current one for that grammar, which all
// threads fill and read, so no thread computes again what another already
// did; the thread holds on to it until it asks again. A cache past its
// size is not emptied under its readers but replaced: the next to ask gets
// a new one, and the old one goes with the last thread holding it.
class ThreadCaches {
public:
    DfaCache& for_atn(const antlr4::atn::ATN& atn);
    // A parser's cache, replaced first when it holds more than `max_states`
    // states.
    DfaCache& for_atn(const antlr4::atn::ATN& atn, std::size_t max_states);
    // f(atn, cache) for every cache this thread holds.
    template <class F>
    void each(F&& f) {
        for (auto& [atn, cache] : caches_) f(*atn, *cache);
    }

private:
    std::unordered_map<const antlr4::atn::ATN*, std::shared_ptr<DfaCache>> caches_;
};

// The calling thread's caches.
ThreadCaches& this_thread_caches();

// Every parser's cache starts again from the seeds: the next thread to ask
// gets a new one (see ThreadCaches).
void renew_shared_caches();

// Snapshots of DFA caches (save_dfa_cache), each preceded by its size as
// eight little-endian bytes, that caches made from now on start from: each
// cache takes the one written for its ATN. The bytes must outlive the
// process's caches. Call before other threads make caches; the parsers'
// caches made before start again (renew_shared_caches).
void add_dfa_seeds(std::string_view bundle);

}  // namespace zarnu_antlr
