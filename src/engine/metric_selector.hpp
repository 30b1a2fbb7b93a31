#pragma once
// Metrics chosen on the command line for ranking or comparison.
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis_values.hpp"
#include "core/report.hpp"

namespace zarnu_engine {

inline constexpr std::string_view kMetricSelectorTarget = "zarnu_engine::metric_selector";

using zarnu_core::MetricSelector;

namespace metric_selector {

using ::zarnu_engine::MetricSelector;

// One selector per usable metric argument, in order. A leading "+" forces
// higher-is-better and a leading "-" lower-is-better; unknown names are
// skipped with a warning. No argument at all selects the defaults.
std::vector<MetricSelector> parse_metric_selectors(const std::vector<std::string>& args);

// Whether a "sql." or "markdown." metric is better when higher by default.
bool is_namespaced_higher_is_better(std::string_view name);

// The selected metric of a set as a float; "cyclomatic" and "cognitive" read
// their ".sum" keys; an absent key reads 0.0.
double read_metric(const zarnu_core::MetricSet& metrics, std::string_view name);

}  // namespace metric_selector

}  // namespace zarnu_engine
