#pragma once
// A scripted analyzer for registry, analysis and dispatch tests.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/analyzer.hpp"
#include "engine/registry.hpp"

namespace zarnu_test {

struct FakeAnalyzer final : zarnu_core::LanguageAnalyzer {
    using Body = std::function<zarnu_core::AnalysisResult(const zarnu_core::SourceFile&,
                                                           const zarnu_core::AnalysisOptions&)>;
    FakeAnalyzer(zarnu_core::Language l, Body b) : lang(l), body(std::move(b)) {}
    zarnu_core::Language language() const override { return lang; }
    zarnu_core::AnalysisBackend backend() const override { return zarnu_core::AnalysisBackend::other("fake"); }
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override {
        return body(source, options);
    }
    zarnu_core::Language lang;
    Body body;
};

// An analysis of `language` whose root carries `metrics` and `diagnostics`.
inline zarnu_core::LanguageAnalysis make_analysis(zarnu_core::Language language,
                                                  std::vector<zarnu_core::ParseDiagnostic> diagnostics = {}) {
    zarnu_core::LanguageAnalysis analysis;
    analysis.language = language;
    analysis.backend = zarnu_core::AnalysisBackend::other("fake");
    analysis.diagnostics = std::move(diagnostics);
    return analysis;
}

inline zarnu_engine::AnalyzerFactory factory(zarnu_core::Language language, FakeAnalyzer::Body body) {
    return [language, body = std::move(body)] {
        return std::unique_ptr<zarnu_core::LanguageAnalyzer>(std::make_unique<FakeAnalyzer>(language, body));
    };
}

}  // namespace zarnu_test
