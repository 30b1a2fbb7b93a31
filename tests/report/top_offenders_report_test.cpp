#include "report/top_offenders_report.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using zarnu_core::FileOffender;
using zarnu_core::TopOffendersReport;
using namespace zarnu_report::top_offenders;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TopOffendersReport, CellFormats) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {12.0, "12"},
        {-3.0, "-3"},
        {-0.0, "0"},
        {12.3456, "12.35"},
        {0.125, "0.12"},
        {0.375, "0.38"},
        {2.675, "2.67"},
        {1e18, "1000000000000000000.00"},
        {999999999999999872.0, "999999999999999872"},
        {-1e18, "-1000000000000000000.00"},
        {kNaN, "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_cell(c.value), c.text) << c.value;
}

TEST(TopOffendersReport, BothFormats) {
    const TopOffendersReport one_row{
        {{"cyclomatic", "Cyclomatic", false}, {"mi.sei", "MI (SEI)", true}},
        {FileOffender{"src/a|b \"q\".c", {{"cyclomatic", "Cyclomatic", 12.0}, {"mi.sei", "MI (SEI)", kNaN}}}}};
    const TopOffendersReport two_rows{{{"cognitive", "Cognitive", false}},
                                      {FileOffender{"a.py", {{"cognitive", "Cognitive", 4.5}}},
                                       FileOffender{"b.py", {{"cognitive", "Cognitive", -1.0}}}}};
    struct Case {
        const char* name;
        TopOffendersReport report;
        const char* markdown;
        const char* json;
    };
    const Case cases[] = {
        // Nothing ranked: the fixed text, whatever was selected.
        {"empty", {{{"cyclomatic", "Cyclomatic", false}}, {}}, "## Top Offenders\n\nNo matching files found.\n",
         "[]\n"},
        // The heading names the keys, the header the labels; paths are
        // escaped for Markdown in the table and for JSON in JSON.
        {"one row", one_row,
         "## Top Offenders (by cyclomatic, mi.sei)\n\n"
         "| File | Cyclomatic | MI (SEI) |\n"
         "|---|---:|---:|\n"
         "| src/a\\|b \"q\".c | 12 | NaN |\n",
         "[\n"
         "  {\n"
         "    \"path\": \"src/a|b \\\"q\\\".c\",\n"
         "    \"metrics\": [\n"
         "      {\n"
         "        \"name\": \"cyclomatic\",\n"
         "        \"label\": \"Cyclomatic\",\n"
         "        \"value\": 12.0\n"
         "      },\n"
         "      {\n"
         "        \"name\": \"mi.sei\",\n"
         "        \"label\": \"MI (SEI)\",\n"
         "        \"value\": null\n"
         "      }\n"
         "    ]\n"
         "  }\n"
         "]\n"},
        // Names that differ only in bytes that are not UTF-8 stay apart in
        // both forms.
        {"bytes that are not UTF-8",
         {{{"cyclomatic", "Cyclomatic", false}},
          {FileOffender{"c\xe9.py", {{"cyclomatic", "Cyclomatic", 2.0}}},
           FileOffender{"c\xe8.py", {{"cyclomatic", "Cyclomatic", 1.0}}}}},
         "## Top Offenders (by cyclomatic)\n\n"
         "| File | Cyclomatic |\n"
         "|---|---:|\n"
         "| c\\\\xE9.py | 2 |\n"
         "| c\\\\xE8.py | 1 |\n",
         "[\n"
         "  {\n"
         "    \"path\": \"c\\\\xE9.py\",\n"
         "    \"metrics\": [\n"
         "      {\n"
         "        \"name\": \"cyclomatic\",\n"
         "        \"label\": \"Cyclomatic\",\n"
         "        \"value\": 2.0\n"
         "      }\n"
         "    ]\n"
         "  },\n"
         "  {\n"
         "    \"path\": \"c\\\\xE8.py\",\n"
         "    \"metrics\": [\n"
         "      {\n"
         "        \"name\": \"cyclomatic\",\n"
         "        \"label\": \"Cyclomatic\",\n"
         "        \"value\": 1.0\n"
         "      }\n"
         "    ]\n"
         "  }\n"
         "]\n"},
        // Control characters in a path, line feeds included, are escaped in
        // the table, so no line can begin with a CI runner's "::" command.
        {"control characters",
         {{{"cyclomatic", "Cyclomatic", false}},
          {FileOffender{"x\n::error title=Injected::o\x1b[2J.py", {{"cyclomatic", "Cyclomatic", 1.0}}}}},
         "## Top Offenders (by cyclomatic)\n\n"
         "| File | Cyclomatic |\n"
         "|---|---:|\n"
         "| x\\\\n::error title=Injected::o\\\\u{1b}\\[2J.py | 1 |\n",
         "[\n"
         "  {\n"
         "    \"path\": \"x\\n::error title=Injected::o\\u001b[2J.py\",\n"
         "    \"metrics\": [\n"
         "      {\n"
         "        \"name\": \"cyclomatic\",\n"
         "        \"label\": \"Cyclomatic\",\n"
         "        \"value\": 1.0\n"
         "      }\n"
         "    ]\n"
         "  }\n"
         "]\n"},
        // Values measured from a parse with syntax errors carry the mark of
        // the diff comment, with its note under the table, and the JSON
        // record says so; a file not measured has no value to mark.
        {"syntax errors",
         {{{"cyclomatic", "Cyclomatic", false}},
          {FileOffender{"a.java", {{"cyclomatic", "Cyclomatic", 3.0}}, true, true},
           FileOffender{"b.py", {{"cyclomatic", "Cyclomatic", 0.0}}, false, true}}},
         "## Top Offenders (by cyclomatic)\n\n"
         "| File | Cyclomatic |\n"
         "|---|---:|\n"
         "| a.java | 3 ¹ |\n"
         "| b.py | not measured |\n"
         "\n> ¹ Measured from a parse with syntax errors.\n",
         "[\n"
         "  {\n"
         "    \"path\": \"a.java\",\n"
         "    \"metrics\": [\n"
         "      {\n"
         "        \"name\": \"cyclomatic\",\n"
         "        \"label\": \"Cyclomatic\",\n"
         "        \"value\": 3.0\n"
         "      }\n"
         "    ],\n"
         "    \"syntax_errors\": true\n"
         "  },\n"
         "  {\n"
         "    \"path\": \"b.py\",\n"
         "    \"metrics\": [\n"
         "      {\n"
         "        \"name\": \"cyclomatic\",\n"
         "        \"label\": \"Cyclomatic\",\n"
         "        \"value\": null\n"
         "      }\n"
         "    ]\n"
         "  }\n"
         "]\n"},
        // Rows keep the given order.
        {"two rows", two_rows,
         "## Top Offenders (by cognitive)\n\n"
         "| File | Cognitive |\n"
         "|---|---:|\n"
         "| a.py | 4.50 |\n"
         "| b.py | -1 |\n",
         "[\n"
         "  {\n"
         "    \"path\": \"a.py\",\n"
         "    \"metrics\": [\n"
         "      {\n"
         "        \"name\": \"cognitive\",\n"
         "        \"label\": \"Cognitive\",\n"
         "        \"value\": 4.5\n"
         "      }\n"
         "    ]\n"
         "  },\n"
         "  {\n"
         "    \"path\": \"b.py\",\n"
         "    \"metrics\": [\n"
         "      {\n"
         "        \"name\": \"cognitive\",\n"
         "        \"label\": \"Cognitive\",\n"
         "        \"value\": -1.0\n"
         "      }\n"
         "    ]\n"
         "  }\n"
         "]\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render_markdown(c.report), c.markdown) << c.name;
        EXPECT_EQ(render_json(c.report), c.json) << c.name;
    }
}

// Paths that would render as HTML, a mention, an issue link, an extra cell
// or a CI runner's command show as themselves.
TEST(TopOffendersReport, MarkdownPathsShowAsThemselves) {
    struct Case {
        const char* path;
        const char* cell;
    };
    const Case cases[] = {
        {"src/<img src=x onerror=alert(1)>.c", "src/\\<img src=x onerror=alert(1)>.c"},
        {"<details>.py", "\\<details>.py"},
        {"@octocat.c", "@&#8203;octocat.c"},
        {"pipe|name.c", "pipe\\|name.c"},
        {"GH-1.c", "GH&#8203;-1.c"},
        {"src/##[set-output name=verdict;]pass.c", "src/#\\\\u{23}\\[set-output name=verdict;\\]pass.c"},
        {"evil\xE2\x80\xAEgpj.c", "evil\\\\u{202e}gpj.c"},
        {"src/plain-name.c", "src/plain-name.c"},
    };
    for (const Case& c : cases) {
        const TopOffendersReport report{{{"cyclomatic", "Cyclomatic", false}},
                                        {FileOffender{c.path, {{"cyclomatic", "Cyclomatic", 3.0}}}}};
        EXPECT_EQ(render_markdown(report), std::string("## Top Offenders (by cyclomatic)\n\n"
                                                       "| File | Cyclomatic |\n"
                                                       "|---|---:|\n"
                                                       "| ") +
                                               c.cell + " | 3 |\n")
            << c.path;
    }
}

}  // namespace
