#include "core/large_stack.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace {

TEST(RunOnLargeStack, RunsTheTaskAndPassesItsException) {
    // Deep enough to overflow an 8 MB stack.
    std::size_t depth = 0;
    const std::function<void(std::size_t)> recurse = [&](std::size_t n) {
        volatile char frame[1024];
        frame[0] = 1;
        if (frame[0] == 1) depth = n;
        if (n < 20000) recurse(n + 1);
    };
    EXPECT_TRUE(zarnu_core::run_on_large_stack(std::size_t{256} << 20, [&] { recurse(0); }));
    EXPECT_EQ(depth, 20000u);
    EXPECT_THROW(zarnu_core::run_on_large_stack(std::size_t{1} << 20, [] { throw std::runtime_error("x"); }),
                 std::runtime_error);
}

}  // namespace
