// The syntax tree: its shapes, word tokens, positions, side tables and
// node_text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/markdown/fence_hook.hpp"
#include "languages/markdown/tree_helpers.hpp"
#include "languages/markdown/word_tokens.hpp"
#include "support/analysis.hpp"
#include "tree_support.hpp"
#include "support/test_paths.hpp"

namespace {

using namespace zarnu_markdown;
using zarnu_test::check_case;
using zarnu_test::dump_tree;
using zarnu_test::TreeCase;

// A document with the shapes the prose analyses rely on: block quote markers
// inside a lazily continued paragraph, a tight list whose items hold inline
// content without paragraph nodes, a loose list with paragraphs, fenced code
// whose text node covers its content lines only, heading markers next to the
// heading content.
TEST(MarkdownTree, ShapesMatchTheFixture) {
    const std::string text = zarnu_test::read_file(std::string(zarnu_test::env_path("MARKDOWN_FIXTURES")) + "/shapes.md");
    const std::string expected = zarnu_test::read_file(std::string(zarnu_test::env_path("MARKDOWN_FIXTURES")) + "/shapes.tree");
    const Tree tree = parse(text);
    EXPECT_EQ(zarnu_test::tree_problem(tree, text), "");
    EXPECT_EQ(dump_tree(tree, text), expected);
}

TEST(MarkdownTree, ContainerMarkersInsideABlockAreItsChildren) {
    const TreeCase cases[] = {
        // The second line's marker lies inside the paragraph.
        {"> a\n> b\n", {{NodeKind::Paragraph, "a\n> b"}, {NodeKind::BlockquoteMarker, ">", 1}}},
        // Inside code text, and inside a code span that runs over lines.
        {"> ```\n> x\n> y\n> ```\n", {{NodeKind::FencedCodeText, "x\n> y"}}},
        {"> `a\n> b`\n", {{NodeKind::CodeSpanContent, "a\n> b"}}},
        // Deeper quotes: each marker belongs to the innermost node holding it.
        {"> > a\n> > b\n", {{NodeKind::Blockquote, "> a\n> > b"}, {NodeKind::Paragraph, "a\n> > b"}}},
    };
    for (const auto& c : cases) check_case(c);
    const std::string text = "> a\n> b\n";
    const Tree tree = parse(text);
    const NodeId quote = tree[tree.root()].first_child;
    std::vector<NodeKind> kinds;
    for (NodeId c : tree.children(quote)) kinds.push_back(tree.kind(c));
    EXPECT_EQ(kinds, (std::vector<NodeKind>{NodeKind::BlockquoteMarker, NodeKind::Paragraph}));
    const NodeId paragraph = tree[tree[quote].first_child].next_sibling;
    kinds.clear();
    for (NodeId c : tree.children(paragraph)) kinds.push_back(tree.kind(c));
    EXPECT_EQ(kinds, (std::vector<NodeKind>{NodeKind::WordPlain, NodeKind::BlockquoteMarker, NodeKind::WordPlain}));
}

TEST(MarkdownTree, HeadingsCarryLevelAndUnderlineFlag) {
    const std::string text = "## Two ##\n\nOne\n===\n";
    const Tree tree = parse(text);
    const NodeId atx = tree[tree.root()].first_child;
    const NodeId setext = tree[atx].next_sibling;
    EXPECT_EQ(tree[atx].heading_level, 2);
    EXPECT_EQ(tree[atx].flags & kFlagTwoLine, 0);
    EXPECT_EQ(tree[setext].heading_level, 1);
    EXPECT_NE(tree[setext].flags & kFlagTwoLine, 0);
    check_case({text,
                {{NodeKind::HeadingMarker, "##"},
                 {NodeKind::HeadingContent, "Two"},
                 {NodeKind::HeadingMarker, "##", 1},
                 {NodeKind::HeadingContent, "One"},
                 {NodeKind::HeadingMarker, "==="}}});
}

TEST(MarkdownTree, WordTokenKinds) {
    const struct {
        std::string_view token;
        NodeKind kind;
    } cases[] = {
        {"v1.2", NodeKind::WordVersionLike},        {"V2.0.1", NodeKind::WordVersionLike},
        {"2024-01-31", NodeKind::WordVersionLike},  {"1", NodeKind::WordVersionLike},
        {"README.md", NodeKind::WordPathLike},      {"./a", NodeKind::WordPathLike},
        {"src/x", NodeKind::WordPathLike},          {"C:\\temp", NodeKind::WordPathLike},
        {"../up", NodeKind::WordPathLike},          {"Node.js", NodeKind::WordPathLike},
        {"snake_case", NodeKind::WordIdentifierLike}, {"a::b", NodeKind::WordIdentifierLike},
        {"user@host", NodeKind::WordIdentifierLike}, {"camelCase", NodeKind::WordIdentifierLike},
        {"hello", NodeKind::WordPlain},             {"v", NodeKind::WordPlain},
        {"v1.2-rc", NodeKind::WordPlain},        {"file.toolongext", NodeKind::WordPlain},
        {"Hello", NodeKind::WordPlain},            {"README.md#usage", NodeKind::WordPathLike},
        {"a.md?plain=1", NodeKind::WordPathLike},   {"#usage", NodeKind::WordPlain},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify_word(c.token), c.kind) << c.token;
    }
}

// How prose is cut into leaves: white space, end punctuation split off.
TEST(MarkdownTree, ProseIsCutIntoTokens) {
    const struct {
        std::string_view text;
        std::vector<std::pair<std::string_view, NodeKind>> tokens;
    } cases[] = {
        {"(hello, world)",
         {{"(", NodeKind::Punctuation}, {"hello", NodeKind::WordPlain}, {",", NodeKind::Punctuation},
          {"world", NodeKind::WordPlain}, {")", NodeKind::Punctuation}}},
        {"See README.md#usage, README.md?plain=1 or /docs/guide.md.",
         {{"See", NodeKind::WordPlain}, {"README.md#usage", NodeKind::WordPathLike}, {",", NodeKind::Punctuation},
          {"README.md?plain=1", NodeKind::WordPathLike}, {"or", NodeKind::WordPlain},
          {"/docs/guide.md", NodeKind::WordPathLike}, {".", NodeKind::Punctuation}}},
        {"Run ./a, ../b and .env.",
         {{"Run", NodeKind::WordPlain}, {"./a", NodeKind::WordPathLike}, {",", NodeKind::Punctuation},
          {"../b", NodeKind::WordPathLike}, {"and", NodeKind::WordPlain}, {".env", NodeKind::WordPathLike},
          {".", NodeKind::Punctuation}}},
        {"Use v1.2, e.g. f(x) \"quoted\" -- a::b!",
         {{"Use", NodeKind::WordPlain}, {"v1.2", NodeKind::WordVersionLike}, {",", NodeKind::Punctuation},
          {"e.g.", NodeKind::WordPlain}, {"f(x)", NodeKind::WordPlain}, {"\"", NodeKind::Punctuation},
          {"quoted", NodeKind::WordPlain}, {"\"", NodeKind::Punctuation}, {"-", NodeKind::Punctuation},
          {"-", NodeKind::Punctuation}, {"a::b", NodeKind::WordIdentifierLike}, {"!", NodeKind::Punctuation}}},
        // An escape counts as the character it escapes; a character
        // reference is a leaf of its own.
        {"snake\\_case &amp; more&nbsp;",
         {{"snake\\_case", NodeKind::WordIdentifierLike}, {"&amp;", NodeKind::Punctuation},
          {"more", NodeKind::WordPlain}, {"&nbsp;", NodeKind::Punctuation}}},
        {"日本語です。", {{"日本語です", NodeKind::WordPlain}, {"。", NodeKind::Punctuation}}},
    };
    for (const auto& c : cases) {
        std::vector<detail::WordToken> tokens;
        detail::tokenize(c.text, 0, static_cast<std::uint32_t>(c.text.size()), tokens);
        std::vector<std::pair<std::string_view, NodeKind>> got;
        for (const auto& t : tokens) got.emplace_back(c.text.substr(t.start, t.end - t.start), t.kind);
        EXPECT_EQ(got, c.tokens) << c.text;
    }
    // In the tree the tokens are leaves, and markup is not among them.
    check_case({"A *b* `c` d\n",
                {{NodeKind::WordPlain, "A"}, {NodeKind::WordPlain, "b"}, {NodeKind::WordPlain, "d"}},
                {{NodeKind::WordPlain, "c"}}});
}

TEST(MarkdownTree, PositionsCountLinesOfEveryEnding) {
    // LF, CR LF and a lone CR each end a line.
    const std::string text = "a\nb\r\nc\rd";
    const Tree tree = parse(text);
    const struct {
        std::uint32_t offset;
        Position expected;
    } cases[] = {{0, {0, 0}}, {2, {1, 0}}, {3, {1, 1}}, {5, {2, 0}}, {7, {3, 0}}, {8, {3, 1}}};
    for (const auto& c : cases) {
        const Position p = tree.position(c.offset);
        EXPECT_EQ(p.line, c.expected.line) << c.offset;
        EXPECT_EQ(p.column, c.expected.column) << c.offset;
    }
    // A node that ends at a line feed ends on its own line; the document
    // ends after the last line break.
    const std::string two = "# T\n\npara\n";
    const Tree t2 = parse(two);
    const NodeId heading = t2[t2.root()].first_child;
    EXPECT_EQ(t2.start_line(heading), 0u);
    EXPECT_EQ(t2.end_line(heading), 0u);
    EXPECT_EQ(t2.end_position(heading).column, 3u);
    EXPECT_EQ(t2.start_line(t2[heading].next_sibling), 2u);
    EXPECT_EQ(t2.end_position(t2.root()).line, 3u);
    EXPECT_EQ(t2.end_position(t2.root()).column, 0u);
}

std::string_view slice(std::string_view text, Range r) { return text.substr(r.start, r.end - r.start); }

TEST(MarkdownTree, LinkUsesRecordEveryKind) {
    const std::string text =
        "[in](dest \"t\") [full][Ref] [Ref][] [ref] ![img](i.png) <https://x.io> <a@b.co> [[Wiki|w]] x[^n]\n\n"
        "[ref]: /r\n[ref]: /second\n\n[^n]: note\n";
    const Tree tree = parse(text);
    const auto& uses = tree.link_uses();
    ASSERT_EQ(uses.size(), 9u) << dump_tree(tree, text);
    const struct {
        LinkUseKind kind;
        bool image;
        std::string_view destination;
        std::uint32_t definition;
    } expected[] = {
        {LinkUseKind::Inline, false, "dest", kNone},   {LinkUseKind::Full, false, "Ref", 0},
        {LinkUseKind::Collapsed, false, "Ref", 0},     {LinkUseKind::Shortcut, false, "ref", 0},
        {LinkUseKind::Inline, true, "i.png", kNone},   {LinkUseKind::Autolink, false, "https://x.io", kNone},
        {LinkUseKind::EmailAutolink, false, "a@b.co", kNone}, {LinkUseKind::Wiki, false, "Wiki", kNone},
        {LinkUseKind::Footnote, false, "n", 0},
    };
    for (std::size_t i = 0; i < uses.size(); ++i) {
        EXPECT_EQ(uses[i].kind, expected[i].kind) << i;
        EXPECT_EQ(uses[i].image, expected[i].image) << i;
        EXPECT_EQ(slice(text, uses[i].destination), expected[i].destination) << i;
        EXPECT_EQ(uses[i].definition, expected[i].definition) << i;
        EXPECT_NE(uses[i].node, kNoNode);
    }
    EXPECT_EQ(slice(text, uses[0].title), "\"t\"");
    // The first of two definitions with one label wins; both are nodes.
    ASSERT_EQ(tree.definitions().size(), 2u);
    EXPECT_EQ(slice(text, tree.definitions()[0].destination), "/r");
    EXPECT_EQ(tree.definitions()[0].key, "ref");
    EXPECT_EQ(tree.kind(tree.definitions()[1].node), NodeKind::LinkReferenceDefinition);
    ASSERT_EQ(tree.footnote_definitions().size(), 1u);
    EXPECT_EQ(tree.kind(tree.footnote_definitions()[0].node), NodeKind::FootnoteDefinition);
}

TEST(MarkdownTree, UndefinedReferenceHookDecidesAboutLinks) {
    const std::string text = "[a][missing] and [gone] and [^nope] and [ok]\n\n[ok]: /ok\n";
    EXPECT_TRUE(parse(text).link_uses().size() == 1);

    std::vector<std::string> asked;
    ParseOptions options;
    options.on_undefined_reference = [&](const UndefinedReference& ref) {
        asked.push_back(std::string(ref.key) + "/" + std::string(slice(text, ref.label_range)));
        return ref.kind != LinkUseKind::Shortcut;
    };
    const Tree tree = parse(text, options);
    EXPECT_EQ(asked, (std::vector<std::string>{"missing/missing", "gone/gone", "nope/nope"}));
    std::vector<LinkUseKind> kinds;
    for (const LinkUse& use : tree.link_uses()) kinds.push_back(use.kind);
    EXPECT_EQ(kinds, (std::vector<LinkUseKind>{LinkUseKind::Full, LinkUseKind::Footnote, LinkUseKind::Shortcut}));
    EXPECT_EQ(tree.link_uses()[0].definition, kNone);
    EXPECT_EQ(tree.link_uses()[1].definition, kNone);
    EXPECT_EQ(tree.link_uses()[2].definition, 0u);
}

TEST(MarkdownTree, CodeBlocksKeepTheirLabelAndCode) {
    const std::string text =
        "```python title\nx = 1\n\n```\n\n> ~~~ rs,ignore\n> fn f() {}\n> ~~~\n\n- a\n\n\t\tcode\n\n      plain\n";
    const Tree tree = parse(text);
    const auto& blocks = tree.code_blocks();
    ASSERT_EQ(blocks.size(), 3u) << dump_tree(tree, text);
    EXPECT_TRUE(blocks[0].fenced);
    EXPECT_EQ(slice(text, blocks[0].info), "python title");
    EXPECT_EQ(fence_label(slice(text, blocks[0].info)), "python");
    EXPECT_EQ(code_text(tree, blocks[0], text), "x = 1\n\n");
    EXPECT_EQ(fence_label(slice(text, blocks[1].info)), "rs");
    EXPECT_EQ(code_text(tree, blocks[1], text), "fn f() {}\n");
    // A tab partly used by the list item's indentation leaves spaces.
    EXPECT_FALSE(blocks[2].fenced);
    EXPECT_EQ(code_text(tree, blocks[2], text), "  code\n\nplain\n");
    EXPECT_EQ(tree.kind(blocks[2].node), NodeKind::IndentedCode);
}

TEST(MarkdownTree, NodeTextIsLossyUtf8) {
    const std::string text = std::string("Caf\xC3\xA9 \xFF\xFE ok\n");
    const Tree tree = parse(text);
    const NodeId paragraph = tree[tree.root()].first_child;
    EXPECT_EQ(tree_helpers::node_text(tree, paragraph, text), "Caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD ok");
}

TEST(MarkdownTreeDeathTest, NodeTextStopsOnARangeOutsideTheText) {
    const Tree tree = parse("a longer text");
    EXPECT_DEATH(tree_helpers::node_text(tree, tree.root(), "short"), "outside the text");
}

}  // namespace
