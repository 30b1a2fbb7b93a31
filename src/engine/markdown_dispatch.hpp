#pragma once
// Measures fenced code blocks of Markdown documents with the registered
// analyzers; installed into the Markdown analyzer's embedded-code hook.
#include <optional>
#include <string>
#include <string_view>

#include "core/language.hpp"
#include "engine/registry.hpp"
#include "languages/markdown/fence_hook.hpp"

namespace zarnu_engine::markdown_dispatch {

struct FenceTarget {
    zarnu_core::Language language;
    std::string_view path;  // the synthetic file name the block is analysed under
};

FenceTarget fence_target(zarnu_markdown::FenceLanguage fence) noexcept;

// Runs the analyzer of the fence's language on the block with a process-wide
// registry built on first use; nothing when there is no analyzer, the
// analysis fails or reports an error or fatal diagnostic.
std::optional<zarnu_markdown::EmbeddedFenceMetrics> dispatch(zarnu_markdown::FenceLanguage fence, std::string code);

// The same with a given registry.
std::optional<zarnu_markdown::EmbeddedFenceMetrics> dispatch_with(const AnalyzerRegistry& registry,
                                                                  zarnu_markdown::FenceLanguage fence,
                                                                  std::string code);

// Installs `dispatch` into the hook unless it already holds a function.
void install_hook() noexcept;

}  // namespace zarnu_engine::markdown_dispatch
