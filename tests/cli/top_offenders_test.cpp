// End-to-end runs of `zarnu top-offenders` on a copy of a small fixture tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/generated_source.hpp"
#include "support/run_zarnu.hpp"
#include "support/test_paths.hpp"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

#ifdef ZARNU_HAS_EXE

using zarnu_test::RunResult;

// Runs `zarnu top-offenders` in `cwd` with ZARNU_LOG set to `log_filter`
// (unset when empty).
RunResult run_top(const std::vector<std::string>& args, const fs::path& cwd, const std::string& log_filter = "") {
    zarnu_test::RunOptions options;
    options.cwd = cwd;
    options.env.push_back("ZARNU_LOG_STYLE=never");
    if (!log_filter.empty()) options.env.push_back("ZARNU_LOG=" + log_filter);
    std::vector<std::string> words = {"top-offenders"};
    words.insert(words.end(), args.begin(), args.end());
    return zarnu_test::run_zarnu(words, options);
}

struct Row {
    std::string path;
    std::vector<double> values;  // empty for a file not measured
    bool measured = true;
};

// The data rows of a Markdown table; checks the fixed lines before them.
std::vector<Row> parse_table(const std::string& text, const std::string& heading, const std::string& header) {
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, heading);
    std::getline(in, line);
    EXPECT_EQ(line, "");
    std::getline(in, line);
    EXPECT_EQ(line, header);
    std::getline(in, line);
    EXPECT_THAT(line, StartsWith("|---|---:|"));
    // The rows end at the end of the text or at the empty line before a note.
    while (std::getline(in, line) && !line.empty()) {
        // "| path | v1 | v2 |"
        Row row;
        std::vector<std::string> cells;
        std::size_t at = 1;
        while (at < line.size()) {
            std::size_t bar = line.find(" |", at);
            if (bar == std::string::npos) break;
            cells.push_back(line.substr(at + 1, bar - at - 1));
            at = bar + 2;
        }
        if (cells.empty()) {
            ADD_FAILURE() << "not a table row: " << line;
            continue;
        }
        row.path = cells[0];
        for (std::size_t i = 1; i < cells.size(); ++i) {
            if (cells[i] == "not measured") {
                row.measured = false;
            } else {
                row.values.push_back(std::stod(cells[i]));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::set<std::string> paths_of(const std::vector<Row>& rows) {
    std::set<std::string> out;
    for (const auto& r : rows) out.insert(r.path);
    return out;
}

// The records of standard error without their timestamps.
std::vector<std::string> records_of(const std::string& err) {
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

class TopOffendersCommand : public testing::Test {
protected:
    void SetUp() override {
        const fs::path fixture = zarnu_test::env_path("ZARNU_TOP_OFFENDERS_TREE");
        work_ = fs::temp_directory_path() / ("zarnu_top_e2e_" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
        fs::copy(fixture, work_ / "tree", fs::copy_options::recursive);
        // Links are made here: a link to a file is analysed, a link to a
        // directory is not entered.
        fs::create_symlink("complex.c", work_ / "tree/src/link_to_complex.c");
        fs::create_directory_symlink("src", work_ / "tree/linked_dir");
    }
    void TearDown() override { fs::remove_all(work_); }

    // Every row a source file of the tree may give, by front-end.
    static bool allowed(const std::string& relative) {
        static const std::set<std::string> kAllowed = {
            "src/complex.c",  "src/simple.c",       "src/twin_a.c",  "src/twin_b.c",   "src/util.h",
            "lib/server.go",  "scripts/tool.py",    "docs/README.md", "src/link_to_complex.c",
            "scripts/deploy.ps1",
        };
        return kAllowed.count(relative) > 0;
    }

    fs::path work_;
};

TEST_F(TopOffendersCommand, RanksByMetricsInOrderAndSkipsHiddenEntries) {
    auto r = run_top({"--metric", "cyclomatic", "--metric", "-loc.lloc", "--max-results", "100", "tree"}, work_);
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = parse_table(r.out, "## Top Offenders (by cyclomatic, loc.lloc)", "| File | Cyclomatic | LLOC |");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_THAT(rows[i].path, StartsWith("tree/"));
        EXPECT_TRUE(allowed(rows[i].path.substr(5))) << rows[i].path;
        ASSERT_EQ(rows[i].values.size(), 2u);
        if (i == 0) continue;
        // Worst first: cyclomatic descending, then LLOC descending, then path.
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        bool ordered = a.values[0] > b.values[0] || (a.values[0] == b.values[0] && a.values[1] > b.values[1]) ||
                       (a.values == b.values && a.path < b.path);
        EXPECT_TRUE(ordered) << a.path << " before " << b.path;
    }
    auto paths = paths_of(rows);
    for (const char* p : {"tree/src/complex.c", "tree/src/simple.c", "tree/src/twin_a.c", "tree/src/twin_b.c",
                          "tree/src/util.h", "tree/src/link_to_complex.c"}) {
        EXPECT_TRUE(paths.count(p)) << p;
    }
    // The most complex visible file leads; the link to it ties and follows.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].path, "tree/src/complex.c");
    EXPECT_EQ(rows[1].path, "tree/src/link_to_complex.c");
}

TEST_F(TopOffendersCommand, JsonWithHigherIsBetterAndALimit) {
    auto all = run_top({"-M", "+cyclomatic", "--max-results", "100", "tree"}, work_);
    ASSERT_EQ(all.status, 0) << all.err;
    auto r = run_top({"-M", "+cyclomatic", "-O", "json", "--max-results", "1", "tree"}, work_);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    auto doc = nlohmann::ordered_json::parse(r.out);
    ASSERT_TRUE(doc.is_array());
    if (all.out == "## Top Offenders\n\nNo matching files found.\n") {
        EXPECT_TRUE(doc.empty());
        return;
    }
    auto rows = parse_table(all.out, "## Top Offenders (by cyclomatic)", "| File | Cyclomatic |");
    ASSERT_EQ(doc.size(), 1u);
    // The least complex file first; the same file the table ranks first.
    for (const auto& row : rows) EXPECT_LE(rows[0].values[0], row.values[0]);
    const auto& rec = doc[0];
    std::vector<std::string> keys;
    for (const auto& [k, v] : rec.items()) keys.push_back(k);
    EXPECT_THAT(keys, testing::ElementsAre("path", "metrics"));
    EXPECT_EQ(rec["path"], rows[0].path);
    ASSERT_EQ(rec["metrics"].size(), 1u);
    const auto& metric = rec["metrics"][0];
    keys.clear();
    for (const auto& [k, v] : metric.items()) keys.push_back(k);
    EXPECT_THAT(keys, testing::ElementsAre("name", "label", "value"));
    EXPECT_EQ(metric["name"], "cyclomatic");
    EXPECT_EQ(metric["label"], "Cyclomatic");
    EXPECT_TRUE(metric["value"].is_number_float());
    EXPECT_EQ(metric["value"].get<double>(), rows[0].values[0]);
    EXPECT_EQ(rows.front().path.find("tree/src/complex.c"), std::string::npos);
}

TEST_F(TopOffendersCommand, ZeroResults) {
    auto md = run_top({"-M", "cyclomatic", "--max-results", "0", "tree"}, work_);
    EXPECT_EQ(md.status, 0) << md.err;
    EXPECT_EQ(md.out, "## Top Offenders\n\nNo matching files found.\n");
    auto js = run_top({"-M", "cyclomatic", "--max-results", "0", "-O", "json", "tree"}, work_);
    EXPECT_EQ(js.status, 0) << js.err;
    EXPECT_EQ(js.out, "[]\n");
}

// A FIFO named on the command line is not read, and a record says so
// with the default filter; the run goes on and its status stays 0. A file
// whose name is not UTF-8 is ranked, its bytes escaped in both formats.
TEST_F(TopOffendersCommand, NamedFifoIsReportedAndOddNamesAreRanked) {
    const fs::path odd = work_ / "odd";
    fs::create_directories(odd);
    ASSERT_EQ(::mkfifo((odd / "pipe.py").c_str(), 0600), 0);
    auto fifo = run_top({"-M", "cyclomatic", "odd/pipe.py"}, work_);
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_EQ(fifo.out, "## Top Offenders\n\nNo matching files found.\n");
    EXPECT_THAT(fifo.err, HasSubstr("ERROR zarnu_engine::concurrent_files] Not a regular file, not read: \"odd/pipe.py\"\n"));
    fs::remove(odd / "pipe.py");

    std::ofstream(odd / "c\xe9.py") << "def f(a):\n    return a\n";
    std::ofstream(odd / "c\xe8.py") << "def f(a):\n    if a:\n        return 1\n    return a\n";
    auto md = run_top({"-M", "cyclomatic", "odd"}, work_);
    EXPECT_EQ(md.status, 0) << md.err;
    EXPECT_EQ(md.err, "");
    EXPECT_THAT(md.out, HasSubstr("| odd/c\\\\xE8.py | 3 |\n| odd/c\\\\xE9.py | 2 |\n"));
    auto js = run_top({"-M", "cyclomatic", "-O", "json", "odd"}, work_);
    EXPECT_EQ(js.status, 0) << js.err;
    auto doc = nlohmann::json::parse(js.out);
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0]["path"], "odd/c\\xE8.py");
    EXPECT_EQ(doc[1]["path"], "odd/c\\xE9.py");
    fs::remove_all(odd);
}

TEST_F(TopOffendersCommand, RefusalsEndWithStatusOne) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {{"-M", "bogus", "tree"},
         {"zarnu_engine::metric_selector] Unknown metric 'bogus', skipping.",
          "zarnu_engine::top_offenders] No valid metrics selected. See `zarnu top-offenders --help`."}},
        {{"-M", "cyclomatic", "-l", "klingon", "tree"},
         {"zarnu_engine::top_offenders] Unknown language type 'klingon'."}},
    };
    for (const auto& c : cases) {
        auto r = run_top(c.args, work_, "warn");
        EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
        EXPECT_EQ(r.out, "");
        for (const auto& m : c.messages) EXPECT_THAT(r.err, HasSubstr(m));
    }
    // The error shows with the default filter too, and only the error.
    for (const auto& c : cases) {
        auto quiet = run_top(c.args, work_);
        EXPECT_EQ(quiet.status, 1) << testing::PrintToString(c.args);
        EXPECT_EQ(records_of(quiet.err), std::vector<std::string>{"ERROR " + c.messages.back()});
    }

    // A report that cannot be written is a failure, in either format, with
    // the status of a report not written.
    for (const char* format : {"markdown", "json"}) {
        zarnu_test::RunOptions full;
        full.cwd = work_;
        full.stdout_path = "/dev/full";
        auto r = zarnu_test::run_zarnu({"top-offenders", "-M", "cyclomatic", "-O", format, "tree"}, full);
        EXPECT_EQ(r.status, 3) << format;
        EXPECT_THAT(r.err, HasSubstr("zarnu_engine::top_offenders] failed to write to stdout")) << format;
    }
}

// Threads the system refuses cost the run their share of the work, never
// its ranking: with none at all (their default stack, set from the stack
// limit, is larger than the address space allows) the calling thread walks
// and measures; with more jobs than the address space has room for, the run
// goes on with the threads that started.
TEST_F(TopOffendersCommand, ThreadsThatCannotStartLeaveTheRankingWhole) {
    if (zarnu_test::kAddressSanitizer) GTEST_SKIP() << "no room for the sanitizer under an address-space limit";
    const auto whole = run_top({"-M", "cyclomatic", "--max-results", "100", "tree"}, work_);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_THAT(whole.out, HasSubstr("tree/src/complex.c"));
    zarnu_test::RunOptions options;
    options.cwd = work_;
    options.env.push_back("ZARNU_LOG_STYLE=never");
    options.exe = "/bin/sh";
    for (const char* limits : {"ulimit -s 3000000 && ulimit -v 2000000", "ulimit -v 400000"}) {
        auto r = zarnu_test::run_zarnu({"-c", std::string(limits) + " && exec \"$0\" \"$@\"",
                                        zarnu_test::env_path("ZARNU_EXE"), "top-offenders", "-M", "cyclomatic",
                                        "--max-results", "100", "-j", "500", "tree"},
                                       options);
        EXPECT_EQ(r.status, 0) << limits << ": " << r.err;
        EXPECT_EQ(r.out, whole.out) << limits;
        EXPECT_EQ(r.err, "") << limits;
    }
}

TEST_F(TopOffendersCommand, UsageErrorsEndWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"tree"}, "required arguments were not provided"},
        {{"-M", "cyclomatic"}, "<PATHS>"},
        {{"-M", "cyclomatic", "--max-results", "100", "-O", "json", "-j", "2"}, "<PATHS>"},
        {{"-M", "cyclomatic", "--max-results", "-1", "tree"}, "--max-results"},
        {{"-M", "cyclomatic", "--max-results=-1", "tree"}, "invalid value '-1'"},
        {{"-M", "cyclomatic", "--max-results", "1.5", "tree"}, "invalid value '1.5'"},
        {{"-M", "cyclomatic", "--num-jobs", "99999999999999999999", "tree"}, "invalid value '99999999999999999999'"},
        {{"-M", "cyclomatic", "-O", "JSON", "tree"}, "[possible values: markdown, json]"},
        {{"-M", "cyclomatic", "tree", "-I"}, "--include <INCLUDE>"},
    };
    for (const auto& c : cases) {
        auto r = run_top(c.args, work_);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(c.args);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr(c.message)) << testing::PrintToString(c.args);
    }

    // One --metric value is one selector text, comma included; a signed
    // selector may follow the option as its own word, and "+" is accepted
    // before a number.
    auto comma = run_top({"-M", "cyclomatic,cognitive", "tree"}, work_, "warn");
    EXPECT_EQ(comma.status, 1);
    EXPECT_THAT(comma.err, HasSubstr("Unknown metric 'cyclomatic,cognitive', skipping."));
    auto signed_value = run_top({"-M", "-cognitive", "--max-results", "+0", "tree"}, work_);
    EXPECT_EQ(signed_value.status, 0) << signed_value.err;
    EXPECT_EQ(signed_value.out, "## Top Offenders\n\nNo matching files found.\n");
}

TEST_F(TopOffendersCommand, MissingPathWarnsAndGoesOn) {
    auto base = run_top({"-M", "cyclomatic", "--max-results", "100", "tree"}, work_);
    auto r = run_top({"-M", "cyclomatic", "--max-results", "100", "no_such_dir", "tree"}, work_, "warn");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("zarnu_engine::concurrent_files] File doesn't exist: \"no_such_dir\""));
    EXPECT_EQ(r.out, base.out);
}

// The Java and Kotlin parsers' report lines of files with syntax errors are
// warning records that name their file: nothing on standard error with the
// log off, one record per line with warnings on.
TEST_F(TopOffendersCommand, ParserReportsAreLogRecordsNamingTheirFile) {
    const fs::path broken = work_ / "broken";
    fs::create_directories(broken);
    std::ofstream(broken / "A.java") << "class A {\n  int x = 1;\n";
    std::ofstream(broken / "b.kt") << "class B {\n  val x = 1\n";
    const std::vector<std::string> args = {"-M", "cyclomatic", "-j", "2", "broken"};
    const auto off = run_top(args, work_, "off");
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.err, "");
    const auto warn = run_top(args, work_, "warn");
    EXPECT_EQ(warn.status, 0);
    EXPECT_EQ(warn.out, off.out);
    // Each file's lines in their order, the files in path order, each
    // followed by the warning that it was measured with a syntax error (the
    // Kotlin file is parsed as a script too, which reports more; only the
    // parse used writes).
    EXPECT_EQ(records_of(warn.err),
              (std::vector<std::string>{
                  "WARN  zarnu_languages::antlr] broken/A.java: line 3:0 missing '}' at '<EOF>'",
                  "WARN  zarnu_engine::top_offenders] `broken/A.java` is measured with 1 syntax error, the first: "
                  "ANTLR error node at line 3",
                  "WARN  zarnu_languages::antlr] broken/b.kt: line 3:0 missing '}' at '<EOF>'",
                  "WARN  zarnu_engine::top_offenders] `broken/b.kt` is measured with 1 syntax error, the first: "
                  "ANTLR error node at line 3",
              }));
}

// A file whose parse failed (Kotlin or SQL nested past the depth limit) or was
// stopped at its step limit (Python f-strings that never close, line after
// line), and one that cannot be read as text, rank after the measured
// files without values, each with an error record that shows with no
// filter set, in path order; a syntax error leaves a file measured, with a
// warning. The status stays 0. A Java file that begins with a byte-order
// mark parses like any other.
TEST_F(TopOffendersCommand, FilesNotMeasuredShowNoValues) {
    const fs::path mixed = work_ / "mixed";
    fs::create_directories(mixed);
    std::ofstream(mixed / "Deep.kt") << "val x = " + std::string(200, '(') + "1" + std::string(200, ')') + "\n";
    std::ofstream(mixed / "Marked.java") << "\xEF\xBB\xBF" "class A { void f(boolean a) { if (a) { g(); } } }\n";
    std::ofstream(mixed / "latin1.c", std::ios::binary) << "/* caf\xE9 */ int f(int a) { return a ? 1 : 0; }\n";
    std::ofstream(mixed / "broken.rs") << "fn f(a: bool) { if a { g(); } }\nfn h( {\n";
    std::ofstream(mixed / "nested.sql") << "SELECT " + std::string(1001, '(') + "1" + std::string(1001, ')') + ";\n";
    {
        std::ofstream stopped(mixed / "stopped.py");
        for (int i = 0; i < 30'000; ++i) stopped << "f\"{a\n";
    }
    const std::vector<std::string> stop_record = {
        "ERROR zarnu_engine::top_offenders] `mixed/Deep.kt` is not measured: kotlin ANTLR parse failed for both "
        "entry rules: rules nest deeper than 600",
        "ERROR zarnu_engine::top_offenders] `mixed/latin1.c` is not measured: stream did not contain valid UTF-8",
        "ERROR zarnu_engine::top_offenders] `mixed/nested.sql` is not measured: sql-parser failed to parse: nesting "
        "deeper than 1000 levels",
        "ERROR zarnu_engine::top_offenders] `mixed/stopped.py` is not measured: tree-sitter-python failed: the "
        "parse was stopped after 200000 steps",
    };
    std::string markdown;
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const auto md = run_top({"-M", "cyclomatic", "-M", "+mi.sei", "-j", jobs, "mixed"}, work_);
        EXPECT_EQ(md.status, 0);
        EXPECT_EQ(records_of(md.err), stop_record);
        const auto rows = parse_table(md.out, "## Top Offenders (by cyclomatic, mi.sei)", "| File | Cyclomatic | MI (SEI) |");
        std::vector<std::string> order;
        for (const Row& r : rows) order.push_back(r.path + (r.measured ? "" : " -"));
        EXPECT_EQ(order, (std::vector<std::string>{"mixed/Marked.java", "mixed/broken.rs", "mixed/Deep.kt -",
                                                   "mixed/latin1.c -", "mixed/nested.sql -", "mixed/stopped.py -"}))
            << md.out;
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0].values[0], 4);
        EXPECT_EQ(rows[1].values[0], 3);
        EXPECT_THAT(md.out, HasSubstr("| mixed/stopped.py | not measured | not measured |\n"));
        if (!markdown.empty()) {
            EXPECT_EQ(md.out, markdown);
        }
        markdown = md.out;
    }

    const auto js = run_top({"-M", "cyclomatic", "-M", "+mi.sei", "-O", "json", "mixed"}, work_);
    EXPECT_EQ(js.status, 0);
    EXPECT_EQ(records_of(js.err), stop_record);
    const auto doc = nlohmann::json::parse(js.out);
    ASSERT_EQ(doc.size(), 6u);
    for (std::size_t i = 0; i < doc.size(); ++i) {
        SCOPED_TRACE(doc[i]["path"].get<std::string>());
        for (const auto& m : doc[i]["metrics"]) EXPECT_EQ(m["value"].is_null(), i >= 2) << m;
    }
    EXPECT_EQ(doc[5]["path"], "mixed/stopped.py");
    EXPECT_EQ(doc[5]["metrics"][1], (nlohmann::json{{"name", "mi.sei"}, {"label", "MI (SEI)"}, {"value", nullptr}}));

    const auto warn = run_top({"-M", "cyclomatic", "-M", "+mi.sei", "mixed"}, work_, "warn");
    EXPECT_EQ(warn.out, markdown);
    auto expected = stop_record;
    expected.insert(expected.begin() + 1, "WARN  zarnu_engine::top_offenders] `mixed/broken.rs` is measured with "
                                          "1 syntax error, the first: unexpected `fn` at line 2");
    EXPECT_EQ(records_of(warn.err), expected);
}

// A value measured from a parse with syntax errors, or past a SQL segment
// that could not be parsed, carries the mark and note of the diff comment,
// and its JSON record says so; the status stays 0.
TEST_F(TopOffendersCommand, ValuesMeasuredPastErrorsCarryTheMark) {
    const fs::path dir = work_ / "marked";
    fs::create_directories(dir);
    std::ofstream(dir / "broken.rs") << "fn f(a: bool) { if a { g(); } }\nfn h( {\n";
    std::ofstream(dir / "q.sql") << "SELECT a FROM t WHERE b = 1;\nSELEC x FROM;\n";
    std::ofstream(dir / "ok.py") << "def f(a):\n    return a\n";
    const auto md = run_top({"-M", "cyclomatic", "marked"}, work_);
    EXPECT_EQ(md.status, 0) << md.err;
    EXPECT_THAT(md.out, HasSubstr("| marked/broken.rs | 3 ¹ |\n"));
    EXPECT_THAT(md.out, HasSubstr("| marked/q.sql | 0 ¹ |\n"));
    EXPECT_THAT(md.out, HasSubstr("| marked/ok.py | 2 |\n"));
    EXPECT_TRUE(md.out.ends_with("|\n\n> ¹ Measured from a parse with syntax errors.\n")) << md.out;
    const auto js = run_top({"-M", "cyclomatic", "-O", "json", "marked"}, work_);
    EXPECT_EQ(js.status, 0) << js.err;
    std::map<std::string, nlohmann::json> by_path;
    for (const auto& record : nlohmann::json::parse(js.out)) by_path[record["path"]] = record;
    EXPECT_EQ(by_path["marked/broken.rs"]["syntax_errors"], true);
    EXPECT_EQ(by_path["marked/q.sql"]["syntax_errors"], true);
    EXPECT_FALSE(by_path["marked/ok.py"].contains("syntax_errors"));
}

TEST_F(TopOffendersCommand, DotFromInsideTheTree) {
    auto named = run_top({"-M", "cyclomatic", "--max-results", "100", "tree"}, work_);
    auto dot = run_top({"-M", "cyclomatic", "--max-results", "100", "."}, work_ / "tree");
    ASSERT_EQ(dot.status, 0) << dot.err;
    // The same rows, with "./" where the other run has "tree/".
    std::string expected = named.out;
    for (std::size_t at = 0; (at = expected.find("| tree/", at)) != std::string::npos; at += 4) {
        expected.replace(at, 7, "| ./");
    }
    EXPECT_EQ(dot.out, expected);
    EXPECT_THAT(dot.out, HasSubstr("| ./src/complex.c |"));
    EXPECT_THAT(dot.out, testing::Not(HasSubstr(".hidden")));
    EXPECT_THAT(dot.out, testing::Not(HasSubstr(".generated")));
    EXPECT_THAT(dot.out, testing::Not(HasSubstr("dotfile")));
    EXPECT_THAT(dot.out, testing::Not(HasSubstr("linked_dir")));
}

TEST_F(TopOffendersCommand, OutputDoesNotDependOnTheJobCount) {
    std::vector<std::string> common = {"-M", "cognitive", "-M", "+mi.visual_studio", "-M", "loc.lloc", "--max-results",
                                       "100"};
    auto with_jobs = [&](const char* jobs, const char* format) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"-j", jobs, "-O", format, "tree", "tree/src"});
        return run_top(args, work_);
    };
    for (const char* format : {"markdown", "json"}) {
        auto two = with_jobs("2", format);
        ASSERT_EQ(two.status, 0) << two.err;
        for (const char* jobs : {"1", "8", "8", "3"}) {
            auto other = with_jobs(jobs, format);
            EXPECT_EQ(other.status, 0);
            EXPECT_EQ(other.out, two.out) << "-j " << jobs << " " << format;
        }
    }
}

TEST_F(TopOffendersCommand, FiltersAndLanguageOverride) {
    auto r = run_top({"-M", "cyclomatic", "--max-results", "100", "-I", "*.c", "-X", "*/twin_*", "tree"}, work_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, testing::Not(HasSubstr("twin_")));
    EXPECT_THAT(r.out, testing::Not(HasSubstr("util.h")));
    EXPECT_THAT(r.out, testing::Not(HasSubstr(".go")));
    auto rows = parse_table(r.out, "## Top Offenders (by cyclomatic)", "| File | Cyclomatic |");
    EXPECT_EQ(paths_of(rows),
              (std::set<std::string>{"tree/src/complex.c", "tree/src/link_to_complex.c", "tree/src/simple.c"}));

    // With an override, a file of no known extension is analysed too.
    auto txt = run_top({"-M", "cyclomatic", "-l", " C ", "-I", "*.txt", "tree"}, work_);
    ASSERT_EQ(txt.status, 0) << txt.err;
    EXPECT_THAT(txt.out, HasSubstr("| tree/notes.txt |"));
}

TEST_F(TopOffendersCommand, AFileThatRunsOutOfMemoryIsReportedAndTheOthersGoOn) {
    if (zarnu_test::kAddressSanitizer) GTEST_SKIP() << "no room for the sanitizer under an address-space limit";
    // The syntax tree of large.c alone needs about 240 MB, the limit allows
    // 250 with two threads' stacks and heaps.
    fs::create_directories(work_ / "mixed");
    std::ofstream(work_ / "mixed/large.c", std::ios::binary) << zarnu_test::dense_c_functions(4'000'000);
    fs::copy(work_ / "tree/src/simple.c", work_ / "mixed/simple.c");
    zarnu_test::RunOptions options;
    options.cwd = work_;
    options.env.push_back("ZARNU_LOG_STYLE=never");
    const zarnu_test::RunResult r =
        zarnu_test::run_zarnu_in_memory(250'000, {"top-offenders", "-j", "2", "-M", "cyclomatic", "mixed"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("ERROR zarnu_engine::top_offenders] out of memory while analysing `mixed/large.c`"));
    const auto rows = parse_table(r.out, "## Top Offenders (by cyclomatic)", "| File | Cyclomatic |");
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[0].path, "mixed/simple.c");
    EXPECT_TRUE(rows[0].measured);
    EXPECT_EQ(rows[1].path, "mixed/large.c");
    EXPECT_FALSE(rows[1].measured);
}

// Under an address-space limit the allocator keeps all it mapped for the
// large file: the Ruby parser's room for the next file is kept from the
// first parse, so a one-line file after it is still measured.
TEST_F(TopOffendersCommand, ASmallRubyFileAfterALargeOneIsMeasuredUnderALimit) {
    if (zarnu_test::kAddressSanitizer) GTEST_SKIP() << "no room for the sanitizer under an address-space limit";
    fs::create_directories(work_ / "ruby");
    {
        std::ofstream large(work_ / "ruby/large.rb", std::ios::binary);
        for (int i = 0; i < 100'000; ++i) large << "def f(a)\n  a + 1\nend\n";
    }
    std::ofstream(work_ / "ruby/small.rb", std::ios::binary) << "def f(a); a; end\n";
    zarnu_test::RunOptions options;
    options.cwd = work_;
    options.env.push_back("ZARNU_LOG_STYLE=never");
    // One thread: the large file is parsed and walked before the small one.
    const zarnu_test::RunResult r =
        zarnu_test::run_zarnu_in_memory(500'000, {"top-offenders", "-j", "1", "-M", "cyclomatic", "ruby"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, testing::Not(HasSubstr("ruby/small.rb")));
    const auto rows = parse_table(r.out, "## Top Offenders (by cyclomatic)", "| File | Cyclomatic |");
    const auto small = std::find_if(rows.begin(), rows.end(), [](const Row& row) { return row.path == "ruby/small.rb"; });
    ASSERT_NE(small, rows.end()) << r.out;
    EXPECT_EQ(small->values, std::vector<double>{2}) << r.out;
}

#endif  // ZARNU_HAS_EXE

}  // namespace
