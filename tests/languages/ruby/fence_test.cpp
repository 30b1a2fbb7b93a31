// Ruby blocks of Markdown documents are measured by this front-end.
#include <gtest/gtest.h>

#include "engine/markdown_dispatch.hpp"

namespace {

using zarnu_engine::markdown_dispatch::dispatch;
using zarnu_markdown::FenceLanguage;

TEST(RubyFence, BlocksGiveNumbersOrNothingOnErrors) {
    auto clean = dispatch(FenceLanguage::Ruby, "def f(x)\n  x > 0 ? 1 : 2\nend\n");
    ASSERT_TRUE(clean.has_value());
    EXPECT_GT(clean->halstead_volume, 0.0);
    EXPECT_EQ(clean->cognitive_sum, 2.0);  // the ternary and its `:` branch
    EXPECT_EQ(clean->sloc, 3.0);
    EXPECT_FALSE(dispatch(FenceLanguage::Ruby, "def f(\n").has_value());
    // A block prism cannot parse is fatal: nothing either.
    EXPECT_FALSE(dispatch(FenceLanguage::Ruby, std::string(100000, '[') + std::string(100000, ']')).has_value());
}

}  // namespace
