// The space lifecycle every walker shares: nesting counters across functions
// and closures, class members, WMC at close, range routing and the finish.
#include "metrics/space_stack.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver.hpp"

namespace zarnu_metrics {
namespace {

using namespace zarnu_metrics::testing;

SpaceStack file_stack(SpaceStack::Routing routing = SpaceStack::Routing::None) {
    return SpaceStack(SourceSpan{0, 100, 1, 10}, 0, 10, routing);
}

void open_entered(SpaceStack& spaces, Tag tag, std::uint32_t start = 0, std::uint32_t end = 0) {
    spaces.open(SpaceKind(tag), std::nullopt, SourceSpan{start, end, 1, 1}, 0, 0);
    if (tag == Tag::Function) spaces.enter_function();
    if (tag == Tag::Closure) spaces.enter_closure();
}

TEST(SpaceStack, NestingCountersAcrossFunctionsAndClosures) {
    struct Case {
        const char* name;
        std::vector<Tag> path;  // spaces opened from the file inwards, each entered
        std::uint32_t structural_before_last;
        Nesting expected;
    };
    const std::vector<Case> cases{
        {"closure at file level", {Tag::Closure}, 0, {0, 0, 1}},
        {"closure in an if keeps the nesting", {Tag::Function, Tag::Closure}, 1, {1, 0, 1}},
        {"function in a function", {Tag::Function, Tag::Function}, 2, {0, 1, 0}},
        {"method of a class at file level", {Tag::Class, Tag::Function}, 1, {0, 0, 0}},
        // A function starts closure depth again from 0, also inside a closure.
        {"function in a closure in a function", {Tag::Function, Tag::Closure, Tag::Function}, 1, {0, 1, 0}},
        {"closure in a closure", {Tag::Closure, Tag::Closure}, 0, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpaceStack spaces = file_stack();
        for (std::size_t i = 0; i < c.path.size(); ++i) {
            if (i + 1 == c.path.size()) {
                for (std::uint32_t n = 0; n < c.structural_before_last; ++n) spaces.add_nesting_increment();
            }
            open_entered(spaces, c.path[i]);
        }
        EXPECT_EQ(spaces.nesting(), c.expected);
    }
}

TEST(SpaceStack, NestingIncrementAddsTheLevelToTheInnermostSpace) {
    SpaceStack spaces = file_stack();
    open_entered(spaces, Tag::Function);
    open_entered(spaces, Tag::Closure);
    const Nesting saved = spaces.nesting();
    spaces.add_nesting_increment();  // 1 + closure depth 1
    spaces.add_nesting_increment();  // 1 + structural 1 + closure depth 1
    EXPECT_EQ(spaces.top().cognitive.own, 5u);
    EXPECT_EQ(spaces.state(1).cognitive.own, 0u);
    EXPECT_EQ(spaces.nesting_level(), 3u);
    spaces.restore(saved);
    EXPECT_EQ(spaces.nesting_level(), 1u);
}

TEST(SpaceStack, MembersCountInTheEnclosingClassLikeSpace) {
    SpaceStack spaces = file_stack();
    EXPECT_FALSE(spaces.enclosing_class().has_value());
    open_entered(spaces, Tag::Interface);
    ASSERT_EQ(spaces.enclosing_class(), std::optional<std::size_t>(1));
    spaces.observe_attribute(1, member_lane(spaces.kind(1)), true);
    open_entered(spaces, Tag::Function);
    // The method's own space is open: its class is one level down.
    EXPECT_FALSE(spaces.enclosing_class().has_value());
    ASSERT_EQ(spaces.enclosing_class(1), std::optional<std::size_t>(1));
    spaces.observe_method(1, Container::Class, false);
    EXPECT_FALSE(spaces.enclosing_class(2).has_value());
    EXPECT_FALSE(spaces.enclosing_class(3).has_value());
    spaces.top().observe_decision();
    spaces.close();
    spaces.close();

    MetricSpace tree = std::move(spaces).finish();
    const MetricSpace& iface = tree.spaces.at(0);
    expect_metrics(iface.metrics, {{"npa.interface_attributes", I(1)},
                                   {"npa.interfaces", I(1)},
                                   {"npm.class_methods", I(1)},
                                   {"npm.classes", I(0)}});
    EXPECT_EQ(member_lane(SpaceKind::trait()), Container::Interface);
    EXPECT_EQ(member_lane(SpaceKind::impl()), Container::Class);
}

TEST(SpaceStack, ClosingAttributesWmcAndFinishWritesTheRoot) {
    SpaceStack spaces = file_stack();
    open_entered(spaces, Tag::Class);
    open_entered(spaces, Tag::Function);
    spaces.top().observe_decision(2);
    open_entered(spaces, Tag::Closure);
    spaces.top().observe_decision();
    spaces.close();
    spaces.close();
    spaces.close();
    MetricSpace tree = std::move(spaces).finish();
    // Method 3 (its closure reaches the class only through the merge).
    expect_metrics(tree.spaces.at(0).metrics, {{"wmc.classes", I(3)}, {"cyclomatic.sum", I(6)}});
    expect_metrics(tree.metrics, {{"wmc", I(3)}, {"nom.functions", I(1)}, {"nom.closures", I(1)}, {"loc.sloc", I(10)}});
    EXPECT_EQ(tree.span, (SourceSpan{0, 100, 1, 10}));
}

TEST(SpaceStack, RangeRoutingReachesTheSpacesOnlyWhenAsked) {
    for (SpaceStack::Routing routing : {SpaceStack::Routing::None, SpaceStack::Routing::ByRange}) {
        SpaceStack spaces = file_stack(routing);
        open_entered(spaces, Tag::Function, 10, 20);
        spaces.close();
        spaces.ranges().observe_operator(12, 13, op("+"), spaces.root().halstead);
        MetricSpace tree = std::move(spaces).finish();
        const bool routed = routing == SpaceStack::Routing::ByRange;
        expect_metrics(tree.spaces.at(0).metrics, {{"halstead.N1", I(routed ? 1 : 0)}});
        // Unrouted, the token lands in the file-level builder it was offered.
        expect_metrics(tree.metrics, {{"halstead.N1", I(1)}});
    }
}

// A walker that routes while it walks knows the innermost open space's
// range: facts routed there land as the byte-range lookup would put them.
TEST(SpaceStack, OpenRangeFollowsTheOpenSpaces) {
    SpaceStack spaces = file_stack(SpaceStack::Routing::ByRange);
    EXPECT_EQ(spaces.open_range(), std::nullopt);
    open_entered(spaces, Tag::Impl, 10, 90);
    open_entered(spaces, Tag::Function, 20, 30);
    EXPECT_EQ(spaces.open_range(), std::optional<std::size_t>(1));
    spaces.ranges().observe_operator_in(spaces.open_range(), op("+"), spaces.root().halstead);
    spaces.close();
    EXPECT_EQ(spaces.open_range(), std::optional<std::size_t>(0));
    open_entered(spaces, Tag::Function, 40, 50);
    EXPECT_EQ(spaces.open_range(), std::optional<std::size_t>(2));
    spaces.close();
    spaces.ranges().observe_operator_in(spaces.open_range(), op("-"), spaces.root().halstead);
    spaces.close();
    spaces.ranges().observe_operator_in(spaces.open_range(), op("*"), spaces.root().halstead);
    MetricSpace tree = std::move(spaces).finish();
    expect_metrics(tree.spaces.at(0).spaces.at(0).metrics, {{"halstead.N1", I(1)}});
    expect_metrics(tree.spaces.at(0).metrics, {{"halstead.N1", I(2)}, {"halstead.n1", I(2)}});
    expect_metrics(tree.metrics, {{"halstead.N1", I(3)}, {"halstead.n1", I(3)}});
}

// Routing only the tokens gives the tree that routing everything gives when
// no line or comment is routed, without a copy of the nest's lines per space:
// those copies grew with the depth of the nest times its size.
TEST(SpaceStack, TokensOnlyRoutingKeepsTheLinesOfTheStates) {
    const auto walk = [](SpaceStack::Routing routing, bool& copies) {
        SpaceStack spaces = file_stack(routing);
        // A function on rows 1-6 with a closure on rows 2-4 holding one on row 3.
        spaces.open(SpaceKind::function(), std::nullopt, SourceSpan{10, 90, 2, 7}, 1, 6);
        spaces.top().loc.observe_code_line(1);
        spaces.open(SpaceKind::closure(), std::nullopt, SourceSpan{20, 60, 3, 5}, 2, 4);
        spaces.top().loc.observe_code_line(2);
        spaces.ranges().observe_operand_in(spaces.open_range(), operand("a"), spaces.root().halstead);
        spaces.open(SpaceKind::closure(), std::nullopt, SourceSpan{30, 40, 4, 4}, 3, 3);
        spaces.top().loc.observe_code_line(3);
        spaces.ranges().observe_operand_in(spaces.open_range(), operand("a"), spaces.root().halstead);
        spaces.close();
        spaces.top().loc.observe_code_line(4);
        spaces.close();
        spaces.top().loc.observe_code_line(6);
        spaces.ranges().observe_operator_in(spaces.open_range(), op("+"), spaces.root().halstead);
        spaces.close();
        copies = false;
        for (const Entry& entry : spaces.ranges().entries()) copies = copies || !entry.token_loc.code_lines.empty();
        return std::move(spaces).finish();
    };
    bool copied = false;
    bool copied_tokens_only = true;
    const MetricSpace all = walk(SpaceStack::Routing::ByRange, copied);
    const MetricSpace tokens = walk(SpaceStack::Routing::TokensByRange, copied_tokens_only);
    EXPECT_TRUE(copied);
    EXPECT_FALSE(copied_tokens_only);
    EXPECT_EQ(tokens.metrics, all.metrics);
    ASSERT_EQ(tokens.spaces.size(), 1u);
    const MetricSpace* a = &all.spaces[0];
    const MetricSpace* t = &tokens.spaces[0];
    for (std::uint32_t ploc : {5u, 3u, 1u}) {
        SCOPED_TRACE(ploc);
        EXPECT_EQ(t->metrics, a->metrics);
        expect_metrics(t->metrics, {{"loc.ploc", I(ploc)}, {"halstead.n2", I(1)}});
        if (t->spaces.empty()) break;
        a = &a->spaces.at(0);
        t = &t->spaces.at(0);
    }
}

TEST(SpaceStackDeathTest, TokensOnlyRoutingRefusesLines) {
    EXPECT_EXIT(
        {
            SpaceStack spaces = file_stack(SpaceStack::Routing::TokensByRange);
            spaces.ranges().observe_code_line(0, 1, 0, spaces.root().loc);
        },
        ::testing::ExitedWithCode(101), "only tokens");
}

TEST(SpaceStackDeathTest, StopsOnUnbalancedUse) {
    EXPECT_EXIT(file_stack().close(), ::testing::ExitedWithCode(101), "no space to close");
    EXPECT_EXIT(
        {
            SpaceStack spaces = file_stack();
            open_entered(spaces, Tag::Function);
            (void)std::move(spaces).finish();
        },
        ::testing::ExitedWithCode(101), "spaces left open");
}

}  // namespace
}  // namespace zarnu_metrics
