#pragma once
#include <string>

#include "core/report.hpp"

namespace zarnu_report::markdown {

// The Markdown metrics report of one file, without a trailing line break.
std::string render_metrics_markdown(const zarnu_core::MetricsReport& report);

}  // namespace zarnu_report::markdown
