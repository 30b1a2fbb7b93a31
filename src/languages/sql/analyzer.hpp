#pragma once
// The SQL front-end: settles the dialect, parses the statements, and makes
// one "sql.statement" space per top-level statement under the root, with
// the diagnostics of unparsable text, unusable dialect directives and
// failed parses.
#include <optional>
#include <string_view>

#include "core/analyzer.hpp"
#include "languages/sql/dialect.hpp"

namespace zarnu_sql {

// Holds no state; never returns an AnalysisError.
class SqlAnalyzer final : public zarnu_core::LanguageAnalyzer {
public:
    zarnu_core::Language language() const override { return zarnu_core::Language::Sql; }
    zarnu_core::AnalysisBackend backend() const override { return zarnu_core::AnalysisBackend::Kind::SqlParser; }
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;
};

// The result for a file without a tree: a root without children.
zarnu_core::LanguageAnalysis empty_sql_analysis(const zarnu_core::SourceSpan& span, std::string_view text,
                                                const SqlDialectChoice& choice, bool parse_failed);
// Writes "sql.dialect.is_{label}" = 1 for the dialect.
void publish_dialect_labels(zarnu_core::MetricSpace& root, SqlDialectKind dialect);
// The warning for a directive that names no usable dialect.
std::optional<zarnu_core::ParseDiagnostic> directive_diagnostic(const SqlDialectChoice& choice);

}  // namespace zarnu_sql
