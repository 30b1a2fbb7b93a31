#pragma once
// Compares a text with a golden file byte for byte. With the environment
// variable ZARNU_UPDATE_GOLDENS=1 the file is rewritten instead and the test
// reported as skipped, never as passed; review the diff of the folder after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace zarnu_test {

inline void expect_golden(const std::filesystem::path& folder, const std::string& name, const std::string& actual) {
    const std::filesystem::path path = folder / name;
    const char* update = std::getenv("ZARNU_UPDATE_GOLDENS");
    if (update != nullptr && std::string_view(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote golden file " << path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        FAIL() << "missing golden file " << path << "; create it with ZARNU_UPDATE_GOLDENS=1";
    }
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << "output differs from " << path
                                << "; if intended, regenerate with ZARNU_UPDATE_GOLDENS=1 and review the diff";
}

}  // namespace zarnu_test
