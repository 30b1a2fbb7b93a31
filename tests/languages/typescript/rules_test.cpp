// The counting rules of the JavaScript and TypeScript front-end, one small
// snippet per rule, with hand-counted expectations, in each language that
// reads the snippet.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "languages/typescript/script_analysis.hpp"
#include "support/analysis.hpp"

namespace zarnu_typescript::testing {
namespace {

using zarnu_core::MetricSpace;
using zarnu_test::int_metric;

struct RuleCase {
    const char* name;
    const char* code;
    // Child indices from the root to the measured space; empty: the root.
    std::vector<std::size_t> path;
    std::vector<std::pair<const char*, std::int64_t>> expected;
    Family family = Family::All;
};

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, ValuesOfTheMeasuredSpace) {
    const RuleCase& c = GetParam();
    for_each_reading(c.family, c.code, [&](const zarnu_core::LanguageAnalysis& analysis) {
        const MetricSpace& space = zarnu_test::space_at(analysis.root, c.path);
        for (const auto& [key, value] : c.expected) EXPECT_EQ(int_metric(space, key), value) << c.name << ": " << key;
    });
}

// "cyclomatic", "nexit" and "nargs" of a leaf are the space's own values;
// "cognitive" and the "abc" and "loc" keys cover the subtree.
const RuleCase kRules[] = {
    // Statements.
    {"if_else", "function f() { if (a) {} else {} }", {0},
     {{"cyclomatic", 2}, {"abc.conditions", 2}, {"loc.lloc", 3}, {"cognitive", 1}}},
    {"else_if", "function f() { if (a) {} else if (b) {} }", {0},
     {{"cyclomatic", 3}, {"abc.conditions", 2}, {"cognitive", 3}}},
    {"switch", "function f() { switch (x) { case 1: break; default: } }", {0},
     {{"cyclomatic", 3}, {"abc.conditions", 2}, {"cognitive", 1}, {"loc.lloc", 2}}},
    {"try_catch_if", "function f() { try {} catch (e) { if (x) {} } }", {0},
     {{"cognitive", 6}, {"cyclomatic", 3}, {"abc.conditions", 2}}},
    {"finally_sits_one_level_deep", "function f() { try {} finally { if (x) {} } }", {0},
     {{"cognitive", 3}, {"cyclomatic", 2}}},
    {"for_of", "function f() { for (const v of xs) {} }", {0},
     {{"cyclomatic", 2}, {"abc.conditions", 0}, {"cognitive", 1}, {"loc.lloc", 2}}},
    {"for_in", "function f() { for (const k in o) {} }", {0}, {{"cyclomatic", 2}, {"abc.conditions", 1}}},
    {"for_head_adds_no_statements", "function f() { for (let i = 0; i < n; i++) ; }", {0},
     {{"cyclomatic", 2}, {"abc.conditions", 2}, {"abc.assignments", 2}, {"loc.lloc", 2}, {"cognitive", 1}}},
    {"loops_nest", "function f() { while (a) { do { x(); } while (b); } }", {0},
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 2}, {"abc.branches", 1}, {"loc.lloc", 5}}},
    {"ternary_nests", "function f() { return a ? (b ? 1 : 2) : 3; }", {0},
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 2}, {"nexit", 1}}},
    {"labels_and_with_do_not_nest", "function f() { l: for (;;) { if (a) continue l; } }", {0},
     {{"cognitive", 3}, {"loc.lloc", 4}}},
    {"declarations_are_no_logical_lines", "let a = 1, b;", {}, {{"abc.assignments", 1}, {"loc.lloc", 0}}},
    {"export_is_a_logical_line", "export function f() {}", {}, {{"loc.lloc", 1}}},
    {"function_declaration_is_none", "function f() {}", {}, {{"loc.lloc", 0}}},
    // The forms of the older module systems are no import or export declarations.
    {"import_and_export_declarations", "import a from 'a';\nimport 'b';\nexport * from 'c';\nexport default 1;", {},
     {{"loc.lloc", 4}}},
    {"export_assignment_is_none", "export = x;", {}, {{"loc.lloc", 0}}, Family::TypeScript},
    {"namespace_export_is_none", "export as namespace NS;", {}, {{"loc.lloc", 0}}, Family::TypeScript},
    {"import_require_is_none", "import fs = require(\"fs\");", {}, {{"loc.lloc", 0}}, Family::TypeScript},
    {"directives_are_no_statements", "'use strict';\nfunction f() { 'use strict'; g(); }", {},
     {{"loc.lloc", 1}}},
    {"directives_after_a_hashbang", "#!/usr/bin/env node\n'use strict';\nx;", {}, {{"loc.lloc", 1}}},
    {"debugger_and_empty", "debugger; ;", {}, {{"loc.lloc", 2}}},
    {"throw_and_return_exit", "function f() { if (a) throw e; return 1; }", {0},
     {{"nexit", 2}, {"abc.branches", 0}}},
    // Expressions.
    {"and_run", "x = a && b && c;", {}, {{"cyclomatic", 3}, {"abc.conditions", 2}, {"cognitive", 1}}},
    {"change_of_operator", "x = a && b || c;", {}, {{"cognitive", 2}, {"cyclomatic", 3}}},
    {"nullish_counts_nothing", "x = a ?? b;", {},
     {{"abc.assignments", 1}, {"cyclomatic", 1}, {"abc.conditions", 0}, {"cognitive", 0}}},
    {"run_goes_on_across_conditions", "function f() { if (a && b) {} if (c && d) {} }", {0}, {{"cognitive", 3}}},
    {"expression_statement_ends_the_run", "function f() { if (a && b) {} g(); if (c && d) {} }", {0},
     {{"cognitive", 4}}},
    {"not_breaks_the_run", "x = a && !(b && c);", {}, {{"cognitive", 2}}},
    {"comparisons", "x = a == b || c !== d || e <= f;", {},
     {{"abc.conditions", 5}, {"cyclomatic", 3}, {"cognitive", 1}}},
    {"updates_and_compound_assignments", "x += 1; y++; --z; w ||= 2;", {}, {{"abc.assignments", 4}}},
    {"calls_and_new", "obj.a.b = f(new C());", {}, {{"abc.assignments", 1}, {"abc.branches", 2}}},
    {"member_calls_and_bare_new", "a.b(); new C;", {}, {{"abc.branches", 2}}},
    {"tagged_template_and_import_are_no_calls", "tag`x${y}`; import('m');", {}, {{"abc.branches", 0}}},
    // Functions and closures.
    {"arrow", "const f = () => 1;", {0}, {{"nargs", 0}, {"nom.closures", 1}, {"nom.functions", 0}}},
    {"parameters", "function f(a, b = 1, {c}, ...rest) {}", {0}, {{"nargs", 3}}},
    {"arrow_without_parentheses", "const f = x => x;", {0}, {{"nargs", 1}}},
    {"this_parameter_is_none", "function f(this: Window, a: number) {}", {0}, {{"nargs", 1}},
     Family::TypeScript},
    {"rest_parameter_is_none", "function f(a: number, ...r: number[]) {}", {0}, {{"nargs", 1}},
     Family::TypeScript},
    {"method_in_class_in_function", "function f() { class A { m() { if (a) {} } } }", {0, 0, 0},
     {{"cognitive", 2}}},
    {"arrow_in_if_in_function", "function f() { if (a) { const g = () => { if (b) {} }; } }", {0, 0},
     {{"cognitive", 3}}},
    {"nested_function_counts_its_depth", "function f() { function g() { if (a) {} } }", {0, 0},
     {{"cognitive", 2}}},
    {"object_literal_methods_are_closures", "const o = { m() {}, get g() { return 1; }, p: function () {} };",
     {}, {{"nom.closures", 3}, {"nom.functions", 0}}},
    // Classes and interfaces.
    {"class_methods", "class A { #m() {} get x() { return 1; } constructor(p) {} }", {0},
     {{"npm.class_methods", 3}, {"npm.classes", 2}, {"nom.functions", 3}}},
    {"constructor_arguments", "class A { #m() {} get x() { return 1; } constructor(p) {} }", {0, 2},
     {{"nargs", 1}}},
    {"class_fields", "class A { x = 1; #z; static w; }", {0}, {{"npa.class_attributes", 3}, {"npa.classes", 2}}},
    {"typescript_fields", "class A { x = 1; private y; #z; static w; accessor v; protected u = 2; }", {0},
     {{"npa.class_attributes", 6}, {"npa.classes", 3}}, Family::TypeScript},
    {"interface", "interface I { a: string; m(): void; }", {0},
     {{"npa.interface_attributes", 1}, {"npa.interfaces", 1}, {"npm.interface_methods", 1}, {"npm.interfaces", 1},
      {"halstead.N1", 0}, {"halstead.N2", 0}},
     Family::TypeScript},
    {"type_literal_in_a_class", "class A { p: { q: number }; }", {0},
     {{"npa.class_attributes", 1}, {"npa.classes", 1}, {"npa.interface_attributes", 1}, {"npa.interfaces", 1}}, Family::TypeScript},
    {"wmc_sums_the_methods", "class A { m() { if (a) {} } n() {} }", {0}, {{"wmc", 3}}},
    {"enum_and_namespace_open_nothing", "enum E { A = 1 }\nnamespace N { f(); }", {},
     {{"abc.branches", 1}, {"loc.lloc", 1}, {"abc.assignments", 0}}, Family::TypeScript},
    {"overloads_and_declared_functions", "function f(a: number): void;\ndeclare function g(b: string): void;", {},
     {{"nom.functions", 2}, {"nargs", 2}}, Family::TypeScript},
};

INSTANTIATE_TEST_SUITE_P(Table, Rules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnu_typescript::testing
