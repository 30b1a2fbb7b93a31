#include "languages/go/analyzer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/go/walker.hpp"
#include "support/analysis.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_core::LanguageAnalysis;
using zarnu_core::SpaceKind;
using zarnu_test::find_space;
using zarnu_test::int_metric;
using zarnu_test::MetricCase;

const zarnu_test::FrontEnd<zarnu_go::GoAnalyzer> front_end{zarnu_test::env_path("ZARNU_GO_FIXTURES"), "t.go"};

TEST(GoHooks, EveryRuleNamesAGrammarKind) {
    EXPECT_EQ(zarnu_go::walker::hooks().rules().unmatched(), std::vector<std::string>{});
}

// Values worked out by hand from the counting rules, one row per fact.
const MetricCase kCases[] = {
    // switch with a case and a default, each one call.
    {"cases.go", "switchCase", "cyclomatic", 2},
    {"cases.go", "switchCase", "abc.conditions", 2},
    {"cases.go", "switchCase", "abc.branches", 2},
    {"cases.go", "switchCase", "cognitive", 1},
    // select: the default of a select is a decision; the receive assigns.
    {"cases.go", "selectCase", "cyclomatic", 3},
    {"cases.go", "selectCase", "abc.assignments", 1},
    {"cases.go", "selectCase", "abc.conditions", 2},
    {"cases.go", "selectCase", "cognitive", 1},
    // type switch: its default is a condition only; the alias assigns nothing.
    {"cases.go", "typeSwitch", "cyclomatic", 2},
    {"cases.go", "typeSwitch", "abc.conditions", 2},
    {"cases.go", "typeSwitch", "abc.assignments", 0},
    // if / else if / else.
    {"cases.go", "chain", "cyclomatic", 3},
    {"cases.go", "chain", "abc.conditions", 2},
    {"cases.go", "chain", "cognitive", 3},
    {"cases.go", "chain", "loc.lloc", 2},
    // three-clause for.
    {"cases.go", "loop", "cyclomatic", 2},
    {"cases.go", "loop", "cognitive", 1},
    {"cases.go", "loop", "loc.lloc", 3},
    {"cases.go", "loop", "abc.assignments", 2},
    {"cases.go", "loop", "abc.conditions", 2},
    // range with two variables, range without any.
    {"cases.go", "ranges", "abc.assignments", 2},
    // var without and with "=", parallel, compound, increment.
    {"cases.go", "assigns", "abc.assignments", 6},
    {"cases.go", "assigns", "loc.lloc", 5},
    // method: receiver and results do not count as arguments.
    {"cases.go", "method", "nargs", 3},
    {"cases.go", "method", "nexit", 1},
    {"cases.go", "<closure 0>", "nargs", 2},
    {"cases.go", "<closure 0>", "nom.closures", 1},
    {"cases.go", "empty", "nargs", 0},
    {"cases.go", "empty", "loc.sloc", 1},
    // fmt.Println("hi"): operators func ( { . ( ; operands hello fmt Println "hi".
    {"cases.go", "hello", "halstead.n1", 4},
    {"cases.go", "hello", "halstead.N1", 5},
    {"cases.go", "hello", "halstead.n2", 4},
    {"cases.go", "hello", "halstead.N2", 4},
    {"cases.go", "hello", "abc.branches", 1},
    {"cases.go", "hello", "loc.lloc", 1},
    // x.x: an identifier and a field identifier of one text are one operand.
    {"cases.go", "same", "halstead.N2", 6},
    {"cases.go", "same", "halstead.n2", 4},
    // Root: three const specs assign, type_alias is no logical line.
    {"cases.go", "", "nom.functions", 11},
    {"cases.go", "", "nom.closures", 1},
    {"cases.go", "", "nargs.functions_min", 0},
    {"cases.go", "", "loc.sloc", 77},
    // Boolean sequences and nesting.
    {"cognitive.go", "bools", "cognitive", 4},
    {"cognitive.go", "twoIfs", "cognitive", 3},
    {"cognitive.go", "twoIfsAssign", "cognitive", 4},
    {"cognitive.go", "notBreaks", "cognitive", 4},
    {"cognitive.go", "spawn", "cognitive", 4},
    {"cognitive.go", "spawn", "abc.branches", 1},
    {"cognitive.go", "<closure 0>", "cognitive", 3},
    {"cognitive.go", "<closure 0>", "abc.branches", 0},
    {"cognitive.go", "<closure 1>", "cognitive", 2},
    // Generics: type parameters and results are no arguments; a range over
    // two names and a compound assignment assign 3.
    {"statements.go", "Sum", "nargs", 2},
    {"statements.go", "Sum", "abc.assignments", 3},
    {"statements.go", "Sum", "halstead.n1", 10},
    {"statements.go", "Sum", "halstead.N1", 14},
    {"statements.go", "Sum", "halstead.n2", 8},
    {"statements.go", "Sum", "halstead.N2", 14},
    // Labels, select with receives, send, defer, go, fallthrough, goto, a
    // raw string over two rows; the default of a plain switch is no decision.
    {"statements.go", "Run", "cyclomatic", 6},
    {"statements.go", "Run", "cognitive", 7},
    {"statements.go", "Run", "abc.assignments", 3},
    {"statements.go", "Run", "abc.branches", 2},
    {"statements.go", "Run", "abc.conditions", 8},
    {"statements.go", "Run", "nexit", 1},
    {"statements.go", "Run", "nargs.total_functions", 2},
    {"statements.go", "Run", "loc.lloc", 15},
    {"statements.go", "Run", "loc.sloc", 24},
    {"statements.go", "Run", "halstead.n1", 24},
    {"statements.go", "Run", "halstead.N1", 49},
    {"statements.go", "Run", "halstead.n2", 18},
    {"statements.go", "Run", "halstead.N2", 30},
    {"statements.go", "<closure 0>", "nargs", 2},
    {"statements.go", "<closure 0>", "halstead.N1", 4},
    // Root: dot and blank imports, an interface constraint, a comment.
    {"statements.go", "", "loc.lloc", 21},
    {"statements.go", "", "loc.sloc", 41},
    {"statements.go", "", "loc.cloc", 1},
    {"statements.go", "", "loc.blank", 4},
    {"statements.go", "", "halstead.n1", 33},
    {"statements.go", "", "halstead.N1", 72},
    {"statements.go", "", "halstead.n2", 28},
    {"statements.go", "", "halstead.N2", 51},
};

TEST(GoAnalyzer, FixtureMetrics) { front_end.expect_fixture_metrics(kCases); }

TEST(GoAnalyzer, SpacesAndNames) {
    LanguageAnalysis a = front_end.analyze_fixture("cognitive.go");
    ASSERT_EQ(a.root.spaces.size(), 6u);
    const auto& spawn = a.root.spaces[4];
    EXPECT_EQ(spawn.name, "spawn");
    EXPECT_EQ(spawn.kind, SpaceKind::Tag::Function);
    ASSERT_EQ(spawn.spaces.size(), 1u);
    EXPECT_EQ(spawn.spaces[0].kind, SpaceKind::Tag::Closure);
    EXPECT_FALSE(spawn.spaces[0].name.has_value());
    EXPECT_EQ(a.root.spaces[5].kind, SpaceKind::Tag::Closure);
}

TEST(GoAnalyzer, RootSlocAndLogicalLines) {
    struct Case {
        std::string text;
        std::int64_t sloc;
        std::int64_t lloc;
    } cases[] = {
        {"package p", 0, 0},
        {"package p\n", 1, 0},
        {"\n\npackage p\n", 1, 0},
        {"package p\n\n\n", 3, 0},
        {"package p\ntype A = int\n", 2, 0},
        {"package p\ntype B int\n", 2, 1},
        {"package p\nvar a, b int\n", 2, 1},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_TRUE(a.diagnostics.empty());
        EXPECT_TRUE(a.root.spaces.empty());
        EXPECT_EQ(int_metric(a.root, "loc.sloc"), c.sloc);
        EXPECT_EQ(int_metric(a.root, "loc.lloc"), c.lloc);
    }
}

TEST(GoAnalyzer, AssignmentCountsOfSpecs) {
    struct Case {
        const char* text;
        std::int64_t assignments;
        std::int64_t lloc;
    } cases[] = {
        {"package p\nvar a, b int\n", 0, 1},
        {"package p\nvar a, b = 1, 2\n", 2, 1},
        {"package p\nconst (\n\ta = iota\n\tb\n\tc\n)\n", 3, 3},
        {"package p\nfunc f() { a, b := 1, 2; a, b = b, a; a += 1; a++ }\n", 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_EQ(int_metric(a.root, "abc.assignments"), c.assignments);
        EXPECT_EQ(int_metric(a.root, "loc.lloc"), c.lloc);
    }
}

TEST(GoAnalyzer, ArgumentCountHelpers) {
    auto parsed = zarnu_tree_sitter::parser::TreeSitterParser::create(
        tree_sitter_go(), "package p\nfunc (r T) m(a, b int, _ string, c ...int) (x int) {}\n");
    ASSERT_TRUE(parsed.ok());
    TSNode method = ts_node_named_child(parsed.value().root(), 1);
    ASSERT_STREQ(ts_node_type(method), "method_declaration");
    EXPECT_EQ(zarnu_go::walker::count_go_args(method), 4u);
}

}  // namespace
