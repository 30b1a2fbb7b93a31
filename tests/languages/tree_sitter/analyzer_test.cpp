#include "languages/tree_sitter/analyzer.hpp"

#include <gtest/gtest.h>
#include <tree_sitter/parser.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "languages/tree_sitter/languages.hpp"

namespace {

namespace ts = zarnu_tree_sitter;
using zarnu_core::DiagnosticSeverity;
using zarnu_core::SpaceKind;

// The C grammar claiming an ABI version the runtime refuses.
const TSLanguage* forged_c() {
    static const TSLanguage forged = [] {
        TSLanguage l = *tree_sitter_c();
        l.abi_version = 16;
        return l;
    }();
    return &forged;
}

// A walk of its own that marks the root with a name.
zarnu_core::MetricSpace marked_root(const ts::parser::TreeSitterParser& parsed, const zarnu_core::LineIndex&) {
    return zarnu_core::MetricSpace(0, SpaceKind::unit(), std::string("own walk"),
                                   zarnu_core::SourceSpan{0, ts_node_end_byte(parsed.root()), 1, 1});
}

ts::TreeSitterLanguage language(const TSLanguage* (*grammar)()) {
    return {zarnu_core::Language::Go, zarnu_core::AnalysisBackend::Kind::Other, grammar, "tree-sitter-x", "x",
            marked_root};
}

zarnu_core::LanguageAnalysis analyze(const ts::TreeSitterLanguage& lang, const std::string& text) {
    auto result = ts::TreeSitterAnalyzer(lang).analyze(zarnu_core::SourceFile("t.x", text), {});
    EXPECT_TRUE(result.ok());
    return std::move(result).value();
}

TEST(TreeSitterAnalyzer, WalksWithTheLanguageAndNamesItsSyntaxErrors) {
    const ts::TreeSitterAnalyzer analyzer(language(tree_sitter_c));
    EXPECT_EQ(analyzer.language(), zarnu_core::Language::Go);
    EXPECT_EQ(analyzer.backend().kind(), zarnu_core::AnalysisBackend::Kind::Other);

    zarnu_core::LanguageAnalysis clean = analyze(language(tree_sitter_c), "int x;\n");
    EXPECT_EQ(clean.root.name, std::optional<std::string>("own walk"));
    EXPECT_TRUE(clean.diagnostics.empty());

    zarnu_core::LanguageAnalysis broken = analyze(language(tree_sitter_c), "int x = ;\n");
    EXPECT_EQ(broken.root.name, std::optional<std::string>("own walk"));
    ASSERT_FALSE(broken.diagnostics.empty());
    EXPECT_EQ(broken.diagnostics[0].code, "x.syntax_error");
    EXPECT_EQ(broken.diagnostics[0].severity, DiagnosticSeverity::Error);
}

// A walk that finds the syntax errors itself: its diagnostics replace the
// scan for ERROR and MISSING nodes, also on a text without any.
ts::WalkResult root_end(const ts::parser::TreeSitterParser& parsed, const zarnu_core::LineIndex& lines,
                        std::string_view prefix) {
    return {marked_root(parsed, lines),
            {{DiagnosticSeverity::Error, std::string(prefix) + ".own",
              "ends at " + std::to_string(ts_node_end_byte(parsed.root())), std::nullopt}}};
}

TEST(TreeSitterAnalyzer, AWalkMayFindTheSyntaxErrorsItself) {
    ts::TreeSitterLanguage own = language(tree_sitter_c);
    own.walk = root_end;
    for (const std::string text : {"int x;\n", "int x = ;\n"}) {
        zarnu_core::LanguageAnalysis a = analyze(own, text);
        EXPECT_EQ(a.root.name, std::optional<std::string>("own walk"));
        ASSERT_EQ(a.diagnostics.size(), 1u) << text;
        EXPECT_EQ(a.diagnostics[0].code, "x.own");
        EXPECT_EQ(a.diagnostics[0].message, "ends at " + std::to_string(text.size()));
    }
}

// Without a tree the analysis still succeeds: one fatal diagnostic and an
// empty Unit over the whole file.
TEST(TreeSitterAnalyzer, RefusedGrammarGivesOneFatalDiagnosticAndABareRoot) {
    zarnu_core::LanguageAnalysis a = analyze(language(forged_c), "int x;\nint f(void) { return 0; }\n");
    EXPECT_EQ(a.language, zarnu_core::Language::Go);
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Fatal);
    EXPECT_EQ(a.diagnostics[0].code, "x.parse_error");
    EXPECT_EQ(a.diagnostics[0].message,
              "tree-sitter-x failed: set_language failed: Incompatible language version 16. Expected minimum 13, "
              "maximum 15");
    EXPECT_FALSE(a.diagnostics[0].span.has_value());
    EXPECT_EQ(a.root.id, 0u);
    EXPECT_EQ(a.root.kind, SpaceKind::Tag::Unit);
    EXPECT_FALSE(a.root.name.has_value());
    EXPECT_EQ(a.root.span, (zarnu_core::SourceSpan{0, 33, 1, 3}));
    EXPECT_TRUE(a.root.metrics.empty());
    EXPECT_TRUE(a.root.spaces.empty());
    EXPECT_TRUE(a.contributions.empty());
}

// The stretches a retry's copy changes, found eight bytes at a time across
// equal runs: differences at either end, inside a word of eight, across
// the border of two, side by side and one byte apart.
TEST(DifferingStretches, EveryRunOfChangedBytesOnce) {
    using Stretches = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    struct Case {
        std::string a, b;
        Stretches expected;
    };
    const Case cases[] = {
        {"", "", {}},
        {"abcdefghijklmnopq", "abcdefghijklmnopq", {}},
        {"x", "y", {{0, 1}}},
        {"abcdefghijklmnopq", "Xbcdefghijklmnopq", {{0, 1}}},
        {"abcdefghijklmnopq", "abcdefghijklmnopQ", {{16, 17}}},
        {"abcdefghijklmnopq", "abcdeFghijklmnopq", {{5, 6}}},
        {"abcdefghijklmnopq", "abcdefgHIjklmnopq", {{7, 9}}},
        {"abcdefghijklmnopq", "abcdefgHiJklmnopq", {{7, 8}, {9, 10}}},
        {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOPQ", {{0, 17}}},
        {"SQLITE_API int f(void);\nSQLITE_API int g(void);\n",
         "           int f(void);\n           int g(void);\n",
         {{0, 10}, {24, 34}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        EXPECT_EQ(ts::differing_stretches(c.a, c.b), c.expected);
    }
}

}  // namespace
