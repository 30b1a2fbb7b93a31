// The documentation section: value formats, cells, markers, severities,
// callouts and the section text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "languages/markdown/analyzer.hpp"
#include "report/github_markdown_docs.hpp"
#include "support/golden.hpp"
#include "support/test_paths.hpp"

namespace {

namespace docs = zarnu_report::docs;
using docs::Callout;
using docs::Cell;
using docs::CellState;
using docs::DocDiffFile;
using docs::DocSectionOptions;
using docs::Marker;
using docs::ReadabilityLanguage;
using docs::ValueFormat;
using zarnu_markdown::ArtifactKind;
using zarnu_markdown::ArtifactRecord;
using zarnu_markdown::LinkClass;
using zarnu_markdown::LinkRecord;
using zarnu_markdown::MarkdownMetrics;
using zarnu_markdown::Section;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::filesystem::path kGoldens = std::filesystem::path(zarnu_test::env_path("ZARNU_REPORT_FIXTURES")) / "doc_section";

// A record with some prose, so that its readability cell is not prose-empty.
MarkdownMetrics record(double dmi, double risk = 0.1) {
    MarkdownMetrics m;
    m.size.words = 120;
    m.maintainability.documentation_maintainability_index = dmi;
    m.ai_era.filler_lazy_structure_risk = risk;
    return m;
}

DocDiffFile modified(std::string path, MarkdownMetrics baseline, MarkdownMetrics current) {
    DocDiffFile f;
    f.path = std::move(path);
    f.baseline = std::move(baseline);
    f.current = std::move(current);
    return f;
}

DocDiffFile added(std::string path, MarkdownMetrics current) {
    DocDiffFile f;
    f.path = std::move(path);
    f.current = std::move(current);
    f.is_new = true;
    return f;
}

DocDiffFile deleted(std::string path, MarkdownMetrics baseline) {
    DocDiffFile f;
    f.path = std::move(path);
    f.baseline = std::move(baseline);
    f.is_deleted = true;
    return f;
}

LinkRecord unresolved(std::uint64_t line, std::string destination, LinkClass c = LinkClass::Relative) {
    return LinkRecord{line, c, std::move(destination), false};
}

ArtifactRecord artifact(ArtifactKind kind, std::uint64_t line) {
    ArtifactRecord a;
    a.kind = kind;
    a.start_line = line;
    return a;
}

void add_headings(MarkdownMetrics& m, std::vector<int> levels) {
    std::uint64_t line = 1;
    for (int level : levels) {
        Section s;
        s.heading_level = static_cast<std::uint8_t>(level);
        s.start_line = line;
        m.sections.push_back(s);
        line += 4;
    }
}

// The English or Japanese report of a record, made when it has none.
zarnu_markdown::prose::EnglishReport& english_of(MarkdownMetrics& m) {
    if (!m.prose.english) m.prose.english.emplace();
    return *m.prose.english;
}

zarnu_markdown::prose::JapaneseReport& japanese_of(MarkdownMetrics& m) {
    if (!m.prose.japanese) m.prose.japanese.emplace();
    return *m.prose.japanese;
}

zarnu_markdown::prose::Flag flag(std::string surface) {
    zarnu_markdown::prose::Flag f;
    f.category = "test";
    f.surface = std::move(surface);
    f.count = 1;
    return f;
}

DocSectionOptions main_options() {
    DocSectionOptions o;
    o.base_label = "main";
    o.head_revision = "HEAD";
    return o;
}

std::vector<Callout> callouts_of(const DocDiffFile& file, const DocSectionOptions& options = main_options()) {
    std::vector<Callout> out;
    docs::emit_callouts_for_file(docs::build_doc_row(file, options), file, options, out);
    return out;
}

std::vector<std::string> texts(const std::vector<Callout>& callouts) {
    std::vector<std::string> out;
    for (const Callout& c : callouts) out.push_back(c.text);
    return out;
}

TEST(DocValues, FormatsRoundHalfAwayFromZeroAndGroupThousands) {
    struct Case {
        double value;
        ValueFormat format;
        const char* text;
    };
    const Case cases[] = {
        {71.5, ValueFormat::Dmi, "72"},
        {-2.5, ValueFormat::Integer, "-3"},
        {kNaN, ValueFormat::Dmi, "0"},
        {1e300, ValueFormat::Integer, "9223372036854775807"},
        {1234567.4, ValueFormat::Thousands, "1,234,567"},
        {0.005, ValueFormat::Percent, "1%"},
        {-0.005, ValueFormat::Percent, "-1%"},
        {0.254, ValueFormat::Percent, "25%"},
        {0.255, ValueFormat::Percent, "26%"},
        {0.125, ValueFormat::Ratio, "0.12"},  // correctly rounded from the binary value
        {0.1, ValueFormat::Risk, "0.10"},
        {12.25, ValueFormat::Grade, "12.2"},
        {kNaN, ValueFormat::Risk, "NaN"},
        {43.06, ValueFormat::ReadingScore, "43.1"},
    };
    for (const Case& c : cases) EXPECT_EQ(docs::format_value(c.value, c.format), c.text) << c.value;

    const std::pair<std::int64_t, const char*> thousands[] = {
        {0, "0"},          {100, "100"},         {999, "999"},
        {1000, "1,000"},   {100000, "100,000"},  {1234567, "1,234,567"},
        {-999, "-999"},    {-1234, "-1,234"},    {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : thousands) EXPECT_EQ(docs::format_int_thousands(value), text) << value;
}

TEST(DocValues, CellFormsInOrderOfPrecedence) {
    const auto cell = [](double current, double baseline, ValueFormat f, Marker m) {
        Cell c;
        c.current = current;
        c.baseline = baseline;
        c.format = f;
        c.marker = m;
        return c;
    };
    Cell below = cell(3, 0, ValueFormat::Grade, Marker::New);
    below.state = CellState::BelowThreshold;
    below.is_new = true;
    Cell empty = cell(3, 0, ValueFormat::Grade, Marker::Regressed);
    empty.state = CellState::ProseEmpty;
    empty.is_removed = true;
    Cell fresh = cell(1234, 0, ValueFormat::Thousands, Marker::New);
    fresh.is_new = true;
    Cell gone = cell(0, 71.6, ValueFormat::Dmi, Marker::Regressed);
    gone.is_removed = true;

    const std::pair<Cell, const char*> cases[] = {
        {below, "— ²"},
        {empty, "— ³"},
        {fresh, "1,234 🆕"},
        {gone, "0 (was: 72) 🔴"},
        {cell(1234, 1234, ValueFormat::Thousands, Marker::Unchanged), "1,234 ⚪"},
        {cell(1234, 1200, ValueFormat::Thousands, Marker::Unchanged), "1,234 (main: 1,200) ⚪"},
        {cell(0.65, 0.65, ValueFormat::Risk, Marker::Attention), "0.65 (main: 0.65) ⚠️"},
        {cell(0.62, 0.65, ValueFormat::Risk, Marker::Improved), "0.62 (main: 0.65) 🟢"},
        {cell(kNaN, 1, ValueFormat::Ratio, Marker::Unchanged), "NaN (main: 1.00) ⚪"},
    };
    for (const auto& [c, text] : cases) EXPECT_EQ(c.render("main"), text);

    // A side not analysed: its value reads "not analysed" and no marker is
    // shown, whatever the cell's state or marker says.
    struct Failed {
        bool is_new, is_removed, baseline_failed, current_failed;
        CellState state;
        const char* text;
    };
    const Failed failed[] = {
        {false, false, false, true, CellState::Value, "not analysed (main: 1,200)"},
        {false, false, true, false, CellState::Value, "1,234 (main: not analysed)"},
        {false, false, true, false, CellState::BelowThreshold, "— ² (main: not analysed)"},
        {false, false, true, true, CellState::Value, "not analysed"},
        {true, false, false, true, CellState::Value, "not analysed 🆕"},
        {false, true, true, false, CellState::Value, "deleted (was: not analysed)"},
    };
    for (const Failed& f : failed) {
        Cell c = cell(1234, 1200, ValueFormat::Thousands, Marker::Regressed);
        c.is_new = f.is_new;
        c.is_removed = f.is_removed;
        c.baseline_failed = f.baseline_failed;
        c.current_failed = f.current_failed;
        c.state = f.state;
        EXPECT_EQ(c.render("main"), f.text);
    }
}

TEST(DocValues, BandsByLowerBoundWithNaNInTheFirstOrLast) {
    EXPECT_EQ(docs::dmi_band(29.99), "Poor");
    EXPECT_EQ(docs::dmi_band(30), "Fair");
    EXPECT_EQ(docs::dmi_band(50), "Mixed");
    EXPECT_EQ(docs::dmi_band(70), "Good");
    EXPECT_EQ(docs::dmi_band(85), "Excellent");
    EXPECT_EQ(docs::dmi_band(kNaN), "Poor");
    EXPECT_EQ(docs::coverage_band(0.2499), "absent");
    EXPECT_EQ(docs::coverage_band(0.25), "weak");
    EXPECT_EQ(docs::coverage_band(0.5), "partial");
    EXPECT_EQ(docs::coverage_band(0.75), "grounded");
    EXPECT_EQ(docs::coverage_band(kNaN), "absent");
    EXPECT_EQ(docs::filler_band(0.19), "clean");
    EXPECT_EQ(docs::filler_band(0.2), "mild");
    EXPECT_EQ(docs::filler_band(0.4), "moderate");
    EXPECT_EQ(docs::filler_band(0.6), "high");
    EXPECT_EQ(docs::filler_band(0.8), "severe");
    EXPECT_EQ(docs::filler_band(kNaN), "severe");
}

TEST(DocMarkers, HeadlineRules) {
    struct Case {
        const char* what;
        Marker got;
        Marker want;
    };
    const auto en = ReadabilityLanguage::English;
    const auto ja = ReadabilityLanguage::Japanese;
    const Case cases[] = {
        {"DMI 68 → 71 crosses Mixed → Good", docs::dmi_marker(68, 71), Marker::Improved},
        {"DMI 71 → 69 crosses Good → Mixed", docs::dmi_marker(71, 69), Marker::Regressed},
        {"DMI 72 → 74", docs::dmi_marker(72, 74), Marker::Unchanged},
        {"DMI 72 → 75.5", docs::dmi_marker(72, 75.5), Marker::Improved},
        {"DMI 74.6 → 71.2", docs::dmi_marker(74.6, 71.2), Marker::Regressed},
        {"DMI 72 → NaN", docs::dmi_marker(72, kNaN), Marker::Unchanged},
        {"link debt +0.05", docs::link_debt_marker(0.0, 0.05), Marker::Regressed},
        {"link debt −0.05", docs::link_debt_marker(0.05, 0.0), Marker::Improved},
        {"link debt +0.04", docs::link_debt_marker(0.10, 0.14), Marker::Unchanged},
        {"filler 0.62 → 0.65", docs::filler_marker(0.62, 0.65), Marker::Attention},
        {"filler 0.70 → 0.62", docs::filler_marker(0.70, 0.62), Marker::Improved},
        {"filler 0.30 → 0.36", docs::filler_marker(0.30, 0.36), Marker::Regressed},
        {"filler 0.30 → 0.33", docs::filler_marker(0.30, 0.33), Marker::Unchanged},
        {"FKGL up 0.4", docs::readability_marker(en, 10.0, 10.4), Marker::Unchanged},
        {"FKGL up 0.5", docs::readability_marker(en, 10.0, 10.5), Marker::Regressed},
        {"FKGL absent, baseline 9.0", docs::readability_marker(en, 9.0, 0.0), Marker::Improved},
        {"FKGL NaN", docs::readability_marker(en, 9.0, kNaN), Marker::Unchanged},
        {"Tateishi absent, baseline 40", docs::readability_marker(ja, 40.0, 0.0), Marker::Regressed},
        {"Tateishi 45 → 43.1", docs::readability_marker(ja, 45.0, 43.1), Marker::Unchanged},
        {"Tateishi 43 → 46", docs::readability_marker(ja, 43.0, 46.0), Marker::Improved},
        {"evidence 0.50 → 0.47", docs::threshold_marker(0.50, 0.47, 0.02, false), Marker::Regressed},
        {"evidence 0.50 → 0.49", docs::threshold_marker(0.50, 0.49, 0.02, false), Marker::Unchanged},
        {"evidence 0.40 → 0.45", docs::threshold_marker(0.40, 0.45, 0.02, false), Marker::Improved},
        {"hedges 2.0 → 2.6 per 100 words", docs::threshold_marker(2.0, 2.6, 0.5, true), Marker::Regressed},
        {"hedges 2.0 → 2.4 per 100 words", docs::threshold_marker(2.0, 2.4, 0.5, true), Marker::Unchanged},
        {"fog 10.2 → 10.6", docs::threshold_marker(10.2, 10.6, 0.5, true), Marker::Unchanged},
        {"fog 10.2 → 10.8", docs::threshold_marker(10.2, 10.8, 0.5, true), Marker::Regressed},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(DocMarkers, SeverityIsTheFirstRuleThatHolds) {
    const Marker I = Marker::Improved, R = Marker::Regressed, A = Marker::Attention, N = Marker::New,
                 U = Marker::Unchanged;
    struct Case {
        Marker dmi, debt, filler, readability;
        double risk;
        int rank;
    };
    const Case cases[] = {
        {U, U, U, R, 0.1, 4},   // readability regressed
        {I, R, I, I, 0.1, 4},   // link debt regressed
        {R, R, R, R, 0.0, 4},   // a deleted file
        {U, U, A, U, 0.65, 3},  // filler 0.62 → 0.65
        {U, U, I, U, 0.62, 3},  // filler fell but is still high
        {R, U, U, U, 0.1, 3},
        {N, N, N, N, 0.6, 3},  // a new file with high risk
        {N, N, N, N, 0.59, 2},
        {U, U, U, I, 0.1, 1},
        {U, U, U, U, 0.1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(docs::row_severity(c.dmi, c.debt, c.filler, c.readability, c.risk), c.rank)
            << static_cast<int>(c.dmi) << static_cast<int>(c.debt) << static_cast<int>(c.filler)
            << static_cast<int>(c.readability) << " " << c.risk;
    }
}

TEST(DocRows, ReadabilityStateAndLanguage) {
    MarkdownMetrics empty = record(60);
    empty.size.words = 0;
    {
        docs::DocRow row = docs::build_doc_row(added("e.md", empty), main_options());
        EXPECT_TRUE(row.prose_empty);
        EXPECT_EQ(row.readability.render("main"), "— ³");
    }
    {
        // No English report: the current grade is absent.
        docs::DocRow row = docs::build_doc_row(modified("a.md", record(60), record(60)), main_options());
        EXPECT_TRUE(row.below_threshold);
        EXPECT_EQ(row.readability.render("main"), "— ²");
        EXPECT_EQ(row.label, "`a.md`");
    }
    struct Mixed {
        std::vector<const char*> blocks;
        ReadabilityLanguage language;
    };
    const Mixed mixes[] = {
        {{"ja", "en", "ja", "en"}, ReadabilityLanguage::English},
        {{"ja", "en", "ja", "ja", "other"}, ReadabilityLanguage::Japanese},
        {{}, ReadabilityLanguage::English},
    };
    for (const Mixed& m : mixes) {
        MarkdownMetrics r = record(60);
        r.prose.language_detection.dominant_language = "mixed";
        for (const char* lang : m.blocks) r.prose.language_detection.blocks.push_back({1, 1, lang});
        docs::DocRow row = docs::build_doc_row(modified("m.md", record(60), r), main_options());
        EXPECT_TRUE(row.mixed_language);
        EXPECT_EQ(row.readability_language, m.language) << m.blocks.size();
    }
}

TEST(DocRows, ProseOfTheAnalysisReachesTheRow) {
    std::string doc = "# Guide\n\n";
    for (int i = 0; i < 8; ++i) doc += "The tool reads every file of the folder and writes one report for the team. ";
    doc += "\n\n## 日本語\n\nこのツールはファイルを読みます。結果を出力します。\n";
    const MarkdownMetrics m = zarnu_markdown::analyzer::analyze_markdown("g.md", doc);
    ASSERT_TRUE(m.prose.english.has_value());
    ASSERT_TRUE(m.prose.japanese.has_value());
    const std::optional<double> grade = m.prose.english->readability.flesch_kincaid_grade;
    ASSERT_TRUE(grade.has_value());

    const docs::DocRow row = docs::build_doc_row(added("g.md", m), main_options());
    EXPECT_TRUE(row.has_english);
    EXPECT_TRUE(row.has_japanese);
    EXPECT_EQ(row.politeness, "keitai");
    EXPECT_EQ(row.readability_language, ReadabilityLanguage::English);
    EXPECT_EQ(row.readability.current, *grade);
}

TEST(DocRows, FileColumnLinksToTheHeadRevisionWithTheTargetEncoded) {
    DocSectionOptions o = main_options();
    o.repository_url = "https://github.com/o/r";
    o.head_revision = "abc123";
    const std::pair<const char*, const char*> cases[] = {
        {"docs/a.md", "[docs/a.md](https://github.com/o/r/blob/abc123/docs/a.md)"},
        {"my docs/a)b.md", "[my docs/a)b.md](https://github.com/o/r/blob/abc123/my%20docs/a%29b.md)"},
        {"x](javascript:y).md", "[x\\](javascript:y).md](https://github.com/o/r/blob/abc123/x%5D%28javascript%3Ay%29.md)"},
    };
    for (const auto& [path, label] : cases) {
        EXPECT_EQ(docs::build_doc_row(modified(path, record(60), record(60)), o).label, label);
    }
}

TEST(DocCallouts, AddedUnresolvedLinksCountBeyondTheBaseline) {
    struct Case {
        const char* what;
        std::vector<LinkRecord> before;
        std::vector<LinkRecord> now;
        std::vector<std::string> texts;
        std::uint64_t line;
    };
    const Case cases[] = {
        {"the lowest lines are the ones already there",
         {unresolved(3, "guide.md")},
         {unresolved(3, "guide.md"), unresolved(9, "guide.md")},
         {"🔴 **a.md** — 1 unresolved relative link(s) added: `guide.md` (L9)"},
         9},
        {"entries by line", {}, {unresolved(12, "b.md"), unresolved(4, "c.md")},
         {"🔴 **a.md** — 2 unresolved relative link(s) added: `c.md` (L4), `b.md` (L12)"}, 4},
        {"a moved link is not new", {unresolved(3, "b.md")}, {unresolved(7, "b.md")}, {}, 0},
        {"a changed destination is", {unresolved(3, "b.md")}, {unresolved(3, "c.md")},
         {"🔴 **a.md** — 1 unresolved relative link(s) added: `c.md` (L3)",
          "🟢 **a.md** — 1 previously broken link(s) resolved"},
         3},
        {"groups in order relative, anchor, external; footnotes never",
         {},
         {unresolved(5, "#x", LinkClass::Internal), unresolved(2, "https://e.example", LinkClass::External),
          unresolved(1, "^1", LinkClass::Footnote), unresolved(8, "d.md"),
          LinkRecord{9, LinkClass::External, "https://f.example", std::nullopt}},
         {"🔴 **a.md** — 1 unresolved relative link(s) added: `d.md` (L8)",
          "🔴 **a.md** — 1 unresolved internal anchor(s) added: `#x` (L5)",
          "🔴 **a.md** — 1 broken external link(s) added (link-check enabled): `https://e.example` (L2)"},
         8},
        {"a footnote that resolved counts as resolved",
         {unresolved(1, "^1", LinkClass::Footnote)},
         {},
         {"🟢 **a.md** — 1 previously broken link(s) resolved"},
         0},
    };
    for (const Case& c : cases) {
        MarkdownMetrics b = record(60), n = record(60);
        b.link_records = c.before;
        n.link_records = c.now;
        std::vector<Callout> out = callouts_of(modified("a.md", b, n));
        EXPECT_EQ(texts(out), c.texts) << c.what;
        if (!out.empty()) {
            EXPECT_EQ(out.front().line, c.line) << c.what;
        }
    }
}

TEST(DocCallouts, HeadingSkipsBeyondTheBaseline) {
    struct Case {
        std::vector<int> before;
        std::vector<int> now;
        const char* text;  // empty: no callout
    };
    const Case cases[] = {
        {{1, 2}, {1, 3}, "🔴 **a.md** — heading skip 1 → 3 at L5"},
        {{}, {1, 2, 4, 2, 5}, "🔴 **a.md** — heading skip 2 → 4 at L9"},
        {{3, 4}, {3, 4}, ""},
        {{1, 3}, {1, 3}, ""},
        {{1, 2, 4}, {1, 3, 2, 4}, "🔴 **a.md** — heading skip 2 → 4 at L13"},
    };
    for (const Case& c : cases) {
        MarkdownMetrics b = record(60), n = record(60);
        add_headings(b, c.before);
        add_headings(n, c.now);
        std::vector<std::string> want;
        if (*c.text != '\0') want.push_back(c.text);
        EXPECT_EQ(texts(callouts_of(modified("a.md", b, n))), want) << c.text;
    }
}

TEST(DocCallouts, ArtifactsTablesAndDiagrams) {
    MarkdownMetrics b = record(60), n = record(60);
    b.artifacts = {artifact(ArtifactKind::Code, 4)};
    ArtifactRecord table = artifact(ArtifactKind::Table, 30);
    table.size = 240;
    table.oversized = true;
    ArtifactRecord image = artifact(ArtifactKind::Image, 40);
    image.destination = "img/a`b.png";
    ArtifactRecord diagram = artifact(ArtifactKind::Diagram, 50);
    diagram.language_tag = "mer|maid";
    ArtifactRecord first_diagram = artifact(ArtifactKind::Diagram, 44);
    first_diagram.has_explanation = true;
    first_diagram.language_tag = "mermaid";
    n.artifacts = {artifact(ArtifactKind::Code, 4), artifact(ArtifactKind::Code, 20), table, image, diagram,
                   first_diagram};
    n.visuals.diagram_parse_error_count = 1;
    EXPECT_EQ(texts(callouts_of(modified("a.md", b, n))),
              (std::vector<std::string>{
                  // The record does not say which diagram failed: the first by line.
                  "🔴 **a.md** — mermaid diagram parse error at L44",
                  "⚠️ **a.md** — table at L30 has 240 cells / 0 columns / 0 rows (hard warning; §13.2)",
                  "⚠️ **a.md** — unlabelled code fence at L20",
                  "⚠️ **a.md** — mer\\|maid diagram at L50 has no caption or nearby explanation",
                  "⚠️ **a.md** — image `` img/a`b.png `` at L40 has no alt text",
              }));

    // A rise of parse errors without any diagram has nothing to name.
    MarkdownMetrics no_diagram = record(60);
    no_diagram.visuals.diagram_parse_error_count = 2;
    EXPECT_TRUE(callouts_of(modified("a.md", record(60), no_diagram)).empty());
}

TEST(DocCallouts, NewFileGetsOnlyItsSummary) {
    MarkdownMetrics n = record(71.5, 0.1);
    n.size.words = 1234;
    n.size.headings = 5;
    n.artifacts = {artifact(ArtifactKind::Code, 3), artifact(ArtifactKind::Table, 9), artifact(ArtifactKind::Code, 20)};
    n.link_records = {unresolved(2, "missing.md")};
    add_headings(n, {1, 4});
    std::vector<Callout> out = callouts_of(added("docs/a.md", n));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, "new_file_summary");
    EXPECT_EQ(out[0].severity, docs::CalloutSeverity::NewFile);
    EXPECT_EQ(out[0].text,
              "🆕 **docs/a.md** — 1,234 words, 5 headings, 2 code fence(s), 0 diagram(s), 1 table(s); DMI 72, filler "
              "risk 0.10 (CLEAN)");
}

TEST(DocCallouts, FileWithoutCurrentRecordGetsBandCalloutsOnly) {
    MarkdownMetrics b = record(64);
    b.link_records = {unresolved(1, "x.md")};
    EXPECT_EQ(texts(callouts_of(deleted("gone.md", b))),
              std::vector<std::string>{"🔴 **gone.md** — DMI 64 → 0, crossed Mixed → Poor (§10.4)"});
    EXPECT_TRUE(callouts_of(deleted("gone.md", record(20))).empty());
}

TEST(DocCallouts, BandCrossings) {
    struct Case {
        const char* what;
        double dmi_before, dmi_now, evidence_before, evidence_now, risk_before, risk_now;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"DMI 72 → 68", 72, 68, 0, 0, 0.1, 0.1, {"🔴 **a.md** — DMI 72 → 68, crossed Good → Mixed (§10.4)"}},
        {"DMI 74.6 → 71.2 stays Good", 74.6, 71.2, 0, 0, 0.1, 0.1, {}},
        {"DMI 49.5 → 50.4", 49.5, 50.4, 0, 0, 0.1, 0.1, {"🟢 **a.md** — DMI 50 → 50, crossed Fair → Mixed (§10.4)"}},
        {"evidence 0.30 → 0.20",
         60, 60, 0.30, 0.20, 0.1, 0.1,
         {"🔴 **a.md** — evidence coverage 0.30 → 0.20, crossed weak → absent (§16.4)"}},
        {"evidence 0.26 → 0.25", 60, 60, 0.26, 0.25, 0.1, 0.1, {}},
        {"filler 0.45 → 0.30",
         60, 60, 0, 0, 0.45, 0.30,
         {"🟢 **a.md** — filler/lazy risk 0.45 → 0.30, crossed moderate → mild (§17.10)"}},
    };
    for (const Case& c : cases) {
        MarkdownMetrics b = record(c.dmi_before, c.risk_before), n = record(c.dmi_now, c.risk_now);
        b.grounding.evidence_coverage_score = c.evidence_before;
        n.grounding.evidence_coverage_score = c.evidence_now;
        EXPECT_EQ(texts(callouts_of(modified("a.md", b, n))), c.texts) << c.what;
    }
}

TEST(DocCallouts, FillerRiskHighListsThreeContributors) {
    struct Case {
        double risk;
        const char* text;
    };
    const Case cases[] = {
        {0.6, "⚠️ **a.md** — filler/lazy risk 0.60 (HIGH); top contributors: lazy-sectioning 0.50, "
              "placeholder-heavy 0.40, hollow-references 0.30"},
        {0.8, "⚠️ **a.md** — filler/lazy risk 0.80 (SEVERE); top contributors: lazy-sectioning 0.50, "
              "placeholder-heavy 0.40, hollow-references 0.30"},
        {kNaN, "⚠️ **a.md** — filler/lazy risk NaN (SEVERE); top contributors: lazy-sectioning 0.50, "
               "placeholder-heavy 0.40, hollow-references 0.30"},
        {0.59, ""},
    };
    for (const Case& c : cases) {
        MarkdownMetrics n = record(60, c.risk);
        n.ai_era.top_contributors = {{"lazy-sectioning", 0.5},
                                     {"placeholder-heavy", 0.4},
                                     {"hollow-references", 0.3},
                                     {"specificity-scarcity", 0.2},
                                     {"low-artifact-density", 0.1}};
        std::vector<std::string> got;
        for (const Callout& out : callouts_of(modified("a.md", record(60, c.risk), n))) {
            if (out.kind == "filler_risk_high") got.push_back(out.text);
        }
        EXPECT_EQ(got, *c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{}) << c.risk;
    }
}

using Edit = std::function<void(MarkdownMetrics& before, MarkdownMetrics& now)>;

// Sets one wording figure of each side; a side without a value has no
// report of that language.
template <typename T>
Edit english_wording(T zarnu_markdown::prose::EnglishWording::*field, std::optional<T> before, std::optional<T> now) {
    return [=](MarkdownMetrics& b, MarkdownMetrics& n) {
        if (before) english_of(b).wording.*field = *before;
        if (now) english_of(n).wording.*field = *now;
    };
}

template <typename T>
Edit japanese_wording(T zarnu_markdown::prose::JapaneseWording::*field, std::optional<T> before,
                      std::optional<T> now) {
    return [=](MarkdownMetrics& b, MarkdownMetrics& n) {
        if (before) japanese_of(b).wording.*field = *before;
        if (now) japanese_of(n).wording.*field = *now;
    };
}

TEST(DocCallouts, ProseFindingsBeyondTheBaseline) {
    using EW = zarnu_markdown::prose::EnglishWording;
    using JW = zarnu_markdown::prose::JapaneseWording;
    struct Case {
        const char* what;
        Edit edit;
        const char* text;  // empty: no callout
        docs::CalloutSeverity rank;
        double magnitude;
    };
    using S = docs::CalloutSeverity;
    const auto none = std::nullopt;
    const Case cases[] = {
        {"two more doubled words", english_wording(&EW::lexical_illusions, {1}, {3}),
         "🔴 **a.md** — 2 doubled-word occurrence(s) added (see drill-down)", S::Breakage, 2},
        {"a non-word where the baseline had no English", english_wording<std::uint64_t>(&EW::nonword_count, none, {1}),
         "🔴 **a.md** — 1 non-word occurrence(s) added (see drill-down)", S::Breakage, 1},
        {"fewer non-words", english_wording(&EW::nonword_count, {2}, {1}), "", S::Breakage, 0},
        {"flags: the smallest surfaces of the whole current list",
         [](auto& b, auto& n) {
             english_of(b).inclusive_language.flag_count = 1;
             auto& now = english_of(n).inclusive_language;
             now.flags = {flag("sanity check"), flag("blacklist"), flag("master"), flag("blacklist")};
             now.flag_count = 3;
         },
         "🔴 **a.md** — 2 inclusive-language flag(s) added: `blacklist` (L0), `blacklist` (L0)", S::Breakage, 2},
        {"a flag count beyond the listed flags",
         [](auto&, auto& n) {
             auto& now = english_of(n).inclusive_language;
             now.flags = {flag("whitelist")};
             now.flag_count = 2;
         },
         "🔴 **a.md** — 2 inclusive-language flag(s) added: `whitelist` (L0)", S::Breakage, 2},
        {"the same flag count",
         [](auto& b, auto& n) {
             english_of(b).inclusive_language.flag_count = 1;
             english_of(n).inclusive_language = {{flag("master")}, 0.9, 1};
         },
         "", S::Breakage, 0},
        {"two more long sentences", english_wording(&EW::long_sentence_count, {1}, {3}),
         "🔴 **a.md** — 2 sentence(s) exceed 30 words (new): L0, L0", S::Regression, 2},
        {"two long sentences fewer", english_wording(&EW::long_sentence_count, {3}, {1}),
         "🟢 **a.md** — 2 sentence(s) previously over 30 words now under", S::Improvement, 2},
        {"long sentences of a baseline whose English is gone",
         english_wording<std::uint64_t>(&EW::long_sentence_count, {2}, none),
         "🟢 **a.md** — 2 sentence(s) previously over 30 words now under", S::Improvement, 2},
        {"passive ratio rose above the maximum", english_wording(&EW::passive_ratio, {0.20}, {0.26}),
         "🔴 **a.md** — passive ratio 0.20 → 0.26, above default max 0.25 (§33.1)", S::Regression, 0.06},
        {"passive ratio above the maximum without a baseline English report",
         english_wording<double>(&EW::passive_ratio, none, {0.3}),
         "🔴 **a.md** — passive ratio 0.00 → 0.30, above default max 0.25 (§33.1)", S::Regression, 0.3},
        {"passive ratio fell while above the maximum", english_wording(&EW::passive_ratio, {0.30}, {0.28}), "",
         S::Regression, 0},
        {"passive ratio rose to the maximum", english_wording(&EW::passive_ratio, {0.20}, {0.25}), "", S::Regression,
         0},
        {"two more repeated particles", japanese_wording<std::uint64_t>(&JW::doubled_joshi_count, none, {2}),
         "🔴 **a.md** — 2 repeated-particle occurrence(s) added (see drill-down)", S::Regression, 2},
        {"one more long kanji run", japanese_wording(&JW::long_kanji_run_count, {1}, {2}),
         "🔴 **a.md** — 1 long-kanji-run occurrence(s) added (see drill-down)", S::Regression, 1},
        {"repeated particles of a baseline whose Japanese is gone",
         japanese_wording<std::uint64_t>(&JW::doubled_joshi_count, {3}, none), "", S::Regression, 0},
        {"long kanji runs of a baseline whose Japanese is gone",
         japanese_wording<std::uint64_t>(&JW::long_kanji_run_count, {3}, none), "", S::Regression, 0},
    };
    for (const Case& c : cases) {
        MarkdownMetrics b = record(60), n = record(60);
        c.edit(b, n);
        const std::vector<Callout> out = callouts_of(modified("a.md", b, n));
        if (*c.text == '\0') {
            EXPECT_TRUE(out.empty()) << c.what << ": " << testing::PrintToString(texts(out));
            continue;
        }
        ASSERT_EQ(out.size(), 1u) << c.what << ": " << testing::PrintToString(texts(out));
        EXPECT_EQ(out[0].text, c.text) << c.what;
        EXPECT_EQ(out[0].severity, c.rank) << c.what;
        EXPECT_NEAR(out[0].magnitude, c.magnitude, 1e-9) << c.what;
        EXPECT_EQ(out[0].line, 0u) << c.what;
    }
}

TEST(DocCallouts, ReadabilityTargetsFollowTheRowLanguage) {
    using Grade = std::optional<double>;
    const Grade none;
    struct Case {
        const char* dominant;
        Grade fkgl_before, fkgl_now, rs_before, rs_now;
        const char* cell;  // the headline readability cell
        int severity;
        const char* text;  // empty: no callout
        int rank;
        double magnitude;
    };
    const Case cases[] = {
        {"en", 12.4, 13.0, none, none, "13.0 (main: 12.4) 🔴", 4,
         "🔴 **a.md** — FKGL 12.4 → 13.0, above default target 12.0 (§31.13)", 3, 0.6},
        {"en", 13.0, 12.0, none, none, "12.0 (main: 13.0) 🟢", 1,
         "🟢 **a.md** — FKGL 13.0 → 12.0, now within default target 12.0", 5, 1.0},
        // The baseline was not above the target.
        {"en", 12.0, 11.0, none, none, "11.0 (main: 12.0) 🟢", 1, "", 0, 0},
        // Worse, but still within the target.
        {"en", 11.0, 11.8, none, none, "11.8 (main: 11.0) 🔴", 4, "", 0, 0},
        {"en", 12.4, 12.8, none, none, "12.8 (main: 12.4) ⚪", 0, "", 0, 0},
        // Both grades are needed; the marker counts an absent one as 0.
        {"en", none, 14.0, none, none, "14.0 (main: 0.0) 🔴", 4, "", 0, 0},
        {"en", 13.0, none, none, none, "— ²", 1, "", 0, 0},
        // A Japanese row: Tateishi RS, never FKGL.
        {"ja", 12.4, 13.0, 45.0, 43.0, "43.0 (main: 45.0) 🔴", 4, "🔴 **a.md** — Tateishi RS 45.0 → 43.0 (harder; §35.1)", 3,
         2.0},
        {"ja", none, none, 45.0, 43.1, "43.1 (main: 45.0) ⚪", 0, "", 0, 0},
        {"ja", 13.0, 11.0, 45.0, 45.0, "45.0 ⚪", 0, "", 0, 0},
        {"ja", none, none, 45.0, none, "— ²", 4, "", 0, 0},
        // An English row never gets a Tateishi callout.
        {"en", 10.0, 10.0, 45.0, 40.0, "10.0 ⚪", 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        MarkdownMetrics b = record(60), n = record(60);
        for (MarkdownMetrics* m : {&b, &n}) {
            m->prose.language_detection.dominant_language = c.dominant;
            english_of(*m);
            japanese_of(*m);
        }
        english_of(b).readability.flesch_kincaid_grade = c.fkgl_before;
        english_of(n).readability.flesch_kincaid_grade = c.fkgl_now;
        japanese_of(b).readability.tateishi_rs = c.rs_before;
        japanese_of(n).readability.tateishi_rs = c.rs_now;
        const std::string what = testing::PrintToString(std::vector<Grade>{c.fkgl_before, c.fkgl_now, c.rs_before, c.rs_now});

        const DocDiffFile file = modified("a.md", b, n);
        const docs::DocRow row = docs::build_doc_row(file, main_options());
        EXPECT_EQ(row.readability.render("main"), c.cell) << c.dominant << what;
        EXPECT_EQ(row.severity, c.severity) << c.dominant << what;
        std::vector<Callout> out;
        docs::emit_callouts_for_file(row, file, main_options(), out);
        if (*c.text == '\0') {
            EXPECT_TRUE(out.empty()) << c.dominant << what << ": " << testing::PrintToString(texts(out));
            continue;
        }
        ASSERT_EQ(out.size(), 1u) << c.dominant << what << ": " << testing::PrintToString(texts(out));
        EXPECT_EQ(out[0].text, c.text);
        EXPECT_EQ(static_cast<int>(out[0].severity), c.rank);
        EXPECT_NEAR(out[0].magnitude, c.magnitude, 1e-9) << c.dominant << what;
    }

    // Without a baseline record there is nothing to compare, however high
    // the grade.
    MarkdownMetrics n = record(60);
    n.prose.language_detection.dominant_language = "en";
    english_of(n).readability.flesch_kincaid_grade = 20.0;
    DocDiffFile lost_baseline;
    lost_baseline.path = "a.md";
    lost_baseline.current = n;
    EXPECT_EQ(docs::build_doc_row(lost_baseline, main_options()).severity, 4);
    for (const Callout& c : callouts_of(lost_baseline)) {
        EXPECT_NE(c.kind, "readability_target_breach") << c.text;
        EXPECT_NE(c.kind, "readability_target_recovered") << c.text;
    }
}

TEST(DocCallouts, SortByRankMagnitudePathKindLine) {
    const auto callout = [](int rank, double magnitude, const char* path, const char* kind, std::uint64_t line) {
        return Callout{path, kind, static_cast<docs::CalloutSeverity>(rank), magnitude, line, path};
    };
    std::vector<Callout> c = {
        callout(2, 1, "z.md", "k", 0),    callout(1, 1, "docs-a.md", "k", 0), callout(1, 1, "docs/a.md", "k", 0),
        callout(1, 5, "z.md", "k", 0),    callout(1, 1, "docs/a.md", "a", 9), callout(1, 1, "docs/a.md", "a", 2),
        callout(1, kNaN, "b.md", "k", 0),
    };
    docs::sort_callouts(c);
    std::vector<std::string> order;
    for (const Callout& x : c) order.push_back(x.path + ":" + std::string(x.kind) + std::to_string(x.line));
    // A NaN magnitude compares equal to any other, so b.md sorts by its path.
    EXPECT_EQ(order, (std::vector<std::string>{"b.md:k0", "z.md:k0", "docs/a.md:a2", "docs/a.md:a9", "docs/a.md:k0",
                                               "docs-a.md:k0", "z.md:k0"}));
}

// The English and Japanese drill-down tables: each column's format and
// threshold, the SMOG dash below 30 sentences, a deleted file's zeros and
// the politeness of the current record.
TEST(DocSection, EnglishAndJapaneseDrillDowns) {
    const auto english = [](double wqs, double passive, double hedges, std::uint64_t longs, double nominal, double mattr,
                            double hapax, double fog, double smog, double ari) {
        MarkdownMetrics m = record(60);
        m.prose.language_detection.dominant_language = "en";
        auto& e = english_of(m);
        e.wording.wording_quality_score = wqs;
        e.wording.passive_ratio = passive;
        e.wording.hedge_density = hedges;
        e.wording.long_sentence_count = longs;
        e.wording.nominalization_density = nominal;
        e.lexical.mattr_50 = mattr;
        e.lexical.hapax_ratio = hapax;
        e.readability.flesch_kincaid_grade = 8.0;
        e.readability.gunning_fog = fog;
        e.readability.smog = smog;
        e.readability.ari = ari;
        return m;
    };
    MarkdownMetrics en_before = english(0.80, 0.10, 0.020, 1, 0.05, 0.70, 0.50, 10.2, 9.0, 8.0);
    MarkdownMetrics en_now = english(0.75, 0.15, 0.026, 3, 0.02, 0.75, 0.45, 10.6, 10.0, 8.0);
    en_now.prose.meta.sentences_counted = 30;
    MarkdownMetrics short_before = record(60), short_now = record(60);
    english_of(short_before).readability.smog = 9.0;
    english_of(short_now).readability.smog = 9.0;
    short_now.prose.meta.sentences_counted = 29;
    MarkdownMetrics gone = en_before;
    gone.prose.meta.sentences_counted = 40;

    const auto japanese = [](double kanji, double hiragana, double katakana, double chars, double comma,
                             const char* politeness) {
        MarkdownMetrics m = record(60);
        m.prose.language_detection.dominant_language = "ja";
        auto& j = japanese_of(m);
        j.script_composition.kanji_ratio = kanji;
        j.script_composition.hiragana_ratio = hiragana;
        j.script_composition.katakana_ratio = katakana;
        j.lexical.avg_sentence_chars = chars;
        j.lexical.comma_period_ratio = comma;
        j.wording.politeness_dominant = politeness;
        return m;
    };
    MarkdownMetrics ja_lost_now = record(60);
    ja_lost_now.prose.language_detection.dominant_language = "ja";

    const std::vector<DocDiffFile> files = {
        modified("en.md", en_before, en_now),
        modified("short.md", short_before, short_now),
        deleted("gone.md", gone),
        modified("ja.md", japanese(0.30, 0.50, 0.10, 40.0, 1.5, "jotai"),
                 japanese(0.35, 0.48, 0.10, 45.5, 1.2, "keitai")),
        modified("ja-lost.md", japanese(0.30, 0, 0, 0, 0, "jotai"), ja_lost_now),
    };
    std::vector<docs::DocRow> rows;
    for (const DocDiffFile& f : files) rows.push_back(docs::build_doc_row(f, main_options()));
    std::vector<const docs::DocRow*> order;
    for (const docs::DocRow& r : rows) order.push_back(&r);

    EXPECT_EQ(docs::render_drill_en_wording(order, "main"),
              "| File | WQS | Passive % | Hedges /100w | Long sent. | Nominalizations |\n"
              "|---|---:|---:|---:|---:|---:|\n"
              "| `en.md` | 0.75 (main: 0.80) 🔴 | 15% (main: 10%) 🔴 | 2.6 (main: 2.0) 🔴 | 3 (main: 1) ⚪ | 2% (main: 5%) 🟢 |\n"
              "| `short.md` | 0.00 ⚪ | 0% ⚪ | 0.0 ⚪ | 0 ⚪ | 0% ⚪ |\n"
              "| `gone.md` | 0 (was: 0.80) 🔴 | 0 (was: 10%) 🔴 | 0 (was: 2.0) 🔴 | 0 (was: 1) 🔴 | 0 (was: 5%) 🔴 |\n");
    EXPECT_EQ(docs::render_drill_en_lexical(order, "main"),
              "| File | MATTR₅₀ | Hapax | Fog | SMOG | ARI | Coleman-Liau |\n"
              "|---|---:|---:|---:|---:|---:|---:|\n"
              "| `en.md` | 0.75 (main: 0.70) 🔴 | 0.45 (main: 0.50) 🟢 | 10.6 (main: 10.2) ⚪ | 10.0 (main: 9.0) 🔴 | "
              "8.0 ⚪ | 0.0 ⚪ |\n"
              "| `short.md` | 0.00 ⚪ | 0.00 ⚪ | 0.0 ⚪ | — | 0.0 ⚪ | 0.0 ⚪ |\n"
              "| `gone.md` | 0 (was: 0.70) 🔴 | 0 (was: 0.50) 🔴 | 0 (was: 10.2) 🔴 | 0 (was: 9.0) 🔴 | 0 (was: 8.0) 🔴 | "
              "0 (was: 0.0) 🔴 |\n");
    EXPECT_EQ(docs::render_drill_ja(order, "main"),
              "| File | Kanji % | Hiragana % | Katakana % | Avg sent chars | Comma/period | Politeness |\n"
              "|---|---:|---:|---:|---:|---:|---:|\n"
              "| `ja.md` | 35% (main: 30%) 🔴 | 48% (main: 50%) 🟢 | 10% ⚪ | 45.5 (main: 40.0) 🔴 | 1.2 (main: 1.5) ⚪ | "
              "`keitai` |\n"
              "| `ja-lost.md` | 0% (main: 30%) 🟢 | 0% ⚪ | 0% ⚪ | 0.0 ⚪ | 0.0 ⚪ | `—` |\n");

    // The section shows the English tables and the Japanese one for these
    // rows, and neither English table without English prose.
    const std::string section = *docs::render_doc_section(files, main_options());
    EXPECT_NE(section.find("### English wording quality\n\n| File | WQS |"), std::string::npos);
    EXPECT_NE(section.find("### English lexical & readability ensemble\n\n| File | MATTR₅₀ |"), std::string::npos);
    EXPECT_NE(section.find("### Japanese composition & register\n\n| File | Kanji % |"), std::string::npos);
    const std::string japanese_only =
        *docs::render_doc_section({files[3], files[4]}, main_options());
    EXPECT_EQ(japanese_only.find("### English"), std::string::npos);
    EXPECT_NE(japanese_only.find("| File | DMI | Words | Tateishi RS |"), std::string::npos);
}

// n files, each a modified document whose DMI falls by one (no marker, rank
// 0), so that the rows sort by path.
std::vector<DocDiffFile> plain_files(int n) {
    std::vector<DocDiffFile> files;
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "docs/f%02d.md", i);
        files.push_back(modified(name, record(60), record(59)));
    }
    return files;
}

TEST(DocSection, NoFileWithARecordGivesNoSection) {
    DocDiffFile nothing;
    nothing.path = "a.md";
    EXPECT_EQ(docs::render_doc_section({nothing}, main_options()), std::nullopt);
    EXPECT_EQ(docs::render_doc_section({}, main_options()), std::nullopt);
}

TEST(DocSection, GoldenRowFolding) {
    for (int n : {10, 11, 26}) {
        std::optional<std::string> text = docs::render_doc_section(plain_files(n), main_options());
        ASSERT_TRUE(text);
        zarnu_test::expect_golden(kGoldens, "rows_" + std::to_string(n) + ".md", *text);
    }
}

// n heading skips in n files, each one callout of equal rank and magnitude.
std::vector<DocDiffFile> skipping_files(int n) {
    std::vector<DocDiffFile> files;
    for (int i = 0; i < n; ++i) {
        MarkdownMetrics now = record(60);
        add_headings(now, {1, 3});
        files.push_back(modified("s" + std::to_string(i) + ".md", record(60), now));
    }
    return files;
}

TEST(DocSection, GoldenCalloutFolding) {
    for (int n : {8, 9}) {
        std::optional<std::string> text = docs::render_doc_section(skipping_files(n), main_options());
        ASSERT_TRUE(text);
        zarnu_test::expect_golden(kGoldens, "callouts_" + std::to_string(n) + ".md", *text);
    }
}

// A new, a deleted, a band-crossing and an improved file; one with filler
// contributors; a path with invalid UTF-8.
TEST(DocSection, GoldenNewDeletedAndChangedFiles) {
    MarkdownMetrics fresh = record(71.5, 0.1);
    fresh.size.words = 1234;
    fresh.size.headings = 5;
    fresh.artifacts = {artifact(ArtifactKind::Code, 3), artifact(ArtifactKind::Code, 8),
                       artifact(ArtifactKind::Table, 12)};
    MarkdownMetrics risky = record(55, 0.62);
    risky.ai_era.top_contributors = {{"placeholder-heavy", 0.2}, {"near-duplicate-paragraphs", 0.3},
                                     {"lazy-sectioning", 0.3}, {"hollow-references", 0.1}};
    MarkdownMetrics empty = record(40);
    empty.size.words = 0;
    std::vector<DocDiffFile> files = {
        modified("guide.md", record(68), record(71)),
        added("docs/a.md", fresh),
        modified("b\xff.md", record(72), record(68)),
        deleted("old.md", record(71.6)),
        modified("risky.md", record(55, 0.65), risky),
        added("empty.md", empty),
    };
    std::optional<std::string> text = docs::render_doc_section(files, main_options());
    ASSERT_TRUE(text);
    zarnu_test::expect_golden(kGoldens, "new_deleted_changed.md", *text);
}

// Paths, link targets, fence labels, image names and the baseline label
// that would break the comment's Markdown show as themselves.
TEST(DocSection, GoldenHostileRepositoryText) {
    MarkdownMetrics before = record(80), now = record(kNaN, kNaN);
    now.link_records = {unresolved(2, "a|b`c<d>@e\nf.md"), unresolved(3, "[x](javascript:alert(1))")};
    ArtifactRecord diagram = artifact(ArtifactKind::Diagram, 5);
    diagram.language_tag = "<img src=x onerror=y>";
    ArtifactRecord image = artifact(ArtifactKind::Image, 7);
    image.destination = "`x`|@here";
    now.artifacts = {diagram, image};
    now.grounding.evidence_coverage_score = kNaN;
    DocSectionOptions o = main_options();
    o.base_label = "feat|x`<b>@y";
    std::vector<DocDiffFile> files = {
        modified("d|o`c*s*/<a>@b\n_x_.md", before, now),
        modified("line\nfeed.md", record(50), record(50)),
    };
    std::optional<std::string> text = docs::render_doc_section(files, o);
    ASSERT_TRUE(text);
    zarnu_test::expect_golden(kGoldens, "hostile_text.md", *text);
}

}  // namespace
