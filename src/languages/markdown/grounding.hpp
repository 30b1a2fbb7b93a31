#pragma once
// The raw inputs of the grounding and evidence scores: identifier, version
// and path tokens and inline code in the prose, which path mentions name
// existing files and in which section each of those stands; and the
// percentile of the evidence score.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "languages/markdown/base_directory.hpp"
#include "languages/markdown/metrics_record.hpp"
#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::grounding {

struct GroundingTokenCounts {
    std::uint64_t identifier_tokens = 0;
    std::uint64_t path_mentions = 0;
    std::uint64_t resolved_paths = 0;      // path mentions that repo_resolves finds
    std::uint64_t version_mentions = 0;    // version-like tokens that is_version_like accepts
    std::uint64_t version_candidates = 0;  // version-like tokens
    std::uint64_t inline_code_spans = 0;

    friend bool operator==(const GroundingTokenCounts&, const GroundingTokenCounts&) = default;
};

// The three walks start at `node` with `inside_prose` (false at the root).
// Nodes of prose containers (heading content, paragraph, block quotes, list
// item body, link label, table head, row and cell) switch the flag on for
// their children; code blocks, math, HTML, front matter, autolinks, link
// destinations and titles and the table alignment row are never entered.

// Counts the tokens of the prose; an inline code span counts once and is not
// entered.
void visit_token_counts(const Tree& tree, NodeId node, std::string_view text, BaseDirectory& base,
                        GroundingTokenCounts& counts, bool inside_prose);

// Counts path-like tokens that hold a "." (package, API and configuration
// files); inline code spans are not entered.
void visit_package_api_config(const Tree& tree, NodeId node, std::string_view text, std::uint64_t& counter,
                              bool inside_prose);

// Adds one to the counter of the innermost section of each path-like token
// that repo_resolves finds; `counters` holds one entry per section. Inline
// code spans are not entered.
void visit_per_section_resolved_paths(const Tree& tree, NodeId node, std::string_view text, BaseDirectory& base,
                                      std::vector<std::uint64_t>& counters, std::span<const Section> sections,
                                      bool inside_prose);

// Whether a mention names an existing entry: not a URL ("://", or "http:",
// "https:", "mailto:", "tel:" at the start); cut at the first "#", then at
// the first "?"; one leading "/" dropped; the rest looked up from the base
// (see BaseDirectory for what is never found).
bool repo_resolves(BaseDirectory& base, std::string_view mention);

// The innermost section holding a 1-based line: the one with the fewest
// lines, the earlier on a tie; none when no section holds it. This scans the
// list; SectionLocator answers the same for many lines.
std::optional<std::size_t> locate_section_by_line(std::span<const Section> sections, std::uint64_t line);

// Answers locate_section_by_line in logarithmic time after one sort.
class SectionLocator {
public:
    explicit SectionLocator(std::span<const Section> sections);
    std::optional<std::size_t> locate(std::uint64_t line) const;

private:
    struct Piece {
        std::uint64_t first_line;
        std::size_t section;  // kNoSection when no section holds the lines
    };
    static constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);
    std::vector<Piece> pieces_;  // by first line; each runs to the next one
};

// Two or three parts of ASCII digits separated by ".", after trimming white
// space and one leading "v" or "V".
bool is_version_like(std::string_view text);

// Where a percentile lies between two ranks: rank = p × (n − 1), lo and hi
// its floor and ceiling, f = rank − lo. A p outside [0, 1] is taken as the
// nearer end, NaN as 0. `n` is at least 1.
struct PercentileRank {
    std::size_t lo = 0;
    std::size_t hi = 0;
    double f = 0.0;
};
PercentileRank percentile_rank(std::size_t n, double p) noexcept;

// The p-th percentile of `values` by linear interpolation, (1 − f) ×
// values[lo] + f × values[hi] over a stably sorted copy in which NaN counts as
// equal to every value. One value is returned as it is. `values` must not be
// empty.
double percentile(std::span<const double> values, double p);

}  // namespace zarnu_markdown::grounding
