#pragma once
// Comparing a C text whose first parse needs the retry with the same code
// written without its macros.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "languages/c/analyzer.hpp"
#include "support/analysis.hpp"

namespace zarnu_test {

// Analyses both texts, expects both without diagnostics and the spaces of
// one to be those of the other: the same functions on the same lines, and
// what `compare` checks of each pair of spaces, roots first.
inline void expect_measured_alike(
    const FrontEnd<zarnu_c::CAnalyzer>& front_end, const std::string& with_macros, const std::string& without,
    const std::function<void(const zarnu_core::MetricSpace&, const zarnu_core::MetricSpace&)>& compare) {
    zarnu_core::LanguageAnalysis retried = front_end.analyze(with_macros);
    zarnu_core::LanguageAnalysis plain = front_end.analyze(without);
    EXPECT_TRUE(retried.diagnostics.empty());
    ASSERT_TRUE(plain.diagnostics.empty());
    compare(retried.root, plain.root);
    ASSERT_EQ(retried.root.spaces.size(), plain.root.spaces.size());
    for (std::size_t i = 0; i < plain.root.spaces.size(); ++i) {
        const auto& r = retried.root.spaces[i];
        const auto& p = plain.root.spaces[i];
        EXPECT_EQ(r.name, p.name);
        EXPECT_EQ(r.span.start_line, p.span.start_line);
        EXPECT_EQ(r.span.end_line, p.span.end_line);
        compare(r, p);
    }
}

}  // namespace zarnu_test
