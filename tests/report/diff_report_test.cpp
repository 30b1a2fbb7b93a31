// The metrics comment and JSON document of `zarnu diff`, and the escaping of
// repository text in posted Markdown.
#include "report/diff_report.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "report/markdown_text.hpp"

namespace {

namespace diff = zarnu_report::diff;
namespace text = zarnu_report::markdown_text;
using zarnu_core::FileDiff;
using zarnu_core::MetricDiff;
using zarnu_core::MetricSelector;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

MetricDiff metric(std::string name, double current, double baseline, bool higher_is_better = false) {
    MetricDiff d;
    d.name = name;
    d.label = name;
    d.current = current;
    d.baseline = baseline;
    d.delta = current - baseline;
    d.higher_is_better = higher_is_better;
    return d;
}

TEST(DiffReport, NumberText) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {7.0, "7"},       {7.25, "7.25"}, {2.5, "2.50"},     {0.125, "0.12"}, {0.375, "0.38"},   {-0.5, "-0.50"},
        {-0.0, "0"},      {1e300, "9223372036854775807"},    {kInf, "9223372036854775807"},
        {-kInf, "-9223372036854775808"},  {kNaN, "NaN"},     {1e15 + 0.5, "1000000000000000.50"},
    };
    for (const Case& c : cases) EXPECT_EQ(diff::number_text(c.value), c.text) << c.value;
}

TEST(DiffReport, MarkersFollowThePolarity) {
    struct Case {
        double delta;
        bool higher_is_better;
        const char* marker;
    };
    const Case cases[] = {
        {0.0, false, "⚪"}, {0.0, true, "⚪"},  {2.0, false, "🔴"}, {2.0, true, "🟢"},
        {-2.0, false, "🟢"}, {-2.0, true, "🔴"}, {kNaN, false, "🟢"}, {kNaN, true, "🔴"},
    };
    for (const Case& c : cases) {
        MetricDiff d;
        d.delta = c.delta;
        d.higher_is_better = c.higher_is_better;
        EXPECT_EQ(diff::marker(d), c.marker) << c.delta << " " << c.higher_is_better;
    }
}

TEST(DiffReport, CommentWithoutRows) {
    EXPECT_EQ(diff::render_metrics_comment({}, {{"cyclomatic", "Cyclomatic", false}}, "main", "main", "HEAD"),
              "<!-- zarnu-metrics -->\n"
              "## [Zarnu](https://github.com/zarnu/zarnu) Summary (`main`..`HEAD`)\n"
              "\n"
              "No metric changes detected.\n");
}

TEST(DiffReport, CellsShowNewDeletedUnchangedAndChangedValues) {
    const std::vector<MetricSelector> columns = {
        {"cyclomatic", "Cyclomatic", false}, {"mi.sei", "MI (SEI)", true}, {"sql.loc.code", "sql.loc.code", false}};
    FileDiff changed{"src/a.c", {metric("cyclomatic", 12, 10), metric("mi.sei", 7.25, 7.25, true)}, false, false};
    FileDiff added{"b.py", {metric("cyclomatic", 3, 0), metric("mi.sei", 80, 0, true)}, true, false};
    for (auto& d : added.metrics) d.is_new = true;
    FileDiff deleted{"c.go", {metric("cyclomatic", 0, 10), metric("mi.sei", 0, 10, true)}, false, true};
    for (auto& d : deleted.metrics) d.is_deleted = true;
    FileDiff zero{"d.go", {metric("cyclomatic", 0, 0)}, false, true};
    zero.metrics[0].is_deleted = true;
    FileDiff query{"q.sql", {metric("sql.loc.code", 4, 2)}, false, false};

    EXPECT_EQ(diff::render_metrics_comment({changed, added, deleted, zero, query}, columns, "main", "main", "HEAD"),
              "<!-- zarnu-metrics -->\n"
              "## [Zarnu](https://github.com/zarnu/zarnu) Summary (`main`..`HEAD`)\n"
              "\n"
              "| File | Cyclomatic | MI (SEI) | sql.loc.code |\n"
              "|---|---:|---:|---:|\n"
              "| src/a.c | 12 (main: 10) 🔴 | 7.25 ⚪ | – |\n"
              "| b.py | 3 🆕 | 80 🆕 | – |\n"
              "| c.go | 0 (was: 10) 🟢 | 0 (was: 10) 🔴 | – |\n"
              "| d.go | 0 (was: 0) ⚪ | – | – |\n"
              "| q.sql | – | – | 4 (main: 2) 🔴 |\n");
}

TEST(DiffReport, RepositoryTextIsEscapedAndOrdinaryNamesStayAsTheyAre) {
    struct Case {
        const char* raw;
        const char* inline_text;
        const char* span;
    };
    const Case cases[] = {
        {"src/a_b-c.d.py", "src/a_b-c.d.py", "`src/a_b-c.d.py`"},
        {"feature/x", "feature/x", "`feature/x`"},
        {"a|b", "a\\|b", "`a|b`"},
        {"a`b", "a\\`b", "`` a`b ``"},
        {"``x`", "\\`\\`x\\`", "``` ``x` ```"},
        {"<img src=x>", "\\<img src=x>", "`<img src=x>`"},
        {"[t](http://e)", "\\[t\\](http:&#8203;//e)", "`[t](http://e)`"},
        {"![i](x.png)", "!\\[i\\](x.png)", "`![i](x.png)`"},
        {"@team", "@&#8203;team", "`@team`"},
        {"a@b.example", "a@&#8203;b.example", "`a@b.example`"},
        {"www.e.example/a.c", "www&#8203;.e.example/a.c", "`www.e.example/a.c`"},
        {"src/WWW.e.example", "src/WWW&#8203;.e.example", "`src/WWW.e.example`"},
        {"wwwx.c", "wwwx.c", "`wwwx.c`"},
        {"ftp://e/x", "ftp:&#8203;//e/x", "`ftp://e/x`"},
        {"v2:x/a.c", "v2:x/a.c", "`v2:x/a.c`"},
        {"fix#12", "fix#&#8203;12", "`fix#12`"},
        {"c#/a.cs", "c#/a.cs", "`c#/a.cs`"},
        {"pkg/__init__.py", "pkg/\\_\\_init\\_\\_.py", "`pkg/__init__.py`"},
        {"_a/b_.c", "\\_a/b\\_.c", "`_a/b_.c`"},
        {"*a*/~b~/$c$", "\\*a\\*/\\~b\\~/\\$c\\$", "`*a*/~b~/$c$`"},
        {"HEAD~1", "HEAD~1", "`HEAD~1`"},
        {"a*b/c$d.c", "a*b/c$d.c", "`a*b/c$d.c`"},
        // A backslash of the name is doubled before the Markdown escapes,
        // so that no name shows as another's escape.
        {"a\\|b", "a\\\\\\\\\\|b", "`a\\\\|b`"},
        {"caf\\xe9", "caf\\\\\\\\xe9", "`caf\\\\xe9`"},
        {"one\\ntwo", "one\\\\\\\\ntwo", "`one\\\\ntwo`"},
        {"&#64;x", "\\&#&#8203;64;x", "`&#64;x`"},
        // Line breaks and bytes that are not UTF-8 escaped as in log
        // records, so that names differing only there stay apart.
        {"one\ntwo\r", "one\\\\ntwo\\\\r", "`one\\ntwo\\r`"},
        {"a b", "a b", "`a b`"},
        {"caf\xe9", "caf\\\\xE9", "`caf\\xE9`"},
        {"caf\xe8", "caf\\\\xE8", "`caf\\xE8`"},
        // A terminal's control sequences: escaped as in log records.
        {"e\x1b]0;t\x07\x1b[2Jz", "e\\\\u{1b}\\]0;t\\\\u{7}\\\\u{1b}\\[2Jz", "`e\\u{1b}]0;t\\u{7}\\u{1b}[2Jz`"},
        {"tab\there", "tab\\\\there", "`tab\\there`"},
        // Issue references, a CI runner's command, and marks that show the
        // name reordered or broken over lines.
        {"fix-GH-1.c", "fix-GH&#8203;-1.c", "`fix-GH-1.c`"},
        {"gh-22/a.c", "gh&#8203;-22/a.c", "`gh-22/a.c`"},
        {"HIGH-1.c", "HIGH-1.c", "`HIGH-1.c`"},
        {"GH-x.c", "GH-x.c", "`GH-x.c`"},
        {"docs/##[warning]doc.md", "docs/#\\\\u{23}\\[warning\\]doc.md", "`docs/#\\u{23}[warning]doc.md`"},
        {"evil\xE2\x80\xAEgpj.c", "evil\\\\u{202e}gpj.c", "`evil\\u{202e}gpj.c`"},
        {"a\xE2\x80\xA8" "b.c", "a\\\\u{2028}b.c", "`a\\u{2028}b.c`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::escape_inline(c.raw), c.inline_text) << c.raw;
        EXPECT_EQ(text::code_span(c.raw), c.span) << c.raw;
    }
}

TEST(DiffReport, BoldTableCodeAndLinkTargetForms) {
    struct Case {
        const char* raw;
        const char* bold;
        const char* table_span;
        const char* target;
    };
    const Case cases[] = {
        {"docs/my_file-1.2~x.md", "**docs/my_file-1.2~x.md**", "`docs/my_file-1.2~x.md`", "docs/my_file-1.2~x.md"},
        {"*a.md", "**\\*a.md**", "`*a.md`", "%2Aa.md"},
        {"a|b c.md", "**a\\|b c.md**", "`a\\|b c.md`", "a%7Cb%20c.md"},
        {"x](y)`z", "**x\\](y)\\`z**", "`` x](y)`z ``", "x%5D%28y%29%60z"},
        {"caf\xe9\n.md", "**caf\\\\xE9\\\\n.md**", "`caf\\xE9\\n.md`", "caf%E9%0A.md"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::strong(c.raw), c.bold) << c.raw;
        EXPECT_EQ(text::table_code_span(c.raw), c.table_span) << c.raw;
        EXPECT_EQ(text::percent_encode_path(c.raw), c.target) << c.raw;
    }
}

TEST(DiffReport, JsonDocumentKeepsItsKeyOrderAndWritesAnyPath) {
    FileDiff row{"a.c", {metric("cyclomatic", kNaN, 2), metric("mi.sei", 1, 0, true)}, true, false};
    EXPECT_EQ(diff::render_diff_json(diff::diff_json_document({row})),
              R"({
  "source_code": [
    {
      "path": "a.c",
      "metrics": [
        {
          "name": "cyclomatic",
          "label": "cyclomatic",
          "current": null,
          "baseline": 2.0,
          "delta": null,
          "polarity": "lower-is-better",
          "is_new": false,
          "is_deleted": false
        },
        {
          "name": "mi.sei",
          "label": "mi.sei",
          "current": 1.0,
          "baseline": 0.0,
          "delta": 1.0,
          "polarity": "higher-is-better",
          "is_new": false,
          "is_deleted": false
        }
      ],
      "is_new": true,
      "is_deleted": false
    }
  ]
}
)");
    EXPECT_EQ(diff::render_diff_json(diff::diff_json_document({})), "{\n  \"source_code\": []\n}\n");
    // A name that is not UTF-8 is written with its bytes escaped, not
    // refused: two such names stay apart.
    EXPECT_EQ(diff::render_diff_json(diff::diff_json_document({FileDiff{"x\xff.c", {}, false, false}})),
              "{\n  \"source_code\": [\n    {\n      \"path\": \"x\\\\xFF.c\",\n      \"metrics\": [],\n"
              "      \"is_new\": false,\n      \"is_deleted\": false\n    }\n  ]\n}\n");
}

// A side that could not be analysed has no value: no number that could
// read as an improvement, and no marker.
TEST(DiffReport, SidesNotAnalysedShowNoValueAndNoMarker) {
    struct Case {
        const char* what;
        bool is_new, is_deleted, baseline_failed, current_failed;
        double current, baseline;
        const char* cell;
    };
    const Case cases[] = {
        {"current", false, false, false, true, 0, 3, "not analysed (main~1: 3)"},
        {"baseline", false, false, true, false, 5, 0, "5 (main~1: not analysed)"},
        {"both", false, false, true, true, 0, 0, "not analysed"},
        {"new", true, false, false, true, 0, 0, "not analysed 🆕"},
        {"deleted", false, true, true, false, 0, 0, "deleted (was: not analysed)"},
        {"neither", false, false, false, false, 0, 3, "0 (main~1: 3) 🟢"},
    };
    const std::vector<MetricSelector> columns = {{"cyclomatic", "Cyclomatic", false}};
    for (const Case& c : cases) {
        FileDiff row{"a.c", {metric("cyclomatic", c.current, c.baseline)}, c.is_new, c.is_deleted, c.baseline_failed,
                     c.current_failed};
        MetricDiff& d = row.metrics[0];
        d.is_new = c.is_new;
        d.is_deleted = c.is_deleted;
        d.baseline_failed = c.baseline_failed;
        d.current_failed = c.current_failed;
        const std::string comment = diff::render_metrics_comment({row}, columns, "main~1", "main~1", "HEAD");
        EXPECT_TRUE(comment.ends_with(std::string("| a.c | ") + c.cell + " |\n")) << c.what << "\n" << comment;

        const std::string json = diff::render_diff_json(diff::diff_json_document({row}));
        const bool failed = c.baseline_failed || c.current_failed;
        EXPECT_EQ(json.find("\"current\": null") != std::string::npos, c.current_failed) << c.what << json;
        EXPECT_EQ(json.find("\"baseline\": null") != std::string::npos, c.baseline_failed) << c.what << json;
        EXPECT_EQ(json.find("\"delta\": null") != std::string::npos, failed) << c.what << json;
        const std::string sides = std::string(c.baseline_failed ? "\n        \"baseline\"" : "") +
                                  (c.baseline_failed && c.current_failed ? "," : "") +
                                  (c.current_failed ? "\n        \"current\"" : "");
        EXPECT_EQ(json.find("\"not_analysed\": [" + sides + "\n      ]") != std::string::npos, failed)
            << c.what << json;
    }
}

// A value measured from a parse with syntax errors is marked, with a note
// under the table, and its side is listed in the JSON document; the row
// keeps its shape otherwise.
TEST(DiffReport, SidesWithSyntaxErrorsAreMarked) {
    struct Case {
        const char* what;
        bool is_new, is_deleted, baseline_errors, current_errors;
        double current, baseline;
        const char* cell;
        const char* sides;  // the "syntax_errors" list, "" when absent
    };
    const Case cases[] = {
        {"baseline", false, false, true, false, 3, 2, "3 (main: 2 ¹) 🔴", "[\"baseline\"]"},
        {"current", false, false, false, true, 3, 2, "3 ¹ (main: 2) 🔴", "[\"current\"]"},
        {"both", false, false, true, true, 3, 2, "3 ¹ (main: 2 ¹) 🔴", "[\"baseline\",\"current\"]"},
        // Equal values: the baseline is still shown, marked.
        {"baseline, unchanged", false, false, true, false, 2, 2, "2 (main: 2 ¹) ⚪", "[\"baseline\"]"},
        {"current, unchanged", false, false, false, true, 2, 2, "2 ¹ ⚪", "[\"current\"]"},
        {"new", true, false, false, true, 4, 0, "4 ¹ 🆕", "[\"current\"]"},
        {"deleted", false, true, true, false, 0, 4, "0 (was: 4 ¹) 🟢", "[\"baseline\"]"},
        {"neither", false, false, false, false, 3, 2, "3 (main: 2) 🔴", ""},
    };
    const std::vector<MetricSelector> columns = {{"cyclomatic", "Cyclomatic", false}};
    for (const Case& c : cases) {
        FileDiff row{"a.py", {metric("cyclomatic", c.current, c.baseline)}, c.is_new, c.is_deleted};
        row.baseline_syntax_errors = c.baseline_errors;
        row.current_syntax_errors = c.current_errors;
        MetricDiff& d = row.metrics[0];
        d.is_new = c.is_new;
        d.is_deleted = c.is_deleted;
        d.baseline_syntax_errors = c.baseline_errors;
        d.current_syntax_errors = c.current_errors;
        const std::string comment = diff::render_metrics_comment({row}, columns, "main", "main", "HEAD");
        const std::string note = c.baseline_errors || c.current_errors
                                     ? "\n> ¹ Measured from a parse with syntax errors.\n"
                                     : "";
        EXPECT_TRUE(comment.ends_with(std::string("| a.py | ") + c.cell + " |\n" + note)) << c.what << "\n"
                                                                                             << comment;

        std::string json = diff::render_diff_json(diff::diff_json_document({row}));
        std::erase_if(json, [](char ch) { return ch == ' ' || ch == '\n'; });
        const std::string listed = std::string("\"syntax_errors\":") + c.sides;
        EXPECT_EQ(json.find("\"syntax_errors\"") != std::string::npos, *c.sides != '\0') << c.what << json;
        if (*c.sides != '\0') {
            EXPECT_NE(json.find(listed + "}"), std::string::npos) << c.what << json;
        }
    }
}

}  // namespace
