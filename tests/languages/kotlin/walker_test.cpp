#include "languages/kotlin/walker.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "KotlinParser.h"
#include "languages/kotlin/analyzer.hpp"
#include "languages/kotlin/parse.hpp"
#include "support/rule_contexts.hpp"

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

}  // namespace
