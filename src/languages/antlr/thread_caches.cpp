#include "languages/antlr/thread_caches.hpp"

#include <pthread.h>

#include <exception>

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

namespace {

struct Job {
    const std::function<void()>* task;
    std::exception_ptr error;
};

void* run_job(void* arg) {
    auto* job = static_cast<Job*>(arg);
    try {
        (*job->task)();
    } catch (...) {
        job->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

bool run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& task) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    Job job{&task, nullptr};
    pthread_t thread;
    const bool started =
        pthread_attr_setstacksize(&attr, stack_bytes) == 0 && pthread_create(&thread, &attr, run_job, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started) return false;
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
    return true;
}

}  // namespace zarnu_antlr
