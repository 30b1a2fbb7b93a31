#include "languages/tree_sitter/memory.hpp"

#include <malloc.h>
#include <tree_sitter/api.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>

#include "core/memory_budget.hpp"

namespace zarnu_tree_sitter::memory {

namespace {

thread_local ParseBudget* t_budget = nullptr;
// Every byte the runtime asked for on this thread: a measure of its work
// that is the same whatever the allocator gives back.
thread_local std::uint64_t t_requested = 0;

// Whether the allocator in use keeps per-thread totals (the same on every
// thread): then a parse's budget reads those before and during the parse,
// and allocations cost nothing extra. Elsewhere the allocator functions
// measure every block themselves.
bool allocator_keeps_totals() noexcept {
    static const bool keeps = zarnu_core::memory::thread_holdings().has_value();
    return keeps;
}

std::int64_t usable(void* p) noexcept { return p ? static_cast<std::int64_t>(malloc_usable_size(p)) : 0; }

// Adds what the block at `p` holds now, less `before`, to the budget of the
// parse under way, if any: outside a parse nothing is measured.
void account(void* p, std::int64_t before = 0) noexcept {
    if (t_budget != nullptr) ParseBudget::count(usable(p) - before);
}

// The runtime is C built with exception tables, so this unwinds through it;
// an allocation that failed changed nothing it holds.
[[noreturn]] void fail() { throw std::bad_alloc(); }

void* ts_budget_malloc(std::size_t size) {
    t_requested += size;
    void* p = std::malloc(size);
    if (p == nullptr && size > 0) fail();
    account(p);
    return p;
}

void* ts_budget_calloc(std::size_t n, std::size_t size) {
    t_requested += n * size;
    void* p = std::calloc(n, size);
    if (p == nullptr && n > 0 && size > 0) fail();
    account(p);
    return p;
}

void* ts_budget_realloc(void* old, std::size_t size) {
    t_requested += size;
    const std::int64_t before = t_budget != nullptr ? usable(old) : 0;
    void* p = std::realloc(old, size);
    if (p == nullptr && size > 0) fail();
    account(p, before);
    return p;
}

void ts_budget_free(void* p) {
    if (t_budget != nullptr) ParseBudget::count(-usable(p));
    std::free(p);
}

// The same without measuring: the allocator's totals do it.
void* ts_plain_malloc(std::size_t size) {
    t_requested += size;
    void* p = std::malloc(size);
    if (p == nullptr && size > 0) fail();
    return p;
}

void* ts_plain_calloc(std::size_t n, std::size_t size) {
    t_requested += n * size;
    void* p = std::calloc(n, size);
    if (p == nullptr && n > 0 && size > 0) fail();
    return p;
}

void* ts_plain_realloc(void* old, std::size_t size) {
    t_requested += size;
    void* p = std::realloc(old, size);
    if (p == nullptr && size > 0) fail();
    return p;
}

void ts_plain_free(void* p) { std::free(p); }

}  // namespace

std::uint64_t requested_bytes() noexcept { return t_requested; }

void ParseBudget::count(std::int64_t bytes) noexcept {
    if (t_budget != nullptr) t_budget->used_ += bytes;
}

bool ParseBudget::exceeded() const noexcept {
    const auto held = zarnu_core::memory::thread_holdings();
    const std::int64_t used = held ? *held - start_ : used_;
    return used > limit_;
}

void install_allocator() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (allocator_keeps_totals()) {
            ts_set_allocator(ts_plain_malloc, ts_plain_calloc, ts_plain_realloc, ts_plain_free);
        } else {
            ts_set_allocator(ts_budget_malloc, ts_budget_calloc, ts_budget_realloc, ts_budget_free);
        }
    });
}

std::size_t default_parse_budget() { return zarnu_core::memory::default_parse_budget(); }

ParseBudget::ParseBudget(std::size_t limit) noexcept
    : limit_(static_cast<std::int64_t>(std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max()))),
      outer_(t_budget) {
    if (const auto held = zarnu_core::memory::thread_holdings()) start_ = *held;
    t_budget = this;
}

ParseBudget::~ParseBudget() { t_budget = outer_; }

}  // namespace zarnu_tree_sitter::memory
