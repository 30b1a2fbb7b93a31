// Rust blocks of Markdown documents are measured by this front-end.
#include <gtest/gtest.h>

#include "engine/markdown_dispatch.hpp"

namespace {

using zarnu_engine::markdown_dispatch::dispatch;
using zarnu_markdown::FenceLanguage;

TEST(RustFence, BlocksGiveNumbersOrNothingOnSyntaxErrors) {
    auto clean = dispatch(FenceLanguage::Rust, "fn f(x: u8) -> u8 {\n    if x > 0 { 1 } else { 2 }\n}\n");
    ASSERT_TRUE(clean.has_value());
    EXPECT_GT(clean->halstead_volume, 0.0);
    EXPECT_EQ(clean->cognitive_sum, 2.0);  // the `if` and its `else`
    EXPECT_EQ(clean->sloc, 3.0);
    EXPECT_FALSE(dispatch(FenceLanguage::Rust, "fn f( {\n").has_value());
    // A validation error is a syntax error too.
    EXPECT_FALSE(dispatch(FenceLanguage::Rust, "fn f(&self) {}\n").has_value());
}

}  // namespace
