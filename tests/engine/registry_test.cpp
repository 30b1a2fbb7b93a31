#include "engine/registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fake_analyzer.hpp"
#include "languages/markdown/fence_hook.hpp"

namespace {

using zarnu_core::Language;
using zarnu_engine::AnalyzerRegistry;
using zarnu_test::factory;
using zarnu_test::make_analysis;

// Each fake reports its own name through the analysis' backend label.
zarnu_engine::AnalyzerFactory named(Language language, std::string name) {
    return factory(language, [language, name](const auto&, const auto&) -> zarnu_core::AnalysisResult {
        auto analysis = make_analysis(language);
        analysis.backend = zarnu_core::AnalysisBackend::other(name);
        return analysis;
    });
}

std::string who_runs(const AnalyzerRegistry& registry, Language language) {
    auto analyzer = registry.analyzer_for(language);
    if (!analyzer) return "none";
    auto result = analyzer->analyze(zarnu_core::SourceFile("x", ""), zarnu_core::AnalysisOptions{});
    return std::string(result.value().backend.label());
}

TEST(AnalyzerRegistry, FirstRegistrationOfALanguageWins) {
    AnalyzerRegistry registry;
    registry.register_analyzer(Language::Go, named(Language::Go, "first go"));
    registry.register_analyzer(Language::C, named(Language::C, "c"));
    registry.register_analyzer(Language::Go, named(Language::Go, "second go"));

    ASSERT_EQ(registry.entries().size(), 2u);
    EXPECT_EQ(registry.entries()[0].language, Language::Go);
    EXPECT_EQ(registry.entries()[1].language, Language::C);
    EXPECT_EQ(who_runs(registry, Language::Go), "first go");
    EXPECT_EQ(who_runs(registry, Language::C), "c");
    EXPECT_EQ(who_runs(registry, Language::Rust), "none");
}

TEST(AnalyzerRegistry, EveryLookupCreatesAFreshAnalyzer) {
    AnalyzerRegistry registry;
    registry.register_analyzer(Language::C, named(Language::C, "c"));
    auto a = registry.analyzer_for(Language::C);
    auto b = registry.analyzer_for(Language::C);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
}

TEST(AnalyzerRegistry, FactoryYieldingNothingGivesNoAnalyzer) {
    AnalyzerRegistry registry;
    registry.register_analyzer(Language::Sql, [] { return std::unique_ptr<zarnu_core::LanguageAnalyzer>(); });
    EXPECT_EQ(registry.analyzer_for(Language::Sql), nullptr);
}

TEST(AnalyzerRegistry, DefaultSetFollowsTheFixedOrderAndKeepsItsFirstEntries) {
    const std::vector<Language> order = {
        Language::Python, Language::TypeScript, Language::JavaScript, Language::Tsx, Language::Jsx,
        Language::Php,    Language::Ruby,       Language::Rust,       Language::Go,  Language::C,
        Language::Kotlin, Language::Java,       Language::PowerShell, Language::Sql, Language::Markdown,
    };
    AnalyzerRegistry registry = AnalyzerRegistry::default_set();
    std::vector<std::size_t> positions;
    for (const auto& entry : registry.entries()) {
        auto it = std::find(order.begin(), order.end(), entry.language);
        ASSERT_NE(it, order.end());
        positions.push_back(static_cast<std::size_t>(it - order.begin()));
        // Every built-in factory yields an analyzer of its own language.
        auto analyzer = registry.analyzer_for(entry.language);
        ASSERT_NE(analyzer, nullptr);
        EXPECT_EQ(analyzer->language(), entry.language);
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end());

    // A second registration of a built-in language changes nothing.
    std::size_t before = registry.entries().size();
    for (Language l : order) registry.register_analyzer(l, named(l, "late"));
    for (std::size_t i = 0; i < before; ++i) {
        EXPECT_NE(who_runs(registry, registry.entries()[i].language), "late");
    }
}

std::optional<zarnu_markdown::EmbeddedFenceMetrics> other_hook(zarnu_markdown::FenceLanguage, std::string) {
    return std::nullopt;
}

TEST(AnalyzerRegistry, DefaultSetFillsTheFenceHookOnlyWhenEmpty) {
    // Whatever holds the slot first (this function, or the dispatcher from an
    // earlier registry in this process) must stay there.
    zarnu_markdown::DISPATCH.install(&other_hook);
    auto before = zarnu_markdown::DISPATCH.get();
    AnalyzerRegistry::default_set();
    EXPECT_EQ(zarnu_markdown::DISPATCH.get(), before);
    EXPECT_NE(before, nullptr);
}

}  // namespace
