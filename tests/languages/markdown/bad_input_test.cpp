// Bad input gives a tree, never a crash or a hang: every node range lies
// inside the text, and nesting stops at the documented depth.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/generated_source.hpp"
#include "tree_support.hpp"

namespace {

using namespace zarnu_markdown;
using zarnu_test::repeat;

std::size_t tree_depth(const Tree& tree) {
    std::size_t deepest = 0;
    std::vector<std::pair<NodeId, std::size_t>> stack{{tree.root(), 1}};
    while (!stack.empty()) {
        const auto [id, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (NodeId c : tree.children(id)) stack.push_back({c, depth + 1});
    }
    return deepest;
}

std::string binary_bytes(std::size_t n) {
    std::mt19937 random(42);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

TEST(MarkdownBadInput, EveryTextGivesASoundTree) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"replacement characters", repeat("a \xEF\xBF\xBD *b\xEF\xBF\xBD* `\xEF\xBF\xBD`\n", 100)},
        {"NUL bytes", std::string("a\0b *c\0* [\0](\0)\n> \0\n", 20) + std::string(50, '\0')},
        {"CR-only line ends", repeat("> quote\r- item\r\r```\rcode\r```\r# h\r", 50)},
        {"invalid UTF-8", repeat("\xC3 \xE2\x82 \xF0\x9F\x98 \xFF\xFE *\x80*\n", 50)},
        {"binary under a .md name", binary_bytes(1 << 20)},
        {"one 10 MB line", repeat(std::string(90, 'a') + " *b* ", 10 * 1024 * 1024 / 95)},
        {"100,000 nested quotes", repeat("> ", 100000) + "a\n" + repeat(">", 100000) + " b\n"},
        {"100,000 nested lists", repeat("- ", 100000) + "a\n" + repeat("1. ", 100000) + "b\n"},
        {"100,000 nested brackets", repeat("[", 100000) + "a" + repeat("]", 100000) + "\n"},
        {"100,000 nested links", repeat("[a ", 100000) + repeat("](u)", 100000) + "\n"},
        {"100,000 nested images", repeat("![", 100000) + "a" + repeat("](u)", 100000) + "\n"},
        {"100,000 nested emphasis", repeat("*", 100000) + "a" + repeat("*", 100000) + "\n"},
        {"100,000 nested strikethrough", repeat("~~a ", 100000) + repeat(" a~~", 100000) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Tree tree = parse(c.text);
        EXPECT_EQ(zarnu_test::tree_problem(tree, c.text), "");
        // Containers and spans nest at most to their caps; leaves and
        // markers add a few levels.
        EXPECT_LE(tree_depth(tree), kMaxContainerDepth + kMaxInlineDepth + 10);
    }
}

TEST(MarkdownBadInput, MarkersPastTheNestingCapAreText) {
    const std::string text = repeat("> ", 1000) + "deep\n";
    const Tree tree = parse(text);
    EXPECT_EQ(zarnu_test::count_kind(tree, NodeKind::Blockquote), kMaxContainerDepth);
    EXPECT_EQ(zarnu_test::count_kind(tree, NodeKind::Punctuation), 1000 - kMaxContainerDepth);
    const std::string emphasis = repeat("*", 1000) + "a" + repeat("*", 1000);
    const Tree spans = parse(emphasis);
    EXPECT_EQ(zarnu_test::count_kind(spans, NodeKind::Emphasis) + zarnu_test::count_kind(spans, NodeKind::Strong),
              kMaxInlineDepth);
    EXPECT_EQ(zarnu_test::tree_problem(spans, emphasis), "");
}

}  // namespace
