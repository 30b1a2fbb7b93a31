// Prose blocks and their languages: which nodes become blocks, what their
// text keeps, the language of a block, short blocks and undecided headings,
// and the non-prose kinds of a document.
#include "languages/markdown/prose/blocks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/markdown/analyzer.hpp"
#include "languages/markdown/parser.hpp"
#include "languages/markdown/prose.hpp"
#include "languages/markdown/prose/lang_detect.hpp"

namespace {

using namespace zarnu_markdown;
using namespace zarnu_markdown::prose;

const std::string kFffc = "\xEF\xBF\xBC";

std::vector<ProseBlock> blocks_of(const std::string& doc) {
    const Tree tree = parse(doc, analyzer::parse_options());
    std::vector<ProseBlock> out;
    walk(tree, tree.root(), doc, out);
    return out;
}

std::vector<std::string> texts_of(const std::string& doc) {
    std::vector<std::string> out;
    for (const ProseBlock& b : blocks_of(doc)) out.push_back(b.text);
    return out;
}

// "start-end:language" per reported block, and the dominant language.
std::string languages_of(const std::string& doc) {
    const Tree tree = parse(doc, analyzer::parse_options());
    const ProseReport r = analyze_prose(tree, doc);
    std::string out = r.language_detection.dominant_language + " |";
    for (const BlockLangReport& b : r.language_detection.blocks) {
        out += " " + std::to_string(b.start_line) + "-" + std::to_string(b.end_line) + ":" + b.language;
    }
    return out;
}

TEST(ProseBlocks, TextsWithoutCodeMarkupAndTargets) {
    const struct {
        std::string doc;
        std::vector<std::string> texts;
    } cases[] = {
        {"# Title `x`\n", {"Title " + kFffc}},
        {"Title\n=====\n", {"Title"}},
        {"Read [the guide](docs/a.md \"Guide\") or <https://x.io> and <a@b.io>.\n", {"Read [the guide]( ) or and ."}},
        {"Line  one\nline\ttwo <b>bold</b> $x^2$\n", {"Line one line two bold"}},
        {"> quoted\n> text\n", {"quoted text"}},
        {"> [!NOTE]\n> Be careful.\n", {"Be careful."}},
        {"- [ ] task\n- [x] done\n", {"task", "done"}},
        // A tight item is one block with its nested items; a loose one gives a
        // block per paragraph.
        {"- one\n  - two\n  - three\n", {"one two three"}},
        {"- one\n\n  more\n", {"one", "more"}},
        // Inside a tight item the code of a fence is cut, its fences are not;
        // indented code is not cut at all.
        {"- item\n  ```sh\n  make\n  ```\n", {"item ```sh ```"}},
        {"Words `a` `b`\n", {"Words " + kFffc + " " + kFffc}},
        {"`only code`\n", {kFffc}},
        // Non-prose blocks give nothing.
        {"```\ncode\n```\n\n    indented\n\n| a |\n|---|\n| b |\n\n<div>x</div>\n\n[r]: /u\n\n---\n", {}},
        {"---\ntitle: x\n---\n\nBody\n", {"Body"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts_of(c.doc), c.texts) << c.doc;
}

TEST(ProseBlocks, ItemWithANestedProseBlockIsEnteredAtAnyDepth) {
    // The tight item's own text is no block once a block quote or paragraph
    // sits somewhere below it.
    EXPECT_EQ(texts_of("- own text\n  - deeper\n    > quoted\n"), (std::vector<std::string>{"quoted"}));
    EXPECT_EQ(texts_of("- own\n  - a\n\n    b\n"), (std::vector<std::string>{"a", "b"}));
}

TEST(ProseBlocks, Lines) {
    const std::vector<ProseBlock> blocks = blocks_of("# H\n\nfirst\nsecond\n\n- item\n  more\n");
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].start_line, 1u);
    EXPECT_EQ(blocks[0].end_line, 1u);
    EXPECT_EQ(blocks[0].kind, BlockKind::Heading);
    // A paragraph ending with its line feed ends on its last text line.
    EXPECT_EQ(blocks[1].start_line, 3u);
    EXPECT_EQ(blocks[1].end_line, 4u);
    EXPECT_EQ(blocks[2].start_line, 6u);
    EXPECT_EQ(blocks[2].end_line, 7u);
    EXPECT_EQ(blocks[2].kind, BlockKind::ListItemBody);
}

TEST(ProseBlocks, ManyInlineCodeSpansInOneParagraph) {
    std::string doc;
    for (int i = 0; i < 20000; ++i) doc += "`c` ";
    doc += "\n";
    const std::vector<ProseBlock> blocks = blocks_of(doc);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].text.size(), 20000 * (kFffc.size() + 1) - 1);
    EXPECT_EQ(detect_block_language(blocks[0].text), ProseLanguage::Empty);
}

TEST(LanguageDetection, OneBlock) {
    const struct {
        const char* text;
        ProseLanguage language;
    } cases[] = {
        {"Hello world", ProseLanguage::En},
        {"これはペンです", ProseLanguage::Ja},
        {"ｱｲｳ", ProseLanguage::Ja},
        {"Hello 世界です", ProseLanguage::Ja},           // kana 2 of 9 counted
        {"漢字漢字 abc", ProseLanguage::Other},           // kanji 4 of 7, no kana
        {"漢字 abcdefghijklmnop", ProseLanguage::En},     // kanji 2 of 18, Latin 16
        {"Café résumé naïve", ProseLanguage::Other},      // Latin 11 of 15
        {"ＡＢＣ full width", ProseLanguage::En},
        {"2024-01-01", ProseLanguage::Other},             // nothing counted, not blank
        {"→ 1.2", ProseLanguage::Other},                  // the arrow counts, is no letter
        {"\xEF\xBF\xBC", ProseLanguage::Empty},
        {"", ProseLanguage::Empty},
        {"\xE3\x80\x80 \t", ProseLanguage::Empty},
        {"\xEF\xBF\xBD\xEF\xBF\xBD", ProseLanguage::Other},  // U+FFFD counts, is nothing
    };
    for (const auto& c : cases) EXPECT_EQ(detect_block_language(c.text), c.language) << c.text;
}

DetectedBlock block(BlockKind kind, const char* text, ProseLanguage language) {
    return {{text, 1, 1, kind}, language};
}

TEST(LanguageDetection, ShortBlocksTakeTheLastDecidedHeading) {
    using enum ProseLanguage;
    std::vector<DetectedBlock> blocks = {
        block(BlockKind::ListItemBody, "→ 1", Other),  // no heading yet
        block(BlockKind::Heading, "Changes", En),
        block(BlockKind::ListItemBody, "→ 1.4", Other),
        block(BlockKind::Heading, "2.0", Other),  // undecided: keeps the remembered En
        block(BlockKind::Paragraph, "→ 1.2.3.4.5.6.7.8", Other),  // 16 characters: long
        block(BlockKind::Paragraph, "\xEF\xBF\xBC", Empty),
        block(BlockKind::Paragraph, "12:00 → 13:00", Other),
        block(BlockKind::Heading, "変更点", Ja),
        block(BlockKind::Paragraph, "v2", Other),
    };
    inherit_short_blocks_from_headings(blocks);
    std::vector<ProseLanguage> languages;
    for (const DetectedBlock& b : blocks) languages.push_back(b.language);
    EXPECT_EQ(languages, (std::vector<ProseLanguage>{Other, En, En, Other, Other, Empty, En, Ja, Ja}));
}

TEST(LanguageDetection, DocumentCases) {
    const struct {
        std::string doc;
        std::string expected;
    } cases[] = {
        {"", "other |"},
        {"`code` `only`\n", "other |"},
        {"2024-01-01\n", "other | 1-1:other"},
        // An undecided heading takes the next decided block, else the last one.
        {"# 1.2.3\n\nA long English paragraph follows here.\n", "en | 1-1:en 3-3:en"},
        {"日本語の文章です。\n\n# 1.2.3\n", "ja | 1-1:ja 3-3:ja"},
        {"# 1.2.3\n\n2024\n", "other | 1-1:other 3-3:other"},
        // Short undecided items after an English heading are English.
        {"# Changes\n\n- → 1.4\n- → 1.2.3.4.5.6.7.8.9\n", "en | 1-1:en 3-3:en 4-4:other"},
        {"English text here.\n\n日本語の文章です。\n", "mixed | 1-1:en 3-3:ja"},
    };
    for (const auto& c : cases) EXPECT_EQ(languages_of(c.doc), c.expected) << c.doc;
}

TEST(LanguageDetection, JoinedTextsPerLanguage) {
    const std::vector<DetectedBlock> blocks = {
        block(BlockKind::Paragraph, "One.", ProseLanguage::En),
        block(BlockKind::Paragraph, "です。", ProseLanguage::Ja),
        block(BlockKind::Paragraph, "Two.", ProseLanguage::En),
    };
    EXPECT_EQ(concat_lang_text(blocks, ProseLanguage::En), "One.\n\nTwo.");
    EXPECT_EQ(concat_lang_text(blocks, ProseLanguage::Ja), "です。");
    EXPECT_EQ(concat_lang_text(blocks, ProseLanguage::Other), "");
}

TEST(ProseReportPipeline, NonProseKinds) {
    const struct {
        std::string doc;
        std::vector<std::string> kinds;
    } cases[] = {
        {"Text.\n", {}},
        {"| a |\n|---|\n| b |\n\n```\nx\n```\n", {"code", "table"}},
        {"Some `code` and $x$ and <b>b</b>.\n", {"code", "html", "math"}},
        {"+++\na = 1\n+++\n\n    indented\n\n$$\nx\n$$\n\n<div>\n</div>\n", {"code", "frontmatter", "html", "math"}},
    };
    for (const auto& c : cases) {
        const Tree tree = parse(c.doc, analyzer::parse_options());
        EXPECT_EQ(analyze_prose(tree, c.doc).meta.blocks_stripped, c.kinds) << c.doc;
    }
}

TEST(ProseReportPipeline, MetaFollowsTheJapaneseReport) {
    const std::string doc = "日本語の文です。もう一つの文です。\n";
    const Tree tree = parse(doc, analyzer::parse_options());
    const ProseReport r = analyze_prose(tree, doc);
    ASSERT_TRUE(r.japanese.has_value());
    EXPECT_FALSE(r.english.has_value());
    EXPECT_EQ(r.meta.sentences_counted, 2u);
    EXPECT_EQ(r.meta.words_counted, r.japanese->lexical.char_count);
    EXPECT_EQ(r.meta.words_counted, 15u);
    EXPECT_TRUE(r.meta.short_doc_warning);
}

TEST(ProseReportPipeline, MetaAddsBothReports) {
    const std::string doc = "The tool reads files. It writes a report.\n\n日本語の文です。もう一つの文です。\n";
    const Tree tree = parse(doc, analyzer::parse_options());
    const ProseReport r = analyze_prose(tree, doc);
    EXPECT_EQ(r.language_detection.dominant_language, "mixed");
    ASSERT_TRUE(r.english.has_value());
    ASSERT_TRUE(r.japanese.has_value());
    EXPECT_EQ(r.english->lexical.words_total, 8u);
    EXPECT_EQ(r.english->lexical.sentence_count, 2u);
    EXPECT_EQ(r.meta.words_counted, 8u + 15u);
    EXPECT_EQ(r.meta.sentences_counted, 2u + 2u);
    EXPECT_TRUE(r.meta.short_doc_warning);
}

}  // namespace
