#pragma once
// Shared by the fact passes: one numbering of the tree (pre-order entry and
// exit numbers, parents, select depth, owning WITH statement), so that
// ancestry questions never search from the root.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ascii.hpp"
#include "core/line_index.hpp"
#include "core/span.hpp"
#include "languages/sql/facts.hpp"

namespace zarnu_sql::facts {

inline constexpr SegmentId kNoSegment = UINT32_MAX;

class TreeIndex {
public:
    explicit TreeIndex(const SegmentTree& tree);

    // Whether `segment` is `target` or lies below it.
    bool is_within(SegmentId target, SegmentId segment) const noexcept {
        return enter_[segment] >= enter_[target] && exit_[segment] <= exit_[target] && enter_[segment] != kUnseen;
    }
    // SELECT statements on the path from the root, the segment included; 1
    // for a segment outside the root's tree.
    std::uint32_t ancestor_select_depth(SegmentId segment) const noexcept {
        return enter_[segment] == kUnseen ? 1 : select_depth_[segment];
    }
    // The innermost proper ancestor that is a WITH statement, or kNoSegment.
    SegmentId owning_with_block(SegmentId segment) const noexcept { return owning_with_[segment]; }
    // Every segment of the root's tree in pre-order.
    const std::vector<SegmentId>& preorder() const noexcept { return preorder_; }

private:
    static constexpr std::uint32_t kUnseen = UINT32_MAX;
    std::vector<std::uint32_t> enter_, exit_, select_depth_;
    std::vector<SegmentId> owning_with_;
    std::vector<SegmentId> preorder_;
};

inline std::string ascii_upper(std::string_view s) { return zarnu_core::ascii_uppercase(s); }

// Saturating counter steps.
inline void add(std::uint32_t& counter, std::uint64_t n = 1) noexcept {
    const std::uint64_t sum = counter + n;
    counter = sum > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(sum);
}
inline std::uint32_t count_of(std::size_t n) noexcept {
    return n > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(n);
}

// Line lookup of segment spans: start line of the start byte, end line of
// the last byte (of byte 0 for an empty segment at 0).
zarnu_core::SourceSpan segment_span(const Segment& s, const zarnu_core::LineIndex& lines);

void extract_query_structure(const SegmentTree& tree, const TreeIndex& index, SqlFileFacts& out);
void extract_cte_graph(const SegmentTree& tree, const TreeIndex& index, SqlFileFacts& out);
void extract_objects(const SegmentTree& tree, const zarnu_core::LineIndex& lines, bool change_risk,
                     const zarnu_core::SourceSpan& file_position, SqlFileFacts& out);
void extract_halstead(const SegmentTree& tree, SqlFileFacts& out);

// The upper-cased names of a WITH statement's own CTEs, in order.
std::vector<std::string> cte_local_refs(const SegmentTree& tree, SegmentId with);
// The raw text of a CTE's first direct identifier child; empty without one.
std::string_view cte_name(const SegmentTree& tree, SegmentId cte);

}  // namespace zarnu_sql::facts
