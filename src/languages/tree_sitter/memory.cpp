#include "languages/tree_sitter/memory.hpp"

#include <malloc.h>
#include <sys/resource.h>
#include <tree_sitter/api.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>

namespace zarnu_tree_sitter::memory {

namespace {

thread_local ParseBudget* t_budget = nullptr;

// jemalloc, where the executable allocates with it, keeps running totals of
// what each thread allocated and freed: a parse's budget then reads those
// before and during the parse, and allocations cost nothing extra. Elsewhere
// (the sanitizer build, the test programs) the allocator functions measure
// every block themselves.
extern "C" int mallctl(const char* name, void* old, std::size_t* old_size, void* value, std::size_t size)
    __attribute__((weak));

struct ThreadTotals {
    const std::uint64_t* allocated = nullptr;
    const std::uint64_t* freed = nullptr;
};

ThreadTotals lookup_thread_totals() noexcept {
    ThreadTotals out;
    if (mallctl == nullptr) return out;
    std::uint64_t* allocated = nullptr;
    std::uint64_t* freed = nullptr;
    std::size_t size = sizeof(allocated);
    if (mallctl("thread.allocatedp", &allocated, &size, nullptr, 0) != 0) return out;
    size = sizeof(freed);
    if (mallctl("thread.deallocatedp", &freed, &size, nullptr, 0) != 0) return out;
    out.allocated = allocated;
    out.freed = freed;
    return out;
}

// The calling thread's totals; null pointers without jemalloc.
const ThreadTotals& thread_totals() noexcept {
    thread_local const ThreadTotals totals = lookup_thread_totals();
    return totals;
}

// Whether the allocator in use keeps the totals (the same on every thread).
bool allocator_keeps_totals() noexcept {
    static const bool keeps = thread_totals().allocated != nullptr;
    return keeps;
}

// What the calling thread holds by the allocator's totals.
std::int64_t thread_net(const ThreadTotals& totals) noexcept {
    return static_cast<std::int64_t>(*totals.allocated - *totals.freed);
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
    void* p = std::malloc(size);
    if (p == nullptr && size > 0) fail();
    account(p);
    return p;
}

void* ts_budget_calloc(std::size_t n, std::size_t size) {
    void* p = std::calloc(n, size);
    if (p == nullptr && n > 0 && size > 0) fail();
    account(p);
    return p;
}

void* ts_budget_realloc(void* old, std::size_t size) {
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
    void* p = std::malloc(size);
    if (p == nullptr && size > 0) fail();
    return p;
}

void* ts_plain_calloc(std::size_t n, std::size_t size) {
    void* p = std::calloc(n, size);
    if (p == nullptr && n > 0 && size > 0) fail();
    return p;
}

void* ts_plain_realloc(void* old, std::size_t size) {
    void* p = std::realloc(old, size);
    if (p == nullptr && size > 0) fail();
    return p;
}

void ts_plain_free(void* p) { std::free(p); }

std::size_t limit_of(int resource) noexcept {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

void ParseBudget::count(std::int64_t bytes) noexcept {
    if (t_budget != nullptr) t_budget->used_ += bytes;
}

bool ParseBudget::exceeded() const noexcept {
    const ThreadTotals& totals = thread_totals();
    const std::int64_t used = totals.allocated != nullptr ? thread_net(totals) - start_ : used_;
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

std::size_t default_parse_budget() {
    static const std::size_t budget = [] {
        std::size_t memory = std::numeric_limits<std::size_t>::max();
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page_size = sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && page_size > 0) memory = static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size);
        return std::min({memory, limit_of(RLIMIT_AS), limit_of(RLIMIT_DATA)}) / 2;
    }();
    return budget;
}

ParseBudget::ParseBudget(std::size_t limit) noexcept
    : limit_(static_cast<std::int64_t>(std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max()))),
      outer_(t_budget) {
    const ThreadTotals& totals = thread_totals();
    if (totals.allocated != nullptr) start_ = thread_net(totals);
    t_budget = this;
}

ParseBudget::~ParseBudget() { t_budget = outer_; }

}  // namespace zarnu_tree_sitter::memory
