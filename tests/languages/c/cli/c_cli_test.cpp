// `zarnu metrics` on C files, through the built executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/run_zarnu.hpp"

namespace {

using zarnu_test::RunResult;

RunResult run_metrics(const std::string& path) { return zarnu_test::run_zarnu({"metrics", path}); }

TEST(CCli, MissingSemicolonGivesASyntaxDiagnosticAndStatusOne) {
    auto dir = std::filesystem::temp_directory_path() / ("zarnu_c_cli_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "t.c";
    std::ofstream(file) << "int x";
    RunResult r = run_metrics(file.string());
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 1);
    auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["language"], "c");
    EXPECT_EQ(doc["analysis_backend"], "tree-sitter");
    ASSERT_EQ(doc["diagnostics"].size(), 1u);
    EXPECT_EQ(doc["diagnostics"][0]["code"], "c.syntax_error");
    EXPECT_EQ(doc["diagnostics"][0]["message"], "tree-sitter missing node at line 1");
    EXPECT_EQ(doc["diagnostics"][0]["severity"], "error");
}

TEST(CCli, IfElseIfExampleThroughTheExecutable) {
    RunResult r = run_metrics(std::string(ZARNU_C_FIXTURES) + "/if_else_if.c");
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
