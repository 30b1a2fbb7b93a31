// The PHP analyzer on whole texts: line classification, comments and
// Halstead tokens by byte range, diagnostics, and the data after
// `__halt_compiler();`.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "languages/php/analyzer.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace zarnu_php::testing {
namespace {

using zarnu_core::MetricSpace;
using zarnu_test::int_metric;

const zarnu_test::FrontEnd<PhpAnalyzer> front_end{zarnu_test::env_path("ZARNU_PHP_FIXTURES"), "sample.php"};

struct TextCase {
    const char* name;
    const char* code;
    std::vector<std::size_t> path;  // child indices from the root; empty: the root
    std::vector<std::pair<const char*, std::int64_t>> expected;
};

class Texts : public ::testing::TestWithParam<TextCase> {};

TEST_P(Texts, ValuesOfTheMeasuredSpace) {
    const TextCase& c = GetParam();
    const auto analysis = front_end.analyze(c.code);
    EXPECT_TRUE(analysis.diagnostics.empty()) << analysis.diagnostics.front().message;
    const MetricSpace& space = zarnu_test::space_at(analysis.root, c.path);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(int_metric(space, key), value) << c.name << ": " << key;
}

const TextCase kTexts[] = {
    // Lines: which count as code.
    {"tag_line_is_no_code", "<?php\necho 1;", {}, {{"loc.sloc", 1}, {"loc.ploc", 1}}},
    {"upper_case_tag_is_code", "<?PHP\n", {}, {{"loc.ploc", 1}}},
    {"tag_with_code", "<?php echo 1;\n", {}, {{"loc.ploc", 1}}},
    {"html_only", "<p>a</p>\n\n<b>\n", {}, {{"loc.ploc", 2}, {"loc.blank", 1}, {"halstead.N1", 0}, {"halstead.N2", 0}}},
    {"block_comment_lines", "<?php\n/*\n * a\n plain\n */\n", {}, {{"loc.ploc", 1}, {"loc.cloc", 4}}},
    {"attribute_line_is_code", "<?php\n#[Attr]\nfunction f() {}\n# note\n", {}, {{"loc.ploc", 2}, {"loc.cloc", 1}}},
    {"close_tag_line", "<?php\n$a = 1;\n?>\n", {}, {{"loc.ploc", 1}}},
    {"byte_order_mark", "\xEF\xBB\xBF<?php\necho 1;\n", {}, {{"loc.ploc", 1}, {"halstead.N1", 2}}},
    // An indented signature line starts before the method: it is the class's.
    {"indented_method", "<?php\nclass C {\n    function m() {\n        return 1;\n    }\n}\n", {0, 0},
     {{"loc.sloc", 3}, {"loc.ploc", 2}}},
    {"indented_method_class", "<?php\nclass C {\n    function m() {\n        return 1;\n    }\n}\n", {0},
     {{"loc.sloc", 5}, {"loc.ploc", 5}}},
    {"comment_in_function", "<?php\nfunction f() {\n  // a\n  return 1; // b\n}\n", {0},
     {{"loc.cloc", 2}, {"loc.ploc", 3}}},
    // The extremes of a space's lines are those it measured, and its parent's
    // are its children's.
    {"line_extremes_of_a_function",
     "<?php\nfunction f($a) {\n  if ($a && $b || $c) { } elseif ($d) { } else { }\n\n}\n", {0},
     {{"loc.ploc", 3}, {"loc.ploc.min", 3}, {"loc.ploc.max", 3}, {"loc.blank", 1}, {"loc.blank.min", 1},
      {"loc.blank.max", 1}, {"loc.sloc.min", 4}}},
    {"line_extremes_of_the_file", "<?php\nfunction f() {\n  return 1;\n}\nfunction g() { }\n", {},
     {{"loc.ploc.min", 1}, {"loc.ploc.max", 3}, {"loc.blank.min", 0}, {"loc.blank.max", 0}}},
    // Halstead tokens.
    {"casts_ignore_case", "<?php\n$x = (INT)$a + ( int )$b;\n", {},
     {{"halstead.n1", 4}, {"halstead.N1", 5}, {"halstead.n2", 3}, {"halstead.N2", 3}}},
    {"constants_keep_their_text", "<?php\n$a = TRUE; $A = true;\n", {},
     {{"halstead.n1", 2}, {"halstead.N1", 4}, {"halstead.n2", 4}, {"halstead.N2", 4}}},
    {"closing_brackets_uncounted", "<?php\nf($a)[0];\n", {},
     {{"halstead.n1", 3}, {"halstead.N1", 3}, {"halstead.n2", 3}, {"halstead.N2", 3}}},
    {"interpolated_string", "<?php\n\"a $b c\"; \"a b\";\n", {},
     {{"halstead.n1", 1}, {"halstead.N1", 2}, {"halstead.n2", 2}, {"halstead.N2", 2}}},
    {"tokens_by_range", "<?php\nnamespace A;\nfunction f() { return 1; }\n", {0},
     {{"halstead.n1", 5}, {"halstead.N1", 5}, {"halstead.n2", 2}, {"halstead.N2", 2}}},
    {"outside_tokens_go_to_root", "<?php\nnamespace A;\nfunction f() { return 1; }\n", {},
     {{"halstead.N1", 7}, {"halstead.N2", 3}}},
    // After `__halt_compiler();` the text is data: parsed and counted as nothing.
    {"halt_compiler_data", "<?php\nf();\n__halt_compiler();\n{{{ <?php if ( $x\n", {},
     {{"abc.branches", 1}, {"loc.lloc", 1}, {"loc.ploc", 3}, {"halstead.n1", 3}, {"halstead.N1", 5},
      {"halstead.N2", 1}}},
};

INSTANTIATE_TEST_SUITE_P(Php, Texts, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Averages divide the lines measured by the spaces of the subtree.
TEST(PhpAnalyzer, LineAveragesOfTheMeasuredLines) {
    const auto analysis = front_end.analyze("<?php\nfunction f() {\n  return 1;\n\n}\nfunction g() { }\n");
    const MetricSpace& f = analysis.root.spaces.at(0);
    EXPECT_DOUBLE_EQ(zarnu_test::float_metric(f, "loc.ploc.avg"), 3.0);
    EXPECT_DOUBLE_EQ(zarnu_test::float_metric(f, "loc.blank.avg"), 1.0);
    EXPECT_DOUBLE_EQ(zarnu_test::float_metric(analysis.root, "loc.ploc.avg"), 4.0 / 3.0);
}

TEST(PhpAnalyzer, EmptyFile) {
    const auto analysis = front_end.analyze("");
    EXPECT_TRUE(analysis.diagnostics.empty());
    EXPECT_EQ(analysis.root.span, (zarnu_core::SourceSpan{0, 0, 1, 1}));
    EXPECT_EQ(int_metric(analysis.root, "loc.sloc"), 0);
    EXPECT_EQ(analysis.backend.label(), "php-parser");
}

// Every ERROR and MISSING node is a diagnostic, past the 16 other
// front-ends stop at.
TEST(PhpAnalyzer, EveryParseErrorIsReported) {
    std::string code = "<?php\n";
    for (int i = 0; i < 20; ++i) code += "function f" + std::to_string(i) + "( {}\n";
    const auto analysis = front_end.analyze(code);
    EXPECT_GT(analysis.diagnostics.size(), 16u);
    for (const auto& d : analysis.diagnostics) {
        EXPECT_EQ(d.code, "php.parse_error");
        EXPECT_EQ(d.severity, zarnu_core::DiagnosticSeverity::Error);
        EXPECT_FALSE(d.span.has_value());
        EXPECT_TRUE(d.message.starts_with("tree-sitter-php: ")) << d.message;
    }
}

// A whole file, counted by hand.
TEST(PhpAnalyzer, FixtureSpaceTree) {
    const auto analysis = front_end.analyze_fixture("shapes.php");
    EXPECT_TRUE(analysis.diagnostics.empty());
    ASSERT_EQ(analysis.root.spaces.size(), 3u);
    zarnu_test::expect_metrics(
        analysis.root,
        {
            // declare, namespace, use; the interface and its method; the
            // class, its constant and two methods; the function; five
            // statements in the methods and five in the function.
            {{}, {{"loc.lloc", 18}, {"nom.functions", 3}, {"nom.closures", 1}}},
            {{0}, {{"npm.interface_methods", 1}, {"npm.interfaces", 1}, {"nom.functions", 0}}},
            // The promoted private parameter is an attribute, the constant is not.
            {{1}, {{"npa.class_attributes", 1}, {"npa.classes", 0}, {"npm.class_methods", 2}, {"wmc", 4}}},
            {{1, 0}, {{"cyclomatic", 3}, {"cognitive", 2}, {"nexit", 1}, {"nargs", 1}, {"abc.branches", 2},
                      {"abc.conditions", 3}}},
            // "nargs" and the ABC counts take in the arrow function's.
            {{2}, {{"cyclomatic", 4}, {"cognitive", 4}, {"nexit", 1}, {"nargs", 3}, {"abc.assignments", 2},
                   {"abc.branches", 5}, {"abc.conditions", 6}, {"loc.cloc", 1}}},
            {{2, 0}, {{"nargs", 2}, {"abc.conditions", 1}, {"abc.branches", 2}}},
        },
        "shapes.php");
}

}  // namespace
}  // namespace zarnu_php::testing
