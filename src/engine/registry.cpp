#include "engine/registry.hpp"

#include <algorithm>
#include <array>

#include "engine/markdown_dispatch.hpp"

namespace zarnu_engine {

namespace {

using zarnu_core::Language;

using FactoryFn = std::unique_ptr<zarnu_core::LanguageAnalyzer> (*)();

// Names for the analyzer column of the language table.
namespace analyzer_column {
constexpr bool has_analyzer = true;
constexpr bool no_analyzer = false;
}  // namespace analyzer_column

template <Language L, bool Built>
constexpr FactoryFn factory_for() {
    if constexpr (Built) {
        return &zarnu_core::create_analyzer<L>;
    } else {
        return nullptr;
    }
}

struct RegistryRow {
    Language language;
    int position;
    FactoryFn factory;
};

// The language table's rows in registry order.
constexpr auto kRegistryRows = [] {
    std::array<RegistryRow, zarnu_core::kLanguageCount> rows = {{
#define ZARNU_LANGUAGE(id, text, debug, registry, words, extensions, fence, labels, fence_file, analyzer) \
    {Language::id, registry, factory_for<Language::id, analyzer_column::analyzer>()},
#include "languages/languages.def"
    }};
    std::sort(rows.begin(), rows.end(), [](const RegistryRow& a, const RegistryRow& b) { return a.position < b.position; });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].position != static_cast<int>(i)) throw "registry positions must be 0, 1, 2, ... without gaps";
    }
    return rows;
}();

}  // namespace

void AnalyzerRegistry::register_analyzer(zarnu_core::Language language, AnalyzerFactory factory) {
    bool present = std::any_of(entries_.begin(), entries_.end(),
                               [&](const RegistryEntry& e) { return e.language == language; });
    if (!present) entries_.push_back(RegistryEntry{std::move(factory), language});
}

std::unique_ptr<zarnu_core::LanguageAnalyzer> AnalyzerRegistry::analyzer_for(zarnu_core::Language language) const {
    for (const RegistryEntry& e : entries_) {
        if (e.language == language) return e.factory ? e.factory() : nullptr;
    }
    return nullptr;
}

AnalyzerRegistry AnalyzerRegistry::default_set() {
    AnalyzerRegistry registry;
    register_default_analyzers(registry);
    markdown_dispatch::install_hook();
    return registry;
}

void register_default_analyzers(AnalyzerRegistry& registry) {
    for (const RegistryRow& row : kRegistryRows) {
        if (row.factory) registry.register_analyzer(row.language, row.factory);
    }
}

}  // namespace zarnu_engine
