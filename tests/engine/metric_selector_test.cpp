#include "engine/metric_selector.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "log_capture.hpp"

namespace {

using zarnu_engine::MetricSelector;
using zarnu_engine::metric_selector::is_namespaced_higher_is_better;
using zarnu_engine::metric_selector::parse_metric_selectors;
using zarnu_engine::metric_selector::read_metric;
using zarnu_test::LogCapture;

TEST(MetricSelector, NoArgumentsSelectTheDefaults) {
    auto s = parse_metric_selectors({});
    std::vector<MetricSelector> expected = {
        {"cyclomatic", "Cyclomatic", false}, {"cognitive", "Cognitive", false}, {"nom.functions", "Functions", false},
        {"loc.lloc", "LLOC", false},         {"mi.visual_studio", "MI", true},
    };
    EXPECT_EQ(s, expected);
}

TEST(MetricSelector, SignsLabelsAndPolarities) {
    struct Case {
        const char* spec;
        MetricSelector expected;
    };
    const Case cases[] = {
        {"cyclomatic", {"cyclomatic", "Cyclomatic", false}},
        {"+cyclomatic", {"cyclomatic", "Cyclomatic", true}},
        {"-mi.sei", {"mi.sei", "MI (SEI)", false}},
        {"mi.original", {"mi.original", "MI (Original)", true}},
        {"halstead.volume", {"halstead.volume", "Halstead Vol", false}},
        {"abc", {"abc", "ABC", false}},
        {"sql.modularity_health", {"sql.modularity_health", "sql.modularity_health", true}},
        {"-sql.modularity_health", {"sql.modularity_health", "sql.modularity_health", false}},
        {"sql.statement.lines", {"sql.statement.lines", "sql.statement.lines", false}},
        {"+sql.statement.lines", {"sql.statement.lines", "sql.statement.lines", true}},
        {"markdown.links.information_scent_score",
         {"markdown.links.information_scent_score", "markdown.links.information_scent_score", true}},
        {"sql.", {"sql.", "sql.", false}},
        {"markdown.", {"markdown.", "markdown.", false}},
    };
    for (const auto& c : cases) {
        auto s = parse_metric_selectors({c.spec});
        ASSERT_EQ(s.size(), 1u) << c.spec;
        EXPECT_EQ(s[0], c.expected) << c.spec;
    }
}

TEST(MetricSelector, UnknownNamesAreSkippedWithAWarning) {
    LogCapture capture;
    auto s = parse_metric_selectors({"Cyclomatic", "cyclomatic", "halstead.effort", "nom", "", "+", "++cyclomatic",
                                     " cyclomatic", "cyclomatic"});
    ASSERT_EQ(s.size(), 2u);  // duplicates stay
    EXPECT_EQ(s[0], s[1]);
    std::string text = capture.text();
    for (const char* name : {"Cyclomatic", "halstead.effort", "nom", "+cyclomatic", " cyclomatic"}) {
        EXPECT_THAT(text, testing::HasSubstr(std::string("zarnu_engine::metric_selector] Unknown metric '") + name +
                                             "', skipping."))
            << name;
    }
    // The empty name and the bare sign both warn about the empty name.
    std::string empty = "Unknown metric '', skipping.";
    std::size_t first = text.find(empty);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find(empty, first + 1), std::string::npos);
}

TEST(MetricSelector, NamespacedPolarityTable) {
    EXPECT_TRUE(is_namespaced_higher_is_better("sql.dialect.confidence"));
    EXPECT_TRUE(is_namespaced_higher_is_better("markdown.maintainability.documentation_maintainability_index"));
    EXPECT_FALSE(is_namespaced_higher_is_better("SQL.dialect.confidence"));
    EXPECT_FALSE(is_namespaced_higher_is_better("mi.sei"));
}

TEST(MetricSelector, ReadMetric) {
    zarnu_core::MetricSet set;
    set.set_int("cyclomatic.sum", 7);
    set.set_int("cyclomatic", 2);
    set.set_float("cognitive.sum", 2.5);
    set.set_float("mi.sei", -3.25);
    set.set_int("sql.statements", -4);
    EXPECT_EQ(read_metric(set, "cyclomatic"), 7.0);
    EXPECT_EQ(read_metric(set, "cognitive"), 2.5);
    EXPECT_EQ(read_metric(set, "mi.sei"), -3.25);
    EXPECT_EQ(read_metric(set, "sql.statements"), -4.0);
    EXPECT_EQ(read_metric(set, "abc"), 0.0);
    EXPECT_EQ(read_metric(set, "sql."), 0.0);
}

}  // namespace
