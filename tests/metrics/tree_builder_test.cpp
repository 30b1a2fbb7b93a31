// The space tree builder.
#include <gtest/gtest.h>

#include "driver.hpp"
#include "metrics/tree_builder.hpp"

namespace zarnu_metrics {
namespace {

using namespace zarnu_metrics::testing;
using ::testing::ExitedWithCode;

TEST(MetricTreeBuilder, BuildsTheTreeInOpeningAndClosingOrder) {
    const SourceSpan file{0, 120, 1, 12};
    MetricTreeBuilder b(file);
    EXPECT_EQ(b.depth(), 1u);
    EXPECT_EQ(b.open(SpaceKind::class_(), "A", SourceSpan{0, 100, 1, 10}), 1u);
    EXPECT_EQ(b.open(SpaceKind::function(), "f", SourceSpan{10, 20, 2, 3}), 2u);
    b.current().metrics.set_int("cyclomatic", 2);
    b.close();
    EXPECT_EQ(b.open(SpaceKind::closure(), std::nullopt, SourceSpan{30, 40, 4, 5}), 3u);
    EXPECT_EQ(b.depth(), 3u);
    b.close();
    b.close();
    EXPECT_EQ(b.open(SpaceKind::custom("sql.statement"), std::nullopt, SourceSpan{101, 110, 11, 11}), 4u);
    b.close();

    const MetricSpace root = b.finish();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(root.id, 0u);
    EXPECT_EQ(root.kind, Tag::Unit);
    EXPECT_FALSE(root.name.has_value());
    EXPECT_EQ(root.span, file);
    EXPECT_TRUE(root.metrics.empty());
    ASSERT_EQ(root.spaces.size(), 2u);
    const MetricSpace& a = root.spaces[0];
    EXPECT_EQ(a.id, 1u);
    EXPECT_EQ(a.name, "A");
    ASSERT_EQ(a.spaces.size(), 2u);
    EXPECT_EQ(a.spaces[0].id, 2u);
    EXPECT_EQ(a.spaces[0].kind, Tag::Function);
    EXPECT_EQ(a.spaces[0].span, (SourceSpan{10, 20, 2, 3}));
    EXPECT_EQ(a.spaces[0].metrics.get("cyclomatic"), I(2));
    EXPECT_EQ(a.spaces[1].id, 3u);
    EXPECT_FALSE(a.spaces[1].name.has_value());
    EXPECT_EQ(root.spaces[1].kind, SpaceKind::custom("sql.statement"));
}

TEST(MetricTreeBuilderDeathTest, StopsOnUnbalancedUse) {
    EXPECT_EXIT(
        {
            MetricTreeBuilder b(SourceSpan{});
            b.close();
        },
        ExitedWithCode(101), "MetricTreeBuilder: cannot close the root unit");
    EXPECT_EXIT(
        {
            MetricTreeBuilder b(SourceSpan{});
            (void)b.finish();
            b.close();
        },
        ExitedWithCode(101), "MetricTreeBuilder: no space to close");
    EXPECT_EXIT(
        {
            MetricTreeBuilder b(SourceSpan{});
            b.open(SpaceKind::function(), std::nullopt, SourceSpan{});
            (void)b.finish();
        },
        ExitedWithCode(101), "MetricTreeBuilder: unbalanced open/close calls \\(stack depth = 2\\)");
    EXPECT_EXIT(
        {
            MetricTreeBuilder b(SourceSpan{});
            (void)b.finish();
            (void)b.finish();
        },
        ExitedWithCode(101), "MetricTreeBuilder: unbalanced open/close calls \\(stack depth = 0\\)");
}

}  // namespace
}  // namespace zarnu_metrics
