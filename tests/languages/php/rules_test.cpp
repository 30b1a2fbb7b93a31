// The counting rules of the PHP front-end, one small snippet per rule, with
// hand-counted expectations.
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
using zarnu_core::SpaceKind;
using zarnu_test::int_metric;

const zarnu_test::FrontEnd<PhpAnalyzer> front_end{zarnu_test::env_path("ZARNU_PHP_FIXTURES"), "sample.php"};

struct RuleCase {
    const char* name;
    const char* code;  // after "<?php\n"
    // Child indices from the root to the measured space; empty: the root.
    std::vector<std::size_t> path;
    std::vector<std::pair<const char*, std::int64_t>> expected;
};

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, ValuesOfTheMeasuredSpace) {
    const RuleCase& c = GetParam();
    const auto analysis = front_end.analyze(std::string("<?php\n") + c.code);
    EXPECT_TRUE(analysis.diagnostics.empty()) << analysis.diagnostics.front().message;
    const MetricSpace& space = zarnu_test::space_at(analysis.root, c.path);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(int_metric(space, key), value) << c.name << ": " << key;
}

// "cyclomatic", "nexit" and "nargs" of a leaf are its own values;
// "cognitive", "abc" and "loc" cover the subtree.
const RuleCase kRules[] = {
    // Branches and their cognitive weight.
    {"if_elseif_else", "function f() { if ($a && $b || $c) { } elseif ($d) { } else { } }", {0},
     {{"cyclomatic", 5}, {"cognitive", 5}, {"abc.conditions", 5}, {"loc.lloc", 1}}},
    {"else_if", "function f() { if ($a && $b || $c) { } else if ($d) { } }", {0},
     {{"cyclomatic", 5}, {"cognitive", 4}, {"abc.conditions", 5}, {"loc.lloc", 2}}},
    {"else_if_with_else", "function f() { if ($a) { } else if ($b) { } else { } }", {0},
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 4}}},
    {"else_if_body_stays_at_outer_level", "function f() { if ($a) { } else if ($b) { if ($c) {} } }", {0},
     {{"cyclomatic", 4}, {"cognitive", 4}}},
    {"colon_form", "function f() { if ($a): elseif ($b): else: endif; }", {0},
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 3}}},
    {"same_operator_run", "function f() { $a && $b && $c; }", {0}, {{"cyclomatic", 3}, {"cognitive", 1}}},
    {"mixed_operator_words", "function f() { $a && $b and $c; $d AND $e; }", {0},
     {{"cyclomatic", 4}, {"cognitive", 3}, {"abc.conditions", 3}}},
    {"run_spans_arguments", "function f() { f($x && $y, $a && $b); }", {0}, {{"cognitive", 1}, {"abc.branches", 1}}},
    {"negation_breaks_run", "function f() { f($x && $y, !($a && $b)); }", {0}, {{"cognitive", 2}}},
    {"echo_keeps_run", "function f() { echo $a && $b; echo $c && $d; }", {0}, {{"cognitive", 1}, {"loc.lloc", 2}}},
    {"statement_ends_run", "function f() { $a && $b; $c && $d; }", {0}, {{"cognitive", 2}}},
    {"coalesce_is_no_decision", "function f() { $x = $a ?? $b; }", {0},
     {{"cyclomatic", 1}, {"abc.assignments", 1}, {"abc.conditions", 0}}},
    {"comparisons", "function f() { $a == $b; $a <=> $b; $a <> $b; $a . $b; }", {0}, {{"abc.conditions", 3}}},
    {"ternaries_nest", "function f() { return $a ? ($b ?: 1) : 2; }", {0},
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 2}, {"nexit", 1}}},
    {"match", "function f($v) { return match ($v) { 1, 2 => 'a', 3 => 'b', default => 'c' }; }", {0},
     {{"cyclomatic", 3}, {"abc.conditions", 4}, {"cognitive", 1}}},
    {"switch", "function f() { switch ($a) { case 1: break; case 2: break; default: } }", {0},
     {{"cyclomatic", 3}, {"abc.conditions", 4}, {"loc.lloc", 6}, {"cognitive", 1}}},
    {"loops_nest", "function f() { foreach ($a as $k => $v) { while ($b) { do { } while ($c); } } }", {0},
     {{"cyclomatic", 4}, {"abc.conditions", 3}, {"cognitive", 6}, {"loc.lloc", 3}}},
    {"for_head", "function f() { for ($i = 0; $i < 3; $i++) { } }", {0},
     {{"cyclomatic", 2}, {"abc.assignments", 2}, {"abc.conditions", 2}, {"cognitive", 1}}},
    {"try_catches", "function f() { try { } catch (A $e) { } catch (B|C $e) { } finally { } }", {0},
     {{"cyclomatic", 3}, {"cognitive", 5}, {"abc.conditions", 2}, {"loc.lloc", 1}}},
    // Branches, assignments, exits.
    {"calls", "function f() { foo(bar()); new Foo(bar()); $o->m(); $o?->n(); A::s(); new B; }", {0},
     {{"abc.branches", 8}}},
    {"no_branch_forms", "function f() { strlen(...); $o->m(...); isset($a); empty($a); eval('1'); print 1; }", {0},
     {{"abc.branches", 0}}},
    {"yield_and_include",
     "function f() { yield 1; yield $k => $v; yield from g(); include 'a.php'; require_once 'b.php'; }", {0}, {{"abc.branches", 6}}},
    {"exits", "function f() { exit; die('x'); $a or die; $b or exit(1); throw new E(); }", {0},
     {{"nexit", 5}, {"abc.branches", 1}, {"loc.lloc", 5}}},
    {"assignments", "function f() { $a = 1; $b += 2; $c = &$d; $e++; --$g; [$h] = $i; }", {0},
     {{"abc.assignments", 6}}},
    {"halt_statement_counts_nothing", "f();\n__halt_compiler(); if ($a) {", {},
     {{"loc.lloc", 1}, {"abc.branches", 1}, {"cyclomatic", 1}}},
    {"echo_tag_keeps_run", "$a && $b;\n?>\n<?= $c && $d ?>\n", {}, {{"cognitive", 1}, {"loc.lloc", 2}}},
    {"logical_lines", "namespace A;\nuse B\\C;\nconst K = 1;\ndeclare(ticks=1);\nglobal $g;\nstatic $s = 1;\n"
                      "unset($a);\necho 1;\ngoto l;\nl:\n;\n{ }\n",
     {}, {{"loc.lloc", 10}}},
    // Function-likes: spaces, arguments, nesting.
    {"function_arguments", "function f(int $a, &$b, ...$c) { return $a; }", {0},
     {{"nargs", 3}, {"nexit", 1}, {"nom.functions", 1}}},
    {"closure_in_method",
     "class C { function m() { $f = function ($a, $b) use ($c) { if ($a) {} return $a; }; if ($b) {} } }", {0, 0, 0}, {{"nargs", 2}, {"nexit", 1}, {"cognitive", 3}, {"nom.closures", 1}}},
    {"method_holding_closure", "class C { function m() { $f = function ($a, $b) { return $a; }; if ($b) {} } }", {0, 0},
     {{"nexit", 0}, {"cognitive", 1}, {"abc.assignments", 1}, {"loc.lloc", 3}}},
    {"closure_in_closure_in_method",
     "class C { function m() { $f = function () { $g = function () { if ($a) {} }; }; } }", {0, 0, 0, 0}, {{"cognitive", 5}}},
    {"closure_in_function", "function f() { $g = function () { if ($a) {} }; }", {0, 0}, {{"cognitive", 3}}},
    {"closure_at_file_level", "$g = function () { if ($a) {} };", {0}, {{"cognitive", 2}}},
    {"function_in_function", "function f() { if ($x) { function g() { if ($a) {} } } }", {0, 0}, {{"cognitive", 2}}},
    {"function_in_if_at_file_level", "if ($x) { function g() { if ($a) {} } }", {},
     {{"loc.lloc", 3}, {"cognitive", 2}}},
    {"arrow_function", "function f() { return fn($x) => $x > 1; }", {0, 0},
     {{"nargs", 1}, {"abc.conditions", 1}, {"nom.closures", 1}}},
    // Class-likes and members.
    {"properties", "class C { public $a, $b; private $c; var $d; public private(set) int $e; }", {0},
     {{"npa.class_attributes", 5}, {"npa.classes", 3}, {"loc.lloc", 4}}},
    {"hooked_property", "class C { public string $name { get => trim($this->n); } }", {0},
     {{"npa.class_attributes", 0}, {"loc.lloc", 1}, {"abc.branches", 1}}},
    {"methods", "abstract class C { public function a() {} protected function b() {} abstract public function c(); }",
     {0}, {{"npm.class_methods", 3}, {"npm.classes", 2}, {"wmc", 2}, {"nom.functions", 2}}},
    {"class_wmc", "class C { function a() { if ($x) {} } function b() { if ($x) {} if ($y) {} } }", {0},
     {{"wmc", 5}, {"wmc.classes", 5}}},
    {"interface", "interface I { function a(); public function b(); const K = 1; }", {0},
     {{"npm.interface_methods", 2}, {"npm.interfaces", 2}, {"nom.functions", 0}, {"loc.lloc", 3}}},
    {"trait", "trait T { public function a() {} private function b() {} public $p; }", {0},
     {{"npm.interface_methods", 2}, {"npm.interfaces", 1}, {"nom.functions", 2}, {"npa.class_attributes", 1}}},
    {"enum", "enum E: string { case A; case B = 'b'; function m() {} }", {0},
     {{"npa.class_attributes", 2}, {"npa.classes", 2}, {"npm.class_methods", 0}, {"nom.functions", 1},
      {"loc.lloc", 1}}},
    {"promoted_parameters", "class C { public function __CONSTRUCT(private int $x, public readonly int $y, $z) {} }",
     {0}, {{"npa.class_attributes", 2}, {"npa.classes", 1}}},
    {"constructor_arguments", "class C { public function __construct(private int $x, public readonly int $y, $z) {} }",
     {0, 0}, {{"nargs", 3}}},
    {"trait_use_adds_no_line", "class C { use T; const K = 1; }", {0}, {{"loc.lloc", 1}}},
    {"anonymous_class", "$o = new class(1) { public function m() { return 1; } };", {0},
     {{"npm.class_methods", 1}, {"nom.functions", 1}, {"abc.branches", 0}}},
};

INSTANTIATE_TEST_SUITE_P(Php, Rules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

// An enum publishes attribute and method counts but no WMC; an interface's
// methods open no space.
TEST(PhpSpaces, KindsNamesAndSpans) {
    const std::string code =
        "<?php\n"                                        // 1
        "#[A]\n"                                         // 2
        "final class C {\n"                              // 3
        "  public function m() {}\n"                     // 4
        "}\n"                                            // 5
        "enum E { case A; case B; }\n"                   // 6
        "interface I { function i(); }\n"            // 7
        "$f = static fn($x) => $x;\n"                    // 8
        "$o = new class {};\n";                          // 9
    const auto analysis = front_end.analyze(code);
    EXPECT_TRUE(analysis.diagnostics.empty());
    EXPECT_EQ(analysis.language, zarnu_core::Language::Php);
    const std::size_t c = code.find("#[A]");
    const std::size_t m = code.find("public function");
    const std::size_t e = code.find("enum");
    const std::size_t i = code.find("interface");
    const std::size_t f = code.find("static fn");
    const std::size_t o = code.find("new class");
    auto u = [](std::size_t n) { return static_cast<std::uint32_t>(n); };
    zarnu_test::expect_spaces(analysis.root, {
        {{0}, SpaceKind::class_(), "C", {u(c), u(code.find("}\nenum") + 1), 2, 5}, {{"npm", 1}, {"wmc", 1}}},
        {{0, 0}, SpaceKind::function(), "m", {u(m), u(code.find("{}\n}") + 2), 4, 4}, {}},
        {{1}, SpaceKind::enum_(), "E", {u(e), u(code.find("}\ninterface") + 1), 6, 6},
         {{"npa", 2}, {"npm", 0}}},
        {{2}, SpaceKind::interface(), "I", {u(i), u(code.find("}\n$f") + 1), 7, 7}, {{"npm", 1}}},
        {{3}, SpaceKind::closure(), std::nullopt, {u(f), u(code.find(";\n$o")), 8, 8}, {}},
        {{4}, SpaceKind::class_(), std::nullopt, {u(o), u(code.rfind('}') + 1), 9, 9}, {}},
    });
    ASSERT_EQ(analysis.root.spaces.size(), 5u);
    EXPECT_FALSE(analysis.root.spaces[1].metrics.get("wmc").has_value());
    EXPECT_TRUE(analysis.root.spaces[2].spaces.empty());
}

}  // namespace
}  // namespace zarnu_php::testing
