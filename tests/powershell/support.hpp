#pragma once
// Helpers shared by the PowerShell front-end tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis.hpp"
#include "core/source.hpp"
#include "core/space.hpp"
#include "powershell/analyzer.hpp"

namespace zarnu_powershell::testing {

inline std::string read_fixture(const std::string& name) {
    std::ifstream in(std::string(ZARNU_PS_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline zarnu_core::LanguageAnalysis analyze_text(std::string text, std::string path = "script.ps1") {
    zarnu_core::SourceFile source(std::move(path), std::move(text));
    auto result = PowerShellAnalyzer().analyze(source, zarnu_core::AnalysisOptions{});
    EXPECT_TRUE(result.ok());
    return std::move(result).value();
}

// The space reached from `root` by child indices.
inline const zarnu_core::MetricSpace& space_at(const zarnu_core::MetricSpace& root, std::vector<std::size_t> path) {
    const zarnu_core::MetricSpace* space = &root;
    for (std::size_t i : path) {
        if (i >= space->spaces.size()) {
            ADD_FAILURE() << "no child " << i << " under space " << space->id;
            return root;
        }
        space = &space->spaces[i];
    }
    return *space;
}

// The metric as an integer; -1 when it is missing.
inline std::int64_t metric_int(const zarnu_core::MetricSpace& space, std::string_view key) {
    auto value = space.metrics.get(key);
    if (!value) return -1;
    return value->is_int() ? value->as_int() : static_cast<std::int64_t>(value->as_float());
}

// Expected integer metrics of one space.
struct Expectation {
    std::vector<std::size_t> path;
    std::vector<std::pair<std::string, std::int64_t>> metrics;
};

inline void expect_metrics(const zarnu_core::MetricSpace& root, const std::vector<Expectation>& expectations,
                           const std::string& label) {
    for (const auto& e : expectations) {
        const auto& space = space_at(root, e.path);
        for (const auto& [key, value] : e.metrics) {
            EXPECT_EQ(metric_int(space, key), value) << label << ": space " << space.id << " key " << key;
        }
    }
}

}  // namespace zarnu_powershell::testing
