#pragma once
// Comparing a C text whose first parse needs the retry with the same code
// written without its macros.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The cyclomatic figure the shape tables compare: the sum for the file,
// the function's own for a function.
inline std::optional<std::int64_t> cyclomatic(const zarnu_core::MetricSpace& s) {
    return int_metric(s, s.kind == zarnu_core::SpaceKind::Tag::Unit ? "cyclomatic.sum" : "cyclomatic");
}

// The comparison most tables make: cyclomatic and source lines.
inline void expect_cyclomatic_and_sloc_alike(const zarnu_core::MetricSpace& r, const zarnu_core::MetricSpace& p) {
    EXPECT_EQ(cyclomatic(r), cyclomatic(p));
    EXPECT_EQ(int_metric(r, "loc.sloc"), int_metric(p, "loc.sloc"));
}

// A table row: valid C with its macros, the same code without them, and
// typo neighbours of the macro form that must stay syntax errors.
struct MacroShapeRow {
    const char* shape;
    std::string with_macros;
    std::string without;
    std::vector<std::string> typos;
};

inline void expect_rows_measured_alike(
    const FrontEnd<zarnu_c::CAnalyzer>& front_end, const std::vector<MacroShapeRow>& rows,
    const std::function<void(const zarnu_core::MetricSpace&, const zarnu_core::MetricSpace&)>& compare) {
    for (const MacroShapeRow& row : rows) {
        SCOPED_TRACE(row.shape);
        expect_measured_alike(front_end, row.with_macros, row.without, compare);
        for (const std::string& typo : row.typos) {
            SCOPED_TRACE(typo);
            zarnu_core::LanguageAnalysis a = front_end.analyze(typo);
            EXPECT_FALSE(a.diagnostics.empty());
            expect_syntax_errors(a.diagnostics, "c.syntax_error");
        }
    }
}

}  // namespace zarnu_test
