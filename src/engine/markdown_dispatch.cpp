#include "engine/markdown_dispatch.hpp"

#include <algorithm>
#include <array>

#include "core/source.hpp"

namespace zarnu_engine::markdown_dispatch {

namespace {

using zarnu_core::Language;
using zarnu_markdown::FenceLanguage;

struct FenceRow {
    std::optional<FenceLanguage> fence;
    FenceTarget target;
};

constexpr FenceRow kFenceRows[] = {
#define ZARNU_LANGUAGE(id, text, debug, registry, words, extensions, fence, labels, fence_file, ...) \
    {zarnu_markdown::fence_column::fence, {Language::id, fence_file}},
#include "languages/languages.def"
};

// Indexed by FenceLanguage; every fence language has exactly one row.
constexpr std::array<FenceTarget, zarnu_markdown::kFenceLanguageCount> kTargets = [] {
    std::array<FenceTarget, zarnu_markdown::kFenceLanguageCount> targets{};
    std::array<int, zarnu_markdown::kFenceLanguageCount> rows{};
    for (const FenceRow& row : kFenceRows) {
        if (!row.fence) continue;
        auto index = static_cast<std::size_t>(*row.fence);
        targets[index] = row.target;
        ++rows[index];
    }
    for (int n : rows) {
        if (n != 1) throw "every fence language needs exactly one row in the language table";
    }
    return targets;
}();

}  // namespace

FenceTarget fence_target(FenceLanguage fence) noexcept { return kTargets[static_cast<std::size_t>(fence)]; }

std::optional<zarnu_markdown::EmbeddedFenceMetrics> dispatch(FenceLanguage fence, std::string code) {
    // Built once, by the first caller (concurrent first callers wait for it),
    // and kept for the life of the process.
    static const AnalyzerRegistry& registry = *new AnalyzerRegistry(AnalyzerRegistry::default_set());
    return dispatch_with(registry, fence, std::move(code));
}

std::optional<zarnu_markdown::EmbeddedFenceMetrics> dispatch_with(const AnalyzerRegistry& registry,
                                                                  FenceLanguage fence, std::string code) {
    FenceTarget target = fence_target(fence);
    auto analyzer = registry.analyzer_for(target.language);
    if (!analyzer) return std::nullopt;
    const zarnu_core::SourceFile source(std::string(target.path), std::move(code));
    zarnu_core::AnalysisOptions options;
    options.collect_contributions = false;
    options.setting_two = 4;
    options.setting_three = 0;
    zarnu_core::AnalysisResult result = analyzer->analyze(source, options);
    if (!result.ok()) return std::nullopt;
    const zarnu_core::LanguageAnalysis& analysis = result.value();
    bool failed = std::any_of(analysis.diagnostics.begin(), analysis.diagnostics.end(), [](const auto& d) {
        return d.severity == zarnu_core::DiagnosticSeverity::Error || d.severity == zarnu_core::DiagnosticSeverity::Fatal;
    });
    if (failed) return std::nullopt;
    const zarnu_core::MetricSet& metrics = analysis.root.metrics;
    return zarnu_markdown::EmbeddedFenceMetrics{zarnu_core::read_metric_value(metrics, "halstead.volume"),
                                                zarnu_core::read_metric_value(metrics, "cognitive.sum"),
                                                zarnu_core::read_metric_value(metrics, "loc.sloc")};
}

void install_hook() noexcept { zarnu_markdown::DISPATCH.install(&dispatch); }

}  // namespace zarnu_engine::markdown_dispatch
