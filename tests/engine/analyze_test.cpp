#include "engine/analyze.hpp"

#include <gtest/gtest.h>

#include "fake_analyzer.hpp"

namespace {

using zarnu_core::AnalysisError;
using zarnu_core::Language;
using zarnu_engine::AnalyzerRegistry;
using zarnu_engine::analyze_metrics_with;
using zarnu_test::factory;
using zarnu_test::make_analysis;

zarnu_core::AnalyzeMetricsInput input(std::string path, Language language) {
    zarnu_core::AnalyzeMetricsInput in;
    in.source = zarnu_core::SourceFile(std::move(path), "x = 1\n");
    in.language = language;
    in.options.collect_contributions = true;
    return in;
}

TEST(AnalyzeMetrics, LanguageWithoutAnalyzerIsAnError) {
    AnalyzerRegistry empty;
    auto result = analyze_metrics_with(empty, input("q.sql", Language::Sql));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), AnalysisError::Kind::NoRegisteredAnalyzer);
    EXPECT_EQ(result.error().to_string(), "language `Sql` has no registered analyzer in this build");

    AnalyzerRegistry yields_nothing;
    yields_nothing.register_analyzer(Language::Sql, [] { return std::unique_ptr<zarnu_core::LanguageAnalyzer>(); });
    auto second = analyze_metrics_with(yields_nothing, input("q.sql", Language::Sql));
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().kind(), AnalysisError::Kind::NoRegisteredAnalyzer);
}

TEST(AnalyzeMetrics, WrapsTheAnalysisOfTheInputLanguage) {
    AnalyzerRegistry registry;
    registry.register_analyzer(Language::TypeScript, factory(Language::TypeScript, [](const auto&, const auto&) {
                                   return zarnu_core::AnalysisResult(make_analysis(Language::TypeScript));
                               }));
    std::string seen_path, seen_text;
    bool seen_collect = false;
    registry.register_analyzer(Language::JavaScript,
                               factory(Language::JavaScript, [&](const zarnu_core::SourceFile& source,
                                                                 const zarnu_core::AnalysisOptions& options) {
                                   seen_path = source.path;
                                   seen_text = source.text;
                                   seen_collect = options.collect_contributions;
                                   return zarnu_core::AnalysisResult(make_analysis(Language::JavaScript));
                               }));

    // The input's language decides, not the path's extension; the path is kept
    // byte for byte.
    const std::string path = "./src//Main.TS";
    auto result = analyze_metrics_with(registry, input(path, Language::JavaScript));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->schema_version, "1.0");
    EXPECT_EQ(result->tool, "zarnu");
    EXPECT_EQ(result->path, path);
    EXPECT_EQ(result->analysis.language, Language::JavaScript);
    EXPECT_EQ(seen_path, path);
    EXPECT_EQ(seen_text, "x = 1\n");
    EXPECT_TRUE(seen_collect);
}

TEST(AnalyzeMetrics, PassesAnAnalyzerErrorThroughUnchanged) {
    AnalyzerRegistry registry;
    registry.register_analyzer(Language::C, factory(Language::C, [](const auto&, const auto&) {
                                   return zarnu_core::AnalysisResult(
                                       zarnu_core::make_err(AnalysisError::internal_invariant("walker lost")));
                               }));
    auto result = analyze_metrics_with(registry, input("a.c", Language::C));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), AnalysisError::Kind::InternalInvariant);
    EXPECT_EQ(result.error().text(), "walker lost");
}

}  // namespace
