#pragma once
// The Markdown metrics record of one document and its JSON form.
//
// The JSON object is flat: each scalar is written under its field path
// ("size.words", "links.link_debt_score"), the lists under their own names,
// all in the fixed order of kScalarFields with the lists placed after their
// group. The same paths, prefixed with "markdown.", are the metric keys of
// the document's root space.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/analysis_values.hpp"
#include "core/json.hpp"
#include "languages/markdown/prose.hpp"

namespace zarnu_markdown {

// Ordered and compared in this order.
enum class LinkClass : std::uint8_t {
    Internal,  // an in-document "#" anchor
    Relative,
    AbsoluteSameRepo,
    External,
    ExternalVendor,
    Scholarly,
    IssuePr,
    Footnote,
    UnresolvedReferenceUse,
    ReferenceDefinition,
};
// "internal", "relative", ..., "reference_definition".
std::string_view to_text(LinkClass link_class) noexcept;

// One link occurrence.
struct LinkRecord {
    std::uint64_t line = 0;  // first line of the link, from 1
    LinkClass link_class = LinkClass::Relative;
    std::string destination;  // as written in the document
    // True when the target was found, false when it was looked up and not
    // found, absent when the class is not looked up.
    std::optional<bool> resolved;

    friend bool operator==(const LinkRecord&, const LinkRecord&) = default;
};

// One section: a heading and the lines up to the next heading of the same or
// a higher level, or the text before the first heading.
struct Section {
    std::optional<std::uint8_t> heading_level;  // absent for the text before the first heading
    std::uint64_t start_line = 0;               // from 1, inclusive
    std::uint64_t end_line = 0;
    std::uint64_t word_count = 0;  // words of its own body: not its heading, not its subsections

    friend bool operator==(const Section&, const Section&) = default;
};

enum class ArtifactKind : std::uint8_t { Code, Table, Diagram, Image, Math, Html };
// "code", "table", "diagram", "image", "math", "html".
std::string_view to_text(ArtifactKind kind) noexcept;

// One non-prose block of the document (and every image).
struct ArtifactRecord {
    ArtifactKind kind = ArtifactKind::Code;
    std::uint64_t start_line = 0;
    std::optional<std::string> language_tag;  // the label of a fenced block
    // Tables: cells; images: 1; the other kinds: lines of content.
    std::uint64_t size = 0;
    bool has_explanation = false;  // a caption or a paragraph next to it
    bool has_label = false;        // code: a fence label; image: alt text; diagram: always
    bool oversized = false;        // table: above the hard limit
    std::optional<std::string> destination;  // image: where it points, as written

    friend bool operator==(const ArtifactRecord&, const ArtifactRecord&) = default;
};

struct MarkdownMetrics {
    struct Loc {
        std::uint64_t dloc = 0;  // lines of the document
        std::uint64_t ploc = 0;  // prose: the other non-blank lines
        std::uint64_t cloc = 0;  // code blocks, fences included (not diagrams)
        std::uint64_t tloc = 0;  // tables
        std::uint64_t mloc = 0;  // display math
        std::uint64_t bloc = 0;  // blank lines outside artifacts
        std::uint64_t aloc = 0;  // every artifact block: code, diagrams, tables, math, HTML
    } loc;
    struct LocRatios {
        double artifact_line_ratio = 0.0;
        double code_line_ratio = 0.0;
        double table_line_ratio = 0.0;
        double math_line_ratio = 0.0;
        double blank_line_ratio = 0.0;
    } loc_ratios;
    struct Size {
        std::uint64_t words = 0;
        std::uint64_t effective_content_units = 0;
        std::uint64_t sections = 0;
        std::uint64_t headings = 0;
    } size;
    std::vector<Section> sections;
    struct Complexity {
        double reading_path_complexity = 0.0;
        std::uint64_t reading_path_complexity_raw = 0;
        double cognitive_complexity = 0.0;
    } complexity;
    struct Halstead {
        std::uint64_t operators_distinct = 0;
        std::uint64_t operators_total = 0;
        std::uint64_t operands_distinct = 0;
        std::uint64_t operands_total = 0;
        std::uint64_t vocabulary = 0;
        std::uint64_t length = 0;
        double volume = 0.0;
        double difficulty = 0.0;
        double effort = 0.0;
        double embedded_volume = 0.0;
        double total_volume = 0.0;
    } halstead;
    struct Links {
        std::uint64_t total = 0;
        std::uint64_t broken = 0;
        double link_debt_score = 0.0;
        double information_scent_score = 0.0;
        std::uint64_t review_burden = 0;
    } links;
    std::vector<LinkRecord> link_records;
    struct Visuals {
        std::uint64_t images = 0;
        std::uint64_t diagrams = 0;
        std::uint64_t diagram_parse_error_count = 0;
        double visual_net_effect = 0.0;
    } visuals;
    struct Tables {
        std::uint64_t count = 0;
        std::uint64_t max_cells = 0;
        double table_burden_score = 0.0;
        std::uint64_t hard_warnings = 0;
    } tables;
    std::vector<ArtifactRecord> artifacts;
    struct Maintainability {
        double documentation_maintainability_index = 0.0;
        double section_balance_score = 0.0;
        double good_scaffold_score = 0.0;
        double artifact_debt_score = 0.0;
    } maintainability;
    struct Grounding {
        double repository_grounding_score = 0.0;
        double evidence_coverage_score = 0.0;
    } grounding;
    struct AiEra {
        double filler_lazy_structure_risk = 0.0;
        std::vector<std::string> labels;  // contributors of 0.5 and more, in contributor order
        std::vector<std::pair<std::string, double>> top_contributors;
    } ai_era;
    struct Review {
        double review_criticality_index = 0.0;
    } review;
    prose::ProseReport prose;
};

// One scalar field of the record: its path, its metric key and a reader.
struct ScalarField {
    std::string_view path;        // "loc.dloc"
    std::string_view metric_key;  // "markdown.loc.dloc"
    std::uint64_t (*count)(const MarkdownMetrics&) = nullptr;  // set for a count
    double (*real)(const MarkdownMetrics&) = nullptr;          // set for a float
};

// The scalar fields in their fixed order: the 51 "markdown." keys.
std::span<const ScalarField> scalar_fields() noexcept;

// The record as one JSON object; floats that are not finite are null.
zarnu_core::json::Value to_json(const MarkdownMetrics& metrics);
// Null for an absent record.
zarnu_core::json::Value to_json(const std::optional<MarkdownMetrics>& metrics);

// Writes the scalar fields into a metric set under their "markdown." keys:
// counts as integers (saturating), the others as floats.
void publish_metric_keys(const MarkdownMetrics& metrics, zarnu_core::MetricSet& out);

}  // namespace zarnu_markdown
