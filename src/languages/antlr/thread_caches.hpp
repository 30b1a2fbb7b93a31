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
#include "languages/antlr/address_table.hpp"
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

    // Different for every cache, and again each time it is emptied: what
    // a thread copied of its states is void once this changes.
    std::uint64_t generation() const noexcept { return generation_.load(std::memory_order_acquire); }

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
    std::atomic<std::uint64_t> generation_{0};
};

// What one thread found in a parser's shared cache: the look-ahead steps
// (by the state they start from and the token, or the jump key) and the
// decisions' start states, with what computing each cost. The thread looks
// them up here again without the decision's lock, which every thread
// would otherwise take and release (one shared cache line) on every step
// of every prediction. Nothing here goes stale while the cache keeps its
// generation: a cached state's steps and a decision's start states are
// never changed or removed, and a step computed on two threads finds the
// same state and cost. Only what was found is kept: a step missing here
// may have been added since, and is looked for in the cache.
class DfaCacheView {
public:
    struct Found {
        antlr4::dfa::DFAState* target = nullptr;
        // What computing it cost, when the look-up charged cached steps
        // (`charged`); else nothing was read.
        std::uint64_t closures = 0;
        bool charged = false;
    };

    // Empties the view unless it was filled from `cache` as it is now.
    void follow(const DfaCache& cache) {
        if (generation_ == cache.generation()) return;
        steps_ = {};
        starts_ = {};
        generation_ = cache.generation();
    }

    const Found* step(const antlr4::dfa::DFAState* from, std::size_t key) const {
        return steps_.find({reinterpret_cast<std::uintptr_t>(from), key});
    }
    void keep_step(const antlr4::dfa::DFAState* from, std::size_t key, const Found& found) {
        *steps_.insert({reinterpret_cast<std::uintptr_t>(from), key}).first = found;
    }
    const Found* start(std::size_t decision, int precedence) const { return starts_.find(start_key(decision, precedence)); }
    void keep_start(std::size_t decision, int precedence, const Found& found) {
        *starts_.insert(start_key(decision, precedence)).first = found;
    }

private:
    // Never the empty key: the decision counts from 1.
    static AddressKey start_key(std::size_t decision, int precedence) {
        return {decision + 1, static_cast<std::size_t>(static_cast<std::uint32_t>(precedence))};
    }
    std::uint64_t generation_ = 0;  // none: caches count from 1
    AddressTable<AddressKey, Found, AddressKeyHash> steps_;
    AddressTable<AddressKey, Found, AddressKeyHash> starts_;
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
    // This thread's view of the parser's cache of `atn` (see DfaCacheView);
    // its user makes it follow the cache it reads.
    DfaCacheView& view(const antlr4::atn::ATN& atn) { return views_[&atn]; }

private:
    std::unordered_map<const antlr4::atn::ATN*, std::shared_ptr<DfaCache>> caches_;
    std::unordered_map<const antlr4::atn::ATN*, DfaCacheView> views_;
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
