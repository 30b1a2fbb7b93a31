#pragma once
// Helpers shared by the Python front-end tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "core/analysis.hpp"
#include "core/source.hpp"
#include "core/space.hpp"
#include "python/analyzer.hpp"

namespace zarnu_python::testing {

inline std::string read_fixture(const std::string& name) {
    std::ifstream in(std::string(ZARNU_PY_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline zarnu_core::LanguageAnalysis analyze_text(std::string text, std::string path = "sample.py") {
    zarnu_core::SourceFile source(std::move(path), std::move(text));
    auto result = PythonAnalyzer().analyze(source, zarnu_core::AnalysisOptions{});
    EXPECT_TRUE(result.ok());
    return std::move(result).value();
}

// The metric as an integer (floats truncated); -1 when it is missing.
inline std::int64_t metric_int(const zarnu_core::MetricSpace& space, std::string_view key) {
    auto value = space.metrics.get(key);
    if (!value) return -1;
    return value->is_int() ? value->as_int() : static_cast<std::int64_t>(value->as_float());
}

inline double metric_float(const zarnu_core::MetricSpace& space, std::string_view key) {
    auto value = space.metrics.get(key);
    EXPECT_TRUE(value.has_value()) << "missing " << key;
    return value ? value->to_double() : -1.0;
}

}  // namespace zarnu_python::testing
