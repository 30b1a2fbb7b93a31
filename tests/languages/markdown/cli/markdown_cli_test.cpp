// End to end: `zarnu metrics` on Markdown documents, fenced code measured by
// the registered analyzers, and the bad inputs that must still give a report.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "../temp_tree.hpp"
#include "support/golden.hpp"
#include "support/run_zarnu.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_test::run_zarnu;
using zarnu_test::RunResult;

const std::filesystem::path kFixtures = zarnu_test::env_path("ZARNU_FIXTURES");

RunResult metrics_in_fixtures(const std::string& path, const std::string& format = "json") {
    zarnu_test::RunOptions options;
    options.cwd = kFixtures;
    return run_zarnu({"metrics", "--format", format, path}, options);
}

// A document with front matter, headings, a working and a broken relative
// link, an image without alt text, a table, a diagram, display math and a
// Python fence, counted by hand.
TEST(MarkdownCli, TourOfEveryArtifact) {
    const RunResult r = metrics_in_fixtures("markdown_docs/tour.md");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["language"], "markdown");
    EXPECT_EQ(report["analysis_backend"], "commonmark");
    EXPECT_TRUE(report["diagnostics"].empty());
    EXPECT_TRUE(report["root"]["spaces"].empty());
    const auto& m = report["metrics"];
    EXPECT_EQ(m, report["root"]["metrics"]);
    EXPECT_EQ(m.size(), 51u);
    const std::pair<const char*, int> counts[] = {
        {"markdown.loc.dloc", 40},  // lines 1-3 front matter
        {"markdown.loc.ploc", 8},   // the four heading lines, two paragraphs, the image, the title
        {"markdown.loc.cloc", 6},   // the Python fence
        {"markdown.loc.tloc", 4},
        {"markdown.loc.mloc", 3},
        {"markdown.loc.bloc", 12},
        {"markdown.loc.aloc", 17},  // code, table, math and the mermaid fence (4 lines)
        {"markdown.size.words", 30},
        {"markdown.size.effective_content_units", 30 + 5 * (6 + 3 + 4) + 10},
        {"markdown.size.sections", 5},
        {"markdown.size.headings", 5},
        {"markdown.links.total", 3},  // two links and the image
        {"markdown.links.broken", 1},
        {"markdown.links.review_burden", 1},
        {"markdown.visuals.images", 1},
        {"markdown.visuals.diagrams", 1},
        {"markdown.visuals.diagram_parse_error_count", 0},
        {"markdown.tables.count", 1},
        {"markdown.tables.max_cells", 6},
        {"markdown.tables.hard_warnings", 0},
        {"markdown.complexity.reading_path_complexity_raw", 3},
    };
    for (const auto& [key, value] : counts) {
        EXPECT_TRUE(m[key].is_number_integer()) << key;
        EXPECT_EQ(m[key], value) << key;
    }
    EXPECT_EQ(m["markdown.complexity.cognitive_complexity"], 4.0);  // table, diagram, math, code
    EXPECT_DOUBLE_EQ(m["markdown.complexity.reading_path_complexity"].get<double>(), 3.0 / 5.0);
    EXPECT_DOUBLE_EQ(m["markdown.links.link_debt_score"].get<double>(), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(m["markdown.loc_ratios.table_line_ratio"].get<double>(), 4.0 / 40.0);

    // The fence weighs as the same code does as a Python file.
    zarnu_test::TempTree t;
    const auto py = t.file("sign.py", "def sign(x):\n    if x > 0:\n        return 1\n    return 0\n");
    const RunResult code = run_zarnu({"metrics", py.string()});
    ASSERT_EQ(code.status, 0) << code.err;
    const auto python = nlohmann::json::parse(code.out);
    const auto& c = python["root"]["metrics"];
    const double expected = 0.2 * std::sqrt(c["halstead.volume"].get<double>()) +
                            0.5 * c["cognitive.sum"].get<double>() + 0.1 * c["loc.sloc"].get<double>();
    EXPECT_GT(expected, 0.0);
    EXPECT_DOUBLE_EQ(m["markdown.halstead.embedded_volume"].get<double>(), expected);

    zarnu_test::expect_golden(kFixtures / "markdown_reports", "tour.json", r.out);
}

TEST(MarkdownCli, MarkdownReportOfTheTour) {
    const RunResult r = metrics_in_fixtures("markdown_docs/tour.md", "markdown");
    ASSERT_EQ(r.status, 0) << r.err;
    zarnu_test::expect_golden(kFixtures / "markdown_reports", "tour.report.md", r.out);
}

TEST(MarkdownCli, FencesThatFailAddNothing) {
    zarnu_test::TempTree t;
    const auto doc = t.file("doc.md", "```python\ndef broken(:\n```\n\n```c\nint f( {\n```\n\n```\nplain\n```\n");
    const RunResult r = run_zarnu({"metrics", doc.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Syntax errors in the Python and the C block, no label on the last
    // block.
    EXPECT_EQ(nlohmann::json::parse(r.out)["metrics"]["markdown.halstead.embedded_volume"], 0.0);
}

TEST(MarkdownCli, BadInputStillGivesAReport) {
    zarnu_test::TempTree t;
    std::string binary;
    for (int i = 0; i < 20000; ++i) binary += static_cast<char>((i * 37) % 128);
    const std::pair<const char*, std::string> cases[] = {
        {"replacement.md", "# \xEF\xBF\xBD title\n\ntext \xEF\xBF\xBD [\xEF\xBF\xBD](\xEF\xBF\xBD.md)\n"},
        {"nul.md", std::string("# a\0b\n\n[x\0](y\0.md)\n", 20)},
        {"cr_only.md", "# One\r\rtext [a](b.md)\r## Two\r"},
        {"long_line.md", std::string(1000000, 'a') + " [x](y.md)\n"},
        {"quotes.md", std::string(100000, '>') + " deep\n"},
        {"lists.md", std::string(200000, '-') + "\n" + [] {
             std::string s;
             for (int i = 0; i < 50000; ++i) s += "- ";
             return s + "x\n";
         }()},
        {"binary.md", binary},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const RunResult r = run_zarnu({"metrics", t.file(name, text).string()});
        EXPECT_EQ(r.status, 0) << r.err;
        const auto report = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(report.is_discarded());
        EXPECT_EQ(report["metrics"].size(), 51u);
    }
    // Bytes that are not UTF-8 are refused when the file is read, with a
    // clear message and no report.
    const RunResult invalid = run_zarnu({"metrics", t.file("invalid.md", "ok \xFF\xFE text\n").string()});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.out, "");
    EXPECT_NE(invalid.err.find("stream did not contain valid UTF-8"), std::string::npos) << invalid.err;
}

TEST(MarkdownCli, TopOffendersRanksDocuments) {
    zarnu_test::RunOptions options;
    options.cwd = kFixtures;
    const RunResult r = run_zarnu({"top-offenders", "-M", "markdown.links.broken", "-M",
                                   "markdown.maintainability.documentation_maintainability_index", "-O", "json",
                                   "markdown_docs"},
                                  options);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto ranked = nlohmann::json::parse(r.out);
    ASSERT_TRUE(ranked.is_array());
    ASSERT_FALSE(ranked.empty());
    // The documents with broken links lead; the tour has one.
    double previous = 1e9;
    for (const auto& entry : ranked) {
        const double broken = entry["metrics"][0]["value"].get<double>();
        EXPECT_LE(broken, previous);
        previous = broken;
    }
    EXPECT_GE(ranked[0]["metrics"][0]["value"].get<double>(), 1.0);
}

}  // namespace
