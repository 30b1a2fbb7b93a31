#include "core/heap_growth.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

extern "C" int mallctl(const char* name, void* old, std::size_t* old_size, void* value, std::size_t size)
    __attribute__((weak));

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

struct Mapping {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

std::vector<Mapping> mappings() {
    std::vector<Mapping> out;
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return out;
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long long begin = 0;
        unsigned long long end = 0;
        if (std::sscanf(line, "%llx-%llx", &begin, &end) == 2) out.push_back({begin, end});
    }
    std::fclose(maps);
    return out;
}

// A thread's heap, grown well past jemalloc's first few growths (2, 2.5, 3,
// 3.5, 4, 5 and 6 MiB), lies in mappings that hold every aligned huge page
// it touches whole: the kernel can back each with one huge page.
TEST(HeapGrowth, AThreadsHeapGrowsInWholeAlignedHugePages) {
    if (mallctl == nullptr) GTEST_SKIP() << "this build does not allocate with jemalloc";
    constexpr std::size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::thread([&blocks] {
        zarnu_core::memory::grow_heap_in_huge_pages();
        for (int i = 0; i < 26 * 16; ++i) {
            blocks.push_back(std::make_unique<char[]>(kBlock));
            blocks.back()[0] = 1;
        }
    }).join();

    const std::vector<Mapping> maps = mappings();
    ASSERT_FALSE(maps.empty());
    for (const auto& block : blocks) {
        const auto at = reinterpret_cast<std::uintptr_t>(block.get());
        const std::uintptr_t page = at & ~(kHugePage - 1);
        bool whole = false;
        for (const Mapping& m : maps) {
            if (m.begin <= at && at < m.end) whole = m.begin <= page && page + kHugePage <= m.end;
        }
        EXPECT_TRUE(whole) << std::hex << "block at 0x" << at;
    }
}

}  // namespace
