// The counting rules of the Rust front-end, one small snippet per rule, with
// hand-counted expectations.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "languages/rust/analyzer.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace zarnu_rust::testing {
namespace {

using zarnu_core::MetricSpace;
using zarnu_core::SourceSpan;
using zarnu_core::SpaceKind;
using zarnu_test::int_metric;

const zarnu_test::FrontEnd<RustAnalyzer> front_end{zarnu_test::env_path("ZARNU_RS_FIXTURES"), "sample.rs"};

struct RuleCase {
    const char* name;
    const char* code;  // the first space under the root is measured ("" paths: the root)
    std::vector<std::pair<const char*, std::int64_t>> expected;
    bool root = false;  // measure the root instead
};

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, ValuesOfTheMeasuredSpace) {
    const RuleCase& c = GetParam();
    auto analysis = front_end.analyze(c.code);
    EXPECT_TRUE(analysis.diagnostics.empty()) << c.code << "\n" << analysis.diagnostics.front().message;
    const MetricSpace* space = &analysis.root;
    if (!c.root) {
        ASSERT_FALSE(analysis.root.spaces.empty()) << c.code;
        space = &analysis.root.spaces.front();
    }
    for (const auto& [key, value] : c.expected) EXPECT_EQ(int_metric(*space, key), value) << c.name << ": " << key;
}

// "cyclomatic", "nexit" and "nargs" of a leaf are the space's own values;
// "cognitive" and the "abc" and "loc" keys cover the subtree.
const RuleCase kRules[] = {
    {"boolean_change_of_operator", "fn f() { if a && b || c { } }",
     {{"cyclomatic", 4}, {"cognitive", 3}, {"abc.conditions", 3}}},
    {"boolean_runs_go_on_across_statements", "fn f() { let x = a && b; let y = c && d; }",
     {{"cyclomatic", 3}, {"cognitive", 1}, {"abc.conditions", 2}, {"abc.assignments", 2}, {"loc.lloc", 2}}},
    {"not_breaks_the_run", "fn f() { let x = a && !(b && c); }", {{"cyclomatic", 3}, {"cognitive", 2}}},
    {"if_resets_the_run", "fn f() { let x = a && b; if c && d { } }", {{"cyclomatic", 4}, {"cognitive", 3}}},
    {"match_arms", "fn f(v: u8) -> u8 { match v { A => 1, B => 2, _ => 3 } }",
     {{"cyclomatic", 4}, {"cognitive", 1}, {"abc.conditions", 4}, {"loc.lloc", 1}}},
    {"if_nested_in_for", "fn f(xs: &[bool]) { for x in xs { if x { } } }",
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 2}}},
    {"while_let_and_loop", "fn f() { while let Some(x) = it.next() { loop { } } }",
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 2}, {"abc.branches", 1}}},
    {"else_if_chain", "fn f() { if a { } else if b { } else { } }",
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 2}}},
    {"if_in_else_block_nests", "fn f() { if a { } else { if b { } } }",
     {{"cyclomatic", 3}, {"cognitive", 4}}},
    {"if_in_else_if_nests_once", "fn f() { if a { } else if b { if c { } } }",
     {{"cyclomatic", 4}, {"cognitive", 4}}},
    {"let_chain", "fn f() { if let Some(x) = a && b && c { } }",
     {{"cyclomatic", 4}, {"cognitive", 2}, {"abc.conditions", 3}}},
    {"question_mark", "fn f() -> R { let v = g()?; Ok(v) }",
     {{"cyclomatic", 2}, {"cognitive", 1}, {"abc.conditions", 1}, {"nexit", 1}, {"abc.branches", 2},
      {"loc.lloc", 2}}},
    {"return_is_an_exit_and_nothing_else", "fn f(x: u8) -> u8 { return x; }",
     {{"cyclomatic", 1}, {"cognitive", 0}, {"nexit", 1}, {"loc.lloc", 1}, {"nargs", 1}}},
    {"tail_expression_is_no_exit", "fn f() -> i32 { 1 }", {{"nexit", 0}, {"loc.lloc", 1}}},
    {"labelled_break", "fn f() { 'outer: loop { break 'outer; } }",
     {{"cyclomatic", 2}, {"cognitive", 2}, {"loc.lloc", 2}}},
    {"unlabelled_break_and_continue", "fn f() { loop { if a { continue; } break; } }",
     {{"cyclomatic", 3}, {"cognitive", 3}}},
    {"comparisons", "fn f() -> bool { a == b || c < d }",
     {{"cyclomatic", 2}, {"abc.conditions", 3}}},
    {"assignments", "fn f() { let a; let b = 1; c = 2; d += 3; e <<= 4; }",
     {{"abc.assignments", 4}, {"loc.lloc", 5}}},
    {"calls_and_method_calls", "fn f() { g(h(1)).m(); }", {{"abc.branches", 3}, {"loc.lloc", 1}}},
    {"macro_call_is_one_branch_and_hides_its_inside", "fn f() { vec![if a { 1 } else { g() }]; }",
     {{"cyclomatic", 1}, {"cognitive", 0}, {"abc.branches", 1}, {"abc.conditions", 0}, {"loc.lloc", 1}}},
    {"let_else", "fn f() { let Some(x) = y else { return; }; }",
     {{"cyclomatic", 1}, {"cognitive", 0}, {"abc.assignments", 1}, {"loc.lloc", 2}, {"nexit", 1}}},
    {"expression_statement_and_call", "fn f() { g(); }", {{"loc.lloc", 1}, {"abc.branches", 1}}},
    {"statement_macros_in_a_block", "fn f() { println!(\"a\"); m! { } n!() }",
     {{"loc.lloc", 3}, {"abc.branches", 3}}},
    {"parameters", "fn f(a: u8, (b, c): (u8, u8), _: u8, mut d: u8) { }", {{"nargs", 4}}},
    {"nested_function_nests", "fn outer() { fn inner() { if a { } } }",
     {{"cognitive", 2}, {"nom.functions", 2}}},
    {"closure_in_a_function", "fn f() { let g = |a, b| { if a { } }; }",
     {{"cognitive", 2}, {"nom.closures", 1}, {"nargs.total_closures", 2}, {"nargs.closures_max", 2}}},
    {"closure_in_a_closure", "fn f() { let g = || { let h = |x: u8| { if x > 0 { } }; }; }",
     {{"cognitive", 3}, {"nom.closures", 2}, {"nargs.total_closures", 1}}},
    {"impl_methods", "impl S { pub fn a(&self, x: u8) {} fn b() {} }",
     {{"npm", 1}, {"npm.class_methods", 2}, {"npm.interface_methods", 0}, {"wmc", 2}, {"nom.functions", 2},
      {"nargs", 2}}},
    {"trait_methods", "trait T { fn a(&self); fn b() {} }",
     {{"npm", 2}, {"npm.interface_methods", 2}, {"npm.class_methods", 0}, {"nom.functions", 1}}},
    {"struct_fields_are_attributes_of_the_enclosing_space", "pub struct P { pub x: i32, y: i32 }",
     {{"npa", 1}, {"npa.class_attributes", 2}}, true},
    {"enum_and_tuple_fields", "struct S; enum E { A { x: i32 }, B(pub u8, #[a] u16) }",
     {{"npa", 1}, {"npa.class_attributes", 3}}, true},
    {"union_fields", "union U { pub a: u8, b: u16 }", {{"npa", 1}, {"npa.class_attributes", 2}}, true},
    // fn ( { let : < > = ; and f x Vec u8; nothing of `vec![1, 2]`.
    {"macro_tokens_count_nowhere", "fn f() { let x: Vec<u8> = vec![1, 2]; }",
     {{"halstead.n1", 9}, {"halstead.N1", 9}, {"halstead.n2", 4}, {"halstead.N2", 4}}},
    // [ ( fn ( { and cfg x f; `#`, `]` and `)` are neither.
    {"attributes_and_comments_above_a_function", "// about f\n#[cfg(x)]\nfn f() {}\n",
     {{"halstead.N1", 5}, {"halstead.n1", 4}, {"halstead.N2", 3}, {"loc.ploc", 2}, {"loc.cloc", 1}}},
    // Only `fn g() {}` counts: its line, fn ( { and g; the comment is one.
    {"attributes_and_comments_above_a_macro",
     "// about m\n#[macro_export]\nmacro_rules! m {\n    () => {};\n}\nfn g() {}\n",
     {{"loc.ploc", 1}, {"loc.cloc", 1}, {"halstead.N1", 3}, {"halstead.N2", 1}},
     true},
    // A comment after a block's last statement is the block's; one in a
    // call's arguments is the space's around the call.
    {"comments_in_a_function", "fn f() {\n    g(\n        // in the call\n    );\n    // last\n}\n// after\n",
     {{"loc.cloc", 2}}},
    {"comments_in_a_file", "fn f() {\n    g(\n        // in the call\n    );\n    // last\n}\n// after\n",
     {{"loc.cloc", 3}}, true},
    {"async_and_unsafe_blocks_open_no_space", "fn f() { unsafe { g(); } async { h().await }; }",
     {{"nom", 1}, {"abc.branches", 2}, {"loc.lloc", 4}}},
    // The extremes of a space's lines are those it measured; its blank lines
    // leave out the comment routed to it there.
    {"line_extremes_of_a_function", "fn f(a: i32) -> i32 {\n    // c\n\n    if a > 1 { 2 } else { 3 }\n}\n",
     {{"loc.ploc", 3}, {"loc.ploc.min", 3}, {"loc.ploc.max", 3}, {"loc.blank", 1}, {"loc.blank.min", 2},
      {"loc.blank.max", 2}, {"loc.sloc.min", 5}}},
    {"line_extremes_of_the_file", "fn f() {\n    g();\n}\nfn h() {}\n",
     {{"loc.ploc.min", 1}, {"loc.ploc.max", 3}, {"loc.blank.min", 0}, {"loc.blank.max", 0}}, true},
};

INSTANTIATE_TEST_SUITE_P(Rust, Rules, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// An enum alone counts its fields but does not make the attribute metrics
// apply.
TEST(RustRules, EnumAloneWritesNoAttributeMetrics) {
    auto analysis = front_end.analyze("enum E { A { x: i32 }, B(u8) }");
    EXPECT_FALSE(analysis.root.metrics.contains("npa"));
    EXPECT_FALSE(analysis.root.metrics.contains("npm"));
}

TEST(RustRules, ImplSpaceWithItsMethods) {
    auto analysis = front_end.analyze("impl S { pub fn a(&self, x: u8) {} fn b() {} }");
    ASSERT_EQ(analysis.root.spaces.size(), 1u);
    const MetricSpace& impl = analysis.root.spaces[0];
    EXPECT_EQ(impl.kind, SpaceKind::impl());
    EXPECT_EQ(impl.name, "S");
    ASSERT_EQ(impl.spaces.size(), 2u);
    EXPECT_EQ(impl.spaces[0].kind, SpaceKind::function());
    EXPECT_EQ(impl.spaces[0].name, "a");
    EXPECT_EQ(int_metric(impl.spaces[0], "nargs"), 2);
    EXPECT_EQ(impl.spaces[1].name, "b");
    EXPECT_EQ(int_metric(impl.spaces[1], "nargs"), 0);
    EXPECT_EQ(int_metric(impl, "npm.class_methods"), 2);
    EXPECT_EQ(int_metric(impl, "npm.classes"), 1);
}

TEST(RustRules, TraitWithABodilessMethod) {
    auto analysis = front_end.analyze("trait T { fn a(&self); fn b() {} }");
    ASSERT_EQ(analysis.root.spaces.size(), 1u);
    const MetricSpace& trait = analysis.root.spaces[0];
    EXPECT_EQ(trait.kind, SpaceKind::trait());
    EXPECT_EQ(trait.name, "T");
    ASSERT_EQ(trait.spaces.size(), 1u);
    EXPECT_EQ(trait.spaces[0].name, "b");
    EXPECT_EQ(int_metric(trait, "npm.interfaces"), 2);
}

// Space names: a function's and a trait's name, an impl's self type as
// written, nothing for a closure.
TEST(RustRules, SpaceNames) {
    auto analysis = front_end.analyze(
        "impl<T> Display for Wrapper<T /* c */> { fn fmt(&self) {} }\n"
        "impl Foo {}\n"
        "trait Named {}\n"
        "fn main() { let f = |x| x; }\n");
    ASSERT_EQ(analysis.root.spaces.size(), 4u);
    EXPECT_EQ(analysis.root.spaces[0].name, "Wrapper<T /* c */>");
    EXPECT_EQ(analysis.root.spaces[0].spaces.at(0).name, "fmt");
    EXPECT_EQ(analysis.root.spaces[1].name, "Foo");
    EXPECT_EQ(analysis.root.spaces[2].name, "Named");
    EXPECT_EQ(analysis.root.spaces[2].kind, SpaceKind::trait());
    EXPECT_EQ(analysis.root.spaces[3].name, "main");
    ASSERT_EQ(analysis.root.spaces[3].spaces.size(), 1u);
    EXPECT_EQ(analysis.root.spaces[3].spaces[0].kind, SpaceKind::closure());
    EXPECT_EQ(analysis.root.spaces[3].spaces[0].name, std::nullopt);
}

// Modules, structs, enums, consts, statics and blocks open no space.
TEST(RustRules, OnlyFunctionsClosuresImplsAndTraitsOpenSpaces) {
    auto analysis = front_end.analyze(
        "mod m { fn inner() {} }\n"
        "struct S { x: u8 }\n"
        "enum E { A }\n"
        "const C: u8 = { 1 };\n"
        "static X: u8 = 2;\n"
        "extern \"C\" { fn ext(x: u8); }\n"
        "type T = u8;\n");
    ASSERT_EQ(analysis.root.spaces.size(), 1u);
    EXPECT_EQ(analysis.root.spaces[0].name, "inner");
}

TEST(RustRules, RootSpanAndLines) {
    struct Case {
        const char* text;
        SourceSpan span;
        std::int64_t sloc;
    };
    const Case cases[] = {
        {"", {0, 0, 1, 1}, 0},
        {"fn main() {}", {0, 12, 1, 1}, 0},
        {"fn main() {}\n", {0, 13, 1, 2}, 1},
        {"fn main() {}\r\n\r\n", {0, 16, 1, 3}, 2},
    };
    for (const Case& c : cases) {
        auto analysis = front_end.analyze(c.text);
        EXPECT_EQ(analysis.root.span, c.span) << c.text;
        EXPECT_EQ(int_metric(analysis.root, "loc.sloc"), c.sloc) << c.text;
        EXPECT_TRUE(analysis.diagnostics.empty()) << c.text;
    }
}

// An item's space begins at its outer attributes and at the comments right
// above it; a blank line ends those comments, except above a doc comment,
// and an inner doc comment belongs to what encloses it.
TEST(RustRules, ItemsStartAtTheirAttributesAndComments) {
    struct Case {
        const char* name;
        const char* text;  // the item is the root's only space, starting at line `line`
        std::uint32_t line;
        std::int64_t cloc;
    };
    const Case cases[] = {
        {"comment", "// one\n// two\nfn f() {}\n", 1, 2},
        {"attribute", "#[inline]\nfn f() {}\n", 1, 0},
        {"comment_above_attributes", "// c\n#[inline]\n\n#[cold]\nfn f() {}\n", 1, 1},
        {"blank_line", "// c\n\nfn f() {}\n", 3, 0},
        {"blank_line_above_attribute", "// c\n\n#[inline]\nfn f() {}\n", 3, 0},
        {"doc_comment_across_a_blank_line", "/// doc\n\n// c\nfn f() {}\n", 1, 2},
        {"inner_doc_comment", "//! crate\n// c\nfn f() {}\n", 2, 1},
        {"block_doc_comment", "/** doc */\nimpl S {}\n", 1, 1},
        {"comment_after_code_on_the_line_before", "use a; // c\nfn f() {}\n", 1, 1},
        {"trait", "// c\ntrait T {}\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto analysis = front_end.analyze(c.text);
        EXPECT_TRUE(analysis.diagnostics.empty());
        ASSERT_EQ(analysis.root.spaces.size(), 1u);
        const MetricSpace& item = analysis.root.spaces[0];
        EXPECT_EQ(item.span.start_line, c.line);
        EXPECT_EQ(int_metric(item, "loc.cloc"), c.cloc);
    }
}

}  // namespace
}  // namespace zarnu_rust::testing
