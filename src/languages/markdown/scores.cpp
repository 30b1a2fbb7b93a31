#include "languages/markdown/scores.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "languages/markdown/artifacts.hpp"
#include "languages/markdown/section_balance.hpp"

namespace zarnu_markdown::scores {

namespace {

double real(std::uint64_t v) noexcept { return static_cast<double>(v); }

double clamp01(double v) noexcept {
    if (!(v > 0.0)) return 0.0;  // also NaN
    return v > 1.0 ? 1.0 : v;
}

double sat(double x, double k) noexcept { return x / (x + k); }

// a / b, or `otherwise` when b is 0.
double ratio(std::uint64_t a, std::uint64_t b, double otherwise) noexcept {
    return b == 0 ? otherwise : real(a) / real(b);
}

struct Weighted {
    std::string_view name;
    double weight;
};
constexpr std::array<Weighted, 8> kContributors = {{
    {"large-unanchored-prose", 0.15},
    {"low-repository-grounding", 0.15},
    {"low-artifact-density", 0.10},
    {"lazy-sectioning", 0.10},
    {"near-duplicate-paragraphs", 0.15},
    {"specificity-scarcity", 0.15},
    {"hollow-references", 0.10},
    {"placeholder-heavy", 0.10},
}};
constexpr std::array<double, kContributors.size()> kWeights = [] {
    std::array<double, kContributors.size()> weights{};
    for (std::size_t i = 0; i < kContributors.size(); ++i) weights[i] = kContributors[i].weight;
    return weights;
}();

// A paragraph is a near-duplicate when it shares this share of shingles.
constexpr double kNearDuplicate = 0.5;
constexpr std::size_t kMostCompared = 64;

}  // namespace

double information_scent(std::uint64_t considered, std::uint64_t descriptive) {
    return clamp01(ratio(descriptive, considered, 1.0));
}

double link_debt(std::uint64_t total, std::uint64_t broken, std::uint64_t weak_unbroken) {
    return clamp01((real(broken) + 0.5 * real(weak_unbroken)) / real(std::max<std::uint64_t>(total, 1)));
}

std::uint64_t review_burden(std::uint64_t unchecked, std::uint64_t broken) { return unchecked + broken; }

double visual_net_effect(std::uint64_t good, std::uint64_t bad) { return ratio(good, good + bad, 0.0); }

double table_burden(std::span<const std::uint64_t> table_cells) {
    double burden = 0.0;
    for (std::uint64_t cells : table_cells) {
        if (cells > artifacts::kTableSoftLimitCells) {
            burden += real(cells - artifacts::kTableSoftLimitCells) / real(artifacts::kTableSoftLimitCells);
        }
        if (cells > artifacts::kTableHardLimitCells) burden += 1.0;
    }
    return burden;
}

double section_balance(std::span<const Section> sections) {
    if (sections.empty()) return 1.0;
    std::vector<std::uint64_t> words;
    words.reserve(sections.size());
    for (const Section& s : sections) words.push_back(s.word_count);
    const double p95 = section_balance::percentile_u64(words, 0.95);
    const double p50 = section_balance::percentile_u64(words, 0.5);
    return p95 > 0.0 ? clamp01(p50 / p95) : 1.0;
}

double good_scaffold(const ScaffoldInputs& in) {
    const double title = in.headings > 0 && in.first_heading_is_top ? 1.0 : 0.0;
    const double order = in.headings == 0 ? 1.0 : 1.0 - clamp01(ratio(in.heading_skips, in.headings, 0.0));
    const double labels = clamp01(ratio(in.labelled_code_blocks, in.code_blocks, 1.0));
    const double alts = clamp01(ratio(in.images_with_alt, in.images, 1.0));
    const double filled = clamp01(ratio(in.filled_sections, in.sections, 1.0));
    return (title + order + labels + alts + filled) / 5.0;
}

double artifact_debt(std::uint64_t points, std::uint64_t artifacts) {
    return real(points) / real(std::max<std::uint64_t>(artifacts, 1));
}

double repository_grounding(const grounding::GroundingTokenCounts& c, std::uint64_t words) {
    const double specific =
        real(c.identifier_tokens) + real(c.resolved_paths) + real(c.version_mentions) + real(c.inline_code_spans);
    const double per_100_words = 100.0 * specific / real(std::max<std::uint64_t>(words, 1));
    const double resolved = real(c.resolved_paths) / (real(c.path_mentions) + 1.0);
    return 0.6 * sat(per_100_words, 2.0) + 0.4 * clamp01(resolved);
}

double evidence_coverage(const grounding::GroundingTokenCounts& c, std::span<const std::uint64_t> resolved_per_section) {
    double covered = 0.0;
    if (!resolved_per_section.empty()) {
        std::vector<double> values;
        values.reserve(resolved_per_section.size());
        for (std::uint64_t r : resolved_per_section) values.push_back(sat(real(r), 1.0));
        covered = grounding::percentile(values, 0.25);
    }
    const double evidence = real(c.resolved_paths) + real(c.version_mentions) + real(c.inline_code_spans);
    const double sections = real(std::max<std::size_t>(resolved_per_section.size(), 1));
    return 0.5 * covered + 0.5 * sat(evidence, sections);
}

std::uint64_t near_duplicate_paragraphs(const std::vector<filler::ShingleSet>& shingles) {
    // Shingles become numbers, numbered by first appearance, with their
    // frequency in the document.
    std::size_t total = 0;
    for (const auto& set : shingles) total += set.size();
    std::unordered_map<std::string_view, std::uint32_t> ids;
    ids.reserve(total);
    std::vector<std::uint32_t> frequency;
    std::vector<std::vector<std::uint32_t>> sets(shingles.size());
    for (std::size_t p = 0; p < shingles.size(); ++p) {
        sets[p].reserve(shingles[p].size());
        for (std::size_t k = 0; k < shingles[p].size(); ++k) {
            const auto [it, fresh] = ids.try_emplace(shingles[p][k], static_cast<std::uint32_t>(frequency.size()));
            if (fresh) frequency.push_back(0);
            ++frequency[it->second];
            sets[p].push_back(it->second);
        }
        std::sort(sets[p].begin(), sets[p].end());
    }
    // Prefix filtering: order each set from its rarest shingle; two sets with
    // Jaccard similarity t or more share one of the first |S| − ⌈t × |S|⌉ + 1
    // shingles of each, so only those are indexed and looked up.
    std::vector<std::vector<std::uint32_t>> index(frequency.size());
    std::vector<std::uint32_t> ordered;
    std::vector<std::uint32_t> candidates;
    std::uint64_t duplicates = 0;
    for (std::uint32_t p = 0; p < sets.size(); ++p) {
        const std::vector<std::uint32_t>& set = sets[p];
        if (set.empty()) continue;
        ordered = set;
        std::sort(ordered.begin(), ordered.end(), [&](std::uint32_t a, std::uint32_t b) {
            return frequency[a] != frequency[b] ? frequency[a] < frequency[b] : a < b;
        });
        const std::size_t need = static_cast<std::size_t>(std::ceil(kNearDuplicate * real(set.size())));
        const std::size_t prefix = set.size() - need + 1;
        candidates.clear();
        for (std::size_t i = 0; i < prefix && candidates.size() < kMostCompared; ++i) {
            const std::vector<std::uint32_t>& list = index[ordered[i]];
            // The most recent paragraphs first.
            for (auto q = list.rbegin(); q != list.rend() && candidates.size() < kMostCompared; ++q) {
                if (std::find(candidates.begin(), candidates.end(), *q) == candidates.end()) candidates.push_back(*q);
            }
        }
        for (std::uint32_t q : candidates) {
            const std::vector<std::uint32_t>& other = sets[q];
            std::size_t shared = 0;
            for (auto a = set.begin(), b = other.begin(); a != set.end() && b != other.end();) {
                if (*a < *b) {
                    ++a;
                } else if (*b < *a) {
                    ++b;
                } else {
                    ++shared, ++a, ++b;
                }
            }
            if (real(shared) >= kNearDuplicate * real(set.size() + other.size() - shared)) {
                ++duplicates;
                break;
            }
        }
        for (std::size_t i = 0; i < prefix; ++i) index[ordered[i]].push_back(p);
    }
    return duplicates;
}

std::vector<filler::Contributor> filler_contributors(const FillerInputs& in) {
    const double words = real(in.words);
    // Rates over prose say little of short documents: they count in full from
    // 150 words on.
    const double ramp = clamp01(words / 150.0);
    const auto& t = in.tokens;
    const double specific = real(t.identifier_tokens) + real(t.version_mentions) + real(t.path_mentions) +
                            real(t.inline_code_spans) + real(in.dotted_paths);
    const double words_per_heading = words / real(std::max<std::uint64_t>(in.headings, 1));
    const std::uint64_t unresolved_mentions = t.path_mentions - std::min(t.resolved_paths, t.path_mentions);
    const double values[8] = {
        clamp01(ratio(in.large_unanchored_words, in.paragraph_words, 0.0)),
        ramp * (1.0 - clamp01(in.repository_grounding)),
        in.words == 0 ? 0.0 : ramp * clamp01(1.0 - real(in.artifacts) * 300.0 / words),
        ramp * std::max(1.0 - clamp01(in.section_balance), clamp01((words_per_heading - 300.0) / 700.0)),
        in.shingled_paragraphs < 2 ? 0.0 : clamp01(ratio(in.near_duplicates, in.shingled_paragraphs, 0.0)),
        in.words == 0 ? 0.0 : ramp * clamp01(1.0 - 20.0 * specific / words),
        clamp01(ratio(in.broken_links + unresolved_mentions, in.links + t.path_mentions, 0.0)),
        clamp01(50.0 * real(in.placeholders) / real(std::max<std::uint64_t>(in.words, 1))),
    };
    std::vector<filler::Contributor> out;
    out.reserve(kContributors.size());
    for (std::size_t i = 0; i < kContributors.size(); ++i) out.push_back({std::string(kContributors[i].name), values[i]});
    return out;
}

std::span<const double> filler_weights() noexcept { return kWeights; }

FillerResult filler_risk(const FillerInputs& in) {
    FillerResult out;
    std::vector<filler::Contributor> weighted = filler_contributors(in);
    for (std::size_t i = 0; i < weighted.size(); ++i) {
        if (weighted[i].value >= 0.5) out.labels.push_back(weighted[i].name);
        weighted[i].value *= kWeights[i];
        out.risk += weighted[i].value;
    }
    out.risk = clamp01(out.risk);
    filler::sort_contributors(weighted);
    weighted.resize(std::min<std::size_t>(weighted.size(), 3));
    out.top = std::move(weighted);
    return out;
}

double reading_path_complexity(std::uint64_t raw, std::uint64_t sections) {
    return real(raw) / real(std::max<std::uint64_t>(sections, 1));
}

std::uint64_t effective_content_units(std::uint64_t words, std::uint64_t content_lines, std::uint64_t images) {
    return words + 5 * content_lines + 10 * images;
}

double review_criticality(const ReviewInputs& in) {
    return real(in.review_burden) + real(in.code_blocks) + real(in.diagrams) +
           2.0 * (real(in.diagram_parse_errors) + real(in.oversized_tables)) + real(in.placeholders) +
           real(in.words) / 1000.0;
}

double documentation_maintainability_index(const DmiInputs& in) {
    const double per_section = std::max(in.cognitive_complexity, 0.0) / real(std::max<std::uint64_t>(in.sections, 1));
    const double ease = 10.0 / (10.0 + per_section + std::max(in.reading_path_complexity, 0.0));
    const double index = 0.25 * clamp01(in.good_scaffold) + 0.20 * (1.0 - clamp01(in.link_debt)) +
                         0.15 * clamp01(in.section_balance) + 0.15 * (1.0 - clamp01(in.artifact_debt)) +
                         0.15 * clamp01(ease) + 0.10 * (1.0 - clamp01(in.filler_risk));
    return 100.0 * index;
}

}  // namespace zarnu_markdown::scores
