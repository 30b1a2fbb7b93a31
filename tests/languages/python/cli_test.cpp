// End to end: `zarnu metrics` on Python files.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "support/run_zarnu.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_test::run_zarnu;
using zarnu_test::RunResult;

const std::string kFixtures = zarnu_test::env_path("ZARNU_PY_FIXTURES");

TEST(PythonCli, MetricsReportOfTheFixture) {
    RunResult r = run_zarnu({"metrics", kFixtures + "/inventory.py"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["language"], "python");
    EXPECT_EQ(report["analysis_backend"], "python-parser");
    EXPECT_TRUE(report["diagnostics"].empty());
    const auto& root = report["root"];
    EXPECT_EQ(root["kind"], "unit");
    ASSERT_EQ(root["spaces"].size(), 2u);
    EXPECT_EQ(root["spaces"][0]["name"], "Stock");
    EXPECT_EQ(root["spaces"][0]["kind"], "class");
    EXPECT_EQ(root["spaces"][1]["name"], "summarize");
    EXPECT_EQ(root["spaces"][1]["spaces"][0]["kind"], "closure");
    EXPECT_EQ(root["metrics"]["cyclomatic.sum"], 13);
    EXPECT_EQ(root["metrics"]["loc.sloc"], 40);
}

}  // namespace
