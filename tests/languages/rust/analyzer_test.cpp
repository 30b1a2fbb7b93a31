// The Rust analyzer on whole files: the space tree of a fixture, line counts
// and Halstead by byte range, diagnostics, and the grammar's known gaps.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "languages/rust/analyzer.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace zarnu_rust::testing {
namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::MetricSpace;
using zarnu_core::SpaceKind;
using zarnu_test::int_metric;

const zarnu_test::FrontEnd<RustAnalyzer> front_end{zarnu_test::env_path("ZARNU_RS_FIXTURES"), "sample.rs"};

TEST(RustAnalyzer, FixtureSpaceTree) {
    auto analysis = front_end.analyze(front_end.fixture("inventory.rs"), "inventory.rs");
    EXPECT_EQ(analysis.language, zarnu_core::Language::Rust);
    EXPECT_EQ(analysis.backend.label(), "rust-parser");
    EXPECT_TRUE(analysis.diagnostics.empty());
    EXPECT_TRUE(analysis.contributions.empty());

    zarnu_test::expect_spaces(analysis.root, {
        {{}, SpaceKind::unit(), std::nullopt, {0, 1012, 1, 48},
         {{"cyclomatic.sum", 12}, {"cognitive", 5}, {"nom.functions", 4}, {"nom.closures", 1}, {"nargs", 8},
          {"nexit.sum", 1}, {"abc.assignments", 5}, {"abc.branches", 8}, {"abc.conditions", 8}, {"loc.sloc", 47},
          {"loc.ploc", 36}, {"loc.lloc", 13}, {"loc.cloc", 3}, {"loc.blank", 8}, {"npa", 2},
          {"npa.class_attributes", 4}, {"npm", 4}, {"npm.class_methods", 2}, {"npm.interface_methods", 2},
          {"wmc", 5}}},
        {{0}, SpaceKind::trait(), "Priced", {209, 326, 14, 20},
         {{"cyclomatic.sum", 2}, {"loc.sloc", 7}, {"loc.ploc", 6}, {"loc.lloc", 1}, {"loc.blank", 1}, {"npm", 2},
          {"npm.interface_methods", 2}, {"halstead.n1", 13}, {"halstead.N1", 21}, {"halstead.n2", 5},
          {"halstead.N2", 9}}},
        {{0, 0}, SpaceKind::function(), "total", {261, 324, 17, 19},
         {{"cyclomatic", 1}, {"nargs", 2}, {"abc.branches", 1}, {"loc.sloc", 3}, {"loc.lloc", 1}, {"halstead.n1", 10},
          {"halstead.N1", 12}, {"halstead.n2", 4}, {"halstead.N2", 6}}},
        {{1}, SpaceKind::impl(), "Item", {328, 698, 22, 35},
         {{"cyclomatic.sum", 5}, {"cognitive", 2}, {"loc.sloc", 14}, {"loc.ploc", 12}, {"loc.lloc", 5},
          {"loc.cloc", 1}, {"loc.blank", 1}, {"npm", 2}, {"npm.class_methods", 2}, {"wmc", 4}}},
        {{1, 0}, SpaceKind::function(), "new", {344, 432, 23, 25},
         {{"nargs", 1}, {"abc.branches", 1}, {"loc.lloc", 1}, {"halstead.n1", 10}, {"halstead.N1", 14},
          {"halstead.n2", 7}, {"halstead.N2", 9}}},
        // The comment above it is part of it.
        {{1, 1}, SpaceKind::function(), "take", {438, 696, 27, 34},
         {{"cyclomatic", 3}, {"cognitive", 2}, {"nexit", 1}, {"nargs", 2}, {"abc.assignments", 1},
          {"abc.branches", 3}, {"abc.conditions", 4}, {"loc.sloc", 8}, {"loc.ploc", 7}, {"loc.lloc", 4},
          {"loc.cloc", 1}, {"loc.blank", 0}}},
        {{2}, SpaceKind::function(), "restock", {700, 1011, 37, 47},
         {{"cyclomatic", 3}, {"cyclomatic.sum", 4}, {"cognitive", 3}, {"nargs", 3}, {"abc.assignments", 4},
          {"abc.branches", 3}, {"abc.conditions", 4}, {"loc.sloc", 11}, {"loc.ploc", 11}, {"loc.lloc", 7}}},
        {{2, 0}, SpaceKind::closure(), std::nullopt, {823, 840, 38, 38},
         {{"nargs", 1}, {"abc.conditions", 1}, {"loc.sloc", 1}, {"halstead.n1", 3}, {"halstead.N1", 4},
          {"halstead.n2", 3}, {"halstead.N2", 4}}},
    });
    EXPECT_EQ(analysis.root.spaces.size(), 3u);
}

// Line counts and Halstead by byte range: a multi-line string marks its
// first line, macro calls and definitions mark none and count no token, the
// comments inside them are still comment lines, and what lies outside every
// function goes to the root.
TEST(RustAnalyzer, LinesAndTokensByRange) {
    auto analysis = front_end.analyze_fixture("lines.rs");
    EXPECT_TRUE(analysis.diagnostics.empty());
    ASSERT_EQ(analysis.root.spaces.size(), 1u);
    const MetricSpace& f = analysis.root.spaces[0];
    // Code lines 1, 3, 5, 7 and 12; comment lines 2 and 9.
    const std::pair<const char*, std::int64_t> in_f[] = {
        {"loc.sloc", 12}, {"loc.ploc", 5},     {"loc.cloc", 2},     {"loc.blank", 5},   {"loc.lloc", 3},
        {"halstead.n1", 6}, {"halstead.N1", 7}, {"halstead.n2", 3}, {"halstead.N2", 3}, {"abc.branches", 2},
    };
    for (const auto& [key, value] : in_f) EXPECT_EQ(int_metric(f, key), value) << "f " << key;
    // The definition's comment and the constant belong to the root.
    const std::pair<const char*, std::int64_t> in_root[] = {
        {"loc.sloc", 17},   {"loc.ploc", 6},     {"loc.cloc", 3},    {"loc.blank", 8},
        {"halstead.n1", 8}, {"halstead.N1", 11}, {"halstead.n2", 6}, {"halstead.N2", 6},
    };
    for (const auto& [key, value] : in_root) EXPECT_EQ(int_metric(analysis.root, key), value) << "root " << key;
}

// Parse errors come first, in document order, then the validation errors;
// only the first 16 become diagnostics.
TEST(RustAnalyzer, AtMostSixteenDiagnosticsParseErrorsFirst) {
    std::string text = "trait T {\n";
    for (int i = 0; i < 10; ++i) text += "    pub fn a" + std::to_string(i) + "(&self);\n";
    text += "}\n";
    for (int i = 0; i < 10; ++i) text += "fn g" + std::to_string(i) + "(x: u8 {}\n";
    auto analysis = front_end.analyze(text);
    ASSERT_EQ(analysis.diagnostics.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        const auto& d = analysis.diagnostics[i];
        EXPECT_EQ(d.code, "rust.syntax_error");
        EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
        EXPECT_FALSE(d.span.has_value());
        const std::string expected =
            i < 10 ? "missing `)` at line " + std::to_string(13 + i)
                   : "visibility qualifier on a trait item at line " + std::to_string(2 + (i - 10));
        EXPECT_EQ(d.message, expected) << i;
    }
    // The tree the parser built is measured.
    EXPECT_EQ(analysis.root.spaces.size(), 11u);
}

TEST(RustAnalyzer, DiagnosticMessages) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"missing_token", "fn f() { let x = 1 }\n", {"missing `;` at line 1"}},
        {"unexpected_token", "fn f() {}\n}\n", {"unexpected `}` at line 2"}},
        {"unexpected_character", "fn f() { let x = 1 \x01 2; }\n", {"unexpected character U+0001 at line 1"}},
        {"self_not_first", "impl S { fn f(x: u8, self) {} }\n", {"`self` parameter not first at line 1"}},
        {"self_outside_impl_or_trait", "fn f(&self) {}\nextern \"C\" { fn g(self); }\ntype F = fn(self);\n",
         {"`self` parameter outside an `impl` or trait at line 1",
          "`self` parameter outside an `impl` or trait at line 2",
          "`self` parameter outside an `impl` or trait at line 3"}},
        {"visibility_in_a_trait", "trait T {\n    pub fn f();\n    pub(crate) const C: u8;\n}\n",
         {"visibility qualifier on a trait item at line 2", "visibility qualifier on a trait item at line 3"}},
        {"visibility_in_a_trait_impl", "impl T for S {\n    pub fn f() {}\n}\nimpl S {\n    pub fn g() {}\n}\n",
         {"visibility qualifier on an item of a trait impl at line 2"}},
        {"valid_self_parameters", "impl S { fn a(self) {} fn b(&mut self, x: u8) {} }\ntrait T { fn c(self: Box<Self>); }\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto analysis = front_end.analyze(c.text);
        std::vector<std::string> messages;
        for (const auto& d : analysis.diagnostics) messages.push_back(d.message);
        EXPECT_EQ(messages, c.messages);
    }
}

// What tree-sitter-rust 0.24.0 does not know comes out as syntax errors.
TEST(RustAnalyzer, KnownGrammarGapsAreSyntaxErrors) {
    const std::pair<const char*, const char*> gaps[] = {
        {"auto trait", "auto trait Send {}\n"},
        {"safe item in an extern block", "unsafe extern \"C\" { safe fn abs(x: i32) -> i32; }\n"},
        {"front matter", "---\n[dependencies]\n---\nfn f() {}\n"},
        {"macro definition", "macro m($x:expr) { $x }\n"},
        {"box pattern", "fn g(b: Box<u8>) { let box x = b; }\n"},
    };
    for (const auto& [name, text] : gaps) {
        auto analysis = front_end.analyze(text);
        EXPECT_FALSE(analysis.diagnostics.empty()) << name;
        EXPECT_EQ(analysis.root.kind, SpaceKind::unit()) << name;
    }
}

}  // namespace
}  // namespace zarnu_rust::testing
