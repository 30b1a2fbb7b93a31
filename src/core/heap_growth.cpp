#include "core/heap_growth.hpp"

#include <jemalloc/jemalloc.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// jemalloc grows an arena by fresh mappings of 2, 2.5, 3, 3.5, 4, 5, 6… MiB,
// placed wherever the kernel puts them. The kernel backs memory with a huge
// page only where an aligned 2 MiB range lies wholly inside a mapping advised
// for them (our executables ask for that: thp:always), so on those odd sizes
// and places most of the heap is first touched 4 KiB at a time. A fault costs
// about as much as filling 40 KiB of memory, more in a virtual machine, and a
// one-file run spent a quarter of its time in them. Here each growth is
// mapped as whole huge pages at an aligned address instead; the tail past
// what jemalloc asked for is address space it never hands out.
//
// The growth goes through the arena's extent hooks: jemalloc's own, but for
// allocation. Hooks are per arena and jemalloc creates arenas as threads
// first allocate, hence the call per thread.

// Present only where the executable links jemalloc.
extern "C" int mallctl(const char* name, void* old, std::size_t* old_size, void* value, std::size_t size)
    __attribute__((weak));

namespace zarnu_core::memory {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

extent_hooks_t* jemallocs_hooks = nullptr;
extent_hooks_t our_hooks;

void* grow_in_huge_pages(extent_hooks_t*, void* address, std::size_t size, std::size_t alignment, bool* zero,
                         bool* commit, unsigned arena) {
    // Growths are 2 MiB or more. A smaller request is jemalloc's fallback
    // when a growth failed, as near an address-space limit: it goes through
    // as asked, as does a wish for a given address or a larger alignment,
    // and a growth the rounding makes fail.
    if (address == nullptr && alignment <= kHugePage && size >= kHugePage) {
        const std::size_t whole = (size + kHugePage - 1) / kHugePage * kHugePage;
        if (whole >= size) {
            void* grown = jemallocs_hooks->alloc(jemallocs_hooks, nullptr, whole, kHugePage, zero, commit, arena);
            if (grown != nullptr) return grown;
        }
    }
    return jemallocs_hooks->alloc(jemallocs_hooks, address, size, alignment, zero, commit, arena);
}

// Our hooks, or null where they must not be used: without jemalloc, when
// huge pages were not asked for, or when jemalloc gives mappings back to the
// system (it would unmap what it asked for and leave the tail).
extent_hooks_t* hooks() {
    if (mallctl == nullptr) return nullptr;
    const char* thp = nullptr;
    std::size_t length = sizeof thp;
    if (mallctl("opt.thp", &thp, &length, nullptr, 0) != 0 || thp == nullptr || std::strcmp(thp, "always") != 0) {
        return nullptr;
    }
    bool retain = false;
    length = sizeof retain;
    if (mallctl("opt.retain", &retain, &length, nullptr, 0) != 0 || !retain) return nullptr;
    extent_hooks_t* current = nullptr;
    length = sizeof current;
    if (mallctl("arena.0.extent_hooks", &current, &length, nullptr, 0) != 0 || current == nullptr) return nullptr;
    jemallocs_hooks = current;
    our_hooks = *current;
    our_hooks.alloc = grow_in_huge_pages;
    return &our_hooks;
}

}  // namespace

void grow_heap_in_huge_pages() noexcept {
    static extent_hooks_t* const ours = hooks();
    if (ours == nullptr) return;
    unsigned arena = 0;
    std::size_t length = sizeof arena;
    if (mallctl("thread.arena", &arena, &length, nullptr, 0) != 0) return;
    char name[48];
    std::snprintf(name, sizeof name, "arena.%u.extent_hooks", arena);
    extent_hooks_t* current = nullptr;
    length = sizeof current;
    // Another's hooks stay; ours are set once per arena.
    if (mallctl(name, &current, &length, nullptr, 0) != 0 || current != jemallocs_hooks) return;
    extent_hooks_t* wanted = ours;
    [[maybe_unused]] const int failed = mallctl(name, nullptr, nullptr, &wanted, sizeof wanted);
}

void keep_freed_pages() noexcept {
    if (mallctl == nullptr) return;
    std::ptrdiff_t never = -1;  // jemalloc's ssize_t
    // The default of the arenas made later, then every arena made so far
    // (one not yet made answers with an error).
    for (const char* name : {"arenas.dirty_decay_ms", "arenas.muzzy_decay_ms"}) {
        [[maybe_unused]] const int failed = mallctl(name, nullptr, nullptr, &never, sizeof never);
    }
    unsigned arenas = 0;
    std::size_t length = sizeof arenas;
    if (mallctl("arenas.narenas", &arenas, &length, nullptr, 0) != 0) return;
    for (unsigned arena = 0; arena < arenas; ++arena) {
        for (const char* kind : {"dirty", "muzzy"}) {
            char name[48];
            std::snprintf(name, sizeof name, "arena.%u.%s_decay_ms", arena, kind);
            [[maybe_unused]] const int failed = mallctl(name, nullptr, nullptr, &never, sizeof never);
        }
    }
}

}  // namespace zarnu_core::memory
