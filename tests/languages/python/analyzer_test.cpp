// The Python analyzer on whole files: the space tree of a fixture, tokens,
// lines, diagnostics and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "languages/python/analyzer.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace zarnu_python::testing {
namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::MetricSpace;
using zarnu_core::SourceSpan;
using zarnu_core::SpaceKind;
using zarnu_test::float_metric;
using zarnu_test::int_metric;

const zarnu_test::FrontEnd<PythonAnalyzer> front_end{zarnu_test::env_path("ZARNU_PY_FIXTURES"), "sample.py"};

TEST(PythonAnalyzer, FixtureSpaceTree) {
    auto analysis = front_end.analyze(front_end.fixture("inventory.py"), "inventory.py");
    EXPECT_EQ(analysis.language, zarnu_core::Language::Python);
    EXPECT_EQ(analysis.backend.label(), "python-parser");
    EXPECT_TRUE(analysis.diagnostics.empty());
    EXPECT_TRUE(analysis.contributions.empty());

    const MetricSpace& root = analysis.root;
    ASSERT_EQ(root.spaces.size(), 2u);
    const MetricSpace& stock = root.spaces[0];
    const MetricSpace& summarize = root.spaces[1];
    ASSERT_EQ(stock.spaces.size(), 3u);
    ASSERT_EQ(summarize.spaces.size(), 2u);

    zarnu_test::expect_spaces(root, {
        {{}, SpaceKind::unit(), std::nullopt, {0, 815, 1, 41},
         {{"cyclomatic", 1}, {"cyclomatic.sum", 13}, {"cognitive", 5}, {"nom", 6}, {"nom.functions", 5},
          {"nom.closures", 1}, {"nargs", 10}, {"nexit.sum", 5}, {"abc.assignments", 10}, {"abc.branches", 4},
          {"abc.conditions", 5}, {"loc.sloc", 40}, {"loc.ploc", 28}, {"loc.lloc", 26}, {"loc.cloc", 2},
          {"loc.blank", 11}, {"npa", 2}, {"npa.class_attributes", 4}, {"npm", 2}, {"npm.class_methods", 3},
          {"wmc", 4}}},
        {{0}, SpaceKind::class_(), "Stock", {66, 453, 7, 25},
         {{"cyclomatic", 1}, {"cognitive", 1}, {"nom.functions", 3}, {"nargs", 6}, {"abc.assignments", 5},
          {"halstead.N1", 35}, {"halstead.N2", 34},
          {"abc.branches", 1}, {"abc.conditions", 2}, {"loc.sloc", 19}, {"loc.ploc", 15}, {"loc.lloc", 13},
          {"loc.cloc", 0}, {"loc.blank", 4}, {"npa", 2}, {"npa.class_attributes", 4}, {"npm", 2},
          {"npm.class_methods", 3}, {"wmc", 4}}},
        {{0, 0}, SpaceKind::function(), "__init__", {155, 242, 13, 15},
         {{"cyclomatic", 1}, {"nargs", 3}, {"abc.assignments", 2}, {"loc.sloc", 3}, {"loc.lloc", 2}}},
        {{0, 1}, SpaceKind::function(), "count", {262, 305, 18, 19},
         {{"cyclomatic", 1}, {"nexit", 1}, {"nargs", 1}, {"halstead.n1", 5}, {"halstead.N1", 5},
          {"halstead.n2", 3}, {"halstead.N2", 4}}},
        {{0, 2}, SpaceKind::function(), "add", {311, 453, 21, 25},
         {{"cyclomatic", 2}, {"cognitive", 1}, {"nexit", 2}, {"nargs", 2}, {"abc.branches", 1},
          {"abc.conditions", 2}, {"loc.sloc", 5}, {"loc.lloc", 4}}},
        {{1}, SpaceKind::function(), "summarize", {456, 814, 28, 40},
         {{"cyclomatic", 5}, {"cognitive", 4}, {"nexit", 1}, {"nargs", 4}, {"nargs.functions_max", 2},
          {"nom.closures", 1}, {"abc.assignments", 4}, {"abc.branches", 3}, {"abc.conditions", 3},
          {"loc.sloc", 13}, {"loc.ploc", 10}, {"loc.lloc", 8}, {"loc.cloc", 1}, {"loc.blank", 2}}},
        {{1, 0}, SpaceKind::closure(), std::nullopt, {585, 602, 31, 31},
         {{"cyclomatic", 1}, {"nargs.total_closures", 1}, {"halstead.n1", 3}, {"halstead.N1", 3},
          {"halstead.n2", 2}, {"halstead.N2", 3}, {"loc.sloc", 1}}},
        {{1, 1}, SpaceKind::function(), "label", {696, 746, 37, 38},
         {{"nexit", 1}, {"halstead.n1", 5}, {"halstead.N1", 6}, {"halstead.n2", 5}, {"halstead.N2", 7}}},
    });
    // Ids follow the opening order.
    EXPECT_EQ(stock.id, 1u);
    EXPECT_EQ(stock.spaces[2].id, 4u);
    EXPECT_EQ(summarize.spaces[1].id, 7u);
    // `count`: N = 9, n = 8, so V = 27; with CC 1 and SLOC 2 the index is
    // 171 - 5.2 ln 27 - 0.23 - 16.2 ln 2.
    const MetricSpace& count = stock.spaces[1];
    EXPECT_DOUBLE_EQ(float_metric(count, "halstead.volume"), 27.0);
    double mi = std::fma(-std::log(27.0), 5.2, 171.0);
    mi = std::fma(-1.0, 0.23, mi);
    mi = std::fma(-std::log(2.0), 16.2, mi);
    EXPECT_NEAR(float_metric(count, "mi.original"), mi, 1e-9);
    EXPECT_GT(float_metric(root, "mi.visual_studio"), 0.0);
}

struct TokenCase {
    const char* code;
    std::int64_t n1, N1, n2, N2;
};

TEST(PythonAnalyzer, HalsteadTokenClasses) {
    const TokenCase cases[] = {
        // "=" and one "is not"; x, a, b.
        {"x = a is not b\n", 2, 2, 3, 3},
        {"x = a not in b\n", 2, 2, 3, 3},
        // "(" and "[" count, ")" and "]" do not; print, a, 0.
        {"print(a[0])\n", 2, 2, 3, 3},
        // One string operand; the field's expression is code, its braces,
        // conversion and format spec are not.
        {"f\"{x!r:>3} y\"\n", 0, 0, 2, 2},
        // A docstring is a string operand.
        {"\"\"\"Doc\nstring.\"\"\"\n", 0, 0, 1, 1},
        {"from __future__ import annotations\n", 2, 2, 2, 2},
        {"x = True or None and ...\n", 3, 3, 4, 4},
        {"match p:\n    case _:\n        pass\n", 4, 5, 1, 1},
        {"y = 1.5 + 2 + 2\n", 2, 3, 3, 4},
        // Comments are no tokens.
        {"# only a comment\n", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto analysis = front_end.analyze(c.code);
        const MetricSpace& root = analysis.root;
        EXPECT_EQ(int_metric(root, "halstead.n1"), c.n1) << c.code;
        EXPECT_EQ(int_metric(root, "halstead.N1"), c.N1) << c.code;
        EXPECT_EQ(int_metric(root, "halstead.n2"), c.n2) << c.code;
        EXPECT_EQ(int_metric(root, "halstead.N2"), c.N2) << c.code;
    }
}

TEST(PythonAnalyzer, CommentsDocstringsAndBlankLines) {
    const char* code =
        "def f():\n"             // 1
        "    \"\"\"Doc\n"        // 2
        "\n"                      // 3: inside the docstring, so code
        "    more.\"\"\"\n"      // 4
        "    # alone\n"           // 5
        "\n"                      // 6
        "    return 1  # done\n"  // 7
        "x = 2\n";                // 8
    auto analysis = front_end.analyze(code);
    const MetricSpace& f = analysis.root.spaces.at(0);
    EXPECT_EQ(int_metric(f, "loc.sloc"), 7);
    EXPECT_EQ(int_metric(f, "loc.ploc"), 5);
    EXPECT_EQ(int_metric(f, "loc.cloc"), 2);  // line 5, and line 7 with its trailing comment
    EXPECT_EQ(int_metric(f, "loc.blank"), 1);
    EXPECT_EQ(int_metric(f, "loc.lloc"), 2);
    const MetricSpace& root = analysis.root;
    EXPECT_EQ(int_metric(root, "loc.sloc"), 8);
    EXPECT_EQ(int_metric(root, "loc.ploc"), 6);
    EXPECT_EQ(int_metric(root, "loc.cloc"), 2);
    EXPECT_EQ(int_metric(root, "loc.blank"), 1);
}

TEST(PythonAnalyzer, RootSpanWithAndWithoutFinalNewline) {
    auto without = front_end.analyze("x = 1");
    auto with = front_end.analyze("x = 1\n");
    EXPECT_EQ(without.root.span, (SourceSpan{0, 5, 1, 1}));
    EXPECT_EQ(with.root.span, (SourceSpan{0, 6, 1, 2}));
    EXPECT_EQ(int_metric(with.root, "loc.sloc"), 1);
}

TEST(PythonAnalyzer, SyntaxErrorsAreDiagnosticsAndTheTreeIsMeasured) {
    auto analysis = front_end.analyze("def f(a):\n    return a +\n\ndef g():\n    pass\n");
    ASSERT_FALSE(analysis.diagnostics.empty());
    zarnu_test::expect_syntax_errors(analysis.diagnostics, "python.syntax_error");
    EXPECT_EQ(analysis.diagnostics.front().message, "tree-sitter error node at line 2");
    EXPECT_FALSE(analysis.root.metrics.empty());
    ASSERT_FALSE(analysis.root.spaces.empty());
    EXPECT_EQ(analysis.root.spaces.back().name, "g");

    // The parser inserts the ")"; the function is measured without it.
    auto missing = front_end.analyze("def f(:\n    pass\n");
    ASSERT_EQ(missing.diagnostics.size(), 1u);
    EXPECT_EQ(missing.diagnostics[0].message, "tree-sitter missing node at line 1");
    ASSERT_EQ(missing.root.spaces.size(), 1u);
    EXPECT_EQ(int_metric(missing.root.spaces[0], "halstead.N1"), 4);

    // Twenty broken lines give sixteen diagnostics.
    std::string broken;
    for (int i = 0; i < 20; ++i) broken += "x = = 1\n";
    EXPECT_EQ(front_end.analyze(broken).diagnostics.size(), 16u);
}

TEST(PythonAnalyzer, UnparsedFileIsFatalWithABareRoot) {
    zarnu_core::SourceFile source("big.py", "x = 1\ny = 2\n");
    auto analysis = unparsed_analysis(source, "tree-sitter-python failed: tree-sitter returned no tree");
    EXPECT_EQ(analysis.language, zarnu_core::Language::Python);
    EXPECT_EQ(analysis.backend.label(), "python-parser");
    ASSERT_EQ(analysis.diagnostics.size(), 1u);
    EXPECT_EQ(analysis.diagnostics[0].code, "python.parse_error");
    EXPECT_EQ(analysis.diagnostics[0].severity, DiagnosticSeverity::Fatal);
    EXPECT_EQ(analysis.diagnostics[0].message, "tree-sitter-python failed: tree-sitter returned no tree");
    EXPECT_EQ(analysis.root.kind, SpaceKind::unit());
    EXPECT_EQ(analysis.root.span, (SourceSpan{0, 12, 1, 3}));
    EXPECT_TRUE(analysis.root.metrics.empty());
    EXPECT_TRUE(analysis.root.spaces.empty());
}

}  // namespace
}  // namespace zarnu_python::testing
