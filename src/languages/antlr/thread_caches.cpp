#include "languages/antlr/thread_caches.hpp"

#include "atn/DecisionState.h"

namespace zarnu_antlr {

DfaCache::DfaCache(const antlr4::atn::ATN& atn) : atn_(atn) { reset(); }

std::size_t DfaCache::state_count() const noexcept {
    std::size_t n = 0;
    for (const auto& dfa : decisions_) n += dfa.states.size();
    return n;
}

void DfaCache::reset() {
    decisions_.clear();
    const std::size_t count = atn_.getNumberOfDecisions();
    decisions_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) decisions_.emplace_back(atn_.getDecisionState(i), i);
    contexts_ = std::make_unique<antlr4::atn::PredictionContextCache>();
    costs_.clear();
}

DfaCache& ThreadCaches::for_atn(const antlr4::atn::ATN& atn) {
    auto& slot = caches_[&atn];
    if (!slot) slot = std::make_unique<DfaCache>(atn);
    return *slot;
}

ThreadCaches& this_thread_caches() {
    thread_local ThreadCaches caches;
    return caches;
}

}  // namespace zarnu_antlr
