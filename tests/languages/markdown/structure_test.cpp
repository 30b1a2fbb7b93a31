// The structure of documents: line classes, sections, artifacts and their
// flags, diagram checks, the Halstead counts and the measured fences, each
// on a small document counted by hand.
#include "languages/markdown/structure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "languages/markdown/analyzer.hpp"
#include "languages/markdown/artifacts.hpp"
#include "record_print.hpp"
#include "temp_tree.hpp"

namespace {

using namespace zarnu_markdown;

MarkdownMetrics analyze(std::string_view text) {
    BaseDirectory base(std::filesystem::temp_directory_path(), std::filesystem::temp_directory_path());
    return analyzer::analyze_markdown("doc.md", text, base);
}

TEST(Structure, LineClasses) {
    const std::string text =
        "---\ntitle: x\n---\n\n"         // 1-3 front matter, 4 blank
        "# Title\n\n"                    // 5 prose, 6 blank
        "Prose line one\nprose line two\n\n"  // 7-8 prose, 9 blank
        "```sh\nmake\n\n```\n\n"         // 10-13 code (its blank line too), 14 blank
        "| a | b |\n|---|---|\n| 1 | 2 |\n\n"  // 15-17 table, 18 blank
        "$$\nx\n$$\n\n"                  // 19-21 math, 22 blank
        "<div>\nhi\n</div>\n\n"          // 23-25 HTML, 26 blank
        "```mermaid\ngraph TD\n```\n";   // 27-29 diagram
    const MarkdownMetrics m = analyze(text);
    EXPECT_EQ(m.loc.dloc, 29u);
    EXPECT_EQ(m.loc.ploc, 3u);
    EXPECT_EQ(m.loc.cloc, 4u);
    EXPECT_EQ(m.loc.tloc, 3u);
    EXPECT_EQ(m.loc.mloc, 3u);
    EXPECT_EQ(m.loc.bloc, 7u);
    EXPECT_EQ(m.loc.aloc, 16u);
    EXPECT_DOUBLE_EQ(m.loc_ratios.artifact_line_ratio, 16.0 / 29.0);
    EXPECT_DOUBLE_EQ(m.loc_ratios.blank_line_ratio, 7.0 / 29.0);
    // Words: Title, Prose, line, one, prose, line, two, a, b, 1, 2; then 5
    // per line of code, math, HTML and diagram blocks (13 lines).
    EXPECT_EQ(m.size.words, 11u);
    EXPECT_EQ(m.size.effective_content_units, 11u + 5 * 13);
}

TEST(Structure, LineCounts) {
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"\n\n", 2}, {"a\r\nb\r\n", 2}, {"a\rb", 2},
        {"\xEF\xBB\xBF", 0}, {"\xEF\xBB\xBF\n", 1},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(structure::document_lines(parse(text), text), lines) << testing::PrintToString(text);
    }
}

TEST(Structure, SectionsNestByHeadingLevel) {
    const std::string text =
        "Intro text\n"   // 1: before the first heading
        "# A\n"          // 2
        "words one\n"    // 3
        "## B\n"         // 4
        "b words here\n"  // 5
        "### C\n"        // 6
        "c\n"            // 7
        "## D\n"         // 8
        "#### E\n"       // 9: skips a level
        "e e\n"          // 10
        "# F\n";         // 11
    const MarkdownMetrics m = analyze(text);
    const std::vector<Section> expected = {
        {std::nullopt, 1, 1, 2}, {1, 2, 10, 2}, {2, 4, 7, 3}, {3, 6, 7, 1}, {2, 8, 10, 0}, {4, 9, 10, 2}, {1, 11, 11, 0},
    };
    EXPECT_EQ(m.sections, expected);
    EXPECT_EQ(m.size.sections, 7u);
    EXPECT_EQ(m.size.headings, 6u);
    // One skip adds to the cognitive complexity; no other structure here.
    EXPECT_EQ(m.complexity.cognitive_complexity, 1.0);
}

TEST(Structure, SectionsWithoutHeadingsOrContent) {
    EXPECT_TRUE(analyze("").sections.empty());
    EXPECT_TRUE(analyze("---\na: 1\n---\n").sections.empty());
    EXPECT_EQ(analyze("just text\n\nmore\n").sections, (std::vector<Section>{{std::nullopt, 1, 3, 3}}));
    // Front matter before the first heading makes no section of its own.
    EXPECT_EQ(analyze("---\na: 1\n---\n# H\nx\n").sections, (std::vector<Section>{{1, 4, 5, 1}}));
    // Setext headings open sections on their text line.
    EXPECT_EQ(analyze("Top\n===\nx\n\nSub\n---\ny\n").sections,
              (std::vector<Section>{{1, 1, 7, 1}, {2, 5, 7, 1}}));
}

TEST(Structure, BuildSectionsAndSkips) {
    using structure::HeadingLine;
    const std::vector<HeadingLine> headings = {{2, 3}, {1, 5}, {3, 8}, {3, 9}, {1, 12}};
    const std::vector<Section> sections = structure::build_sections(headings, true, 14);
    const std::vector<Section> expected = {
        {std::nullopt, 1, 2, 0}, {2, 3, 4, 0}, {1, 5, 11, 0}, {3, 8, 8, 0}, {3, 9, 11, 0}, {1, 12, 14, 0},
    };
    EXPECT_EQ(sections, expected);
    // 2, 1, 3 (a skip from 1), 3, 1: the first heading never skips.
    EXPECT_EQ(structure::count_heading_skips(sections), 1u);
    EXPECT_EQ(structure::count_heading_skips(structure::build_sections({{3, 1}, {5, 2}, {6, 3}}, false, 3)), 1u);
}

TEST(Structure, ArtifactsAndTheirFlags) {
    zarnu_test::TempTree t;
    BaseDirectory base(t.root(), t.root());
    const std::string text =
        "Text before the fence.\n"          // 1
        "```\nplain\n```\n"                 // 2-4: code without label, text before it
        "\n"                                // 5
        "```python title=\"x\"\nx = 1\ny = 2\n```\n"  // 6-9: labelled, text after it
        "After the code.\n\n"               // 10-11
        "# Diagrams\n\n"                    // 12-13
        "```mermaid caption\ngraph TD\n```\n\n"  // 14-16: a caption after the label
        "```dot\nbroken {\n```\n\n"          // 18-20: no explanation, does not parse
        "# Images\n\n"                      // 22
        "![alt text](img/a.png) ![](<img/b.png>) and words\n\n"  // 24: words beside them
        "## Logo\n\n"                       // 26
        "![][logo]\n\n"                     // 28: an image alone, a reference
        "[logo]: img/logo.svg\n";           // 30
    const MarkdownMetrics m = analyzer::analyze_markdown("doc.md", text, base);
    ASSERT_EQ(m.artifacts.size(), 7u);
    const std::vector<ArtifactRecord> expected = {
        {ArtifactKind::Code, 2, std::nullopt, 1, true, false, false, std::nullopt},
        {ArtifactKind::Code, 6, "python", 2, true, true, false, std::nullopt},
        {ArtifactKind::Diagram, 14, "mermaid", 1, true, true, false, std::nullopt},
        {ArtifactKind::Diagram, 18, "dot", 1, false, true, false, std::nullopt},
        {ArtifactKind::Image, 24, std::nullopt, 1, true, true, false, "img/a.png"},
        {ArtifactKind::Image, 24, std::nullopt, 1, true, false, false, "img/b.png"},
        {ArtifactKind::Image, 28, std::nullopt, 1, false, false, false, "img/logo.svg"},
    };
    EXPECT_EQ(m.artifacts, expected);
    EXPECT_EQ(m.visuals.images, 3u);
    EXPECT_EQ(m.visuals.diagrams, 2u);
    EXPECT_EQ(m.visuals.diagram_parse_error_count, 1u);
    // Good: one image with alt text, the captioned diagram that parses; bad:
    // two images without alt text, the unexplained and the broken diagram.
    EXPECT_DOUBLE_EQ(m.visuals.visual_net_effect, 2.0 / 6.0);
    // Points: one unlabelled fence, two images without alt, one unexplained
    // and one broken diagram, over seven artifacts.
    EXPECT_DOUBLE_EQ(m.maintainability.artifact_debt_score, 5.0 / 7.0);
}

std::string table_of(std::size_t columns, std::size_t rows) {
    std::string row = "|";
    std::string rule = "|";
    for (std::size_t c = 0; c < columns; ++c) {
        row += " x |";
        rule += "---|";
    }
    std::string out = row + "\n" + rule + "\n";
    for (std::size_t r = 1; r < rows; ++r) out += row + "\n";
    return out;
}

TEST(Structure, TablesBySize) {
    const std::string text = table_of(3, 67) + "\ntext\n\n" + table_of(4, 50) + "\n" + table_of(2, 2);
    const MarkdownMetrics m = analyze(text);
    EXPECT_EQ(m.tables.count, 3u);
    EXPECT_EQ(m.tables.max_cells, 201u);
    EXPECT_EQ(m.tables.hard_warnings, 1u);
    std::vector<std::uint64_t> sizes;
    std::vector<bool> oversized;
    for (const ArtifactRecord& a : m.artifacts) {
        sizes.push_back(a.size);
        oversized.push_back(a.oversized);
    }
    EXPECT_EQ(sizes, (std::vector<std::uint64_t>{201, 200, 4}));
    EXPECT_EQ(oversized, (std::vector<bool>{true, false, false}));
    // (201 − 50) / 50 + 1 for the oversized one, (200 − 50) / 50, nothing
    // for the small one.
    EXPECT_DOUBLE_EQ(m.tables.table_burden_score, 151.0 / 50.0 + 1.0 + 3.0);
    EXPECT_TRUE(m.artifacts[0].has_explanation);
    EXPECT_TRUE(m.artifacts[1].has_explanation);
    EXPECT_FALSE(m.artifacts[2].has_explanation);
}

TEST(Structure, DiagramChecks) {
    using artifacts::DiagramLanguage;
    struct Case {
        DiagramLanguage language;
        const char* code;
        bool parses;
    };
    const Case cases[] = {
        {DiagramLanguage::Mermaid, "graph TD\n  A-->B\n", true},
        {DiagramLanguage::Mermaid, "%% a comment\nsequenceDiagram\n  A->>B: hi\n", true},
        {DiagramLanguage::Mermaid, "---\ntitle: Flow\n---\nflowchart LR\n  a --> b\n", true},
        {DiagramLanguage::Mermaid, "\n\npie title Pets\n", true},
        {DiagramLanguage::Mermaid, "stateDiagram-v2\n", true},
        {DiagramLanguage::Mermaid, "not a diagram\n", false},
        {DiagramLanguage::Mermaid, "graphs TD\n", false},
        {DiagramLanguage::Mermaid, "%% only a comment\n", false},
        {DiagramLanguage::Mermaid, "", false},
        {DiagramLanguage::PlantUml, "@startuml\nA -> B\n@enduml\n", true},
        {DiagramLanguage::PlantUml, "\n@startmindmap\n* a\n@endmindmap\n\n", true},
        {DiagramLanguage::PlantUml, "A -> B\n", false},
        {DiagramLanguage::PlantUml, "@startuml\nA -> B\n", false},
        {DiagramLanguage::Graphviz, "digraph G { a -> b; }\n", true},
        {DiagramLanguage::Graphviz, "strict graph {\n  a -- b\n}\n", true},
        {DiagramLanguage::Graphviz, "// title\ndigraph { a [label=\"}\"]; }\n", true},
        {DiagramLanguage::Graphviz, "/* x */ GRAPH{}\n# a line comment\n", true},
        {DiagramLanguage::Graphviz, "digraph { a -> b\n", false},
        {DiagramLanguage::Graphviz, "digraph G { } extra\n", false},
        {DiagramLanguage::Graphviz, "graphviz {}\n", false},
        {DiagramLanguage::Graphviz, "subgraph {}\n", false},
        {DiagramLanguage::Graphviz, "digraph { a [label=\"unclosed }\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(artifacts::diagram_parses(c.language, c.code), c.parses) << c.code;

    const std::pair<const char*, std::optional<DiagramLanguage>> labels[] = {
        {"mermaid", DiagramLanguage::Mermaid}, {"Mermaid", DiagramLanguage::Mermaid},
        {"plantuml", DiagramLanguage::PlantUml}, {"puml", DiagramLanguage::PlantUml},
        {"dot", DiagramLanguage::Graphviz},     {"graphviz", DiagramLanguage::Graphviz},
        {"mmd", std::nullopt},                  {"", std::nullopt},
    };
    for (const auto& [label, language] : labels) EXPECT_EQ(artifacts::diagram_language(label), language) << label;
}

TEST(Structure, HalsteadOfMarkupAndWords) {
    // Operators: heading, emphasis, link, "," and "."; operands: hi, there,
    // hi, you and the destination x.md.
    const MarkdownMetrics m = analyze("# Hi *there*\n\nHi, [you](x.md).\n");
    EXPECT_EQ(m.halstead.operators_distinct, 5u);
    EXPECT_EQ(m.halstead.operators_total, 5u);
    EXPECT_EQ(m.halstead.operands_distinct, 4u);
    EXPECT_EQ(m.halstead.operands_total, 5u);
    EXPECT_EQ(m.halstead.vocabulary, 9u);
    EXPECT_EQ(m.halstead.length, 10u);
    EXPECT_DOUBLE_EQ(m.halstead.volume, 10.0 * std::log2(9.0));
    EXPECT_DOUBLE_EQ(m.halstead.difficulty, 5.0 / 2.0 * (5.0 / 4.0));
    EXPECT_DOUBLE_EQ(m.halstead.effort, m.halstead.difficulty * m.halstead.volume);
    EXPECT_EQ(m.halstead.total_volume, m.halstead.volume);

    const MarkdownMetrics empty = analyze("");
    EXPECT_EQ(empty.halstead.volume, 0.0);
    EXPECT_EQ(empty.halstead.difficulty, 0.0);
}

// Stands in for the driver's dispatcher: 16, 2 and the line count of what it
// receives; nothing for "none", an exception for "boom", odd numbers for
// "odd".
std::optional<EmbeddedFenceMetrics> fake_dispatch(FenceLanguage, std::string code) {
    if (code == "boom\n") throw std::runtime_error("analysis failed");
    if (code == "none\n") return std::nullopt;
    if (code == "odd\n") return EmbeddedFenceMetrics{-4.0, std::nan(""), 3.0};
    const auto lines = static_cast<double>(std::count(code.begin(), code.end(), '\n'));
    return EmbeddedFenceMetrics{16.0, 2.0, lines};
}

TEST(Structure, FencesAddTheirWeightedMeasures) {
    DISPATCH.install(&fake_dispatch);
    ASSERT_EQ(DISPATCH.get(), &fake_dispatch) << "another hook was installed in this process";
    const std::string text =
        "```python\na\nb\n```\n\n"  // 0.2 × 4 + 0.5 × 2 + 0.1 × 2
        "```PY\nboom\n```\n\n"      // the hook throws: 0
        "```php\necho 1;\n```\n\n"  // "<?php" is put first: 2 lines
        "```rb\nnone\n```\n\n"      // no result: 0
        "```go\nodd\n```\n\n"       // only the line count is usable: 0.1 × 3
        "```\nunlabelled\n```\n\n"  // not measured
        "```cobol\nx\n```\n";       // not a fence language
    EXPECT_DOUBLE_EQ(analyze(text).halstead.embedded_volume, 2.0 + 2.0 + 0.3);
    const MarkdownMetrics m = analyze(text);
    EXPECT_EQ(m.halstead.total_volume, m.halstead.volume + m.halstead.embedded_volume);
}

}  // namespace
