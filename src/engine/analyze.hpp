#pragma once
// The analysis of one prepared file into a metrics report.
#include "core/analysis.hpp"
#include "core/report.hpp"
#include "core/result.hpp"
#include "engine/registry.hpp"

namespace zarnu_engine {

using MetricsResult = zarnu_core::Result<zarnu_core::MetricsReport, zarnu_core::AnalysisError>;

// Runs the analyzer of the input's language from a fresh default registry.
MetricsResult analyze_metrics(zarnu_core::AnalyzeMetricsInput input);
// The same with a given registry.
MetricsResult analyze_metrics_with(const AnalyzerRegistry& registry, zarnu_core::AnalyzeMetricsInput input);

}  // namespace zarnu_engine
