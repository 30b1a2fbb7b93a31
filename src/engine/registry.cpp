#include "engine/registry.hpp"

#include <algorithm>

#include "engine/markdown_dispatch.hpp"

// Front-ends are linked when their libraries exist in this build.
#ifdef ZARNU_HAVE_PYTHON
#include "python/analyzer.hpp"
#endif
#ifdef ZARNU_HAVE_GO
#include "go/analyzer.hpp"
#endif
#ifdef ZARNU_HAVE_C
#include "c/analyzer.hpp"
#endif
#ifdef ZARNU_HAVE_POWERSHELL
#include "powershell/analyzer.hpp"
#endif

namespace zarnu_engine {

namespace {

template <typename Analyzer>
[[maybe_unused]] AnalyzerFactory factory_of() {
    return [] { return std::unique_ptr<zarnu_core::LanguageAnalyzer>(std::make_unique<Analyzer>()); };
}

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

void register_default_analyzers([[maybe_unused]] AnalyzerRegistry& registry) {
    using zarnu_core::Language;
#ifdef ZARNU_HAVE_PYTHON
    registry.register_analyzer(Language::Python, factory_of<zarnu_python::PythonAnalyzer>());
#endif
    // TypeScript, JavaScript, Tsx, Jsx, Php, Ruby and Rust come here.
#ifdef ZARNU_HAVE_GO
    registry.register_analyzer(Language::Go, factory_of<zarnu_go::GoAnalyzer>());
#endif
#ifdef ZARNU_HAVE_C
    registry.register_analyzer(Language::C, factory_of<zarnu_c::CAnalyzer>());
#endif
    // Kotlin and Java come here.
#ifdef ZARNU_HAVE_POWERSHELL
    registry.register_analyzer(Language::PowerShell, factory_of<zarnu_powershell::PowerShellAnalyzer>());
#endif
    // Sql and Markdown come here.
}

}  // namespace zarnu_engine
