// The invariant checker itself: silent on a tree the state machine built,
// and loud on each kind of broken tree.
#include "conformance/invariants.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "languages/markdown/analyzer.hpp"
#include "metrics/driver.hpp"

namespace zarnu_conformance {
namespace {

using namespace zarnu_metrics::testing;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using zarnu_metrics::Container;

// A unit holding a class with an attribute and two methods (one with a
// closure inside), then a free function.
MetricSpace build_tree() {
    Driver d(20);
    d.open(SpaceKind::class_(), 1, 12, 0, 400, "Box");
    d.top().observe_attribute(Container::Class, true);
    d.top().observe_method(Container::Class, true);
    d.top().observe_method(Container::Class, false);
    d.open(SpaceKind::function(), 2, 8, 10, 200, "get");
    d.top().set_function_arguments(2);
    d.top().observe_decision(2);
    d.top().add_cognitive(3);
    d.top().observe_exit();
    d.top().observe_assignment(2);
    d.top().halstead.observe_operator(op("="));
    d.top().halstead.observe_operand(operand("x"));
    d.top().loc.observe_code_line(3);
    d.open(SpaceKind::closure(), 4, 5, 50, 90);
    d.top().set_closure_arguments(1);
    d.top().observe_exit();
    d.top().halstead.observe_operator(op("+"));
    d.top().loc.observe_code_line(4);
    d.close();
    d.close();
    d.open(SpaceKind::function(), 9, 11, 210, 390, "set");
    d.top().observe_decision();
    d.top().observe_branch(3);
    d.top().loc.observe_comment(10, 10);
    d.close();
    d.close();
    d.open(SpaceKind::function(), 14, 18, 420, 900, "free");
    d.top().observe_exit(2);
    d.top().observe_condition();
    d.close();
    return d.finish();
}

TEST(InvariantChecker, AcceptsATreeOfTheStateMachine) {
    MetricSpace root = build_tree();
    EXPECT_THAT(invariant_violations(root), IsEmpty());
    EXPECT_THAT(invariant_violations(root, InvariantOptions{true}), IsEmpty());
}

TEST(InvariantChecker, ReportsEachBrokenRule) {
    struct Case {
        const char* name;
        std::function<void(MetricSpace&)> breakage;
        const char* message;
    };
    const Case cases[] = {
        {"sum", [](MetricSpace& r) { r.metrics.set_int("cyclomatic.sum", 99); }, "cyclomatic.sum is 99, expected"},
        {"minimum above maximum", [](MetricSpace& r) { r.spaces[1].metrics.set_int("loc.sloc.min", 40); },
         "loc.sloc.min 40 exceeds loc.sloc.max"},
        {"leaf minimum", [](MetricSpace& r) { r.spaces[1].metrics.set_int("loc.ploc.max", 7); }, "loc.ploc.max is 7"},
        {"closures counted", [](MetricSpace& r) { r.metrics.set_int("nom.closures", 0); }, "nom.closures is 0"},
        {"exits", [](MetricSpace& r) { r.spaces[0].metrics.set_int("nexit.sum", 1); }, "nexit.sum is 1"},
        {"average", [](MetricSpace& r) { r.metrics.set_float("nexit.average", 2.0); }, "nexit.average is 2"},
        {"own cognitive", [](MetricSpace& r) { r.spaces[0].metrics.set_int("cognitive.max", 1); },
         "cognitive.max is 1, expected 3"},
        {"abc minimum", [](MetricSpace& r) { r.metrics.set_int("abc.branches_min", 3); }, "abc.branches_min is 3"},
        {"wmc", [](MetricSpace& r) { r.spaces[0].metrics.set_int("wmc.classes", 3); }, "wmc.classes is 3, expected 5"},
        {"npa ratio", [](MetricSpace& r) { r.spaces[0].metrics.set_float("npa.average", 0.5); }, "npa.average is 0.5"},
        {"stray npm", [](MetricSpace& r) { r.spaces[1].metrics.set_int("npm", 0); }, "npm keys without a class"},
        {"type", [](MetricSpace& r) { r.metrics.set_float("nom", 3.0); }, "nom is not an integer"},
        {"span", [](MetricSpace& r) { r.spaces[0].spaces[0].span.end_byte = 450; }, "outside the span of its parent"},
        {"order",
         [](MetricSpace& r) {
             r.spaces[0].span.start_byte = 5;
             r.spaces[1].span.start_byte = 0;
         },
         "starts before the sibling"},
        {"ids", [](MetricSpace& r) { r.spaces[1].id = 1; }, "is not its pre-order position 5"},
        {"halstead", [](MetricSpace& r) { r.spaces[0].metrics.set_int("halstead.N1", 1); },
         "halstead.N1 1 is less than its children's sum 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetricSpace root = build_tree();
        c.breakage(root);
        auto violations = invariant_violations(root);
        EXPECT_THAT(violations, Contains(HasSubstr(c.message)));
    }
}

// Lines routed after the walk: a leaf's SLOC, PLOC and LLOC extremes and
// averages are still its own values, while its CLOC and blank ones may leave
// out the routed comments.
TEST(InvariantChecker, RoutedLinesStillBindTheMeasuredLines) {
    struct Case {
        const char* name;
        std::function<void(MetricSpace&)> breakage;
        const char* message;  // none: no violation
    };
    const Case cases[] = {
        {"ploc maximum", [](MetricSpace& r) { r.spaces[1].metrics.set_int("loc.ploc.max", 7); }, "loc.ploc.max is 7"},
        {"lloc minimum", [](MetricSpace& r) { r.spaces[1].metrics.set_int("loc.lloc.min", 2); }, "loc.lloc.min is 2"},
        {"sloc average", [](MetricSpace& r) { r.spaces[1].metrics.set_float("loc.sloc.avg", 1.0); },
         "loc.sloc.avg is 1"},
        {"cloc maximum", [](MetricSpace& r) { r.spaces[1].metrics.set_int("loc.cloc.max", 1); }, nullptr},
        {"blank average", [](MetricSpace& r) { r.spaces[1].metrics.set_float("loc.blank.avg", 9.0); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetricSpace root = build_tree();
        c.breakage(root);
        auto violations = invariant_violations(root, InvariantOptions{true});
        if (c.message) {
            EXPECT_THAT(violations, Contains(HasSubstr(c.message)));
        } else {
            EXPECT_THAT(violations, IsEmpty());
            EXPECT_THAT(invariant_violations(root), Not(IsEmpty())) << "a tree whose lines are not routed breaks";
        }
    }
}

TEST(InvariantChecker, StopsAtTheLimit) {
    MetricSpace root = build_tree();
    for (const char* key : {"cyclomatic.sum", "nom", "nexit.sum", "abc.assignments_max"}) root.metrics.set_int(key, 77);
    auto violations = invariant_violations(root, {}, 2);
    ASSERT_EQ(violations.size(), 3u);
    EXPECT_THAT(violations.back(), HasSubstr("more"));
}

// The root the Markdown analyzer gives a small document.
MetricSpace document_root() {
    const zarnu_core::SourceFile source("doc.md", "# Title\n\nSee [the guide](guide.md).\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
    auto result = zarnu_markdown::MarkdownAnalyzer().analyze(source, {});
    return std::move(result).value().root;
}

TEST(DocumentInvariantChecker, AcceptsAnAnalysedDocument) {
    EXPECT_THAT(document_invariant_violations(document_root()), IsEmpty());
}

TEST(DocumentInvariantChecker, ReportsEachBrokenRule) {
    struct Case {
        const char* name;
        std::function<void(MetricSpace&)> breakage;
        const char* message;
    };
    const Case cases[] = {
        {"child", [](MetricSpace& r) { r.spaces.emplace_back(); }, "the root has 1 child spaces"},
        {"type", [](MetricSpace& r) { r.metrics.set_float("markdown.links.total", 1.0); },
         "markdown.links.total is not an integer"},
        {"extra key", [](MetricSpace& r) { r.metrics.set_int("markdown.fence.rust", 1); }, "1 keys beyond"},
        {"negative", [](MetricSpace& r) { r.metrics.set_float("markdown.halstead.effort", -1.0); },
         "markdown.halstead.effort is negative"},
        {"lines", [](MetricSpace& r) { r.metrics.set_int("markdown.loc.bloc", 40); }, "exceed the document's lines"},
        {"ratio", [](MetricSpace& r) { r.metrics.set_float("markdown.loc_ratios.table_line_ratio", 0.9); },
         "markdown.loc_ratios.table_line_ratio is 0.9"},
        {"length", [](MetricSpace& r) { r.metrics.set_int("markdown.halstead.length", 3); },
         "markdown.halstead.length is 3"},
        {"broken links", [](MetricSpace& r) { r.metrics.set_int("markdown.links.broken", 2); },
         "markdown.links.broken exceeds markdown.links.total"},
        {"score", [](MetricSpace& r) { r.metrics.set_float("markdown.grounding.evidence_coverage_score", 1.5); },
         "evidence_coverage_score is above 1"},
        {"index", [](MetricSpace& r) {
             r.metrics.set_float("markdown.maintainability.documentation_maintainability_index", 100.5);
         },
         "documentation_maintainability_index is above 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetricSpace root = document_root();
        c.breakage(root);
        EXPECT_THAT(document_invariant_violations(root), Contains(HasSubstr(c.message)));
    }
}

}  // namespace
}  // namespace zarnu_conformance
