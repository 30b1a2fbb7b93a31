// `zarnu metrics` on PowerShell scripts, through the executable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/run_zarnu.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_test::RunResult;

RunResult run_metrics(const std::string& fixture) {
    return zarnu_test::run_zarnu({"metrics", std::string(zarnu_test::env_path("ZARNU_PS_FIXTURES")) + "/" + fixture});
}

TEST(PowerShellCli, MetricsReportNamesFunctionAndClassSpaces) {
    RunResult run = run_metrics("classes.ps1");
    ASSERT_EQ(run.status, 0) << run.out;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["language"], "powershell");
    EXPECT_EQ(report["analysis_backend"], "tree-sitter");
    EXPECT_TRUE(report["diagnostics"].empty());
    const auto& root = report["root"];
    EXPECT_EQ(root["kind"], "unit");
    ASSERT_EQ(root["spaces"].size(), 1u);
    const auto& cls = root["spaces"][0];
    EXPECT_EQ(cls["kind"], "class");
    EXPECT_EQ(cls["name"], "Counter");
    EXPECT_EQ(cls["span"]["start_line"], 1);
    EXPECT_EQ(cls["span"]["end_line"], 16);
    EXPECT_EQ(cls["span"]["start_byte"], 0);
    ASSERT_EQ(cls["spaces"].size(), 2u);
    EXPECT_EQ(cls["spaces"][0]["kind"], "function");
    EXPECT_EQ(cls["spaces"][0]["name"], "Add");
    EXPECT_EQ(cls["spaces"][0]["span"]["start_line"], 5);
    EXPECT_EQ(cls["spaces"][0]["span"]["end_line"], 11);
    EXPECT_EQ(cls["spaces"][1]["name"], "Get");
}

TEST(PowerShellCli, FunctionsAndClosures) {
    RunResult run = run_metrics("functions.ps1");
    ASSERT_EQ(run.status, 0) << run.out;
    const auto report = nlohmann::json::parse(run.out);
    const auto& spaces = report["root"]["spaces"];
    ASSERT_EQ(spaces.size(), 5u);
    EXPECT_EQ(spaces[0]["name"], "Get-Sum");
    EXPECT_EQ(spaces[2]["name"], "Select-Even");
    EXPECT_EQ(spaces[3]["kind"], "closure");
    EXPECT_TRUE(spaces[3]["name"].is_null());
}

}  // namespace
