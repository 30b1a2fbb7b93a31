#include "languages/sql/analyzer.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "languages/sql/facts.hpp"
#include "languages/sql/lines.hpp"
#include "languages/sql/metrics.hpp"
#include "languages/sql/parser.hpp"

namespace zarnu_sql {

namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::LanguageAnalysis;
using zarnu_core::MetricSpace;
using zarnu_core::ParseDiagnostic;

LanguageAnalysis base_result(const zarnu_core::SourceSpan& span) {
    LanguageAnalysis result;
    result.language = zarnu_core::Language::Sql;
    result.backend = zarnu_core::AnalysisBackend::Kind::SqlParser;
    result.root = MetricSpace(0, zarnu_core::SpaceKind::unit(), std::nullopt, span);
    return result;
}

std::string dialect_label_key(SqlDialectKind dialect) {
    return "sql.dialect.is_" + std::string(dialect_label(dialect));
}

// The family, then the dialect label.
void publish_family(zarnu_core::MetricSet& m, const SqlFileFacts& facts, const SqlLineSummary& lines,
                    const SqlDialectChoice& choice) {
    metrics::publish(facts, lines, choice, m);
    m.set_int(dialect_label_key(choice.chosen), 1);
}

// The keys of the root, one layout per dialect: every file writes the same
// keys, so they are not copied into each report.
const zarnu_core::MetricLayout& root_layout(SqlDialectKind dialect) {
    static const std::array<const zarnu_core::MetricLayout*, kDialectCount> layouts = [] {
        std::array<const zarnu_core::MetricLayout*, kDialectCount> out{};
        for (std::size_t d = 0; d < kDialectCount; ++d) {
            SqlDialectChoice choice;
            choice.chosen = static_cast<SqlDialectKind>(d);
            out[d] = &zarnu_core::MetricLayout::of_writes(
                [&](zarnu_core::MetricSet& m) { publish_family(m, SqlFileFacts{}, SqlLineSummary{}, choice); });
        }
        return out;
    }();
    return *layouts[static_cast<std::size_t>(dialect)];
}

void publish_root(MetricSpace& root, const SqlFileFacts& facts, const SqlLineSummary& lines,
                  const SqlDialectChoice& choice) {
    root.metrics.begin_fill(root_layout(choice.chosen));
    publish_family(root.metrics, facts, lines, choice);
    root.metrics.end_fill();
}

constexpr double kRiskWeights[] = {8.0, 8.0, 6.0, 6.0, 6.0, 5.0, 4.0, 4.0, 3.0, 2.0, 1.0};

}  // namespace

void publish_dialect_labels(MetricSpace& root, SqlDialectKind dialect) {
    root.metrics.set_int(dialect_label_key(dialect), 1);
}

std::optional<ParseDiagnostic> directive_diagnostic(const SqlDialectChoice& choice) {
    if (!choice.directive_value) return std::nullopt;
    const std::uint8_t resolution = choice.directive_resolution.value;
    const std::string inferred(dialect_label(choice.inferred));
    if (resolution == SqlDirectiveResolution::kUnsupported) {
        return ParseDiagnostic{DiagnosticSeverity::Warning, "sql.dialect.unsupported",
                               "in-file directive requested dialect '" + *choice.directive_value +
                                   "', which is not compiled into this build; falling back to inferred dialect '" +
                                   inferred + "'",
                               std::nullopt};
    }
    if (resolution == SqlDirectiveResolution::kUnknown) {
        return ParseDiagnostic{DiagnosticSeverity::Warning, "sql.dialect.unknown",
                               "in-file directive requested unknown dialect '" + *choice.directive_value +
                                   "'; falling back to inferred dialect '" + inferred + "'",
                               std::nullopt};
    }
    return std::nullopt;
}

LanguageAnalysis empty_sql_analysis(const zarnu_core::SourceSpan& span, std::string_view text,
                                    const SqlDialectChoice& choice, bool parse_failed) {
    LanguageAnalysis result = base_result(span);
    const SqlLineSummary lines = classify_lines_without_tree(text);
    SqlFileFacts facts;
    if (parse_failed) {
        facts.unparsable_segment_count = 1;
        facts.unparsable_line_count = std::max<std::uint32_t>(lines.physical_lines, 1);
    }
    publish_root(result.root, facts, lines, choice);
    if (auto d = directive_diagnostic(choice)) result.diagnostics.push_back(std::move(*d));
    return result;
}

zarnu_core::AnalysisResult SqlAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                const zarnu_core::AnalysisOptions& options) const {
    const zarnu_core::SourceSpan span = source.full_span();
    const SqlDialectChoice choice = choose_dialect(source.text);
    ParseOutcome parsed = parse_sql(source.text, choice.chosen);
    if (parsed.error) {
        LanguageAnalysis result = empty_sql_analysis(span, source.text, choice, true);
        result.diagnostics.push_back(ParseDiagnostic{DiagnosticSeverity::Error, "sql.parse_error",
                                                     std::string(backend().label()) + " failed to parse: " +
                                                         *parsed.error,
                                                     std::nullopt});
        return result;
    }
    if (!parsed.tree) return empty_sql_analysis(span, source.text, choice, false);

    const SegmentTree& tree = *parsed.tree;
    const SqlFileFacts facts = facts::extract(tree, source.line_index, options.collect_contributions);

    const SqlLineSummary lines = classify_lines(source.text, tree, source.line_index, facts.statements);

    LanguageAnalysis result = base_result(span);
    publish_root(result.root, facts, lines, choice);

    zarnu_core::ContributionCollector collector(options.collect_contributions);
    for (const ChangeRiskItem& item : facts.change_risk_items) {
        collector.add(zarnu_core::MetricContribution{
            zarnu_core::MetricKey("sql.change_risk_score"),
            zarnu_core::SourceSpan{item.start_byte, item.end_byte, item.start_line, item.end_line},
            kRiskWeights[static_cast<std::size_t>(item.kind)],
            "sql.change_risk." + std::string(change_risk_kind_label(item.kind))});
    }
    result.contributions = std::move(collector).finish();

    result.root.spaces.reserve(facts.statements.size());
    zarnu_core::SpaceId id = 1;
    for (const StatementFacts& s : facts.statements) {
        MetricSpace space(id++, zarnu_core::SpaceKind::custom("sql.statement"),
                          std::string(statement_kind_label(s.kind)),
                          zarnu_core::SourceSpan{s.start_byte, s.end_byte, s.start_line, s.end_line});
        const std::int64_t lines =
            s.end_line >= s.start_line ? static_cast<std::int64_t>(s.end_line - s.start_line) + 1 : 1;
        space.metrics.set_int("sql.statement.lines", lines);
        result.root.spaces.push_back(std::move(space));
    }

    if (facts.unparsable_segment_count > 0) {
        result.diagnostics.push_back(ParseDiagnostic{
            DiagnosticSeverity::Warning, "sql.unparsable",
            std::to_string(facts.unparsable_segment_count) + " unparsable SQL segment(s); some metrics may be incomplete",
            std::nullopt});
    }
    if (parsed.unclosed) {
        const std::uint32_t line = source.line_index.line_for_offset(parsed.unclosed->start);
        const UnclosedQuote& u = *parsed.unclosed;
        result.diagnostics.push_back(ParseDiagnostic{
            DiagnosticSeverity::Warning, u.comment ? "sql.unclosed_comment" : "sql.unclosed_quote",
            std::string(u.comment ? "comment" : u.name ? "quoted name" : "string literal") + " opened on line " +
                std::to_string(line) +
                (u.to_end ? " is never closed; the rest of the file is unparsable"
                                         : " is not closed on its line; the rest of the line is unparsable"),
            std::nullopt});
    }
    if (auto d = directive_diagnostic(choice)) result.diagnostics.push_back(std::move(*d));
    return result;
}

}  // namespace zarnu_sql

ZARNU_REGISTER_ANALYZER(Sql, zarnu_sql::SqlAnalyzer)
