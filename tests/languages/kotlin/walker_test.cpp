#include "languages/kotlin/walker.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "KotlinParser.h"
#include "core/line_index.hpp"
#include "languages/antlr/analysis.hpp"
#include "languages/kotlin/analyzer.hpp"
#include "languages/kotlin/parse.hpp"
#include "support/analysis.hpp"
#include "support/rule_contexts.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_kotlin::generated::kotlin_parser::KotlinParser;
namespace walker = zarnu_kotlin::walker;

TEST(KotlinWalker, LeadingTrivia) {
    struct Case {
        const char* text;
        std::uint32_t line_feeds;
        std::size_t offset;
    } cases[] = {
        {"", 0, 0},
        {"@", 0, 0},
        {" \t\r@", 0, 3},
        {"\n\n @", 2, 3},
        {"// c\n@", 1, 5},
        {"// c", 0, 4},
        {"/* a\nb */@", 1, 9},
        {"/* a */ /* b */\n@", 1, 16},
        {"/* open\n", 1, 8},
        {"/*", 0, 2},
        {"/*/@", 0, 4},
        {"/@", 0, 0},
        {" /x", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const walker::Trivia t = walker::leading_trivia(c.text);
        EXPECT_EQ(t.line_feeds, c.line_feeds);
        EXPECT_EQ(t.offset, c.offset);
    }
}

TEST(KotlinWalker, VisibilityFromModifiers) {
    struct Case {
        const char* declaration;
        std::uint8_t expected;
    } cases[] = {
        {"fun f() {}", walker::kNoVisibility},
        {"public fun f() {}", walker::kPublic},
        {"private fun f() {}", walker::kNotPublic},
        {"protected fun f() {}", walker::kNotPublic},
        {"internal fun f() {}", walker::kNotPublic},
        {"@Deprecated(\"x\") override fun f() {}", walker::kNoVisibility},
        {"@Deprecated(\"x\") public open fun f() {}", walker::kPublic},
        {"private public fun f() {}", walker::kNotPublic},
        {"open fun f() {}", walker::kNoVisibility},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        std::ostringstream errors;
        auto parsed = zarnu_kotlin::KotlinAnalyzer::parse_entry(std::string("class A { ") + c.declaration + " }",
                                                                false, errors);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(errors.str(), "");
        const auto functions = zarnu_test::rule_contexts(parsed.value().root, KotlinParser::RuleFunctionDeclaration);
        ASSERT_EQ(functions.size(), 1u);
        EXPECT_EQ(walker::visibility_from_modifiers_of(*functions[0]), c.expected);
    }
}

TEST(KotlinWalker, ScriptsByFileName) {
    struct Case {
        const char* path;
        bool script;
    } cases[] = {
        {"build.gradle.kts", true}, {"X.KTS", true},    {"fence.kts", true},  {"dir/Build.KTS", true},
        {"a/b.kTs/", true},         {"a.kt", false},    {".kts", false},      {"kts", false},
        {"a.ktss", false},          {"a.ts", false},    {"dir.kts/a", false}, {"", false},
        {"..", false},              {"a/.", false},     {"/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(zarnu_kotlin::is_script_path(c.path), c.script);
    }
}

// Two space trees alike, node by node; the first difference is reported.
void expect_same_spaces(const zarnu_core::MetricSpace& a, const zarnu_core::MetricSpace& b, const std::string& at) {
    SCOPED_TRACE(at);
    EXPECT_TRUE(a.kind == b.kind);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.span, b.span);
    EXPECT_TRUE(a.metrics == b.metrics);
    ASSERT_EQ(a.spaces.size(), b.spaces.size());
    for (std::size_t i = 0; i < a.spaces.size(); ++i) {
        expect_same_spaces(a.spaces[i], b.spaces[i], at + "/" + std::to_string(i));
    }
}

// The analysis drops the expression levels that hold one child from its
// tree as the parse goes (a walk with a sink); walking the whole tree, with
// every level, gives the same spaces and metrics.
TEST(KotlinWalker, ExpressionLevelsLeftOutChangeNothing) {
    using Walk = zarnu_antlr::TreeWalk<walker::VisitFlags, walker::Walker>;
    std::vector<std::string> texts = {
        "fun f(a: Int) = if (a > 0) 1 else if (a < 0) -1 else 0\n",
        "fun g() { val x = a ?: b; if (!c && d || e) return; x!!.y?.z(1, w ?: 2) }\n",
        "fun h() { if (a) {} else (if (b) 1 else 2); if (a) {} else run { if (b) {} } }\n",
        "fun k() { when (x) { in 1..2 -> a is B; else -> -a } }\n",
        "class C(val p: Int = 1 + 2) { val q get() = p * 3; fun m() = listOf(1, 2, 3).map { it as Int } }\n",
        "val s = \"a${b + c}\" + $$\"$${d}\"\nval t = try { f() } catch (e: E) { g() }\n",
    };
    for (const char* name : {"annotated.kt", "control.kt", "lambdas.kt", "members.kt", "property_lambda.kt"}) {
        texts.push_back(zarnu_test::read_file(std::string(zarnu_test::env_path("ZARNU_KOTLIN_FIXTURES")) + "/" + name));
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        const zarnu_core::LineIndex lines(text);
        std::ostringstream errors;
        Walk whole(text, lines, "kotlin.syntax_error");
        auto full = zarnu_kotlin::parse_kotlin(text, false, errors, zarnu_kotlin::kotlin_parse_limits());
        ASSERT_TRUE(full.ok());
        EXPECT_EQ(full.value().syntax_errors, 0u);
        ASSERT_FALSE(zarnu_test::rule_contexts(full.value().root, KotlinParser::RuleDisjunction).empty());
        whole.close(full.value().root);
        const auto expected = std::move(whole).finish_closed(zarnu_core::Language::Kotlin, full.value().comments,
                                                             full.value().reports);

        Walk streamed(text, lines, "kotlin.syntax_error");
        auto dropped = zarnu_kotlin::parse_kotlin(text, false, errors, zarnu_kotlin::kotlin_parse_limits(), nullptr,
                                                  &streamed);
        ASSERT_TRUE(dropped.ok());
        streamed.close(dropped.value().root);
        const auto got = std::move(streamed).finish_closed(zarnu_core::Language::Kotlin, dropped.value().comments,
                                                           dropped.value().reports);
        EXPECT_TRUE(got.diagnostics.empty());
        expect_same_spaces(expected.root, got.root, "root");
    }

    // What is left of a lone operand: the expression holds its literal.
    const std::string text = "val x = 1\n";
    const zarnu_core::LineIndex lines(text);
    std::ostringstream errors;
    Walk streamed(text, lines, "kotlin.syntax_error");
    auto parsed =
        zarnu_kotlin::parse_kotlin(text, false, errors, zarnu_kotlin::kotlin_parse_limits(), nullptr, &streamed);
    ASSERT_TRUE(parsed.ok());
    const auto expressions = zarnu_test::rule_contexts(parsed.value().root, KotlinParser::RuleExpression);
    ASSERT_EQ(expressions.size(), 1u);
    ASSERT_EQ(expressions[0]->children.size(), 1u);
    const auto* literal = dynamic_cast<antlr4::ParserRuleContext*>(expressions[0]->children[0]);
    ASSERT_NE(literal, nullptr);
    EXPECT_EQ(literal->getRuleIndex(), KotlinParser::RuleLiteralConstant);
    EXPECT_EQ(literal->parent, expressions[0]);
}

}  // namespace
