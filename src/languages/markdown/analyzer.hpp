#pragma once
// The Markdown analyzer: the whole metrics record of one document, and the
// front-end that publishes its scalars as the "markdown." keys of the
// document's root space.
#include <string_view>

#include "core/analyzer.hpp"
#include "languages/markdown/base_directory.hpp"
#include "languages/markdown/metrics_record.hpp"
#include "languages/markdown/parser.hpp"

namespace zarnu_markdown {

namespace analyzer {

// The record of one document. Link targets and path mentions are looked up
// from the document's directory, inside its work tree
// (BaseDirectory::for_document). Cannot fail; safe on several threads at
// once.
MarkdownMetrics analyze_markdown(std::string_view path, std::string_view text);

// The same with lookups from the given base directory.
MarkdownMetrics analyze_markdown(std::string_view path, std::string_view text, BaseDirectory& base);

// How the analysis parses: with the extensions, and with full and collapsed
// references and footnote references that lack a definition kept as
// (unresolved) uses; a bare "[text]" without one stays text.
ParseOptions parse_options();

}  // namespace analyzer

// Holds no state; never returns an AnalysisError and gives no diagnostics.
class MarkdownAnalyzer final : public zarnu_core::LanguageAnalyzer {
public:
    zarnu_core::Language language() const override { return zarnu_core::Language::Markdown; }
    zarnu_core::AnalysisBackend backend() const override { return zarnu_core::AnalysisBackend::Kind::MarkdownParser; }
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;
};

}  // namespace zarnu_markdown
