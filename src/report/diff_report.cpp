#include "report/diff_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "core/saturate.hpp"
#include "core/debug_form.hpp"
#include "report/markdown_text.hpp"
#include "report/syntax_error_mark.hpp"

namespace zarnu_report::diff {

namespace {

namespace json = zarnu_core::json;
using markdown_text::escape_inline;

// A side that could not be analysed shows as such, never as a number, and
// without a marker: no comparison was made.
constexpr std::string_view kNotAnalysed = "not analysed";

std::string side_text(double value, bool failed, bool syntax_errors) {
    if (failed) return std::string(kNotAnalysed);
    std::string text = number_text(value);
    if (syntax_errors) text += kSyntaxErrorMark;
    return text;
}

std::string cell(const MetricDiff& d, std::string_view baseline_label) {
    const std::string current = side_text(d.current, d.current_failed, d.current_syntax_errors);
    const std::string baseline = side_text(d.baseline, d.baseline_failed, d.baseline_syntax_errors);
    if (d.is_new) return fmt::format("{} 🆕", current);
    // A deleted file whose old side could not be analysed: no comparison.
    if (d.is_deleted && d.baseline_failed) return fmt::format("deleted (was: {})", baseline);
    if (d.is_deleted) return fmt::format("0 (was: {}) {}", baseline, marker(d));
    if (d.current_failed && d.baseline_failed) return current;
    if (d.current_failed || d.baseline_failed) return fmt::format("{} ({}: {})", current, baseline_label, baseline);
    // An equal baseline is shown when it was measured with syntax errors.
    if (d.delta == 0.0 && !d.baseline_syntax_errors) return fmt::format("{} ⚪", current);
    return fmt::format("{} ({}: {}) {}", current, baseline_label, baseline, marker(d));
}

// The sides of a row named by `flagged`, as "baseline" and "current".
json::Array side_list(bool baseline, bool current) {
    json::Array sides;
    if (baseline) sides.emplace_back("baseline");
    if (current) sides.emplace_back("current");
    return sides;
}

}  // namespace

std::string number_text(double value) {
    if (value == std::trunc(value)) return fmt::format("{}", zarnu_core::saturating_cast<std::int64_t>(value));
    if (std::isnan(value)) return "NaN";
    return fmt::format("{:.2f}", value);
}

std::string_view marker(const MetricDiff& d) {
    if (d.delta == 0.0) return "⚪";
    bool better = d.higher_is_better ? d.delta > 0.0 : !(d.delta > 0.0);
    return better ? "🟢" : "🔴";
}

std::string render_metrics_comment(const std::vector<FileDiff>& rows, const std::vector<MetricSelector>& columns,
                                   std::string_view baseline_label, std::string_view base_revision,
                                   std::string_view head_revision) {
    std::string out = "<!-- zarnu-metrics -->\n";
    out += fmt::format("## [Zarnu]({}) Summary ({}..{})\n\n", kProjectUrl, markdown_text::code_span(base_revision),
                       markdown_text::code_span(head_revision));
    if (rows.empty()) {
        out += "No metric changes detected.\n";
        return out;
    }
    out += "| File |";
    for (const MetricSelector& c : columns) out += fmt::format(" {} |", c.label);
    out += "\n|---|";
    for (std::size_t i = 0; i < columns.size(); ++i) out += "---:|";
    out += '\n';
    const std::string label = escape_inline(baseline_label);
    bool syntax_errors = false;
    for (const FileDiff& row : rows) {
        syntax_errors = syntax_errors || row.baseline_syntax_errors || row.current_syntax_errors;
        out += fmt::format("| {} |", escape_inline(row.path));
        for (const MetricSelector& c : columns) {
            auto it = std::find_if(row.metrics.begin(), row.metrics.end(),
                                   [&](const MetricDiff& d) { return d.name == c.name; });
            out += ' ';
            out += it == row.metrics.end() ? std::string("–") : cell(*it, label);
            out += " |";
        }
        out += '\n';
    }
    if (syntax_errors) {
        out += '\n';
        out += kSyntaxErrorNote;
    }
    return out;
}

json::Object diff_json_document(const std::vector<FileDiff>& rows) {
    json::Array source;
    source.reserve(rows.size());
    for (const FileDiff& row : rows) {
        json::Array metrics;
        metrics.reserve(row.metrics.size());
        for (const MetricDiff& d : row.metrics) {
            json::Object m;
            m.push_back("name", d.name);
            m.push_back("label", d.label);
            // The writer prints null when not finite; a side not analysed
            // has no value either.
            const auto value = [](double v, bool failed) { return failed ? json::Value(nullptr) : json::Value(v); };
            m.push_back("current", value(d.current, d.current_failed));
            m.push_back("baseline", value(d.baseline, d.baseline_failed));
            m.push_back("delta", value(d.delta, d.current_failed || d.baseline_failed));
            m.push_back("polarity", d.higher_is_better ? "higher-is-better" : "lower-is-better");
            m.push_back("is_new", d.is_new);
            m.push_back("is_deleted", d.is_deleted);
            metrics.emplace_back(std::move(m));
        }
        json::Object entry;
        entry.push_back("path", zarnu_core::escape_name_bytes(row.path));
        entry.push_back("metrics", std::move(metrics));
        entry.push_back("is_new", row.is_new);
        entry.push_back("is_deleted", row.is_deleted);
        if (row.baseline_failed || row.current_failed) {
            entry.push_back("not_analysed", side_list(row.baseline_failed, row.current_failed));
        }
        if (row.baseline_syntax_errors || row.current_syntax_errors) {
            entry.push_back("syntax_errors", side_list(row.baseline_syntax_errors, row.current_syntax_errors));
        }
        source.emplace_back(std::move(entry));
    }
    json::Object document;
    document.push_back("source_code", std::move(source));
    return document;
}

void add_markdown_documents(json::Object& document, const std::vector<docs::DocDiffFile>& documents) {
    if (documents.empty()) return;
    json::Array entries;
    entries.reserve(documents.size());
    for (const docs::DocDiffFile& doc : documents) {
        json::Object entry;
        entry.push_back("path", zarnu_core::escape_name_bytes(doc.path));
        entry.push_back("is_new", doc.is_new);
        entry.push_back("is_deleted", doc.is_deleted);
        entry.push_back("base", zarnu_markdown::to_json(doc.baseline));
        entry.push_back("head", zarnu_markdown::to_json(doc.current));
        if (doc.baseline_failed || doc.current_failed) {
            entry.push_back("not_analysed", side_list(doc.baseline_failed, doc.current_failed));
        }
        entries.emplace_back(std::move(entry));
    }
    document.push_back("markdown", std::move(entries));
}

std::string render_diff_json(json::Object document) {
    std::string out;
    json::write(json::Value(std::move(document)), out, true);
    out += '\n';
    return out;
}

}  // namespace zarnu_report::diff
