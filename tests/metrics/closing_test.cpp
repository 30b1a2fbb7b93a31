// Fresh States, events, and closing spaces into their parents.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/saturate.hpp"
#include "driver.hpp"
#include "metrics/state.hpp"

namespace zarnu_metrics {
namespace {

using namespace zarnu_metrics::testing;
using ::testing::ExitedWithCode;
using zarnu_core::kU32Max;

TEST(StateForOpenedSpace, FlagsByKind) {
    struct Case {
        SpaceKind kind;
        std::uint32_t is_function, is_closure;
        bool npa, npm, wmc;
    };
    const std::vector<Case> cases{
        {SpaceKind::unit(), 0, 0, false, false, false},
        {SpaceKind::function(), 1, 0, false, false, false},
        {SpaceKind::closure(), 0, 1, false, false, false},
        {SpaceKind::class_(), 0, 0, true, true, true},
        {SpaceKind::impl(), 0, 0, true, true, true},
        {SpaceKind::interface(), 0, 0, true, true, false},
        {SpaceKind::trait(), 0, 0, true, true, false},
        {SpaceKind::enum_(), 0, 0, false, false, false},
        {SpaceKind::custom("sql.statement"), 0, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.text());
        const State s = State::for_opened_space(c.kind);
        EXPECT_EQ(s.is_function, c.is_function);
        EXPECT_EQ(s.is_closure, c.is_closure);
        EXPECT_EQ(s.npa_applicable, c.npa);
        EXPECT_EQ(s.npm_applicable, c.npm);
        EXPECT_EQ(s.wmc_applicable, c.wmc);
        EXPECT_FALSE(s.loc.span_known);
        EXPECT_FALSE(s.loc.last_comment_end_line.has_value());
        EXPECT_FALSE(s.cognitive.bool_sequence.last.has_value());
    }
}

TEST(StateEvents, CountersSaturate) {
    struct Case {
        const char* name;
        std::function<std::uint32_t&(State&)> field;
        std::function<void(State&)> event;
    };
    const std::vector<Case> cases{
        {"decision", [](State& s) -> std::uint32_t& { return s.decisions; }, [](State& s) { s.observe_decision(); }},
        {"cognitive", [](State& s) -> std::uint32_t& { return s.cognitive.own; }, [](State& s) { s.add_cognitive(3); }},
        {"logical line", [](State& s) -> std::uint32_t& { return s.loc.lloc; },
         [](State& s) { s.observe_logical_line(); }},
        {"assignment", [](State& s) -> std::uint32_t& { return s.assignments; },
         [](State& s) { s.observe_assignment(); }},
        {"branch", [](State& s) -> std::uint32_t& { return s.branches; }, [](State& s) { s.observe_branch(); }},
        {"condition", [](State& s) -> std::uint32_t& { return s.conditions; },
         [](State& s) { s.observe_condition(); }},
        {"exit", [](State& s) -> std::uint32_t& { return s.exits; }, [](State& s) { s.observe_exit(); }},
        {"class attribute", [](State& s) -> std::uint32_t& { return s.class_public_attributes; },
         [](State& s) { s.observe_attribute(Container::Class, true); }},
        {"interface method", [](State& s) -> std::uint32_t& { return s.interface_methods; },
         [](State& s) { s.observe_method(Container::Interface, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        State s;
        c.event(s);
        EXPECT_GT(c.field(s), 0u);
        c.field(s) = kU32Max - 1;
        c.event(s);
        c.event(s);
        EXPECT_EQ(c.field(s), kU32Max);
    }
}

TEST(StateEvents, CyclomaticOfASaturatedSpaceStaysAtTheTop) {
    State s;
    s.decisions = kU32Max;
    finalize_state(s);
    MetricSet m;
    apply_state_to(s, m);
    expect_metrics(m, {{"cyclomatic", I(kU32Max)}, {"cyclomatic.sum", I(kU32Max)}, {"cyclomatic.max", I(kU32Max)}});
}

TEST(CloseSpace, SubtreeSumsSaturate) {
    Driver d;
    for (int i = 0; i < 2; ++i) {
        d.open(SpaceKind::function(), 1, 2);
        d.top().observe_decision(kU32Max - 1);
        d.top().observe_exit(kU32Max);
        d.top().loc.lloc = kU32Max;
        d.close();
    }
    expect_metrics(d.finish().metrics, {{"cyclomatic.sum", I(kU32Max)},
                                        {"cyclomatic.max", I(kU32Max)},
                                        {"cyclomatic.avg", F(kU32Max / 3.0)},
                                        {"nexit.sum", I(kU32Max)},
                                        {"loc.lloc", I(kU32Max)}});
}

TEST(CloseSpace, UnitWithTwoFunctionsAggregatesCyclomatic) {
    Driver d;
    d.open(SpaceKind::function(), 2, 3);
    d.close();
    d.open(SpaceKind::function(), 4, 9);
    d.top().observe_decision(3);
    d.close();
    const MetricSpace root = d.finish();
    expect_metrics(root.metrics, {{"cyclomatic", I(1)},
                                  {"cyclomatic.sum", I(6)},
                                  {"cyclomatic.min", I(1)},
                                  {"cyclomatic.max", I(4)},
                                  {"cyclomatic.avg", F(2.0)},
                                  {"nom", I(2)},
                                  {"nom.functions", I(2)},
                                  {"nom.average", F(2.0 / 3.0)},
                                  {"nom.functions_min", I(0)},
                                  {"nom.functions_max", I(1)}});
    ASSERT_EQ(root.spaces.size(), 2u);
    expect_metrics(root.spaces[1].metrics, {{"cyclomatic", I(4)}, {"cyclomatic.sum", I(4)}, {"cyclomatic.avg", F(4.0)}});
}

TEST(CloseSpace, WmcCountsFunctionsDeclaredDirectlyInClassLikeSpaces) {
    Driver d(40);
    d.open(SpaceKind::class_(), 1, 20);
    d.open(SpaceKind::function(), 2, 10);  // method: cyclomatic 3
    d.top().observe_decision(2);
    d.open(SpaceKind::function(), 3, 4);   // nested function: not a method
    d.top().observe_decision(5);
    d.close();
    d.open(SpaceKind::closure(), 5, 6);
    d.close();
    d.close();
    d.open(SpaceKind::closure(), 11, 12);  // a closure in the class body adds nothing
    d.close();
    d.close();
    d.open(SpaceKind::interface(), 21, 30);
    d.open(SpaceKind::function(), 22, 23);  // cyclomatic 2
    d.top().observe_decision();
    d.close();
    d.close();
    d.open(SpaceKind::trait(), 31, 35);
    d.open(SpaceKind::function(), 32, 33);  // cyclomatic 1
    d.close();
    d.close();
    const MetricSpace root = d.finish();

    const MetricSpace& cls = root.spaces[0];
    expect_metrics(cls.metrics, {{"wmc", I(3)}, {"wmc.classes", I(3)}, {"wmc.interfaces", I(0)}});
    EXPECT_FALSE(cls.spaces[0].metrics.contains("wmc"));
    const MetricSpace& iface = root.spaces[1];
    EXPECT_FALSE(iface.metrics.contains("wmc"));
    EXPECT_TRUE(iface.metrics.contains("npa"));
    EXPECT_TRUE(iface.metrics.contains("npm"));
    expect_metrics(root.metrics, {{"wmc", I(6)}, {"wmc.classes", I(3)}, {"wmc.interfaces", I(3)}});
}

TEST(CloseSpace, UnitWithOnlyAnInterfaceHasNoWmcKeys) {
    Driver d;
    d.open(SpaceKind::interface(), 1, 5);
    d.open(SpaceKind::function(), 2, 3);
    d.close();
    d.close();
    const MetricSpace root = d.finish();
    EXPECT_TRUE(root.metrics.contains("npa"));
    EXPECT_TRUE(root.metrics.contains("npm"));
    EXPECT_FALSE(root.metrics.contains("wmc"));
    EXPECT_FALSE(root.metrics.contains("wmc.interfaces"));
}

TEST(CloseSpace, FunctionInImplAddsToClasses) {
    Driver d;
    d.open(SpaceKind::impl(), 1, 5);
    d.open(SpaceKind::function(), 2, 3);
    d.top().observe_decision();
    d.close();
    d.close();
    expect_metrics(d.finish().spaces[0].metrics, {{"wmc.classes", I(2)}});
}

// A method of cyclomatic 2 closing into a parent of each kind, by rule:
// (wmc.classes, wmc.interfaces) of the parent's State.
TEST(CloseSpace, WmcRulesChooseTheParentsThatCount) {
    struct Case {
        SpaceKind parent;
        WmcRule rule;
        std::uint32_t classes;
        std::uint32_t interfaces;
    } cases[] = {
        {SpaceKind::class_(), WmcRule::ClassesAndInterfaces, 2, 0},
        {SpaceKind::interface(), WmcRule::ClassesAndInterfaces, 0, 2},
        {SpaceKind::enum_(), WmcRule::ClassesAndInterfaces, 0, 0},
        {SpaceKind::class_(), WmcRule::ClassesAndEnums, 2, 0},
        {SpaceKind::impl(), WmcRule::ClassesAndEnums, 2, 0},
        {SpaceKind::enum_(), WmcRule::ClassesAndEnums, 2, 0},
        {SpaceKind::interface(), WmcRule::ClassesAndEnums, 0, 0},
        {SpaceKind::trait(), WmcRule::ClassesAndEnums, 0, 0},
        {SpaceKind::class_(), WmcRule::None, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parent.text()) + " " + std::to_string(static_cast<int>(c.rule)));
        Driver d;
        d.open(c.parent, 1, 5);
        d.open(SpaceKind::function(), 2, 3);
        d.top().observe_decision();
        d.close(c.rule);
        EXPECT_EQ(d.top().wmc_classes, c.classes);
        EXPECT_EQ(d.top().wmc_interfaces, c.interfaces);
        d.close();
    }
}

TEST(CloseSpace, LocMinMaxComeFromLeafSpaces) {
    Driver d(30);
    d.open(SpaceKind::class_(), 1, 20);  // own SLOC 20
    d.open(SpaceKind::function(), 2, 4);  // SLOC 3
    d.top().loc.observe_code_line(2);
    d.close();
    d.open(SpaceKind::function(), 5, 12);  // SLOC 8
    d.top().loc.observe_code_line(5);
    d.top().loc.observe_code_line(6);
    d.close();
    d.top().loc.observe_code_line(2);  // also reported by the first method
    d.close();
    const MetricSpace root = d.finish();
    const MetricSpace& cls = root.spaces[0];
    expect_metrics(cls.metrics, {{"loc.sloc", I(20)},
                                 {"loc.sloc.min", I(3)},
                                 {"loc.sloc.max", I(8)},
                                 {"loc.sloc.avg", F(20.0 / 3.0)},
                                 {"loc.ploc", I(3)},
                                 {"loc.ploc.min", I(1)},
                                 {"loc.ploc.max", I(2)},
                                 {"loc.blank", I(17)}});
    expect_metrics(cls.spaces[1].metrics, {{"loc.sloc.min", I(8)}, {"loc.sloc.max", I(8)}, {"loc.ploc.min", I(2)}});
    expect_metrics(root.metrics, {{"loc.sloc", I(30)}, {"loc.sloc.min", I(3)}, {"loc.sloc.max", I(8)},
                                  {"loc.ploc", I(3)}});
}

TEST(CloseSpace, AveragesWithoutFunctions) {
    Driver d;
    d.open(SpaceKind::class_(), 1, 5);
    d.top().observe_exit(2);
    d.close();
    d.top().observe_exit();
    const MetricSpace root = d.finish();
    expect_metrics(root.metrics, {{"nexit", I(1)},
                                  {"nexit.sum", I(3)},
                                  {"nexit.average", F(0.0)},
                                  {"nexit.min", I(1)},
                                  {"nexit.max", I(2)},
                                  {"nargs.average_functions", F(0.0)},
                                  {"nargs.average", F(0.0)},
                                  {"cognitive.average", F(0.0)}});
}

TEST(CloseSpace, ArgumentsExitsAndCognitiveOverFunctionsAndClosures) {
    Driver d;
    d.open(SpaceKind::function(), 1, 5);
    d.top().set_function_arguments(2);
    d.top().observe_exit();
    d.top().add_cognitive(2);
    d.open(SpaceKind::closure(), 2, 3);
    d.top().set_closure_arguments(1);
    d.top().observe_exit(3);
    d.top().add_cognitive(1);
    d.close();
    d.close();
    d.open(SpaceKind::function(), 6, 7);  // arguments never reported
    d.top().add_cognitive(4);
    d.close();
    d.open(SpaceKind::function(), 8, 9);
    d.top().set_function_arguments(0);
    d.close();
    const MetricSpace root = d.finish();
    expect_metrics(root.metrics, {
        {"nargs", I(3)}, {"nargs.total_functions", I(2)}, {"nargs.total_closures", I(1)},
        {"nargs.average_functions", F(2.0 / 3.0)}, {"nargs.average_closures", F(1.0)},
        {"nargs.average", F(0.75)}, {"nargs.functions_min", I(0)}, {"nargs.functions_max", I(2)},
        {"nargs.closures_min", I(1)}, {"nargs.closures_max", I(1)},
        {"nexit", I(0)}, {"nexit.sum", I(4)}, {"nexit.average", F(1.0)}, {"nexit.min", I(0)}, {"nexit.max", I(3)},
        {"cognitive", I(7)}, {"cognitive.sum", I(7)}, {"cognitive.average", F(1.75)}, {"cognitive.min", I(0)},
        {"cognitive.max", I(4)},
        {"nom", I(4)}, {"nom.closures", I(1)}, {"nom.closures_max", I(1)}, {"nom.average", F(0.8)},
    });
    // The own value is the bare key of cyclomatic and nexit, the subtree total for cognitive.
    expect_metrics(root.spaces[0].metrics, {{"nexit", I(1)}, {"nexit.sum", I(4)}, {"cognitive", I(3)}});
}

TEST(CloseSpace, AbcAndHalsteadRollUp) {
    Driver d;
    d.top().observe_assignment();
    d.top().halstead.observe_operator(op("+"));
    d.open(SpaceKind::function(), 1, 3);
    d.top().observe_assignment(2);
    d.top().observe_condition(4);
    d.top().halstead.observe_operator(op("+"));
    d.top().halstead.observe_operator(op("="));
    d.top().halstead.observe_operand(operand("x"));
    d.close();
    const MetricSpace root = d.finish();
    expect_metrics(root.metrics, {
        {"abc", F(5.0)}, {"abc.assignments", I(3)}, {"abc.conditions", I(4)},
        {"abc.assignments_average", F(1.5)}, {"abc.assignments_min", I(1)}, {"abc.assignments_max", I(2)},
        {"abc.conditions_min", I(0)}, {"abc.conditions_max", I(4)},
        {"halstead.n1", I(2)}, {"halstead.N1", I(3)}, {"halstead.n2", I(1)}, {"halstead.N2", I(1)},
    });
}

TEST(CloseSpace, ChildrenStayInClosingOrderWithOpeningIds) {
    Driver d;
    const SpaceId a = d.open(SpaceKind::class_(), 1, 9, 0, 0, "A");
    const SpaceId b = d.open(SpaceKind::function(), 2, 3, 0, 0, "b");
    d.close();
    const SpaceId c = d.open(SpaceKind::function(), 4, 5, 0, 0, "c");
    d.close();
    d.close();
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    const MetricSpace root = d.finish();
    ASSERT_EQ(root.spaces.size(), 1u);
    const MetricSpace& cls = root.spaces[0];
    EXPECT_EQ(cls.name, "A");
    ASSERT_EQ(cls.spaces.size(), 2u);
    EXPECT_EQ(cls.spaces[0].id, 2u);
    EXPECT_EQ(cls.spaces[0].name, "b");
    EXPECT_EQ(cls.spaces[1].id, 3u);
}

TEST(CloseSpace, CopiedAndMovedMergesAgree) {
    State child = State::for_opened_space(SpaceKind::function());
    child.set_line_span(1, 4, false);
    for (std::uint32_t l = 1; l <= 4; ++l) child.loc.observe_code_line(l);
    child.halstead.observe_operator(op("+"));
    child.halstead.observe_operand(operand("x"));
    finalize_state(child);
    State parent = State::for_opened_space(SpaceKind::unit());
    parent.set_line_span(1, 10, false);
    parent.loc.observe_code_line(4);
    parent.loc.observe_code_line(9);
    parent.halstead.observe_operator(op("-"));
    State parent_copy = parent;

    merge_child_into_parent(parent_copy, child);
    merge_child_into_parent(parent, std::move(child));
    for (State* s : {&parent, &parent_copy}) finalize_state(*s);
    MetricSet moved;
    MetricSet copied;
    apply_state_to(parent, moved);
    apply_state_to(parent_copy, copied);
    EXPECT_EQ(moved, copied);
    expect_metrics(moved, {{"loc.ploc", I(5)}, {"halstead.n1", I(2)}, {"halstead.N2", I(1)}});
}

TEST(CloseSpace, DeeplyNestedClosures) {
    constexpr std::uint32_t kDepth = 100000;
    Driver d(kDepth + 1);
    for (std::uint32_t i = 1; i <= kDepth; ++i) {
        d.open(SpaceKind::closure(), i, 2 * kDepth + 1 - i);
        d.top().loc.observe_code_line(i);
        d.top().observe_decision();
    }
    for (std::uint32_t i = 0; i < kDepth; ++i) d.close();
    const MetricSpace root = d.finish();
    expect_metrics(root.metrics, {{"nom.closures", I(kDepth)},
                                  {"loc.ploc", I(kDepth)},
                                  {"cyclomatic.sum", I(2 * kDepth + 1)},
                                  {"cyclomatic.max", I(2)}});
    const MetricSpace* innermost = &root;
    std::uint32_t depth = 0;
    while (!innermost->spaces.empty()) {
        innermost = &innermost->spaces[0];
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    expect_metrics(innermost->metrics, {{"loc.sloc", I(2)}, {"loc.ploc", I(1)}});
}

TEST(CloseSpaceDeathTest, StopsOnUnbalancedStacks) {
    EXPECT_EXIT(
        {
            Driver d;
            d.close();
        },
        ExitedWithCode(101), "kinds underflow");
    EXPECT_EXIT(
        {
            Driver d;
            d.open(SpaceKind::function(), 1, 2);
            d.states.clear();
            d.close();
        },
        ExitedWithCode(101), "stack underflow");
    EXPECT_EXIT(
        {
            Driver d;
            d.kinds.push_back(SpaceKind::function());
            d.states.push_back(State::for_opened_space(SpaceKind::function()));
            d.builder.finish();
            d.close();
        },
        ExitedWithCode(101), "MetricTreeBuilder: stack is empty");
}

}  // namespace
}  // namespace zarnu_metrics
