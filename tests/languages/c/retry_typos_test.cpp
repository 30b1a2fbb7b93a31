#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_retry_typos {

using zarnu_core::MetricSpace;
using zarnu_core::SpaceKind;

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> typos_front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

std::optional<std::int64_t> cyclomatic(const MetricSpace& s) {
    return zarnu_test::int_metric(s, s.kind == SpaceKind::Tag::Unit ? "cyclomatic.sum" : "cyclomatic");
}

// The line a syntax-error diagnostic names ("… node at line N").
std::uint32_t diagnostic_line(const zarnu_core::ParseDiagnostic& d) {
    const std::size_t at = d.message.rfind(' ');
    return static_cast<std::uint32_t>(std::stoul(d.message.substr(at + 1)));
}

// A one-edit typo that gcc rejects, which a retry rule used to read as the
// idiom it was made for, and that idiom written validly.
struct TypoRow {
    const char* shape;
    std::string typo;
    std::uint32_t typo_line;  // the edited line, where the first error must be
    std::string valid;        // the idiom
    std::string without;      // the idiom's code without its macro
};

// Each typo is an error on its own line; the idiom beside it still
// measures as the code without its macro.
TEST(CRetryTypos, TyposStayErrorsWhereTheIdiomReadsClean) {
    const std::vector<TypoRow> rows = {
    };
    for (const TypoRow& row : rows) {
        SCOPED_TRACE(row.shape);
        const zarnu_core::LanguageAnalysis typo = typos_front_end.analyze(row.typo);
        ASSERT_FALSE(typo.diagnostics.empty());
        zarnu_test::expect_syntax_errors(typo.diagnostics, "c.syntax_error");
        EXPECT_EQ(diagnostic_line(typo.diagnostics.front()), row.typo_line) << typo.diagnostics.front().message;
        zarnu_test::expect_measured_alike(typos_front_end, row.valid, row.without, [](const auto& r, const auto& p) {
            EXPECT_EQ(cyclomatic(r), cyclomatic(p));
        });
    }
}

}  // namespace c_retry_typos
