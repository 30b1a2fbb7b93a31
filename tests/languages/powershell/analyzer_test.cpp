#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/powershell/analyzer.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace zarnu_powershell::testing {
namespace {

using zarnu_core::SpaceKind;
using Tag = zarnu_core::SpaceKind::Tag;
using zarnu_test::Expectation;
using zarnu_test::expect_metrics;
using zarnu_test::int_metric;
using zarnu_test::space_at;

const zarnu_test::FrontEnd<PowerShellAnalyzer> front_end{zarnu_test::env_path("ZARNU_PS_FIXTURES"), "script.ps1"};

struct SpaceShape {
    std::vector<std::size_t> path;
    Tag kind;
    std::optional<std::string> name;
    std::uint32_t start_line;
    std::uint32_t end_line;
};

void expect_shapes(const zarnu_core::MetricSpace& root, const std::vector<SpaceShape>& shapes) {
    for (const auto& s : shapes) {
        const auto& space = space_at(root, s.path);
        EXPECT_EQ(space.kind.tag(), s.kind) << "space " << space.id;
        EXPECT_EQ(space.name, s.name) << "space " << space.id;
        EXPECT_EQ(space.span.start_line, s.start_line) << "space " << space.id;
        EXPECT_EQ(space.span.end_line, s.end_line) << "space " << space.id;
    }
}

TEST(PowerShellAnalyzer, FunctionsFiltersAndScriptBlocks) {
    const std::string text = front_end.fixture("functions.ps1");
    auto analysis = front_end.analyze(text);
    EXPECT_TRUE(analysis.diagnostics.empty());
    const auto& root = analysis.root;
    ASSERT_EQ(root.spaces.size(), 5u);
    expect_shapes(root, {
                            {{0}, Tag::Function, "Get-Sum", 2, 4},
                            {{1}, Tag::Function, "Set-Mode", 6, 10},
                            {{2}, Tag::Function, "Select-Even", 12, 14},
                            {{3}, Tag::Closure, std::nullopt, 16, 16},
                            {{4}, Tag::Closure, std::nullopt, 17, 17},
                        });
    const auto& get_sum = space_at(root, {0});
    EXPECT_EQ(get_sum.span.start_byte, text.find("function Get-Sum"));
    EXPECT_EQ(get_sum.span.end_byte, text.find("\n\nfunction Set-Mode"));
    EXPECT_EQ(root.span.start_byte, 0u);
    EXPECT_EQ(root.span.end_byte, text.size());

    expect_metrics(root,
                   {
                       // Parameters in the declaration count, a param block in the body does not.
                       {{0}, {{"nargs", 2}, {"nexit", 1}, {"cyclomatic", 1}, {"loc.sloc", 3}}},
                       {{1}, {{"nargs", 0}, {"nexit", 1}, {"cyclomatic", 2}, {"cognitive", 1}}},
                       {{2}, {{"nargs", 0}, {"cyclomatic", 2}, {"cognitive", 1}, {"abc.conditions", 2}}},
                       // A script block's own param block does count.
                       {{3}, {{"nargs", 1}, {"nargs.total_closures", 1}, {"nom.closures", 1}}},
                       {{4}, {{"nargs", 0}, {"abc.branches", 1}}},
                       {{},
                        {{"nom", 5},
                         {"nom.functions", 3},
                         {"nom.closures", 2},
                         {"nargs", 3},
                         {"nexit.sum", 2},
                         {"cyclomatic.sum", 1 + 1 + 2 + 2 + 1 + 1},
                         {"loc.sloc", 17},
                         {"loc.cloc", 1}}},
                   },
                   "functions.ps1");
    // No class: the class-only families stay out of the report.
    EXPECT_FALSE(root.metrics.contains("npa"));
    EXPECT_FALSE(root.metrics.contains("wmc"));
}

TEST(PowerShellAnalyzer, ClassesCountMembersAndWeightedMethods) {
    auto analysis = front_end.analyze_fixture("classes.ps1");
    EXPECT_TRUE(analysis.diagnostics.empty());
    const auto& root = analysis.root;
    ASSERT_EQ(root.spaces.size(), 1u);
    expect_shapes(root, {
                            {{0}, Tag::Class, "Counter", 1, 16},
                            {{0, 0}, Tag::Function, "Add", 5, 11},
                            {{0, 1}, Tag::Function, "Get", 13, 15},
                        });
    expect_metrics(root,
                   {
                       // Both properties count as public, the hidden one included.
                       {{0},
                        {{"npa", 2},
                         {"npa.class_attributes", 2},
                         {"npm", 2},
                         {"npm.class_methods", 2},
                         {"wmc", 3},
                         {"wmc.classes", 3},
                         {"nom.functions", 2}}},
                       {{0, 0}, {{"nargs", 2}, {"cyclomatic", 2}, {"cognitive", 2}, {"abc.assignments", 2}}},
                       {{0, 1}, {{"nargs", 0}, {"nexit", 1}, {"cyclomatic", 1}}},
                       // The flags travel up, so the file carries the class families too.
                       {{}, {{"npa", 2}, {"npm", 2}, {"wmc", 3}}},
                   },
                   "classes.ps1");
    // Methods carry no class families of their own.
    EXPECT_FALSE(space_at(root, {0, 0}).metrics.contains("npa"));
    // The class's own logical lines are its statement and two properties;
    // the methods' lines belong to the methods and reach it by the merge.
    auto lloc = [&](const std::vector<std::size_t>& path) { return int_metric(space_at(root, path), "loc.lloc"); };
    ASSERT_TRUE(lloc({0, 0}) && lloc({0, 1}));
    EXPECT_EQ(lloc({0}), 3 + *lloc({0, 0}) + *lloc({0, 1}));
    EXPECT_EQ(lloc({0, 1}), 3);
}

TEST(PowerShellAnalyzer, ControlFlowInsideAFunction) {
    auto analysis = front_end.analyze_fixture("control_flow.ps1");
    EXPECT_TRUE(analysis.diagnostics.empty());
    ASSERT_EQ(analysis.root.spaces.size(), 1u);
    expect_shapes(analysis.root, {{{0}, Tag::Function, "Invoke-Work", 1, 19}});
    // Decisions: foreach, three switch clauses, catch, if, trap, while.
    // Cognitive: foreach 1, switch 2, catch 1, if in catch 2, finally 1,
    // trap 1, while 1. Only the throw exits; break and continue do not.
    expect_metrics(analysis.root,
                   {{{0},
                     {{"cyclomatic", 9},
                      {"cognitive", 9},
                      {"nexit", 1},
                      {"nargs", 1},
                      {"abc.conditions", 8}}}},
                   "control_flow.ps1");
}

struct SnippetCase {
    const char* name;
    const char* source;
    std::vector<Expectation> expect;
};

class Snippets : public ::testing::TestWithParam<SnippetCase> {};

TEST_P(Snippets, Metrics) {
    const auto& c = GetParam();
    auto analysis = front_end.analyze(c.source);
    EXPECT_TRUE(analysis.diagnostics.empty()) << c.name << ": " << analysis.diagnostics.front().message;
    expect_metrics(analysis.root, c.expect, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    PowerShell, Snippets,
    ::testing::Values(
        // Boolean sequences: a run of one operator counts once, each change once more.
        SnippetCase{"and_run", "$a -and $b -and $c\n",
                    {{{}, {{"cognitive", 1}, {"cyclomatic", 3}, {"abc.conditions", 2}}}}},
        SnippetCase{"and_or", "$a -and $b -or $c\n",
                    {{{}, {{"cognitive", 2}, {"cyclomatic", 3}, {"abc.conditions", 2}}}}},
        SnippetCase{"xor_is_no_decision", "$a -xor $b\n",
                    {{{}, {{"cognitive", 1}, {"cyclomatic", 1}, {"abc.conditions", 1}}}}},
        SnippetCase{"pipeline_chain", "a && b || c\n",
                    {{{}, {{"cognitive", 2}, {"cyclomatic", 3}, {"abc.conditions", 2}, {"abc.branches", 3}}}}},
        // Each pipeline starts a new sequence.
        SnippetCase{"sequence_ends_with_pipeline", "$a -and $b\n$c -and $d\n",
                    {{{}, {{"cognitive", 2}, {"cyclomatic", 3}}}}},
        SnippetCase{"if_elseif_else", "if ($a) { x } elseif ($b) { y } else { z }\n",
                    {{{}, {{"cognitive", 3}, {"cyclomatic", 3}, {"abc.conditions", 2}, {"loc.lloc", 6}}}}},
        SnippetCase{"try_catch_finally_trap", "try { a } catch { b } finally { c }\ntrap { d }\n",
                    {{{}, {{"cognitive", 3}, {"cyclomatic", 3}, {"abc.conditions", 2}}}}},
        SnippetCase{"catch_nested_in_if", "if ($a) { try { b } catch { if ($c) { d } } }\n",
                    {{{}, {{"cognitive", 1 + 2 + 3}, {"cyclomatic", 4}}}}},
        SnippetCase{"switch_clauses", "switch ($v) {\n  1 { 'one' }\n  2 { 'two' }\n  default { 'other' }\n}\n",
                    {{{}, {{"cognitive", 1}, {"cyclomatic", 4}, {"abc.conditions", 3}}}}},
        SnippetCase{"ternary", "$x = $a ? $b : $c\n",
                    {{{}, {{"cognitive", 1}, {"cyclomatic", 2}, {"abc.conditions", 1}, {"abc.assignments", 1}}}}},
        SnippetCase{"null_coalesce", "$x = $a ?? 'none'\n",
                    {{{}, {{"cognitive", 1}, {"cyclomatic", 2}, {"abc.conditions", 1}}}}},
        // Argument expressions count like their statement forms; each
        // logical expression observes its own operator.
        SnippetCase{"argument_expressions", "$o.M($a -and $b -or $c, $d ? 1 : 2, $e ?? 3, $f -eq 1)\n",
                    {{{}, {{"cognitive", 4}, {"cyclomatic", 5}, {"abc.conditions", 5}, {"abc.branches", 1}}}}},
        // for 1, each do nested in it 2; three pipelines in the for header,
        // one in each do body and condition.
        SnippetCase{"for_and_do_loops",
                    "for ($i = 0; $i -lt 3; $i++) { do { $x-- } while ($x -gt 0); do { } until ($y) }\n",
                    {{{},
                      {{"cognitive", 5},
                       {"cyclomatic", 4},
                       {"abc.conditions", 5},
                       {"abc.assignments", 3},
                       {"loc.lloc", 9}}}}},
        // enum and data statements are logical lines; a block comment counts
        // every row it spans.
        SnippetCase{"declarations_and_block_comment", "enum Color { Red; Green }\ndata { \"x\" }\n--$n\n<# a\nb #>\n",
                    {{{},
                      {{"loc.lloc", 4},
                       {"loc.cloc", 2},
                       {"loc.ploc", 3},
                       {"abc.assignments", 1},
                       {"halstead.n1", 4},
                       {"halstead.N1", 5},
                       {"halstead.n2", 5}}}}},
        SnippetCase{"loop_with_increment", "while ($i -lt 10) { $i++ }\n",
                    {{{}, {{"cognitive", 1}, {"cyclomatic", 2}, {"abc.conditions", 2}, {"abc.assignments", 1}}}}},
        SnippetCase{"exits", "function f {\n  if ($a) { return 1 }\n  if ($b) { exit 2 }\n  throw 'x'\n  break\n  continue\n}\n",
                    {{{0}, {{"nexit", 3}}}}},
        // Nesting restarts in each function; the enclosing function adds depth.
        SnippetCase{"nested_function", "function outer {\n  function inner {\n    if ($a) { b }\n  }\n}\n",
                    {{{0, 0}, {{"cognitive", 2}}}, {{0}, {{"cognitive", 2}}}}},
        // An if inside a closure inside an if: nesting 1 plus closure depth 1.
        SnippetCase{"closure_in_if", "function f {\n  if ($a) {\n    $s = { if ($b) { c } }\n  }\n}\n",
                    {{{0, 0}, {{"cognitive", 3}}}, {{0}, {{"cognitive", 4}}}}},
        // Only functions directly in the class weigh in WMC.
        SnippetCase{"wmc_direct_methods_only",
                    "class A {\n  [void] M() {\n    if ($a) { }\n    $s = { if ($b) { } }\n"
                    "    function inner { if ($c) { } }\n  }\n}\n",
                    {{{0}, {{"wmc", 2}, {"npm", 1}, {"nom.functions", 2}, {"nom.closures", 1}}}}},
        // Same text, different node types: two distinct operands. The
        // closing brace is no operator.
        SnippetCase{"operand_identity", "function foo { }\nfoo\n",
                    {{{}, {{"halstead.n1", 2}, {"halstead.N1", 2}, {"halstead.n2", 2}, {"halstead.N2", 2}}}}},
        SnippetCase{"repeated_operand", "$a = $a + 1\n",
                    {{{}, {{"halstead.n1", 2}, {"halstead.n2", 2}, {"halstead.N2", 3}}}}},
        // Root SLOC runs from the first token to the end of the text.
        SnippetCase{"sloc_without_final_newline", "\n\nfoo\nbar", {{{}, {{"loc.sloc", 1}}}}},
        SnippetCase{"sloc_with_trailing_blank", "# c\n\nfoo\n\n",
                    {{{}, {{"loc.sloc", 4}, {"loc.cloc", 1}, {"loc.ploc", 1}, {"loc.blank", 2}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file's space spans the syntax tree's root, which starts at the first
// token, not at the first byte.
TEST(PowerShellAnalyzer, RootSpanStartsAtTheFirstToken) {
    auto analysis = front_end.analyze("\n\nfoo\n");
    const auto& span = analysis.root.span;
    EXPECT_EQ(span.start_byte, 2u);
    EXPECT_EQ(span.end_byte, 6u);
    EXPECT_EQ(span.start_line, 3u);
    EXPECT_EQ(span.end_line, 3u);
}

TEST(PowerShellAnalyzer, BrokenScriptGivesSyntaxErrorsAndStillMeasures) {
    auto analysis = front_end.analyze_fixture("broken.ps1");
    ASSERT_FALSE(analysis.diagnostics.empty());
    zarnu_test::expect_syntax_errors(analysis.diagnostics, "powershell.syntax_error");
    EXPECT_GE(analysis.root.metrics.get("loc.sloc")->as_int(), 1);
}

TEST(PowerShellAnalyzer, UnclosedBlockGivesOneMissingNode) {
    auto analysis = front_end.analyze("\n\nif ($a) {\n");
    ASSERT_EQ(analysis.diagnostics.size(), 1u);
    const auto& d = analysis.diagnostics.front();
    EXPECT_EQ(d.code, "powershell.syntax_error");
    EXPECT_EQ(d.message, "tree-sitter missing node at line 3");
    EXPECT_EQ(d.severity, zarnu_core::DiagnosticSeverity::Error);
    EXPECT_FALSE(d.span.has_value());
}

TEST(PowerShellAnalyzer, SyntaxErrorsAreCappedAtSixteen) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "function f$i( {\n)\n";
    auto analysis = front_end.analyze(text);
    EXPECT_EQ(analysis.diagnostics.size(), 16u);
}

// Strings nested in the sub-expressions of each other: each is an operand
// by its whole text, so distinct ones are told apart and equal ones on other
// lines are one operand, however long.
TEST(PowerShellAnalyzer, NestedStringsAreOperandsByTheirWholeText) {
    const auto nest = [](int depth, const char* inner) {
        std::string out = "$x = ";
        for (int i = 0; i < depth; ++i) out += "\"$(";
        out += inner;
        for (int i = 0; i < depth; ++i) out += ")\"";
        return out + "\n";
    };
    for (const int depth : {300, 1200}) {
        SCOPED_TRACE(depth);
        // The strings, the number and $x.
        auto one = front_end.analyze(nest(depth, "1"));
        ASSERT_TRUE(one.diagnostics.empty());
        expect_metrics(one.root, {{{}, {{"halstead.n2", depth + 2}, {"halstead.N2", depth + 2}}}}, "one nest");
        // The same nest again, then one whose every string differs by the
        // number inside.
        auto three = front_end.analyze(nest(depth, "1") + nest(depth, "1") + nest(depth, "2"));
        ASSERT_TRUE(three.diagnostics.empty());
        expect_metrics(three.root, {{{}, {{"halstead.n2", 2 * depth + 3}, {"halstead.N2", 3 * (depth + 2)}}}},
                       "three nests");
    }
}

TEST(PowerShellAnalyzer, InvalidUtf8TextDoesNotBreakTheWalk) {
    auto analysis = front_end.analyze(std::string("function f { '\xff\xfe' }\n"));
    ASSERT_EQ(analysis.root.spaces.size(), 1u);
    EXPECT_EQ(analysis.root.spaces[0].name, std::optional<std::string>("f"));
}

}  // namespace
}  // namespace zarnu_powershell::testing
