// Metric keys written from a finalized State.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/saturate.hpp"
#include "driver.hpp"
#include "metrics/state.hpp"

namespace zarnu_metrics {
namespace {

using namespace zarnu_metrics::testing;
using zarnu_core::kU32Max;

MetricSet published(State state) {
    finalize_state(state);
    MetricSet m;
    apply_state_to(state, m);
    return m;
}

TEST(ApplyState, QuietOneLineUnitPublishesEveryBaseKey) {
    State s = State::for_opened_space(SpaceKind::unit());
    s.set_line_span(1, 1, false);
    const MetricSet m = published(std::move(s));
    expect_metrics(m, {
        {"cyclomatic", I(1)}, {"cyclomatic.sum", I(1)}, {"cyclomatic.min", I(1)}, {"cyclomatic.max", I(1)},
        {"cyclomatic.avg", F(1.0)},
        {"loc", I(1)}, {"loc.sloc", I(1)}, {"loc.ploc", I(0)}, {"loc.lloc", I(0)}, {"loc.cloc", I(0)},
        {"loc.blank", I(1)},
        {"loc.sloc.min", I(1)}, {"loc.sloc.max", I(1)}, {"loc.sloc.avg", F(1.0)},
        {"loc.ploc.min", I(0)}, {"loc.ploc.max", I(0)}, {"loc.ploc.avg", F(0.0)},
        {"loc.lloc.min", I(0)}, {"loc.lloc.max", I(0)}, {"loc.lloc.avg", F(0.0)},
        {"loc.cloc.min", I(0)}, {"loc.cloc.max", I(0)}, {"loc.cloc.avg", F(0.0)},
        {"loc.blank.min", I(1)}, {"loc.blank.max", I(1)}, {"loc.blank.avg", F(1.0)},
        {"nom", I(0)}, {"nom.functions", I(0)}, {"nom.closures", I(0)}, {"nom.functions_average", F(0.0)},
        {"nom.closures_average", F(0.0)}, {"nom.average", F(0.0)}, {"nom.functions_min", I(0)},
        {"nom.functions_max", I(0)}, {"nom.closures_min", I(0)}, {"nom.closures_max", I(0)},
        {"nargs", I(0)}, {"nargs.total_functions", I(0)}, {"nargs.total_closures", I(0)},
        {"nargs.average_functions", F(0.0)}, {"nargs.average_closures", F(0.0)}, {"nargs.average", F(0.0)},
        {"nargs.functions_min", I(0)}, {"nargs.functions_max", I(0)}, {"nargs.closures_min", I(0)},
        {"nargs.closures_max", I(0)},
        {"nexit", I(0)}, {"nexit.sum", I(0)}, {"nexit.average", F(0.0)}, {"nexit.min", I(0)}, {"nexit.max", I(0)},
        {"cognitive", I(0)}, {"cognitive.sum", I(0)}, {"cognitive.average", F(0.0)}, {"cognitive.min", I(0)},
        {"cognitive.max", I(0)},
        {"halstead.n1", I(0)}, {"halstead.N1", I(0)}, {"halstead.n2", I(0)}, {"halstead.N2", I(0)},
        {"halstead.vocabulary", F(0.0)}, {"halstead.length", F(0.0)}, {"halstead.volume", F(0.0)},
        {"halstead.difficulty", F(0.0)}, {"halstead.effort", F(0.0)}, {"halstead.level", F(0.0)},
        {"halstead.time", F(0.0)}, {"halstead.bugs", F(0.0)}, {"halstead.estimated_program_length", F(0.0)},
        {"halstead.purity_ratio", F(0.0)},
        {"mi.original", F(0.0)}, {"mi.sei", F(0.0)}, {"mi.visual_studio", F(0.0)},
        {"abc", F(0.0)}, {"abc.assignments", I(0)}, {"abc.branches", I(0)}, {"abc.conditions", I(0)},
        {"abc.assignments_average", F(0.0)}, {"abc.branches_average", F(0.0)}, {"abc.conditions_average", F(0.0)},
        {"abc.assignments_min", I(0)}, {"abc.assignments_max", I(0)}, {"abc.branches_min", I(0)},
        {"abc.branches_max", I(0)}, {"abc.conditions_min", I(0)}, {"abc.conditions_max", I(0)},
    });
    // Nothing else: no class-like space, so no NPA, NPM or WMC keys.
    EXPECT_EQ(m.size(), 86u);
}

TEST(ApplyState, BusyFunctionPublishesEveryFamily) {
    State s = State::for_opened_space(SpaceKind::function());
    s.set_line_span(10, 19, false);
    for (std::uint32_t line : {10u, 11u, 12u, 13u, 19u}) s.loc.observe_code_line(line);
    s.loc.observe_comment(14, 15);
    s.observe_logical_line(4);
    s.observe_decision();
    s.observe_decision();
    s.observe_exit(2);
    s.set_function_arguments(3);
    s.observe_assignment();
    s.observe_branch(2);
    s.observe_condition(3);
    s.add_cognitive(2);
    s.cognitive.observe_boolean("&&");
    for (const char* o : {"+", "=", "+"}) s.halstead.observe_operator(op(o));
    for (const char* o : {"a", "b", "a", "b"}) s.halstead.observe_operand(operand(o));

    const MetricSet m = published(std::move(s));
    expect_metrics(m, {
        {"cyclomatic", I(3)}, {"cyclomatic.sum", I(3)}, {"cyclomatic.min", I(3)}, {"cyclomatic.max", I(3)},
        {"cyclomatic.avg", F(3.0)},
        {"loc", I(10)}, {"loc.sloc", I(10)}, {"loc.ploc", I(5)}, {"loc.lloc", I(4)}, {"loc.cloc", I(2)},
        {"loc.blank", I(3)},
        {"loc.sloc.min", I(10)}, {"loc.sloc.max", I(10)}, {"loc.sloc.avg", F(10.0)},
        {"loc.ploc.min", I(5)}, {"loc.ploc.max", I(5)}, {"loc.ploc.avg", F(5.0)},
        {"loc.lloc.min", I(4)}, {"loc.lloc.max", I(4)}, {"loc.lloc.avg", F(4.0)},
        {"loc.cloc.min", I(2)}, {"loc.cloc.max", I(2)}, {"loc.cloc.avg", F(2.0)},
        {"loc.blank.min", I(3)}, {"loc.blank.max", I(3)}, {"loc.blank.avg", F(3.0)},
        {"nom", I(1)}, {"nom.functions", I(1)}, {"nom.closures", I(0)}, {"nom.functions_average", F(1.0)},
        {"nom.closures_average", F(0.0)}, {"nom.average", F(1.0)}, {"nom.functions_min", I(1)},
        {"nom.functions_max", I(1)}, {"nom.closures_min", I(0)}, {"nom.closures_max", I(0)},
        {"nargs", I(3)}, {"nargs.total_functions", I(3)}, {"nargs.total_closures", I(0)},
        {"nargs.average_functions", F(3.0)}, {"nargs.average_closures", F(0.0)}, {"nargs.average", F(3.0)},
        {"nargs.functions_min", I(3)}, {"nargs.functions_max", I(3)}, {"nargs.closures_min", I(0)},
        {"nargs.closures_max", I(0)},
        {"nexit", I(2)}, {"nexit.sum", I(2)}, {"nexit.average", F(2.0)}, {"nexit.min", I(2)}, {"nexit.max", I(2)},
        {"cognitive", I(3)}, {"cognitive.sum", I(3)}, {"cognitive.average", F(3.0)}, {"cognitive.min", I(3)},
        {"cognitive.max", I(3)},
        {"halstead.n1", I(2)}, {"halstead.N1", I(3)}, {"halstead.n2", I(2)}, {"halstead.N2", I(4)},
        {"halstead.vocabulary", F(4.0)}, {"halstead.length", F(7.0)}, {"halstead.volume", F(14.0)},
        {"halstead.difficulty", F(2.0)}, {"halstead.effort", F(28.0)}, {"halstead.level", F(0.5)},
        {"halstead.time", F(1.5555555555555556)}, {"halstead.estimated_program_length", F(4.0)},
        {"halstead.purity_ratio", F(0.5714285714285714)},
        // V 14, CC 3, SLOC 10, CLOC 2, with the terms fused in order.
        {"mi.original", F(119.2850233794971)}, {"mi.sei", F(128.63200980097548)},
        {"mi.visual_studio", F(69.757323613741)},
        {"abc", F(3.7416573867739413)}, {"abc.assignments", I(1)}, {"abc.branches", I(2)}, {"abc.conditions", I(3)},
        {"abc.assignments_average", F(1.0)}, {"abc.branches_average", F(2.0)}, {"abc.conditions_average", F(3.0)},
        {"abc.assignments_min", I(1)}, {"abc.assignments_max", I(1)}, {"abc.branches_min", I(2)},
        {"abc.branches_max", I(2)}, {"abc.conditions_min", I(3)}, {"abc.conditions_max", I(3)},
    });
    EXPECT_DOUBLE_EQ(m.get("halstead.bugs")->as_float(), 0.0030736241947056306);
    EXPECT_EQ(m.size(), 86u);
}

TEST(PublishHalstead, FormulasAndZeroDivisors) {
    struct Case {
        const char* name;
        std::uint64_t n1, N1, n2, N2;
        double volume, difficulty, effort, level, estimated, purity;
    };
    const double log2_3 = std::log2(3.0);
    const std::vector<Case> cases{
        {"empty", 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {"textbook", 2, 3, 2, 4, 14.0, 2.0, 28.0, 0.5, 4.0, 4.0 / 7.0},
        {"no operands: difficulty, effort and level are 0", 3, 5, 0, 0, 5 * log2_3, 0.0, 0.0, 0.0, 3 * log2_3,
         3 * log2_3 / 5},
        {"no operators", 0, 0, 3, 5, 5 * log2_3, 0.0, 0.0, 0.0, 3 * log2_3, 3 * log2_3 / 5},
        {"a one-word vocabulary has no volume", 1, 4, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetricSet m;
        publish_halstead(c.n1, c.N1, c.n2, c.N2, m);
        EXPECT_EQ(m.size(), 14u);
        expect_metrics(m, {
            {"halstead.n1", I(static_cast<std::int64_t>(c.n1))}, {"halstead.N1", I(static_cast<std::int64_t>(c.N1))},
            {"halstead.n2", I(static_cast<std::int64_t>(c.n2))}, {"halstead.N2", I(static_cast<std::int64_t>(c.N2))},
            {"halstead.vocabulary", F(static_cast<double>(c.n1 + c.n2))},
            {"halstead.length", F(static_cast<double>(c.N1 + c.N2))},
            {"halstead.volume", F(c.volume)}, {"halstead.difficulty", F(c.difficulty)},
            {"halstead.effort", F(c.effort)}, {"halstead.level", F(c.level)},
            {"halstead.time", F(c.effort / 18.0)}, {"halstead.estimated_program_length", F(c.estimated)},
            {"halstead.purity_ratio", F(c.purity)},
        });
        EXPECT_TRUE(std::isfinite(m.get("halstead.bugs")->as_float()));
    }
}

// A Unit State whose maintainability inputs are chosen per case.
struct MiCase {
    const char* name;
    std::uint32_t operators, operator_total, operands, operand_total;
    std::uint32_t decisions;
    bool span_known;
    std::uint32_t first_line, last_line;
    bool end_exclusive;
    std::uint32_t comment_lines;
    double original, sei, visual_studio;
};

TEST(MaintainabilityIndex, FusedFormulasAndZeroCases) {
    const std::vector<MiCase> cases{
        // Inputs where an unfused evaluation of "mi.original" differs in the last bit.
        {"fused original", 1, 4, 3, 8, 0, true, 1, 7, false, 2, 122.72037566749464, 138.28071284105627,
         71.76630155993838},
        // Inputs where an unfused evaluation of "mi.sei" differs in the last bit.
        {"fused sei", 3, 7, 5, 9, 3, true, 1, 12, false, 3, 109.69426701671338, 117.93319600773975,
         64.14869416182069},
        {"no span", 2, 3, 2, 4, 0, false, 1, 7, false, 0, 0.0, 0.0, 0.0},
        {"sloc 0 with a known span", 2, 3, 2, 4, 0, true, 5, 5, true, 0, 0.0, 0.0, 0.0},
        {"volume 0 without tokens", 0, 0, 0, 0, 0, true, 1, 7, false, 0, 0.0, 0.0, 0.0},
        {"volume 0 with a one-word vocabulary", 1, 9, 0, 0, 0, true, 1, 7, false, 0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        State s = State::for_opened_space(SpaceKind::unit());
        if (c.span_known) s.set_line_span(c.first_line, c.last_line, c.end_exclusive);
        for (std::uint32_t i = 0; i < c.operator_total; ++i) {
            s.halstead.observe_operator(op(std::to_string(i % c.operators).c_str()));
        }
        for (std::uint32_t i = 0; i < c.operand_total; ++i) {
            s.halstead.observe_operand(operand(std::to_string(i % c.operands).c_str()));
        }
        s.observe_decision(c.decisions);
        for (std::uint32_t i = 0; i < c.comment_lines; ++i) s.loc.observe_comment(c.first_line + i, c.first_line + i);
        expect_metrics(published(std::move(s)), {{"mi.original", F(c.original)},
                                                 {"mi.sei", F(c.sei)},
                                                 {"mi.visual_studio", F(c.visual_studio)}});
    }
}

TEST(MaintainabilityIndex, VisualStudioFormNeverNegative) {
    State s = State::for_opened_space(SpaceKind::unit());
    s.set_line_span(1, 100000, false);
    for (std::uint32_t i = 0; i < 5000; ++i) s.halstead.observe_operand(operand(std::to_string(i).c_str()));
    s.observe_decision(1000);
    const MetricSet m = published(std::move(s));
    EXPECT_LT(m.get("mi.original")->as_float(), 0.0);
    EXPECT_LT(m.get("mi.sei")->as_float(), 0.0);
    EXPECT_EQ(m.get("mi.visual_studio"), F(0.0));
}

TEST(Abc, MagnitudeUsesFusedMultiplyAdds) {
    struct Case {
        std::uint32_t a, b, c;
        double magnitude;
    };
    const std::vector<Case> cases{
        {3, 4, 12, 13.0},
        // An unfused sum of squares gives 116567137.4696312 here.
        {95302859, 3, 67121253, 116567137.46963121},
        {kU32Max, kU32Max, kU32Max, 7439101571.786667},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        State s;
        s.observe_assignment(c.a);
        s.observe_branch(c.b);
        s.observe_condition(c.c);
        expect_metrics(published(std::move(s)), {{"abc", F(c.magnitude)}});
    }
}

TEST(ApplyState, ClassRatiosAreNaNWithoutMembers) {
    State s = State::for_opened_space(SpaceKind::class_());
    for (bool is_public : {true, true, false}) s.observe_attribute(Container::Class, is_public);
    const MetricSet m = published(std::move(s));
    expect_metrics(m, {
        {"npa", I(2)}, {"npa.classes", I(2)}, {"npa.interfaces", I(0)}, {"npa.class_attributes", I(3)},
        {"npa.interface_attributes", I(0)}, {"npa.classes_average", F(2.0 / 3.0)}, {"npa.total_attributes", I(3)},
        {"npa.average", F(2.0 / 3.0)},
        {"npm", I(0)}, {"npm.classes", I(0)}, {"npm.interfaces", I(0)}, {"npm.class_methods", I(0)},
        {"npm.interface_methods", I(0)}, {"npm.total_methods", I(0)},
        {"wmc", I(0)}, {"wmc.classes", I(0)}, {"wmc.interfaces", I(0)},
    });
    for (const char* key : {"npa.interfaces_average", "npm.classes_average", "npm.interfaces_average",
                            "npm.average"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(m.contains(key));
        EXPECT_TRUE(m.get(key)->is_float());
        EXPECT_TRUE(std::isnan(m.get(key)->as_float()));
    }
    EXPECT_EQ(m.size(), 86u + 21u);
}

TEST(ApplyState, InterfaceMembersAndMethods) {
    State s = State::for_opened_space(SpaceKind::interface());
    s.observe_attribute(Container::Interface, true);
    s.observe_attribute(Container::Interface, false);
    for (bool is_public : {true, true, true, false}) s.observe_method(Container::Interface, is_public);
    s.observe_method(Container::Class, false);
    const MetricSet m = published(std::move(s));
    expect_metrics(m, {
        {"npa", I(1)}, {"npa.interfaces", I(1)}, {"npa.interface_attributes", I(2)},
        {"npa.interfaces_average", F(0.5)}, {"npa.total_attributes", I(2)}, {"npa.average", F(0.5)},
        {"npm", I(3)}, {"npm.classes", I(0)}, {"npm.interfaces", I(3)}, {"npm.class_methods", I(1)},
        {"npm.interface_methods", I(4)}, {"npm.classes_average", F(0.0)}, {"npm.interfaces_average", F(0.75)},
        {"npm.total_methods", I(5)}, {"npm.average", F(0.6)},
    });
    EXPECT_FALSE(m.contains("wmc"));
}

TEST(ApplyState, MarkedAttributesPublishOnlyNpa) {
    State s = State::for_opened_space(SpaceKind::function());
    s.mark_attributes_applicable();
    const MetricSet m = published(std::move(s));
    EXPECT_TRUE(m.contains("npa"));
    EXPECT_FALSE(m.contains("npm"));
    EXPECT_FALSE(m.contains("wmc"));
}

TEST(ApplyState, ReplacesKeysAlreadyPresent) {
    MetricSet m;
    m.set_float("cyclomatic", 99.5);
    m.set_int("custom.key", 7);
    State s;
    s.observe_decision();
    finalize_state(s);
    apply_state_to(s, m);
    expect_metrics(m, {{"cyclomatic", I(2)}, {"custom.key", I(7)}});
}

}  // namespace
}  // namespace zarnu_metrics
