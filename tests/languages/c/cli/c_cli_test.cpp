// `zarnu metrics` on C files, through the built executable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/run_zarnu.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_test::RunResult;

RunResult run_metrics(const std::string& path) { return zarnu_test::run_zarnu({"metrics", path}); }

TEST(CCli, IfElseIfExampleThroughTheExecutable) {
    RunResult r = run_metrics(std::string(zarnu_test::env_path("ZARNU_C_FIXTURES")) + "/if_else_if.c");
    EXPECT_EQ(r.status, 0);
    auto doc = nlohmann::json::parse(r.out);
    EXPECT_TRUE(doc["diagnostics"].empty());
    const auto& root = doc["root"];
    EXPECT_EQ(root["kind"], "unit");
    EXPECT_EQ(root["metrics"]["loc.sloc"], 8);
    ASSERT_EQ(root["spaces"].size(), 1u);
    const auto& fn = root["spaces"][0];
    EXPECT_EQ(fn["kind"], "function");
    EXPECT_EQ(fn["name"], "classify");
    EXPECT_EQ(fn["metrics"]["cyclomatic"], 5);
    EXPECT_EQ(fn["metrics"]["cognitive"], 4);
    EXPECT_EQ(fn["metrics"]["abc.conditions"], 5);
    EXPECT_EQ(fn["metrics"]["nexit"], 3);
    EXPECT_EQ(fn["metrics"]["loc.lloc"], 6);
    EXPECT_EQ(fn["metrics"]["nargs"], 2);
}

}  // namespace
