#include "core/memory_budget.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace zarnu_core::memory {

namespace {

// jemalloc, where the executable allocates with it, keeps running totals of
// what each thread allocated and freed.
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

std::size_t limit_of(int resource) noexcept {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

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

std::size_t address_space_left() noexcept {
    const std::size_t limit = limit_of(RLIMIT_AS);
    if (limit == std::numeric_limits<std::size_t>::max()) return limit;
    // The first field of statm is the process's size in pages.
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::numeric_limits<std::size_t>::max();
    char text[64];
    const ssize_t got = read(fd, text, sizeof text);
    close(fd);
    std::size_t pages = 0;
    ssize_t i = 0;
    for (; i < got && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + static_cast<std::size_t>(text[i] - '0');
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (i == 0 || i == got || page_size <= 0) return std::numeric_limits<std::size_t>::max();
    const std::size_t used = pages * static_cast<std::size_t>(page_size);
    return used < limit ? limit - used : 0;
}

std::optional<std::int64_t> thread_holdings() noexcept {
    thread_local const ThreadTotals totals = lookup_thread_totals();
    if (totals.allocated == nullptr) return std::nullopt;
    return static_cast<std::int64_t>(*totals.allocated - *totals.freed);
}

}  // namespace zarnu_core::memory
