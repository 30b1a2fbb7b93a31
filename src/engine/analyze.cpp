#include "engine/analyze.hpp"

namespace zarnu_engine {

MetricsResult analyze_metrics(zarnu_core::AnalyzeMetricsInput input) {
    AnalyzerRegistry registry = AnalyzerRegistry::default_set();
    return analyze_metrics_with(registry, std::move(input));
}

MetricsResult analyze_metrics_with(const AnalyzerRegistry& registry, zarnu_core::AnalyzeMetricsInput input) {
    std::string path = input.source.path;
    auto analyzer = registry.analyzer_for(input.language);
    if (!analyzer) return zarnu_core::make_err(zarnu_core::AnalysisError::no_registered_analyzer(input.language));
    zarnu_core::AnalysisResult analysis = analyzer->analyze(input.source, input.options);
    if (!analysis.ok()) return zarnu_core::make_err(std::move(analysis).error());
    zarnu_core::MetricsReport report;
    report.schema_version = "1.0";
    report.tool = "zarnu";
    report.path = std::move(path);
    report.analysis = std::move(analysis).value();
    return report;
}

}  // namespace zarnu_engine
