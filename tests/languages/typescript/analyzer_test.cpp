// The analyzers as a whole: settings by file extension, the root and its
// lines, syntax errors, the space tree of a fixture, fenced blocks, and the
// grammars' known gaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/markdown_dispatch.hpp"
#include "languages/typescript/script_analysis.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace zarnu_typescript::testing {
namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::Language;
using zarnu_core::SourceSpan;
using zarnu_core::SpaceKind;
using zarnu_test::int_metric;

struct SettingsCase {
    Language analyzer;
    const char* path;
    SourceType expected;
};

TEST(SourceTypes, ExtensionRowsApplyOnlyWhenTheyAgreeWithTheAnalyzer) {
    using enum ScriptLanguage;
    using enum ModuleKind;
    const SettingsCase cases[] = {
        {Language::JavaScript, "a.js", {JavaScript, Unambiguous, false, "js"}},
        {Language::JavaScript, "dir/a.mjs", {JavaScript, Module, false, "mjs"}},
        {Language::JavaScript, "a.cjs", {JavaScript, CommonJs, false, "cjs"}},
        {Language::JavaScript, "a.jsx", {JavaScript, Module, false, std::nullopt}},
        {Language::JavaScript, "a", {JavaScript, Module, false, std::nullopt}},
        {Language::JavaScript, "a.JS", {JavaScript, Module, false, std::nullopt}},
        {Language::Jsx, "a.jsx", {JavaScript, Unambiguous, true, "jsx"}},
        {Language::Jsx, "a.js", {JavaScript, Module, true, std::nullopt}},
        {Language::TypeScript, "a.ts", {TypeScript, Unambiguous, false, "ts"}},
        {Language::TypeScript, "a.mts", {TypeScript, Module, false, "mts"}},
        {Language::TypeScript, "a.cts", {TypeScript, CommonJs, false, "cts"}},
        {Language::TypeScript, "A.TS", {TypeScript, Unambiguous, false, std::nullopt}},
        {Language::TypeScript, ".ts", {TypeScript, Unambiguous, false, std::nullopt}},
        {Language::TypeScript, "x.ts/..", {TypeScript, Unambiguous, false, std::nullopt}},
        {Language::TypeScript, "a.tsx", {TypeScript, Unambiguous, false, std::nullopt}},
        {Language::Tsx, "a.tsx", {TypeScript, Unambiguous, true, "tsx"}},
        {Language::Tsx, "a.ts", {TypeScript, Unambiguous, true, std::nullopt}},
    };
    for (const SettingsCase& c : cases) {
        EXPECT_EQ(choose_source_type(default_source_type(c.analyzer), c.path), c.expected)
            << zarnu_core::to_text(c.analyzer) << " " << c.path;
    }
}

TEST(Analyzers, ReportTheirLanguageAndOneBackend) {
    for (const Reader& reader : readers()) {
        auto analysis = analyze(*reader.analyzer, reader.path, "x;\n");
        EXPECT_EQ(analysis.language, reader.analyzer->language());
        EXPECT_EQ(analysis.backend.label(), "script-parser");
        EXPECT_TRUE(analysis.contributions.empty());
    }
}

TEST(Analyzers, RootLinesCountLineFeeds) {
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.path);
        auto without = analyze(*reader.analyzer, reader.path, "a;\nb;");
        auto with = analyze(*reader.analyzer, reader.path, "a;\nb;\n");
        EXPECT_EQ(without.root.span, (SourceSpan{0, 5, 1, 2}));
        EXPECT_EQ(with.root.span, (SourceSpan{0, 6, 1, 3}));
        EXPECT_EQ(int_metric(without.root, "loc.sloc"), 1);
        EXPECT_EQ(int_metric(with.root, "loc.sloc"), 2);
    }
}

TEST(Analyzers, LinesOfBracketsAndCommentsAreNoCodeLines) {
    // Line 3 holds only the closing brace, line 4 only a comment: both blank.
    const std::string code = "function f() {\n  return 1;\n}\n// done\nf();\n";
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.path);
        auto analysis = analyze(*reader.analyzer, reader.path, code);
        const auto& f = zarnu_test::space_at(analysis.root, {0});
        EXPECT_EQ(int_metric(f, "loc.sloc"), 3);
        EXPECT_EQ(int_metric(f, "loc.ploc"), 2);
        EXPECT_EQ(int_metric(f, "loc.blank"), 1);
        EXPECT_EQ(int_metric(analysis.root, "loc.ploc"), 3);
        EXPECT_EQ(int_metric(analysis.root, "loc.cloc"), 0);
        EXPECT_EQ(int_metric(analysis.root, "loc.blank"), 2);
    }
}

TEST(Analyzers, TemplatePiecesMarkTheirLines) {
    // The pieces start on lines 1 and 2; line 3 holds the end of the last
    // piece and no node starts there.
    auto analysis = analyze(TypeScriptAnalyzer(), "a.ts", "const s = `a\nb ${x}\nc`;\n");
    EXPECT_EQ(int_metric(analysis.root, "loc.ploc"), 2);
}

TEST(Analyzers, AtMostSixteenSyntaxErrorsInParserOrder) {
    std::string code;
    for (int i = 0; i < 20; ++i) code += "let x" + std::to_string(i) + " = (1;\n";
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.path);
        auto analysis = analyze(*reader.analyzer, reader.path, code);
        ASSERT_EQ(analysis.diagnostics.size(), 16u);
        for (std::size_t i = 0; i < analysis.diagnostics.size(); ++i) {
            const auto& d = analysis.diagnostics[i];
            EXPECT_EQ(d.code, "typescript.syntax_error");
            EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
            EXPECT_FALSE(d.span.has_value());
            EXPECT_EQ(d.message, "tree-sitter missing node at line " + std::to_string(i + 1));
        }
        EXPECT_EQ(int_metric(analysis.root, "abc.assignments"), 20);
    }
}

TEST(Analyzers, SpaceTreeOfAModule) {
    const zarnu_test::FrontEnd<TypeScriptAnalyzer> front_end{zarnu_test::env_path("ZARNU_TS_FIXTURES"), "shapes.ts"};
    auto analysis = front_end.analyze_fixture("shapes.ts");
    EXPECT_TRUE(analysis.diagnostics.empty());
    const std::vector<std::string> names = {"Shape", "log", "Base", "Circle", "parse", "parse", "parse", ""};
    ASSERT_EQ(analysis.root.spaces.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(analysis.root.spaces[i].name.value_or(""), names[i]) << i;
    }
    // Spans as the grammar gives them: an exported declaration starts after
    // its `export`.
    zarnu_test::expect_spaces(
        analysis.root,
        {
            {{0}, SpaceKind::interface(), "Shape", {256, 362, 17, 21},
             {{"npa.interface_attributes", 1}, {"npm.interface_methods", 1}, {"halstead.N1", 0}}},
            {{1}, SpaceKind::function(), "log", {372, 408, 23, 23}, {{"nargs", 1}}},
            // A static and a protected field; an abstract method, the
            // constructor and a method, all public.
            {{2}, SpaceKind::class_(), "Base", {417, 789, 25, 38},
             {{"npa.class_attributes", 2}, {"npa.classes", 1}, {"npm.class_methods", 3}, {"npm.classes", 3},
              {"wmc", 3}}},
            {{2, 0}, SpaceKind::function(), "area", {520, 543, 28, 28}, {{"nargs", 0}}},
            // The rest parameter and the `this` parameter are none.
            {{2, 1}, SpaceKind::function(), "constructor", {548, 667, 30, 33}, {{"nargs", 1}}},
            {{2, 2}, SpaceKind::function(), "describe", {671, 787, 35, 37}, {{"nargs", 1}, {"nexit", 1}}},
            {{3}, SpaceKind::class_(), "Circle", {798, 996, 40, 48}, {{"npa.classes", 1}, {"npm.classes", 2}}},
            // Two `if`s, one inside the other; throw and two returns; exec,
            // trim, two `new` and Number.
            {{6}, SpaceKind::function(), "parse", {1134, 1405, 52, 59},
             {{"cyclomatic", 3}, {"nexit", 3}, {"cognitive", 3}, {"abc.branches", 5}, {"nargs", 2}}},
            // The conditional in the inner arrow sits two closures deep.
            {{7, 0}, SpaceKind::closure(), std::nullopt, {1482, 1529, 62, 62}, {{"nargs", 2}, {"cognitive", 3}}},
        });
    EXPECT_EQ(int_metric(analysis.root, "loc.cloc"), 0);
}

TEST(Analyzers, ExportDefaultFunctionIsAnUnnamedFunction) {
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.path);
        auto analysis = analyze(*reader.analyzer, reader.path, "export default function () {}\n");
        ASSERT_EQ(analysis.root.spaces.size(), 1u);
        EXPECT_EQ(analysis.root.spaces[0].kind, SpaceKind::function());
        EXPECT_EQ(analysis.root.spaces[0].name, std::nullopt);
    }
}

TEST(Analyzers, MethodNames) {
    auto analysis = analyze(TypeScriptAnalyzer(), "a.ts",
                            "class A { #m() {} ['k']() {} 'q'() {} 1() {} get constructor() { return 1; } m(): void; }");
    ASSERT_EQ(analysis.root.spaces.size(), 1u);
    std::vector<std::string> names;
    for (const auto& s : analysis.root.spaces[0].spaces) names.push_back(s.name.value_or("-"));
    EXPECT_EQ(names, (std::vector<std::string>{"#m", "-", "-", "-", "constructor", "m"}));
}

// The JavaScript grammar has no `accessor` fields: it leaves an ERROR where
// the TypeScript grammars read a field.
TEST(KnownGaps, AccessorFieldsInJavaScript) {
    const std::string code = "class A { accessor v; }\n";
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.path);
        auto analysis = analyze(*reader.analyzer, reader.path, code);
        EXPECT_EQ(analysis.diagnostics.empty(), reader.typescript);
        if (reader.typescript) {
            EXPECT_EQ(int_metric(analysis.root.spaces.at(0), "npa.class_attributes"), 1);
        }
    }
}

// The TypeScript grammars have no `using` declarations: they read one as an
// expression statement, a logical line.
TEST(KnownGaps, UsingDeclarationsInTypeScript) {
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.path);
        auto analysis = analyze(*reader.analyzer, reader.path, "using x = f();\n");
        EXPECT_TRUE(analysis.diagnostics.empty());
        EXPECT_EQ(int_metric(analysis.root, "loc.lloc"), reader.typescript ? 1 : 0);
    }
}

TEST(Fences, TypeScriptAndTsxBlocksAreMeasured) {
    using zarnu_engine::markdown_dispatch::dispatch;
    using zarnu_markdown::FenceLanguage;
    auto ts = dispatch(FenceLanguage::TypeScript, "function f(x: number): number {\n  return x > 0 ? 1 : 2;\n}\n");
    ASSERT_TRUE(ts.has_value());
    EXPECT_GT(ts->halstead_volume, 0.0);
    EXPECT_EQ(ts->cognitive_sum, 1.0);
    EXPECT_EQ(ts->sloc, 3.0);
    auto tsx = dispatch(FenceLanguage::Tsx, "const v = <p>{a && b}</p>;\n");
    ASSERT_TRUE(tsx.has_value());
    EXPECT_GT(tsx->halstead_volume, 0.0);
    EXPECT_FALSE(dispatch(FenceLanguage::TypeScript, "function f( {\n").has_value());
    // A .ts block is no TSX.
    EXPECT_FALSE(dispatch(FenceLanguage::TypeScript, "const v = <p>x</p>;\n").has_value());
}

}  // namespace
}  // namespace zarnu_typescript::testing
