#pragma once
// Attributes facts that a front-end learns by byte range after its walk
// (Halstead tokens, comments, code lines) to the innermost enclosing space,
// then overlays the Halstead, maintainability-index and line keys onto the
// finished tree.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/space.hpp"
#include "metrics/halstead_builder.hpp"
#include "metrics/loc.hpp"

namespace zarnu_metrics {

// The line counts of a closed space that its overlay reads. Its code lines
// join the entry's routed ones, unless only tokens are routed: then its
// count of them stands.
struct ClosedLines {
    std::uint32_t sloc = 0;
    std::uint32_t ploc = 0;  // read when lines are not routed
    std::uint32_t lloc = 0;
    std::uint32_t comment_only_lines = 0;
    std::uint32_t mixed_lines = 0;
    bool span_known = false;
};

// One registered space. A file holds one per space, all kept to the end of
// the walk, so an entry keeps only what routing and the overlay read.
struct Entry {
    std::optional<std::uint32_t> parent;  // containing entry at registration
    // While ranges nest: an ancestor further up (skew-binary jumps, so that
    // any ancestor is reached in logarithmic steps) and the number of
    // ancestors.
    std::optional<std::uint32_t> jump;
    std::uint32_t depth = 0;
    zarnu_core::SpaceId id = 0;
    std::uint32_t start_byte = 0;  // both ends inclusive for containment
    std::uint32_t end_byte = 0;
    ClosedLines space_loc;           // the space's own line counts at close
    std::uint32_t cyclomatic_sum = 0;  // of the space's subtree, at close
    LineFacts token_loc;             // the space's code lines, comments and code lines routed here
    HalsteadBuilder token_halstead;  // tokens routed here
};

// What the overlay writes into one space: its Halstead counts with the
// tokens routed to its nest, and its line counts with the routed comments
// and code lines.
struct OverlayInputs {
    std::uint64_t distinct_operators = 0, total_operators = 0;
    std::uint64_t distinct_operands = 0, total_operands = 0;
    std::uint32_t sloc = 0, ploc = 0, lloc = 0, cloc = 0, blank = 0;
    // The blank lines as the space's State counts them: without the
    // comments routed to it.
    std::uint32_t blank_without_routed_comments = 0;
    std::uint32_t cyclomatic_sum = 0;
    bool span_known = false;
};

using OverlayMap = std::unordered_map<zarnu_core::SpaceId, OverlayInputs>;

class SpaceRangeTracker {
public:
    // The key numbering that the entries' Halstead builders start from.
    void share_keys(std::shared_ptr<HalsteadKeys> keys) { keys_ = std::move(keys); }
    // Only Halstead tokens will be routed: a space's code lines are those of
    // its State at close, and no entry keeps a copy of them. Routing a
    // comment or a code line is then a fault of the caller.
    void route_tokens_only() noexcept { tokens_only_ = true; }
    void record_open(zarnu_core::SpaceId id, std::uint32_t start_byte, std::uint32_t end_byte);
    // Unregistered ids are ignored.
    void record_close(zarnu_core::SpaceId id, const LocStats& loc, std::uint32_t cyclomatic_sum);

    // Routing: to the innermost registered space containing the range, else
    // to the file-level accumulator.
    void observe_operator(std::uint32_t start_byte, std::uint32_t end_byte, HalsteadKeyView key,
                          HalsteadBuilder& file_level);
    void observe_operand(std::uint32_t start_byte, std::uint32_t end_byte, HalsteadKeyView key,
                         HalsteadBuilder& file_level);
    void observe_comment(std::uint32_t start_byte, std::uint32_t end_byte, std::uint32_t start_line,
                         std::uint32_t end_line, LocStats& file_level);
    void observe_code_line(std::uint32_t start_byte, std::uint32_t end_byte, std::uint32_t line,
                           LocStats& file_level);

    // The same, for a front-end that knows where a fact belongs: in the
    // entry at `entry` (the file level when there is none), which must be the
    // innermost registered one containing it.
    // The builder that the Halstead tokens of `entry` go to.
    HalsteadBuilder& halstead_in(std::optional<std::size_t> entry, HalsteadBuilder& file_level) noexcept {
        return entry ? entries_[*entry].token_halstead : file_level;
    }
    void observe_operator_in(std::optional<std::size_t> entry, HalsteadKeyView key, HalsteadBuilder& file_level);
    void observe_operand_in(std::optional<std::size_t> entry, HalsteadKeyView key, HalsteadBuilder& file_level);
    void observe_comment_in(std::optional<std::size_t> entry, std::uint32_t start_line, std::uint32_t end_line,
                            LocStats& file_level);
    void observe_code_line_in(std::optional<std::size_t> entry, std::uint32_t line, LocStats& file_level);

    // Index of the innermost registered entry containing [start_byte, end_byte]:
    // the last registered one, as if the list were scanned from its end.
    std::optional<std::size_t> innermost(std::uint32_t start_byte, std::uint32_t end_byte) const noexcept;

    const std::vector<Entry>& entries() const noexcept { return entries_; }
    // Whether every range so far came in pre-order and nests in, lies apart
    // from or touches the others, so that routing is a logarithmic search
    // rather than a scan of every entry.
    bool searches_by_nesting() const noexcept { return nested_; }
    // Whether code lines were routed: then the States closed without them.
    bool code_lines_routed() const noexcept { return code_lines_routed_; }

private:
    friend void finalize_into_tree(SpaceRangeTracker tracker, zarnu_core::MetricSpace& root,
                                   HalsteadBuilder& file_halstead, LocStats& file_loc);
    std::vector<Entry> entries_;
    std::shared_ptr<HalsteadKeys> keys_;
    // The keys routed to entries, once the numbering is shared: counted per
    // nest at the end instead of in a set per entry.
    std::unique_ptr<KeyLog> log_;
    bool tokens_only_ = false;
    bool code_lines_routed_ = false;
    LineFacts& lines_in(std::optional<std::size_t> entry, LocStats& file_level);
    // Per entry, the distinct operators and operands of its nest from the
    // log, every logged key added to `file_halstead`; both empty when there
    // is no log or it does not follow a walk: then it is replayed into the
    // entries' sets. The log is detached from the entries either way.
    using NestKeys = std::pair<std::vector<std::int64_t>, std::vector<std::int64_t>>;
    NestKeys count_logged_keys(HalsteadBuilder& file_halstead);
    std::optional<std::size_t> innermost_by_scan(std::uint32_t start_byte, std::uint32_t end_byte) const noexcept;

    // The entry registered first under `id`, if any.
    std::optional<std::size_t> first_of(zarnu_core::SpaceId id) const;
    // While ids come in ascending order, as a walk numbers its spaces, the
    // entries are searched by id; after that, the first entry of each id.
    bool ids_ascending_ = true;
    std::unordered_map<zarnu_core::SpaceId, std::size_t> first_by_id_;
    // While the ranges arrive in pre-order (starts never decrease) and nest,
    // lie apart or touch (one ends on the byte where the next begins), the
    // innermost entry is found by binary search on the starts and a walk up
    // the parents instead of a scan of every entry.
    bool nested_ = true;
    // Entries whose range may still contain later ones, outermost first.
    std::vector<std::size_t> open_chain_;
};

// Rolls the routed facts up from inner to outer entries (the file level
// last) and overlays every registered space of `root`. `file_halstead` and
// `file_loc` are those of the root State.
void finalize_into_tree(SpaceRangeTracker tracker, zarnu_core::MetricSpace& root, HalsteadBuilder& file_halstead,
                        LocStats& file_loc);

// Rewrites the Halstead, maintainability-index and base line keys of every
// space of the tree whose id is in `map`. Iterative: any depth works.
void overlay(zarnu_core::MetricSpace& root, const OverlayMap& map);

// Sets the SLOC, PLOC, LLOC and blank-line minima and maxima of a space with
// children to the extremes of its children's, as a merge into its State
// would have.
void fold_line_extremes_of_children(zarnu_core::MetricSpace& space);

}  // namespace zarnu_metrics
