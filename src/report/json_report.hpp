#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/report.hpp"
#include "core/result.hpp"

namespace zarnu_report::json {

// The JSON metrics report of one file, compact or pretty (two-space indent),
// without a trailing line break; the error is the JSON writer's text.
zarnu_core::Result<std::string, std::string> render_metrics_json(const zarnu_core::MetricsReport& report,
                                                                  bool pretty);
// The same text handed to `write` in pieces as it is rendered, so that the
// report of a large file is not held twice (its spaces and its text); the
// error is the JSON writer's text, after the pieces before it.
std::optional<std::string> write_metrics_json(const zarnu_core::MetricsReport& report, bool pretty,
                                              const std::function<void(std::string_view)>& write);

}  // namespace zarnu_report::json
