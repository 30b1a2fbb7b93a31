#pragma once
// The scores of a document, each a pure function of counts the analysis
// gathered. README.md of this folder lists every formula in one table.
//
// Conventions: sat(x, k) = x / (x + k) grows from 0 towards 1 as x grows;
// clamp01 keeps a value in [0, 1]; a ratio whose denominator is 0 takes the
// value the formula names.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "languages/markdown/filler.hpp"
#include "languages/markdown/grounding.hpp"
#include "languages/markdown/metrics_record.hpp"

namespace zarnu_markdown::scores {

// Links whose text says where they lead, of those that have a text; 1 when
// there is none. In [0, 1], higher is better.
double information_scent(std::uint64_t considered, std::uint64_t descriptive);

// (broken + 0.5 × weak) / max(total, 1): broken links count fully, working
// links with a text that says nothing count half. In [0, 1].
double link_debt(std::uint64_t total, std::uint64_t broken, std::uint64_t weak_unbroken);

// Links a reviewer must open by hand (not looked up) plus broken ones.
std::uint64_t review_burden(std::uint64_t unchecked, std::uint64_t broken);

// good / (good + bad); 0 without visuals. good: images with alt text and
// diagrams that parse and are explained; bad: one for each image without alt
// text, unexplained diagram and diagram that does not parse. In [0, 1].
double visual_net_effect(std::uint64_t good, std::uint64_t bad);

// Σ over tables of max(0, cells − 50) / 50, plus one per oversized table.
double table_burden(std::span<const std::uint64_t> table_cells);

// p50 / p95 of the sections' own word counts (percentile_u64); 1 without
// sections or when p95 is 0. In [0, 1].
double section_balance(std::span<const Section> sections);

struct ScaffoldInputs {
    std::uint64_t headings = 0;
    bool first_heading_is_top = false;  // no heading has a smaller level than the first
    std::uint64_t heading_skips = 0;
    std::uint64_t code_blocks = 0;
    std::uint64_t labelled_code_blocks = 0;
    std::uint64_t images = 0;
    std::uint64_t images_with_alt = 0;
    std::uint64_t sections = 0;
    std::uint64_t filled_sections = 0;  // with words of their own, an artifact or a subsection
};
// The mean of five checks, each in [0, 1]: a title (a heading, and the first
// is the top level), 1 − skips / headings, labelled fences, images with alt
// text, filled sections (each 1 when there is nothing to check). In [0, 1].
double good_scaffold(const ScaffoldInputs& in);

// Problem points per artifact: one for each unlabelled code block, image
// without alt text, unexplained diagram, diagram that does not parse and
// oversized table; divided by max(artifacts, 1). Non-negative, at most 2.
double artifact_debt(std::uint64_t points, std::uint64_t artifacts);

// 0.6 × sat(s, 2) + 0.4 × resolved / (path mentions + 1), with s the
// identifier tokens, resolved paths, version mentions and inline code spans
// per 100 words. In [0, 1).
double repository_grounding(const grounding::GroundingTokenCounts& counts, std::uint64_t words);

// 0.5 × p25 of r / (r + 1) over the sections (r: resolved path mentions of
// the section; 0 without sections) + 0.5 × E / (E + max(sections, 1)), with
// E the resolved paths, version mentions and inline code spans. In [0, 1).
double evidence_coverage(const grounding::GroundingTokenCounts& counts,
                         std::span<const std::uint64_t> resolved_per_section);

// The number of near-duplicate paragraphs: paragraphs with shingles that
// share at least half of their distinct shingles with an earlier one
// (Jaccard similarity ≥ 0.5), found through an index of the rarest shingles
// of each paragraph rather than by comparing all pairs. At most 64 earlier
// paragraphs are compared with each.
std::uint64_t near_duplicate_paragraphs(const std::vector<filler::ShingleSet>& shingles);

struct FillerInputs {
    std::uint64_t words = 0;
    std::uint64_t headings = 0;
    std::uint64_t paragraph_words = 0;
    std::uint64_t large_unanchored_words = 0;  // in paragraphs of 80+ words without anchors
    double repository_grounding = 0.0;
    std::uint64_t artifacts = 0;
    double section_balance = 1.0;
    std::uint64_t shingled_paragraphs = 0;
    std::uint64_t near_duplicates = 0;
    grounding::GroundingTokenCounts tokens;
    std::uint64_t dotted_paths = 0;  // package, API and configuration mentions
    std::uint64_t links = 0;
    std::uint64_t broken_links = 0;
    std::uint64_t placeholders = 0;
};

// The eight contributors in their fixed order, each with its value in [0, 1]
// (not yet weighted).
std::vector<filler::Contributor> filler_contributors(const FillerInputs& in);
// The weight of each contributor, in the same order; they sum to 1.
std::span<const double> filler_weights() noexcept;

struct FillerResult {
    double risk = 0.0;                             // Σ weight × value, in [0, 1]
    std::vector<std::string> labels;               // values of 0.5 and more, in contributor order
    std::vector<filler::Contributor> top;          // the three largest weighted values
};
FillerResult filler_risk(const FillerInputs& in);

// raw / max(sections, 1): the reading paths a section offers on average.
double reading_path_complexity(std::uint64_t raw, std::uint64_t sections);

// Words plus 5 per line of code, diagram, math and HTML blocks plus 10 per
// image.
std::uint64_t effective_content_units(std::uint64_t words, std::uint64_t content_lines, std::uint64_t images);

struct ReviewInputs {
    std::uint64_t review_burden = 0;
    std::uint64_t code_blocks = 0;
    std::uint64_t diagrams = 0;
    std::uint64_t diagram_parse_errors = 0;
    std::uint64_t oversized_tables = 0;
    std::uint64_t placeholders = 0;
    std::uint64_t words = 0;
};
// review burden + code blocks + diagrams + 2 × (diagram parse errors +
// oversized tables) + placeholders + words / 1000. Non-negative.
double review_criticality(const ReviewInputs& in);

struct DmiInputs {
    double good_scaffold = 1.0;
    double link_debt = 0.0;
    double section_balance = 1.0;
    double artifact_debt = 0.0;
    double cognitive_complexity = 0.0;
    std::uint64_t sections = 0;
    double reading_path_complexity = 0.0;
    double filler_risk = 0.0;
};
// 100 × (0.25 × scaffold + 0.20 × (1 − link debt) + 0.15 × balance + 0.15 ×
// (1 − min(artifact debt, 1)) + 0.15 × 10 / (10 + cognitive / max(sections,
// 1) + reading-path complexity) + 0.10 × (1 − filler risk)), each input
// clamped to its range first. In [0, 100].
double documentation_maintainability_index(const DmiInputs& in);

}  // namespace zarnu_markdown::scores
