#include "engine/markdown_dispatch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "fake_analyzer.hpp"

namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::Language;
using zarnu_engine::AnalyzerRegistry;
using zarnu_engine::markdown_dispatch::dispatch_with;
using zarnu_engine::markdown_dispatch::fence_target;
using zarnu_markdown::FenceLanguage;
using zarnu_test::factory;
using zarnu_test::make_analysis;

zarnu_core::ParseDiagnostic diagnostic(DiagnosticSeverity severity) {
    return zarnu_core::ParseDiagnostic{severity, "x.code", "message", std::nullopt};
}

// A registry whose analyzers read the block's first line as a severity and
// record the path and code they were given.
struct Recorder {
    std::string path;
    std::string code;
    bool collect = true;
};

AnalyzerRegistry scripted(Language language, Recorder& rec) {
    AnalyzerRegistry registry;
    registry.register_analyzer(language, factory(language, [&rec, language](const zarnu_core::SourceFile& source,
                                                                            const zarnu_core::AnalysisOptions& o) {
        rec.path = source.path;
        rec.code = source.text;
        rec.collect = o.collect_contributions;
        if (source.text.starts_with("fail")) {
            return zarnu_core::AnalysisResult(zarnu_core::make_err(zarnu_core::AnalysisError::io("boom")));
        }
        std::vector<zarnu_core::ParseDiagnostic> diagnostics;
        if (source.text.starts_with("warning")) diagnostics.push_back(diagnostic(DiagnosticSeverity::Warning));
        if (source.text.starts_with("error")) diagnostics.push_back(diagnostic(DiagnosticSeverity::Error));
        if (source.text.starts_with("fatal")) diagnostics.push_back(diagnostic(DiagnosticSeverity::Fatal));
        auto analysis = make_analysis(language, std::move(diagnostics));
        analysis.root.metrics.set_float("halstead.volume", 12.5);
        analysis.root.metrics.set_int("cognitive.sum", 3);
        if (!source.text.starts_with("no lines")) analysis.root.metrics.set_int("loc.sloc", 7);
        return zarnu_core::AnalysisResult(std::move(analysis));
    }));
    return registry;
}

TEST(MarkdownDispatch, FenceTableNamesLanguageAndSyntheticFile) {
    struct Row {
        FenceLanguage fence;
        Language language;
        std::string_view path;
    };
    const Row rows[] = {
        {FenceLanguage::Rust, Language::Rust, "fence.rs"},
        {FenceLanguage::Python, Language::Python, "fence.py"},
        {FenceLanguage::TypeScript, Language::TypeScript, "fence.ts"},
        {FenceLanguage::Tsx, Language::Tsx, "fence.tsx"},
        {FenceLanguage::Go, Language::Go, "fence.go"},
        {FenceLanguage::Ruby, Language::Ruby, "fence.rb"},
        {FenceLanguage::Kotlin, Language::Kotlin, "fence.kts"},
        {FenceLanguage::Java, Language::Java, "fence.java"},
        {FenceLanguage::PowerShell, Language::PowerShell, "fence.ps1"},
        {FenceLanguage::C, Language::C, "fence.c"},
        {FenceLanguage::Php, Language::Php, "fence.php"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(fence_target(r.fence).language, r.language) << r.path;
        EXPECT_EQ(fence_target(r.fence).path, r.path);
    }
}

TEST(MarkdownDispatch, ReturnsTheRootNumbersOfAUsableAnalysis) {
    Recorder rec;
    AnalyzerRegistry registry = scripted(Language::Kotlin, rec);

    auto clean = dispatch_with(registry, FenceLanguage::Kotlin, "val x = 1\n");
    ASSERT_TRUE(clean.has_value());
    EXPECT_EQ(clean->halstead_volume, 12.5);
    EXPECT_EQ(clean->cognitive_sum, 3.0);
    EXPECT_EQ(clean->sloc, 7.0);
    EXPECT_EQ(rec.path, "fence.kts");
    EXPECT_EQ(rec.code, "val x = 1\n");
    EXPECT_FALSE(rec.collect);

    // Warnings do not matter; an absent key reads as 0.
    auto warned = dispatch_with(registry, FenceLanguage::Kotlin, "warning");
    ASSERT_TRUE(warned.has_value());
    auto no_lines = dispatch_with(registry, FenceLanguage::Kotlin, "no lines");
    ASSERT_TRUE(no_lines.has_value());
    EXPECT_EQ(no_lines->sloc, 0.0);
}

TEST(MarkdownDispatch, GivesNothingForFailuresAndMissingAnalyzers) {
    Recorder rec;
    AnalyzerRegistry registry = scripted(Language::Php, rec);
    EXPECT_FALSE(dispatch_with(registry, FenceLanguage::Php, "error").has_value());
    EXPECT_FALSE(dispatch_with(registry, FenceLanguage::Php, "fatal").has_value());
    EXPECT_FALSE(dispatch_with(registry, FenceLanguage::Php, "fail").has_value());
    EXPECT_EQ(rec.path, "fence.php");
    // No analyzer for Go in this registry.
    rec.path.clear();
    EXPECT_FALSE(dispatch_with(registry, FenceLanguage::Go, "package main").has_value());
    EXPECT_TRUE(rec.path.empty());
}

TEST(MarkdownDispatch, RealPythonBlocksGiveNumbersOrNothingOnSyntaxErrors) {
    if (!AnalyzerRegistry::default_set().analyzer_for(Language::Python)) GTEST_SKIP() << "no Python front-end";
    using zarnu_engine::markdown_dispatch::dispatch;
    auto clean = dispatch(FenceLanguage::Python, "def f(x):\n    if x:\n        return 1\n    return 2\n");
    ASSERT_TRUE(clean.has_value());
    EXPECT_GT(clean->halstead_volume, 0.0);
    EXPECT_EQ(clean->cognitive_sum, 1.0);
    EXPECT_EQ(clean->sloc, 4.0);
    EXPECT_FALSE(dispatch(FenceLanguage::Python, "def f(:\n    pass\n").has_value());
}

TEST(MarkdownDispatch, ConcurrentFirstCallsShareOneRegistry) {
    // Whatever front-ends this build has, every thread must see the same
    // answer for the same block.
    using zarnu_engine::markdown_dispatch::dispatch;
    const std::string code = "int twice(int x) {\n    if (x > 0) {\n        return 2 * x;\n    }\n    return 0;\n}\n";
    std::vector<std::optional<zarnu_markdown::EmbeddedFenceMetrics>> results(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = dispatch(FenceLanguage::C, code); });
    }
    for (auto& t : threads) t.join();
    for (const auto& r : results) {
        ASSERT_EQ(r.has_value(), results[0].has_value());
        if (r) {
            EXPECT_EQ(r->halstead_volume, results[0]->halstead_volume);
            EXPECT_EQ(r->cognitive_sum, results[0]->cognitive_sum);
            EXPECT_EQ(r->sloc, results[0]->sloc);
        }
    }
}

}  // namespace
