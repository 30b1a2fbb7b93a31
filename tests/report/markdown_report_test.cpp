#include <gtest/gtest.h>

#include <limits>

#include "report/markdown_report.hpp"
#include "report_samples.hpp"

using namespace zarnu_core;
using zarnu_report::markdown::fmt_metric;
using zarnu_report::markdown::render_metrics_markdown;
using zarnu_report::testing::bare_report;
using zarnu_report::testing::contribution;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(MarkdownReport, MetricCellText) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {kNaN, "nan"},
        {-kNaN, "nan"},
        {7.0, "7"},
        {12.0, "12"},
        {-3.0, "-3"},
        {-0.0, "0"},
        {1e20, "9223372036854775807"},
        {-1e20, "-9223372036854775808"},
        {0.25, "0.2500"},
        {0.5, "0.5000"},
        {-2.5, "-2.5000"},
        {2.0 / 3.0, "0.6667"},
        {1e-7, "0.0000"},
        {0.03125, "0.0312"},  // exact ties round to even
        {0.09375, "0.0938"},
        {4503599627370495.5, "4503599627370495.5000"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt_metric(c.value), c.text) << c.value;
}

TEST(MarkdownReport, HeadWithoutDiagnosticsOrContributions) {
    MetricsReport r = bare_report(Language::C, AnalysisBackend::Kind::TreeSitter);
    r.analysis.root.metrics.set_int("cyclomatic.sum", 12);
    r.analysis.root.metrics.set_float("cyclomatic.avg", kNaN);
    const std::string text = render_metrics_markdown(r);
    EXPECT_TRUE(text.starts_with("# src/a file.x\n\n- language: `c`\n- backend: `tree-sitter`\n- schema: `1.0`\n"
                                 "\n## Metrics\n"
                                 "\n### Cyclomatic\n\n| sum | average | min | max |\n|---:|---:|---:|---:|\n"
                                 "| 12 | nan | 0 | 0 |\n"
                                 "\n### Cognitive\n"))
        << text;
    EXPECT_TRUE(text.ends_with("\n### WMC\n\n| classes | interfaces | total |\n|---:|---:|---:|\n| 0 | 0 | 0 |\n"));
    EXPECT_FALSE(contains(text, "## Spaces"));
    EXPECT_FALSE(contains(text, "## Diagnostics"));
}

TEST(MarkdownReport, HeadingShowsThePathAsItself) {
    struct Case {
        const char* path;
        const char* heading;
    };
    const Case cases[] = {
        // Control characters and line feeds escaped: no line begins with a
        // CI runner's "::" command.
        {"x\n::error title=Injected::o\x1b]0;t\x07.c", "# x\\\\n::error title=Injected::o\\\\u{1b}\\]0;t\\\\u{7}.c\n"},
        {"docs/##[warning]doc.md", "# docs/#\\\\u{23}\\[warning\\]doc.md\n"},
        {"<img src=x onerror=alert(1)>.md", "# \\<img src=x onerror=alert(1)>.md\n"},
        {"<details>.md", "# \\<details>.md\n"},
        {"@octocat.md", "# @&#8203;octocat.md\n"},
        {"GH-1.md", "# GH&#8203;-1.md\n"},
        {"pipe|name.c", "# pipe\\|name.c\n"},
        {"docs/guide.md", "# docs/guide.md\n"},
    };
    for (const Case& c : cases) {
        MetricsReport r = bare_report(Language::C, AnalysisBackend::Kind::TreeSitter);
        r.path = c.path;
        const std::string text = render_metrics_markdown(r);
        EXPECT_TRUE(text.starts_with(std::string(c.heading) + "\n- language:")) << text;
    }
}

TEST(MarkdownReport, BackendLabels) {
    MetricsReport r = bare_report(Language::Rust, AnalysisBackend::Kind::RustParser);
    EXPECT_TRUE(contains(render_metrics_markdown(r), "- backend: `rust-rust-parser`\n"));
    r.analysis.backend = AnalysisBackend::other("custom-front");
    EXPECT_TRUE(contains(render_metrics_markdown(r), "- backend: `custom-front`\n"));
}

TEST(MarkdownReport, DiagnosticsAndContributionsTables) {
    MetricsReport r = bare_report(Language::Sql, AnalysisBackend::Kind::SqlParser);
    r.analysis.diagnostics.push_back(
        ParseDiagnostic{DiagnosticSeverity::Warning, "sql.un|parsable", "a | b\nc\r\nd", SourceSpan{}});
    r.analysis.contributions.push_back(contribution(-2.5, 3, 3));
    r.analysis.contributions.push_back(contribution(4.0, 3, 9));
    r.analysis.contributions.push_back(contribution(-0.0, 1, 1));
    r.analysis.contributions.push_back(contribution(0.0, 1, 1));
    r.analysis.contributions.push_back(contribution(kNaN, 2, 1));
    const std::string text = render_metrics_markdown(r);
    EXPECT_TRUE(contains(text,
                         "- schema: `1.0`\n"
                         "\n## Diagnostics\n\n| severity | code | message |\n|---|---|---|\n"
                         "| warning | `sql.un|parsable` | a \\| b c\\r d |\n"
                         "\n## Contributions\n\n| metric | amount | reason | lines |\n|---|---:|---|---:|\n"
                         "| `sql.change_risk_score` | -2.5000 | `sql.change_risk.drop` | L3 |\n"
                         "| `sql.change_risk_score` | +4 | `sql.change_risk.drop` | L3\xE2\x80\x93L9 |\n"
                         "| `sql.change_risk_score` | -0 | `sql.change_risk.drop` | L1 |\n"
                         "| `sql.change_risk_score` | +0 | `sql.change_risk.drop` | L1 |\n"
                         "| `sql.change_risk_score` | +nan | `sql.change_risk.drop` | L2\xE2\x80\x93L1 |\n"
                         "\n## Metrics\n\n### LOC\n"))
        << text;
}

TEST(MarkdownReport, NestedSpaceHeadingsAndTables) {
    MetricsReport r = bare_report(Language::Python, AnalysisBackend::Kind::PythonParser);
    MetricSpace cls(1, SpaceKind::class_(), std::string("Stack"), SourceSpan{});
    MetricSpace fn(2, SpaceKind::function(), std::nullopt, SourceSpan{});
    fn.metrics.set_int("loc.sloc", 4);
    fn.spaces.emplace_back(3, SpaceKind::custom("block"), std::string("b"), SourceSpan{});
    cls.spaces.push_back(std::move(fn));
    r.analysis.root.spaces.push_back(std::move(cls));
    r.analysis.root.spaces.emplace_back(4, SpaceKind::unit(), std::string("never shown"), SourceSpan{});
    const std::string text = render_metrics_markdown(r);
    const std::string tables_of_fn =
        "\n### Cyclomatic\n\n| sum | average | min | max |\n|---:|---:|---:|---:|\n| 0 | 0 | 0 | 0 |\n"
        "\n### Cognitive\n\n| sum | average | min | max |\n|---:|---:|---:|---:|\n| 0 | 0 | 0 | 0 |\n"
        "\n### LOC\n\n| sloc | ploc | lloc | cloc | blank |\n|---:|---:|---:|---:|---:|\n| 4 | 0 | 0 | 0 | 0 |\n";
    const std::size_t spaces = text.find("\n## Spaces\n");
    ASSERT_NE(spaces, std::string::npos);
    const std::string tail = text.substr(spaces);
    EXPECT_TRUE(tail.starts_with("\n## Spaces\n\n### class `Stack`\n\n### Cyclomatic\n"));
    EXPECT_TRUE(contains(tail, "\n#### function (anonymous)\n" + tables_of_fn + "\n##### custom `b`\n\n### Cyclomatic"));
    EXPECT_TRUE(contains(tail, "\n### unit\n\n### Cyclomatic\n"));
    EXPECT_FALSE(contains(text, "never shown"));
    EXPECT_EQ(text.back(), '\n');
}

TEST(MarkdownReport, SqlStatementLinesAndMarkdownHeadingsOnly) {
    MetricsReport sql = bare_report(Language::Sql, AnalysisBackend::Kind::SqlParser);
    const double lines[] = {5.9, 0.0, kNaN, 1e30, -1.0};
    for (std::uint32_t i = 0; i < 5; ++i) {
        MetricSpace s(i + 1, SpaceKind::custom("sql.statement"), std::nullopt, SourceSpan{});
        s.metrics.set_float("sql.statement.lines", lines[i]);
        sql.analysis.root.spaces.push_back(std::move(s));
    }
    sql.analysis.root.spaces.emplace_back(6, SpaceKind::custom("sql.statement"), std::nullopt, SourceSpan{});
    const std::string text = render_metrics_markdown(sql);
    const std::string heading = "\n### custom (anonymous)\n";
    EXPECT_TRUE(text.ends_with("\n## Spaces\n" + heading + "\n- Lines: 5\n" + heading + heading + heading +
                               "\n- Lines: 9223372036854775807\n" + heading + heading))
        << text;

    MetricsReport md = bare_report(Language::Markdown, AnalysisBackend::Kind::MarkdownParser);
    md.analysis.root.metrics.set_int("markdown.links.total", 2);
    md.analysis.root.spaces.emplace_back(1, SpaceKind::function(), std::string("f"), SourceSpan{});
    const std::string doc = render_metrics_markdown(md);
    EXPECT_TRUE(contains(doc, "\n### Links\n\n| total | broken | link_debt_score | information_scent_score | "
                              "review_burden |\n|---:|---:|---:|---:|---:|\n| 2 | 0 | 0 | 0 | 0 |\n"));
    EXPECT_TRUE(doc.ends_with("| 0 |\n\n## Spaces\n\n### function `f`\n")) << doc;
}
