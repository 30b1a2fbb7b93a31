#include "engine/top_offenders.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "fake_analyzer.hpp"
#include "log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using zarnu_core::Language;
using zarnu_engine::MetricSelector;
using namespace zarnu_engine::top_offenders;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

FileOffender offender(std::string path, std::vector<double> values) {
    FileOffender f{std::move(path), {}};
    for (double v : values) f.metrics.push_back(CliMetricValue{"m", "M", v});
    return f;
}

std::vector<std::string> paths_of(const std::vector<FileOffender>& list) {
    std::vector<std::string> out;
    for (const auto& f : list) out.push_back(f.path);
    return out;
}

TEST(TopOffenders, TotalOrder) {
    // Each value orders strictly before the next.
    const double ascending[] = {-kNaN, -kInf, -1e300, -1.0, -0.0, 0.0, 5e-324, 1.0, kInf, kNaN};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(total_order_compare(ascending[i], ascending[i + 1]), 0) << i;
        EXPECT_GT(total_order_compare(ascending[i + 1], ascending[i]), 0) << i;
        EXPECT_EQ(total_order_compare(ascending[i], ascending[i]), 0) << i;
    }
}

TEST(TopOffenders, PathOrderIsByComponents) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"a/b", "a/b", 0},
        {"a//b/", "a/b", 0},   // repeated and trailing separators make no component
        {"a/./b", "a/b", 0},   // "." counts only at the start
        {"a/b", "a-b", -1},    // the first components differ: "a" < "a-b"
        {"a/b", "a/b/c", -1},  // prefix first
        {"/z", "./a", -1},     // root before current directory
        {"./z", "../a", -1},   // current before parent
        {"../z", "a", -1},     // parent before names
        {"B", "a", -1},        // byte-wise
        {"\xC3\xA9", "z", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_paths(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(compare_paths(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

// Files without values follow every measured file, by path, whatever the
// polarity; their values play no part.
TEST(TopOffenders, FilesNotMeasuredRankLast) {
    for (bool higher : {false, true}) {
        MetricSelector selector{"cyclomatic", "Cyclomatic", higher};
        FileOffender lost_b = offender("b.c", {0});
        lost_b.measured = false;
        FileOffender lost_a = offender("a.c", {99});
        lost_a.measured = false;
        std::vector<FileOffender> list = {lost_b, offender("y.c", {-5}), lost_a, offender("x.c", {5})};
        rank_offenders(list, {selector});
        EXPECT_THAT(paths_of(list), higher ? testing::ElementsAre("y.c", "x.c", "a.c", "b.c")
                                           : testing::ElementsAre("x.c", "y.c", "a.c", "b.c"));
    }
}

TEST(TopOffenders, RankingWorstFirstThenByPath) {
    MetricSelector lower{"cyclomatic", "Cyclomatic", false};
    MetricSelector higher{"cyclomatic", "Cyclomatic", true};

    std::vector<FileOffender> list = {offender("b.c", {3}), offender("a.c", {3}), offender("c.c", {9}),
                                      offender("d.c", {1})};
    rank_offenders(list, {lower});
    EXPECT_THAT(paths_of(list), testing::ElementsAre("c.c", "a.c", "b.c", "d.c"));
    rank_offenders(list, {higher});
    EXPECT_THAT(paths_of(list), testing::ElementsAre("d.c", "a.c", "b.c", "c.c"));

    // The second selector breaks ties of the first, by its own polarity.
    list = {offender("x", {2, 1}), offender("y", {2, 7}), offender("z", {5, 0})};
    rank_offenders(list, {lower, lower});
    EXPECT_THAT(paths_of(list), testing::ElementsAre("z", "y", "x"));
    rank_offenders(list, {lower, higher});
    EXPECT_THAT(paths_of(list), testing::ElementsAre("z", "x", "y"));

    // NaN ranks first when lower is better; -0.0 orders below +0.0.
    list = {offender("p", {0.0}), offender("q", {kNaN}), offender("r", {-0.0}), offender("s", {kInf})};
    rank_offenders(list, {lower});
    EXPECT_THAT(paths_of(list), testing::ElementsAre("q", "s", "p", "r"));

    // Missing values count as 0; the same path twice keeps its order.
    FileOffender first = offender("same", {1});
    first.metrics[0].name = "first";
    list = {offender("short", {}), first, offender("same", {1}), offender("neg", {-1})};
    rank_offenders(list, {lower});
    EXPECT_THAT(paths_of(list), testing::ElementsAre("same", "same", "short", "neg"));
    EXPECT_EQ(list[0].metrics[0].name, "first");
}

// The worker on real files with a scripted analyzer: the root's
// "cyclomatic.sum" is the file's byte count; a text holding "FAIL" fails,
// one holding "FATAL" gets no tree, one holding "SYNTAX" two syntax errors
// and one holding "REPEAT" one syntax error reported three times.
class Worker : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zarnu_top_worker_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        auto registry = std::make_shared<zarnu_engine::AnalyzerRegistry>();
        registry->register_analyzer(Language::C, zarnu_test::factory(Language::C, [](const auto& source, const auto&) {
                                        if (source.text.find("FAIL") != std::string::npos) {
                                            return zarnu_core::AnalysisResult(zarnu_core::make_err(
                                                zarnu_core::AnalysisError::io("scripted failure")));
                                        }
                                        auto a = zarnu_test::make_analysis(Language::C);
                                        if (source.text.find("FATAL") != std::string::npos) {
                                            // A parse that gave no tree: nothing measured.
                                            a.diagnostics.push_back({zarnu_core::DiagnosticSeverity::Fatal,
                                                                     "c.parse_error", "scripted parse failure",
                                                                     std::nullopt});
                                            return zarnu_core::AnalysisResult(std::move(a));
                                        }
                                        if (source.text.find("REPEAT") != std::string::npos) {
                                            for (int i = 0; i < 3; ++i) {
                                                a.diagnostics.push_back({zarnu_core::DiagnosticSeverity::Error,
                                                                         "c.syntax_error", "scripted error at line 2",
                                                                         std::nullopt});
                                            }
                                        }
                                        if (source.text.find("SYNTAX") != std::string::npos) {
                                            for (const char* line : {"line 2", "line 5"}) {
                                                a.diagnostics.push_back({zarnu_core::DiagnosticSeverity::Error,
                                                                         "c.syntax_error",
                                                                         std::string("scripted error at ") + line,
                                                                         std::nullopt});
                                            }
                                        }
                                        a.root.metrics.set_int("cyclomatic.sum",
                                                               static_cast<std::int64_t>(source.text.size()));
                                        a.root.metrics.set_float("mi.sei", 1.5);
                                        return zarnu_core::AnalysisResult(std::move(a));
                                    }));
        cfg_.metrics = {{"cyclomatic", "Cyclomatic", false}, {"mi.sei", "MI (SEI)", true}, {"abc", "ABC", false}};
        cfg_.registry = registry;
        cfg_.results = std::make_shared<OffenderList>();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const std::string& name, const std::string& text) {
        std::string p = (dir_ / name).string();
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    fs::path dir_;
    TopOffendersCfg cfg_;
};

TEST_F(Worker, RecordsOneValuePerSelector) {
    std::string p = file("a.c", "int x;\n");
    EXPECT_FALSE(act_on_file(p, cfg_));
    auto list = *cfg_.results->take();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path, p);
    ASSERT_EQ(list[0].metrics.size(), 3u);
    EXPECT_EQ(list[0].metrics[0].name, "cyclomatic");
    EXPECT_EQ(list[0].metrics[0].label, "Cyclomatic");
    EXPECT_EQ(list[0].metrics[0].value, 7.0);
    EXPECT_EQ(list[0].metrics[1].value, 1.5);
    EXPECT_EQ(list[0].metrics[2].value, 0.0);  // absent key
}

// Files of no known language are no source files: nothing is said of them.
// A source file that cannot be measured is listed without values, with an
// error record that the default filter shows; one with syntax errors is
// measured, with a warning.
TEST_F(Worker, FilesNotMeasuredAreListedWithoutValuesAndAnError) {
    struct Case {
        std::string path;
        std::optional<bool> measured;  // no row at all when absent
        std::string record;            // the record's text after the target
    };
    const std::string dir = dir_.string();
    const Case cases[] = {
        {file("notes.txt", "no language"), std::nullopt, ""},
        {file("script.py", "x = 1\n"), std::nullopt, ""},  // no analyzer registered
        {file("fine.c", "int x;\n"), true, ""},
        {file("bad.c", "int \xFF;\n"), false,
         "ERROR zarnu_engine::top_offenders] `" + dir + "/bad.c` is not measured: stream did not contain valid UTF-8"},
        {file("fail.c", "FAIL"), false,
         "ERROR zarnu_engine::top_offenders] `" + dir + "/fail.c` is not measured: io error: scripted failure"},
        {dir + "/missing.c", false,
         "ERROR zarnu_engine::top_offenders] `" + dir + "/missing.c` is not measured: No such file or directory"},
        {file("failed.c", "FATAL"), false,
         "ERROR zarnu_engine::top_offenders] `" + dir + "/failed.c` is not measured: scripted parse failure"},
        // A name that is not UTF-8 is measured as any other.
        {file("bad\xFFname.c", "int x;\n"), true, ""},
        {file("errors.c", "SYNTAX\n"), true,
         "WARN  zarnu_engine::top_offenders] `" + dir +
             "/errors.c` is measured with 2 syntax errors, the first: scripted error at line 2"},
        // An error reported three times is one error.
        {file("repeat.c", "REPEAT\n"), true,
         "WARN  zarnu_engine::top_offenders] `" + dir +
             "/repeat.c` is measured with 1 syntax error, the first: scripted error at line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        zarnu_test::LogCapture log;
        EXPECT_FALSE(act_on_file(c.path, cfg_));
        const std::vector<FileOffender> list = *cfg_.results->take();
        ASSERT_EQ(list.size(), c.measured ? 1u : 0u);
        if (c.measured) {
            EXPECT_EQ(list[0].path, c.path);
            EXPECT_EQ(list[0].measured, *c.measured);
            ASSERT_EQ(list[0].metrics.size(), 3u);
            EXPECT_EQ(list[0].metrics[0].name, "cyclomatic");
            EXPECT_EQ(list[0].metrics[0].value, *c.measured ? 7.0 : 0.0);
        }
        const std::string text = log.text();
        if (c.record.empty()) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_THAT(text, testing::EndsWith(c.record + "\n"));
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        }
    }

    // With an override, any name is analysed as that language.
    cfg_.language = Language::C;
    EXPECT_FALSE(act_on_file(file("notes.txt", "abc"), cfg_));
    auto list = *cfg_.results->take();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].metrics[0].value, 3.0);
}

// Records wait for the end of the run and come out in path order, whatever
// order the files were measured in.
TEST_F(Worker, RecordsAreWrittenInPathOrder) {
    zarnu_test::LogCapture log;
    cfg_.records = std::make_shared<HeldLog>();
    fs::create_directories(dir_ / "b");
    for (const char* name : {"c.c", "a.c", "b/z.c", "b.c"}) EXPECT_FALSE(act_on_file(file(name, "FATAL"), cfg_));
    EXPECT_EQ(log.text(), "");
    cfg_.records->write_in_path_order();
    std::string expected;
    for (const char* name : {"a.c", "b/z.c", "b.c", "c.c"}) {
        expected += "ERROR zarnu_engine::top_offenders] `" + (dir_ / name).string() +
                    "` is not measured: scripted parse failure\n";
    }
    std::string records;  // without the timestamps
    std::istringstream in(log.text());
    for (std::string line; std::getline(in, line);) records += line.substr(line.find(' ') + 1) + "\n";
    EXPECT_EQ(records, expected);
}

TEST(TopOffenders, RefusesBadSelectorsAndLanguagesBeforeReadingFiles) {
    struct Case {
        std::vector<std::string> metrics;
        std::optional<std::string> language_type;
        const char* error;
    };
    const Case cases[] = {
        {{"bogus", "+"}, std::nullopt, "No valid metrics selected. See `zarnu top-offenders --help`."},
        {{"cyclomatic"}, "klingon", "Unknown language type 'klingon'."},
        {{"cyclomatic"}, " ", "Unknown language type ' '."},
    };
    for (const auto& c : cases) {
        TopOffendersOpts opts;
        opts.paths = {"/nonexistent-zarnu-path"};
        opts.metrics = c.metrics;
        opts.language_type = c.language_type;
        auto result = run_top_offenders(opts);
        ASSERT_FALSE(result.ok()) << c.error;
        EXPECT_EQ(result.error(), c.error);
    }

    // An empty override means none; a missing path is skipped.
    TopOffendersOpts opts;
    opts.paths = {"/nonexistent-zarnu-path"};
    opts.metrics = {"cyclomatic", "-mi.sei"};
    opts.language_type = "";
    auto result = run_top_offenders(opts);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().metrics, (std::vector<MetricSelector>{{"cyclomatic", "Cyclomatic", false},
                                                                   {"mi.sei", "MI (SEI)", false}}));
    EXPECT_TRUE(result.value().offenders.empty());
}

TEST(TopOffenders, DebugFormOfTheResultList) {
    OffenderList list;
    std::ostringstream empty;
    empty << list;
    EXPECT_EQ(empty.str(), "Mutex { data: [], poisoned: false }");

    list.append(offender("a\"b.c", {}));
    list.append(FileOffender{"x.py", {{"cyclomatic", "Cyclomatic", 2.5}, {"abc", "ABC", 0.0}}, false});
    std::ostringstream two;
    two << list;
    EXPECT_EQ(two.str(),
              "Mutex { data: [FileOffender { path: \"a\\\"b.c\", metrics: [], measured: true }, "
              "FileOffender { path: \"x.py\", metrics: [CliMetricValue { name: \"cyclomatic\", label: "
              "\"Cyclomatic\", value: 2.5 }, CliMetricValue { name: \"abc\", label: \"ABC\", value: 0 }], "
              "measured: false }], "
              "poisoned: false }");
}

}  // namespace
