#include "engine/glob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using zarnu_engine::Glob;
using zarnu_engine::GlobSet;

struct MatchCase {
    const char* pattern;
    const char* path;
    bool expected;
};

TEST(Glob, MatchesWholePathText) {
    const MatchCase cases[] = {
        // Wildcards cross the separator.
        {"*.rs", "main.rs", true},
        {"*.rs", "src/deep/main.rs", true},
        {"*.rs", "main.rsx", false},
        {"*.py", "pkg/README.md", false},
        {"src/*", "src/a/b.c", true},
        {"?", "/", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a\xC3\xA9" "c", true},  // one character, two bytes
        // Double star as a whole component also matches no component.
        {"**/x.c", "x.c", true},
        {"**/x.c", "a/b/x.c", true},
        {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/y/b", true},
        {"a/**/b", "ab", false},
        {"tests/**", "tests/a/b.py", true},
        {"tests/**", "./tests/a/b.py", false},
        {"**", "anything/at/all", true},
        {"proj/node_modules", "proj/node_modules/x.js", false},
        {"proj/node_modules/**", "proj/node_modules/x.js", true},
        // Elsewhere a double star is a single star.
        {"a**b", "a/x/b", true},
        {"a**/b", "ab", false},
        // Brace alternatives, wildcards inside them, empty alternatives.
        {"*.{c,h}", "lib/x.h", true},
        {"*.{c,h}", "lib/x.cc", false},
        {"{src,lib}/**/*.go", "lib/a/b.go", true},
        {"{src,lib}/**/*.go", "cmd/a.go", false},
        {"a{,b}c", "ac", true},
        {"a{,b}c", "abc", true},
        {"{a,{b,c}}d", "cd", true},
        // Classes: ranges, negation, literal "]" and "-".
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[!a-c]x", "dx", true},
        {"[^a-c]x", "ax", false},
        {"[]]", "]", true},
        {"[a-]", "-", true},
        {"x[/]y", "x/y", true},
        // Backslash escapes.
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"\\{a,b\\}", "{a,b}", true},
        // Case-sensitive.
        {"*.PY", "a.py", false},
        // Empty pattern matches only the empty text.
        {"", "", true},
        {"", "a", false},
    };
    for (const auto& c : cases) {
        auto g = Glob::compile(c.pattern);
        ASSERT_TRUE(g.has_value()) << c.pattern;
        EXPECT_EQ(g->matches(c.path), c.expected) << "pattern " << c.pattern << " path " << c.path;
    }
}

TEST(Glob, RejectsMalformedPatterns) {
    for (const char* p : {"[abc", "[", "a{b,c", "{", "[z-a]", "trailing\\", "[!"}) {
        EXPECT_FALSE(Glob::compile(p).has_value()) << p;
    }
    // A stray closing brace or comma is literal.
    auto g = Glob::compile("a}b,c");
    ASSERT_TRUE(g.has_value());
    EXPECT_TRUE(g->matches("a}b,c"));
}

TEST(Glob, BoundsNestingAndStaysLinear) {
    std::string deep(100, '{');
    deep += std::string(100, '}');
    EXPECT_FALSE(Glob::compile(deep).has_value());

    // Patterns that make a backtracking matcher explode.
    auto g = Glob::compile("*a*a*a*a*a*a*a*a*a*a*a*b");
    ASSERT_TRUE(g.has_value());
    EXPECT_FALSE(g->matches(std::string(20000, 'a')));
    std::string braces;
    for (int i = 0; i < 30; ++i) braces += "{a,b}";
    auto h = Glob::compile(braces);
    ASSERT_TRUE(h.has_value());
    EXPECT_TRUE(h->matches(std::string(30, 'b')));
}

TEST(Glob, InvalidUtf8PathsMatchWildcardsOnly) {
    auto star = Glob::compile("*.c");
    ASSERT_TRUE(star.has_value());
    EXPECT_TRUE(star->matches("x\xFF.c"));
    auto cls = Glob::compile("[a-z].c");
    ASSERT_TRUE(cls.has_value());
    EXPECT_FALSE(cls->matches("\xFF.c"));
    auto neg = Glob::compile("[!a-z].c");
    ASSERT_TRUE(neg.has_value());
    EXPECT_TRUE(neg->matches("\xFF.c"));
}

TEST(GlobSet, MatchesWhenAnyGlobMatches) {
    std::vector<Glob> globs;
    globs.push_back(*Glob::compile("*.py"));
    globs.push_back(*Glob::compile("docs/**"));
    GlobSet set(std::move(globs));
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.is_match("a/b.py"));
    EXPECT_TRUE(set.is_match("docs/x.md"));
    EXPECT_FALSE(set.is_match("src/x.md"));
    EXPECT_FALSE(GlobSet().is_match("a.py"));
}

}  // namespace
