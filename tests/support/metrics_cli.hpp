#pragma once
// A test that writes files into a temporary folder of its own and runs
// `zarnu metrics` on them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_zarnu.hpp"

namespace zarnu_test {

class MetricsCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zarnu_metrics_cli_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes `text` to the file `name` of the folder; returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Writes `text` to the file `name` of the folder and runs `zarnu metrics`
    // on it.
    RunResult metrics(const std::string& name, const std::string& text) const {
        return run_zarnu({"metrics", write(name, text).string()});
    }

private:
    std::filesystem::path dir_;
};

}  // namespace zarnu_test
