// The filler inputs: paragraphs in document order, their shingles,
// placeholder words by where they stand, and the contributor order.
#include "languages/markdown/filler.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "languages/markdown/analyzer.hpp"

namespace {

using namespace zarnu_markdown;
using filler::Contributor;

std::vector<filler::Paragraph> paragraphs_of(std::string_view text) {
    const Tree tree = parse(text, analyzer::parse_options());
    std::vector<filler::Paragraph> out;
    filler::walk_paragraphs(tree, tree.root(), text, out);
    return out;
}

TEST(Filler, ParagraphsAtAnyDepthInDocumentOrder) {
    // A loose list item holds a paragraph; the quote and the footnote too.
    const std::string text = "First *one*.\n\n- item one\n\n- item two\n\n> quoted\n\n[^n]: noted\n\nLast[^n].\n";
    const auto found = paragraphs_of(text);
    ASSERT_EQ(found.size(), 6u);
    const char* expected[] = {"First *one*.", "item one", "item two", "quoted", "noted", "Last[^n]."};
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].text, expected[i]);
        EXPECT_EQ(found[i].start, text.find(expected[i]));
    }
    EXPECT_TRUE(paragraphs_of("# Only a heading\n\n```\ncode\n```\n").empty());
    // A tight list item has no paragraph node.
    EXPECT_TRUE(paragraphs_of("- tight\n- items\n").empty());
}

std::vector<std::string> shingles(std::string_view text) { return filler::paragraph_shingles(text).strings(); }

TEST(Filler, Shingles) {
    using V = std::vector<std::string>;
    EXPECT_EQ(shingles("one two three four"), V{});
    EXPECT_EQ(shingles("one two three four five"), V{"one two three four five"});
    EXPECT_EQ(shingles("a a a a a a"), V{"a a a a a"});
    // Punctuation at the ends goes; a piece of punctuation alone is no token;
    // lower-casing is full Unicode.
    EXPECT_EQ(shingles("(Hello, — WORLD! Ünïcode? x y"), V{"hello world ünïcode x y"});
    EXPECT_EQ(shingles("don't stop-me now, 3.14 x"), V{"don't stop-me now 3.14 x"});
    EXPECT_EQ(shingles("b c d e f a"), (V{"b c d e f", "c d e f a"}));
    EXPECT_EQ(shingles("one\ttwo\nthree\u00a0four five"), V{"one two three four five"});
}

std::uint64_t placeholders_in(std::string_view text) {
    const Tree tree = parse(text, analyzer::parse_options());
    std::uint64_t count = 0;
    filler::walk_placeholder_words(tree, tree.root(), text, count, false);
    return count;
}

TEST(Filler, PlaceholderWordsCountInProseOnly) {
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"TODO write this.\n", 1},
        {"# TODO heading\n", 1},
        {"- a TODO in a list\n", 1},
        {"> TBD, FIXME and xxx\n", 3},
        {"```\nTODO\n```\n", 0},
        {"    TODO indented\n", 0},
        {"Use `TODO` here.\n", 0},
        {"<div>\nTODO\n</div>\n", 0},
        {"---\nstatus: TODO\n---\n", 0},
        {"| TODO |\n|---|\n| TODO |\n", 0},
        {"[TODO](TODO)\n", 1},
        {"<https://x/TODO>\n", 0},
        {"TODOs and lorem-ipsum and TBD2 and todo_list\n", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(placeholders_in(text), expected) << text;
}

TEST(Filler, PlaceholderWords) {
    const std::pair<const char*, bool> cases[] = {
        {"todo", true},   {"Fixme", true},   {"placeholder", true}, {"LOREM", true}, {"xXx", true},
        {"TODOs", false}, {"lorem-ipsum", false}, {"TBD2", false}, {"", false},   {" TODO", false},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(filler::is_placeholder(word), expected) << word;
}

TEST(Filler, ContributorOrder) {
    std::vector<Contributor> c = {{"b", 0.3}, {"a", 0.3}, {"c", 0.5}};
    filler::sort_contributors(c);
    EXPECT_EQ(c, (std::vector<Contributor>{{"c", 0.5}, {"a", 0.3}, {"b", 0.3}}));

    // A name that is a prefix of the other comes first; NaN ties by name,
    // and the sort stays well-defined around it.
    std::vector<Contributor> d = {{"ab", 0.1}, {"a", 0.1}, {"z", std::nan("")}, {"m", 0.2}};
    filler::sort_contributors(d);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].name, "m");
    EXPECT_EQ(d[1].name, "a");
    EXPECT_EQ(d[2].name, "ab");
    EXPECT_EQ(d[3].name, "z");
    EXPECT_TRUE(filler::comes_before({"a", std::nan("")}, {"b", 0.9}));
    EXPECT_FALSE(filler::comes_before({"b", std::nan("")}, {"a", 0.9}));
}

}  // namespace
