#pragma once
// Small reports built by hand for the renderer tests.
#include <string>
#include <utility>

#include "core/report.hpp"

namespace zarnu_report::testing {

inline zarnu_core::MetricsReport bare_report(zarnu_core::Language language, zarnu_core::AnalysisBackend backend) {
    zarnu_core::MetricsReport r;
    r.path = "src/a file.x";
    r.analysis.language = language;
    r.analysis.backend = std::move(backend);
    r.analysis.root = zarnu_core::MetricSpace(0, zarnu_core::SpaceKind::unit(), std::nullopt,
                                              zarnu_core::SourceSpan{0, 10, 1, 2});
    return r;
}

inline zarnu_core::MetricContribution contribution(double amount, std::uint32_t first, std::uint32_t last) {
    return zarnu_core::MetricContribution{zarnu_core::MetricKey("sql.change_risk_score"),
                                          zarnu_core::SourceSpan{0, 5, first, last}, amount, "sql.change_risk.drop"};
}

// Removes the white space outside string literals of a JSON text.
inline std::string strip_layout(std::string_view text) {
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
            out += c;
        } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            out += c;
        }
    }
    return out;
}

}  // namespace zarnu_report::testing
