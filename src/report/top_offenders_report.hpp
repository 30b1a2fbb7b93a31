#pragma once
// The two renderings of a `top-offenders` ranking: a Markdown table and a
// JSON list.
#include <string>

#include "core/report.hpp"

namespace zarnu_report::top_offenders {

// A value cell of the Markdown table: "NaN"; an integral value below 1e18 in
// magnitude as an integer; anything else with two decimals, ties to even.
std::string format_cell(double value);

// The cells of a file that could not be measured.
inline constexpr const char* kNotMeasured = "not measured";

// The table, or the "No matching files found." text for an empty ranking;
// every line ends with a line break. A file not measured has "not measured"
// in each value cell.
std::string render_markdown(const zarnu_core::TopOffendersReport& report);

// Pretty JSON (two-space indent) followed by a line break; a value that is
// not finite, and each value of a file not measured, is null; bytes of a path
// that are not UTF-8 are written as "\xE9".
std::string render_json(const zarnu_core::TopOffendersReport& report);

}  // namespace zarnu_report::top_offenders
