#pragma once
#include <string>

#include "core/report.hpp"
#include "core/result.hpp"

namespace zarnu_report::json {

// The JSON metrics report of one file, compact or pretty (two-space indent),
// without a trailing line break; the error is the JSON writer's text.
zarnu_core::Result<std::string, std::string> render_metrics_json(const zarnu_core::MetricsReport& report,
                                                                  bool pretty);

}  // namespace zarnu_report::json
