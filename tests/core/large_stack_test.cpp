#include "core/large_stack.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// Recurses `levels` deep with a kilobyte per frame; returns the depth reached.
std::size_t recurse_deep(std::size_t levels) {
    std::size_t depth = 0;
    const std::function<void(std::size_t)> recurse = [&](std::size_t n) {
        volatile char frame[1024];
        frame[0] = 1;
        if (frame[0] == 1) depth = n;
        if (n < levels) recurse(n + 1);
    };
    recurse(0);
    return depth;
}

TEST(RunOnLargeStack, RunsTheTaskAndPassesItsException) {
    // Deep enough to overflow an 8 MB stack.
    std::size_t depth = 0;
    EXPECT_TRUE(zarnu_core::run_on_large_stack(std::size_t{256} << 20, [&] { depth = recurse_deep(20000); }));
    EXPECT_EQ(depth, 20000u);
    EXPECT_THROW(zarnu_core::run_on_large_stack(std::size_t{1} << 20, [] { throw std::runtime_error("x"); }),
                 std::runtime_error);
}

TEST(RunOnLargeStack, ReusesItsThreadUntilALargerStackIsAsked) {
    // Run on a fresh calling thread, so no earlier test's helper is found.
    std::thread([] {
        std::thread::id first;
        std::thread::id second;
        ASSERT_TRUE(zarnu_core::run_on_large_stack(std::size_t{1} << 20, [&] { first = std::this_thread::get_id(); }));
        EXPECT_THROW(zarnu_core::run_on_large_stack(std::size_t{1} << 20, [] { throw std::runtime_error("x"); }),
                     std::runtime_error);
        // A failed task leaves the helper usable.
        ASSERT_TRUE(zarnu_core::run_on_large_stack(std::size_t{1} << 20, [&] { second = std::this_thread::get_id(); }));
        EXPECT_EQ(first, second);
        EXPECT_NE(first, std::this_thread::get_id());
        // The small helper would overflow here.
        std::size_t depth = 0;
        ASSERT_TRUE(zarnu_core::run_on_large_stack(std::size_t{256} << 20, [&] { depth = recurse_deep(20000); }));
        EXPECT_EQ(depth, 20000u);
    }).join();
}

}  // namespace
