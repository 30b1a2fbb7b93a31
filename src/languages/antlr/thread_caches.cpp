#include "languages/antlr/thread_caches.hpp"

#include <mutex>
#include <shared_mutex>
#include <vector>

#include "atn/ATNType.h"
#include "atn/DecisionState.h"
#include "languages/antlr/dfa_snapshot.hpp"

namespace zarnu_antlr {

namespace {

std::mutex seeds_mutex;
std::vector<std::string_view> seeds;

// Generations of caches, counted from 1 (see DfaCache::generation).
std::atomic<std::uint64_t> generations{0};

std::string_view seed_for(const antlr4::atn::ATN& atn) {
    {
        const std::lock_guard lock(seeds_mutex);
        if (seeds.empty()) return {};
    }
    const std::uint64_t fingerprint = atn_fingerprint(atn);
    const std::lock_guard lock(seeds_mutex);
    for (const std::string_view seed : seeds) {
        if (snapshot_fingerprint(seed) == fingerprint) return seed;
    }
    return {};
}

}  // namespace

DfaCache::DfaCache(const antlr4::atn::ATN& atn) : atn_(atn), seed_(seed_for(atn)) { reset(); }

std::size_t DfaCache::state_count() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < decisions_.size(); ++i) {
        const std::shared_lock lock(guard(i));
        n += decisions_[i].states.size();
    }
    return n;
}

void DfaCache::clear() {
    // Built aside first: memory running out on the way (this is also called
    // after a parse ran out of it) leaves the old cache whole, never one
    // with fewer decisions than the grammar has.
    const std::size_t count = atn_.getNumberOfDecisions();
    std::vector<antlr4::dfa::DFA> decisions;
    decisions.reserve(count);
    for (std::size_t i = 0; i < count; ++i) decisions.emplace_back(atn_.getDecisionState(i), i);
    auto contexts = std::make_unique<antlr4::atn::PredictionContextCache>();
    auto slots = std::make_unique<Slot[]>(count);
    decisions_.swap(decisions);
    contexts_.swap(contexts);
    slots_.swap(slots);
    generation_.store(generations.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

void DfaCache::reset() {
    clear();
    if (seed_.empty()) return;
    if (sections_.empty() && !read_snapshot_sections(seed_, atn_, sections_)) {
        seed_ = {};
        return;
    }
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        slots_[i].pending.store(!sections_[i].empty(), std::memory_order_relaxed);
    }
    if (atn_.grammarType == antlr4::atn::ATNType::LEXER) {
        for (std::size_t i = 0; i < sections_.size(); ++i) prepare(i);
    }
}

void DfaCache::load(std::size_t decision) {
    const std::unique_lock lock(guard(decision));
    // Another thread may have read it meanwhile.
    if (!slots_[decision].pending.load(std::memory_order_relaxed)) return;
    slots_[decision].pending.store(false, std::memory_order_release);
    // A section is read whole or not at all (a damaged one, or memory
    // running out half-way, leaves the decision empty): a state without its
    // recorded cost would be charged nothing.
    load_dfa_decision(*this, atn_, decision, sections_[decision]);
}

void DfaCache::complete(std::size_t decision, antlr4::dfa::DFAState* state) {
    if (!configs_pending(state)) return;
    const std::unique_lock lock(guard(decision));
    read_configs(state);
}

namespace {

// The current cache of each parser's ATN.
std::mutex shared_caches_mutex;
// Never destroyed: freeing every cached state as the process ends costs a
// short run a twentieth of its time and gives nothing back.
auto& shared_caches = *new std::unordered_map<const antlr4::atn::ATN*, std::shared_ptr<DfaCache>>();

}  // namespace

DfaCache& ThreadCaches::for_atn(const antlr4::atn::ATN& atn) { return for_atn(atn, SIZE_MAX); }

DfaCache& ThreadCaches::for_atn(const antlr4::atn::ATN& atn, std::size_t max_states) {
    auto& slot = caches_[&atn];
    if (atn.grammarType == antlr4::atn::ATNType::LEXER) {
        if (!slot) slot = std::make_shared<DfaCache>(atn);
        return *slot;
    }
    std::shared_ptr<DfaCache> current;
    {
        const std::lock_guard lock(shared_caches_mutex);
        current = shared_caches[&atn];
    }
    if (current && current->state_count() > max_states) {
        // Replaced only if no other thread replaced it meanwhile; made
        // outside the lock (reading the seed's header takes a while).
        auto fresh = std::make_shared<DfaCache>(atn);
        const std::lock_guard lock(shared_caches_mutex);
        auto& now = shared_caches[&atn];
        if (now == current) now = std::move(fresh);
        current = now;
    }
    if (!current) {
        auto fresh = std::make_shared<DfaCache>(atn);
        const std::lock_guard lock(shared_caches_mutex);
        auto& now = shared_caches[&atn];
        if (!now) now = std::move(fresh);
        current = now;
    }
    // The old one may go now, outside the lock.
    slot.swap(current);
    return *slot;
}

ThreadCaches& this_thread_caches() {
    thread_local ThreadCaches caches;
    return caches;
}

void renew_shared_caches() {
    std::unordered_map<const antlr4::atn::ATN*, std::shared_ptr<DfaCache>> old;
    const std::lock_guard lock(shared_caches_mutex);
    old.swap(shared_caches);
}

void add_dfa_seeds(std::string_view bundle) {
    renew_shared_caches();
    const std::lock_guard lock(seeds_mutex);
    while (bundle.size() >= 8) {
        std::uint64_t size = 0;
        for (int i = 0; i < 8; ++i) size |= static_cast<std::uint64_t>(static_cast<unsigned char>(bundle[i])) << (8 * i);
        bundle.remove_prefix(8);
        if (size > bundle.size()) break;
        seeds.push_back(bundle.substr(0, size));
        bundle.remove_prefix(size);
    }
}

}  // namespace zarnu_antlr
