#include "engine/top_offenders.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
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
// "cyclomatic.sum" is the file's byte count; a text holding "FAIL" fails.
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

TEST_F(Worker, UnusableFilesAreLeftOutSilently) {
    const std::string skipped[] = {
        file("notes.txt", "no language"),      // no language detected
        file("script.py", "x = 1\n"),          // no analyzer registered
        file("bad.c", "int \xFF;\n"),          // not UTF-8
        file("fail.c", "FAIL"),                // the analysis fails
        (dir_ / "missing.c").string(),         // unreadable
        file("bad\xFFname.c", "int x;\n"),     // path not UTF-8
    };
    for (const auto& p : skipped) EXPECT_FALSE(act_on_file(p, cfg_)) << p;
    EXPECT_TRUE(cfg_.results->take()->empty());

    // With an override, any name is analysed as that language.
    cfg_.language = Language::C;
    EXPECT_FALSE(act_on_file(file("notes.txt", "abc"), cfg_));
    auto list = *cfg_.results->take();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].metrics[0].value, 3.0);
}

// A file whose parse failed is ranked without metrics (each value reads as
// 0), and a warning names it with the reason; a syntax error alone is no
// reason for one.
TEST_F(Worker, FailedParseIsListedWithAWarning) {
    zarnu_test::LogCapture log;
    const std::string failed = file("failed.c", "FATAL");
    EXPECT_FALSE(act_on_file(failed, cfg_));
    EXPECT_FALSE(act_on_file(file("fine.c", "int x;\n"), cfg_));
    auto list = *cfg_.results->take();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, failed);
    for (const CliMetricValue& v : list[0].metrics) EXPECT_EQ(v.value, 0.0) << v.name;
    const std::string text = log.text();
    EXPECT_THAT(text, testing::HasSubstr("WARN  zarnu_engine::top_offenders] `" + failed +
                                         "` is listed without metrics: scripted parse failure\n"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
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
    list.append(FileOffender{"x.py", {{"cyclomatic", "Cyclomatic", 2.5}, {"abc", "ABC", 0.0}}});
    std::ostringstream two;
    two << list;
    EXPECT_EQ(two.str(),
              "Mutex { data: [FileOffender { path: \"a\\\"b.c\", metrics: [] }, "
              "FileOffender { path: \"x.py\", metrics: [CliMetricValue { name: \"cyclomatic\", label: "
              "\"Cyclomatic\", value: 2.5 }, CliMetricValue { name: \"abc\", label: \"ABC\", value: 0 }] }], "
              "poisoned: false }");
}

}  // namespace
