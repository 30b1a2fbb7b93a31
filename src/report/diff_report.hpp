#pragma once
// The outputs of `zarnu diff`: the metrics comment (the first part of the
// sticky pull-request comment) and the JSON document.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/report.hpp"
#include "report/github_markdown_docs.hpp"

namespace zarnu_report::diff {

using zarnu_core::FileDiff;
using zarnu_core::MetricDiff;
using zarnu_core::MetricSelector;

// The project's page, linked from the comment's heading.
inline constexpr std::string_view kProjectUrl = "https://github.com/zarnu/zarnu";

// A value of the comment: an integral value (infinities included) as a
// saturated 64-bit integer, NaN as "NaN", anything else with two decimals.
std::string number_text(double value);

// ⚪ no change; 🟢 a change in the better direction; 🔴 otherwise (a NaN
// delta counts as not greater than 0).
std::string_view marker(const MetricDiff& diff);

// The metrics comment: marker line, summary heading with the two revision
// texts, then "No metric changes detected." or one table row per file and
// one column per selector; a side not analysed shows "not analysed" in place
// of its value, without a marker, and a value measured from a parse with
// syntax errors is followed by " ¹", explained by a note under the table.
// Repository texts are escaped (see markdown_text).
std::string render_metrics_comment(const std::vector<FileDiff>& rows, const std::vector<MetricSelector>& columns,
                                   std::string_view baseline_label, std::string_view base_revision,
                                   std::string_view head_revision);

// The JSON document: "source_code" with one object per row (bytes of a path
// that are not UTF-8 written as "\xE9"; a side not analysed as null values
// and a "not_analysed" list of "baseline" and "current"; the sides measured
// from a parse with syntax errors in a "syntax_errors" list). Further keys
// (the changed Markdown documents) are added by the caller before it is
// written.
zarnu_core::json::Object diff_json_document(const std::vector<FileDiff>& rows);

// Adds "markdown" with one entry per document ("path", "is_new",
// "is_deleted", "base", "head", and "not_analysed" as for source files),
// when there is at least one.
void add_markdown_documents(zarnu_core::json::Object& document, const std::vector<docs::DocDiffFile>& documents);

// The document pretty-printed with two-space indentation, then a line feed.
std::string render_diff_json(zarnu_core::json::Object document);

}  // namespace zarnu_report::diff
