// The extensions beyond CommonMark, each a table of small cases with the
// node kinds and byte ranges they must give.
#include <gtest/gtest.h>

#include "tree_support.hpp"

namespace {

using zarnu_markdown::NodeKind;
using zarnu_test::check_case;
using zarnu_test::TreeCase;

TEST(MarkdownExtensions, Tables) {
    const TreeCase cases[] = {
        {"| a | b |\n|:-|-:|\n| 1 | 2 |\n",
         {{NodeKind::Table, "| a | b |\n|:-|-:|\n| 1 | 2 |"},
          {NodeKind::TableHead, "| a | b |"},
          {NodeKind::TableCell, "a"},
          {NodeKind::TableCell, "b"},
          {NodeKind::TableAlignmentRow, "|:-|-:|"},
          {NodeKind::TableAlignmentCell, ":-"},
          {NodeKind::TableAlignmentCell, "-:"},
          {NodeKind::TableRow, "| 1 | 2 |"},
          {NodeKind::TableCell, "1"},
          {NodeKind::TableCell, "2"}}},
        // The lines before the header stay a paragraph.
        {"intro\na | b\n--|--\n",
         {{NodeKind::Paragraph, "intro"}, {NodeKind::Table, "a | b\n--|--"}, {NodeKind::TableCell, "b"}}},
        // An escaped pipe stays in its cell; a row's extra cells are dropped.
        {"a \\| b | c\n-|-\nx | y | z\n",
         {{NodeKind::TableCell, "a \\| b"}, {NodeKind::TableCell, "x"}, {NodeKind::TableCell, "y"}},
         {{NodeKind::TableCell, "z"}}},
        // Not tables: an underline, a delimiter row of another width, an
        // indented delimiter row.
        {"a\n---\n", {{NodeKind::Heading, "a\n---"}}, {}, {NodeKind::Table}},
        {"a | b\n-|-|-\n", {{NodeKind::Paragraph, "a | b\n-|-|-"}}, {}, {NodeKind::Table}},
        {"a | b\n    -|-\n", {}, {}, {NodeKind::Table}},
        // A blank line ends the table.
        {"a|b\n-|-\n1|2\n\nafter\n", {{NodeKind::Table, "a|b\n-|-\n1|2"}, {NodeKind::Paragraph, "after"}}},
    };
    for (const auto& c : cases) check_case(c);
}

TEST(MarkdownExtensions, Footnotes) {
    const TreeCase cases[] = {
        {"Text[^1].\n\n[^1]: The note.\n",
         {{NodeKind::FootnoteReference, "[^1]"},
          {NodeKind::FootnoteDefinition, "[^1]: The note."},
          {NodeKind::Paragraph, "The note."}}},
        // Indented lines continue the definition.
        {"[^long]: one\n    two\n\nx[^long]\n",
         {{NodeKind::FootnoteDefinition, "[^long]: one\n    two"}, {NodeKind::FootnoteReference, "[^long]", 1}}},
        // A reference without definition stays text.
        {"See [^none].\n", {{NodeKind::Punctuation, "["}}, {}, {NodeKind::FootnoteReference}},
        // Labels match as link labels do.
        {"a[^Note]\n\n[^note]: x\n", {{NodeKind::FootnoteReference, "[^Note]"}}},
    };
    for (const auto& c : cases) check_case(c);
}

TEST(MarkdownExtensions, FrontMatter) {
    const TreeCase cases[] = {
        {"---\ntitle: x\n---\n# H\n",
         {{NodeKind::YamlFrontMatter, "---\ntitle: x\n---"}, {NodeKind::Heading, "# H"}}},
        {"---\na: 1\n...\ntext\n", {{NodeKind::YamlFrontMatter, "---\na: 1\n..."}, {NodeKind::Paragraph, "text"}}},
        {"+++\na = 1\n+++\n", {{NodeKind::PlusFrontMatter, "+++\na = 1\n+++"}}},
        // Only at the very start, and only when closed.
        {"p\n\n---\na: 1\n---\n", {}, {}, {NodeKind::YamlFrontMatter}},
        {"---\nnot closed\n", {{NodeKind::ThematicBreak, "---"}}, {}, {NodeKind::YamlFrontMatter}},
        {"+++\nx\n---\n", {}, {}, {NodeKind::PlusFrontMatter}},
    };
    for (const auto& c : cases) check_case(c);
}

TEST(MarkdownExtensions, Math) {
    const TreeCase cases[] = {
        {"Area $x^2$ here.\n", {{NodeKind::InlineMath, "$x^2$"}, {NodeKind::InlineMathContent, "x^2"}}},
        {"Sum $$a+b$$.\n",
         {{NodeKind::DisplayMath, "$$a+b$$"},
          {NodeKind::DisplayMathMarker, "$$"},
          {NodeKind::DisplayMathContent, "a+b"},
          {NodeKind::DisplayMathMarker, "$$", 1}}},
        {"$$\n\\int f\n$$\n",
         {{NodeKind::DisplayMath, "$$\n\\int f\n$$"},
          {NodeKind::DisplayMathMarker, "$$"},
          {NodeKind::DisplayMathContent, "\\int f"},
          {NodeKind::DisplayMathMarker, "$$", 1}}},
        // Prices, a space inside the opener, an escaped dollar: text.
        {"$5 and $10\n", {}, {}, {NodeKind::InlineMath}},
        {"$ x$\n", {}, {}, {NodeKind::InlineMath}},
        {"\\$x$\n", {}, {}, {NodeKind::InlineMath}},
        // A code span that starts first wins.
        {"`$x`$\n", {{NodeKind::CodeSpan, "`$x`"}}, {}, {NodeKind::InlineMath}},
    };
    for (const auto& c : cases) check_case(c);
}

TEST(MarkdownExtensions, Alerts) {
    const TreeCase cases[] = {
        {"> [!NOTE]\n> Be careful.\n",
         {{NodeKind::AlertBlockquote, "> [!NOTE]\n> Be careful."},
          {NodeKind::AlertOpen, "[!"},
          {NodeKind::AlertLabel, "NOTE"},
          {NodeKind::AlertClose, "]"},
          {NodeKind::BlockquoteMarker, ">", 1},
          {NodeKind::Paragraph, "Be careful."}},
         {},
         {NodeKind::Blockquote}},
        {"> [!tip]\n", {{NodeKind::AlertLabel, "tip"}}, {}, {NodeKind::Paragraph}},
        // Unknown labels and labels with text after them are plain quotes.
        {"> [!FOO]\n> x\n", {{NodeKind::Blockquote, "> [!FOO]\n> x"}}, {}, {NodeKind::AlertBlockquote}},
        {"> [!NOTE] x\n", {{NodeKind::Blockquote, "> [!NOTE] x"}}, {}, {NodeKind::AlertBlockquote}},
        {"> x\n> [!NOTE]\n", {}, {}, {NodeKind::AlertBlockquote}},
    };
    for (const auto& c : cases) check_case(c);
}

TEST(MarkdownExtensions, WikiLinks) {
    const TreeCase cases[] = {
        {"See [[Home Page]].\n", {{NodeKind::WikiLink, "[[Home Page]]"}, {NodeKind::LinkLabel, "Home Page"}},
         {}, {NodeKind::LinkDestination}},
        {"[[guide|the guide]]\n",
         {{NodeKind::WikiLink, "[[guide|the guide]]"},
          {NodeKind::LinkDestination, "guide"},
          {NodeKind::LinkLabel, "the guide"}}},
        {"[[]] and [[ ]] and [[a\nb]]\n", {}, {}, {NodeKind::WikiLink}},
    };
    for (const auto& c : cases) check_case(c);
}

TEST(MarkdownExtensions, TaskLists) {
    const TreeCase cases[] = {
        {"- [ ] open\n- [x] done\n* [X] also\n",
         {{NodeKind::TaskUnchecked, "[ ]"},
          {NodeKind::TaskChecked, "[x]"},
          {NodeKind::TaskChecked, "[X]"},
          {NodeKind::ListItemBody, "[ ] open"},
          {NodeKind::WordPlain, "open"}}},
        // In a loose list the box stands before the paragraph.
        {"- [ ] a\n\n- b\n", {{NodeKind::TaskUnchecked, "[ ]"}, {NodeKind::Paragraph, "a"}}},
        // Not boxes: nothing after, another letter, outside a list item.
        {"- [ ]\n- [y] d\n\n[x] e\n", {}, {}, {NodeKind::TaskChecked, NodeKind::TaskUnchecked}},
    };
    for (const auto& c : cases) check_case(c);
}

TEST(MarkdownExtensions, Strikethrough) {
    const TreeCase cases[] = {
        {"a ~~gone~~ b\n", {{NodeKind::Strikethrough, "~~gone~~"}, {NodeKind::WordPlain, "gone"}}},
        {"a ~one~ b\n", {{NodeKind::Strikethrough, "~one~"}}},
        // Runs of different length do not pair; three or more are text.
        {"a ~~b~ c\n", {}, {}, {NodeKind::Strikethrough}},
        {"x ~~~c~~~\n", {}, {}, {NodeKind::Strikethrough}},
        {"~~*both*~~\n", {{NodeKind::Strikethrough, "~~*both*~~"}, {NodeKind::Emphasis, "*both*"}}},
    };
    for (const auto& c : cases) check_case(c);
}

TEST(MarkdownExtensions, CommonMarkAloneReadsThemAsText) {
    zarnu_markdown::ParseOptions core;
    core.extensions = false;
    check_case({"---\na: 1\n---\n| a | b |\n|-|-|\n~~x~~ $y$ [[z]] [^1]\n\n[^1]: n\n\n> [!NOTE]\n",
                {{NodeKind::ThematicBreak, "---"}, {NodeKind::Blockquote, "> [!NOTE]"}},
                {},
                {NodeKind::YamlFrontMatter, NodeKind::Table, NodeKind::Strikethrough, NodeKind::InlineMath,
                 NodeKind::WikiLink, NodeKind::FootnoteReference, NodeKind::FootnoteDefinition,
                 NodeKind::AlertBlockquote}},
               core);
}

}  // namespace
