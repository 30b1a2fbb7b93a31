#pragma once
#include <string>

#include "core/report.hpp"

namespace zarnu_report::markdown {

// The Markdown metrics report of one file; every line, the last included,
// ends with a line break.
std::string render_metrics_markdown(const zarnu_core::MetricsReport& report);

// The text of one metric cell: "nan"; an integral value as a saturated 64-bit
// integer (7.0 gives 7); otherwise four decimals ("0.2500"), "inf" or "-inf".
std::string fmt_metric(double value);

}  // namespace zarnu_report::markdown
