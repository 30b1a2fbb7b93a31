#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/compact_string.hpp"

using zarnu_core::CompactString;

TEST(CompactString, InlineUpTo23BytesSharedBeyond) {
    CompactString small(std::string(23, 'a'));
    EXPECT_TRUE(small.is_inline());
    EXPECT_EQ(small.view(), std::string(23, 'a'));
    CompactString large(std::string(24, 'b'));
    EXPECT_FALSE(large.is_inline());
    CompactString copy = large;
    EXPECT_EQ(copy.view().data(), large.view().data());  // shared, not copied
    CompactString moved = std::move(copy);
    EXPECT_EQ(moved.view(), std::string(24, 'b'));
    EXPECT_TRUE(copy.empty());
}

TEST(CompactString, OrdersByBytesPrefixFirst) {
    EXPECT_LT(CompactString("cyclomatic"), CompactString("cyclomatic.avg"));
    EXPECT_LT(CompactString("cyclomatic.avg"), CompactString("cyclomatic.max"));
    EXPECT_LT(CompactString("Z"), CompactString("a"));
    EXPECT_EQ(CompactString("halstead.estimated_program_length"),
              CompactString(std::string("halstead.estimated_program_length")));
}

TEST(CompactString, SharedTextSurvivesCopiesOnManyThreads) {
    CompactString shared(std::string(100, 'x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 10000; ++i) {
                CompactString c = shared;
                CompactString d;
                d = c;
                ASSERT_EQ(d.size(), 100u);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(shared.size(), 100u);
}

TEST(CompactString, EmptyViewWithNullData) {
    CompactString s{std::string_view{}};
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s, CompactString(""));
}
