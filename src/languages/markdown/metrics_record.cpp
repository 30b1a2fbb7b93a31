#include "languages/markdown/metrics_record.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace zarnu_markdown {

namespace json = zarnu_core::json;

std::string_view to_text(LinkClass link_class) noexcept {
    static constexpr std::string_view kNames[] = {
        "internal", "relative", "absolute_same_repo", "external", "external_vendor",
        "scholarly", "issue_pr", "footnote", "unresolved_reference_use", "reference_definition",
    };
    return kNames[static_cast<std::size_t>(link_class)];
}

std::string_view to_text(ArtifactKind kind) noexcept {
    static constexpr std::string_view kNames[] = {"code", "table", "diagram", "image", "math", "html"};
    return kNames[static_cast<std::size_t>(kind)];
}

namespace {

using M = MarkdownMetrics;

#define ZARNU_COUNT(group, field) \
    {#group "." #field, "markdown." #group "." #field, [](const M& m) -> std::uint64_t { return m.group.field; }, nullptr}
#define ZARNU_REAL(group, field) \
    {#group "." #field, "markdown." #group "." #field, nullptr, [](const M& m) -> double { return m.group.field; }}

constexpr ScalarField kScalarFields[] = {
    ZARNU_COUNT(loc, dloc),
    ZARNU_COUNT(loc, ploc),
    ZARNU_COUNT(loc, cloc),
    ZARNU_COUNT(loc, tloc),
    ZARNU_COUNT(loc, mloc),
    ZARNU_COUNT(loc, bloc),
    ZARNU_COUNT(loc, aloc),
    ZARNU_REAL(loc_ratios, artifact_line_ratio),
    ZARNU_REAL(loc_ratios, code_line_ratio),
    ZARNU_REAL(loc_ratios, table_line_ratio),
    ZARNU_REAL(loc_ratios, math_line_ratio),
    ZARNU_REAL(loc_ratios, blank_line_ratio),
    ZARNU_COUNT(size, words),
    ZARNU_COUNT(size, effective_content_units),
    ZARNU_COUNT(size, sections),
    ZARNU_COUNT(size, headings),
    ZARNU_REAL(complexity, reading_path_complexity),
    ZARNU_COUNT(complexity, reading_path_complexity_raw),
    ZARNU_REAL(complexity, cognitive_complexity),
    ZARNU_COUNT(halstead, operators_distinct),
    ZARNU_COUNT(halstead, operators_total),
    ZARNU_COUNT(halstead, operands_distinct),
    ZARNU_COUNT(halstead, operands_total),
    ZARNU_COUNT(halstead, vocabulary),
    ZARNU_COUNT(halstead, length),
    ZARNU_REAL(halstead, volume),
    ZARNU_REAL(halstead, difficulty),
    ZARNU_REAL(halstead, effort),
    ZARNU_REAL(halstead, embedded_volume),
    ZARNU_REAL(halstead, total_volume),
    ZARNU_COUNT(links, total),
    ZARNU_COUNT(links, broken),
    ZARNU_REAL(links, link_debt_score),
    ZARNU_REAL(links, information_scent_score),
    ZARNU_COUNT(links, review_burden),
    ZARNU_COUNT(visuals, images),
    ZARNU_COUNT(visuals, diagrams),
    ZARNU_COUNT(visuals, diagram_parse_error_count),
    ZARNU_REAL(visuals, visual_net_effect),
    ZARNU_COUNT(tables, count),
    ZARNU_COUNT(tables, max_cells),
    ZARNU_REAL(tables, table_burden_score),
    ZARNU_COUNT(tables, hard_warnings),
    ZARNU_REAL(maintainability, documentation_maintainability_index),
    ZARNU_REAL(maintainability, section_balance_score),
    ZARNU_REAL(maintainability, good_scaffold_score),
    ZARNU_REAL(maintainability, artifact_debt_score),
    ZARNU_REAL(grounding, repository_grounding_score),
    ZARNU_REAL(grounding, evidence_coverage_score),
    ZARNU_REAL(ai_era, filler_lazy_structure_risk),
    ZARNU_REAL(review, review_criticality_index),
};

#undef ZARNU_COUNT
#undef ZARNU_REAL

json::Value real_value(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }

json::Value optional_text(const std::optional<std::string>& text) {
    return text ? json::Value(*text) : json::Value(nullptr);
}

json::Value sections_json(const std::vector<Section>& sections) {
    json::Array out;
    out.reserve(sections.size());
    for (const Section& s : sections) {
        json::Object o;
        o.push_back("heading_level", s.heading_level ? json::Value(*s.heading_level) : json::Value(nullptr));
        o.push_back("start_line", s.start_line);
        o.push_back("end_line", s.end_line);
        o.push_back("word_count", s.word_count);
        out.emplace_back(std::move(o));
    }
    return out;
}

json::Value link_records_json(const std::vector<LinkRecord>& records) {
    json::Array out;
    out.reserve(records.size());
    for (const LinkRecord& r : records) {
        json::Object o;
        o.push_back("line", r.line);
        o.push_back("class", to_text(r.link_class));
        o.push_back("destination", r.destination);
        o.push_back("resolved", r.resolved ? json::Value(*r.resolved) : json::Value(nullptr));
        out.emplace_back(std::move(o));
    }
    return out;
}

json::Value artifacts_json(const std::vector<ArtifactRecord>& artifacts) {
    json::Array out;
    out.reserve(artifacts.size());
    for (const ArtifactRecord& a : artifacts) {
        json::Object o;
        o.push_back("kind", to_text(a.kind));
        o.push_back("start_line", a.start_line);
        o.push_back("language_tag", optional_text(a.language_tag));
        o.push_back("size", a.size);
        o.push_back("has_explanation", a.has_explanation);
        o.push_back("has_label", a.has_label);
        o.push_back("oversized", a.oversized);
        o.push_back("destination", optional_text(a.destination));
        out.emplace_back(std::move(o));
    }
    return out;
}

json::Value ai_era_lists(const MarkdownMetrics::AiEra& ai_era, bool labels) {
    json::Array out;
    if (labels) {
        for (const std::string& label : ai_era.labels) out.emplace_back(label);
        return out;
    }
    for (const auto& [name, weight] : ai_era.top_contributors) {
        out.emplace_back(json::Array{json::Value(name), real_value(weight)});
    }
    return out;
}

// The lists, each written right after the scalar that ends its group.
void append_lists_after(std::string_view path, const MarkdownMetrics& m, json::Object& out) {
    if (path == "size.headings") out.push_back("sections", sections_json(m.sections));
    if (path == "links.review_burden") out.push_back("link_records", link_records_json(m.link_records));
    if (path == "tables.hard_warnings") out.push_back("artifacts", artifacts_json(m.artifacts));
    if (path == "ai_era.filler_lazy_structure_risk") {
        out.push_back("ai_era.labels", ai_era_lists(m.ai_era, true));
        out.push_back("ai_era.top_contributors", ai_era_lists(m.ai_era, false));
    }
}

}  // namespace

std::span<const ScalarField> scalar_fields() noexcept { return kScalarFields; }

json::Value to_json(const MarkdownMetrics& metrics) {
    json::Object out;
    out.reserve(std::size(kScalarFields) + 6);
    for (const ScalarField& f : kScalarFields) {
        out.push_back(std::string(f.path), f.count ? json::Value(f.count(metrics)) : real_value(f.real(metrics)));
        append_lists_after(f.path, metrics, out);
    }
    out.push_back("prose", prose::to_json(metrics.prose));
    return out;
}

json::Value to_json(const std::optional<MarkdownMetrics>& metrics) {
    return metrics ? to_json(*metrics) : json::Value(nullptr);
}

void publish_metric_keys(const MarkdownMetrics& metrics, zarnu_core::MetricSet& out) {
    zarnu_core::MetricSet::BulkInsert bulk(out);
    for (const ScalarField& f : kScalarFields) {
        if (f.count) {
            const std::uint64_t v = f.count(metrics);
            constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            out.set_int(f.metric_key, static_cast<std::int64_t>(v > kMax ? kMax : v));
        } else {
            out.set_float(f.metric_key, f.real(metrics));
        }
    }
}

}  // namespace zarnu_markdown
