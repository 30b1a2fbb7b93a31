#pragma once
// Shared by the fact passes: one numbering of the tree in pre-order, so that
// a subtree is a run of positions, every search is a scan of that run and
// ancestry questions never search from the root. The segments of each kind
// are listed once, in pre-order, for the passes that look at all of them.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ascii.hpp"
#include "core/line_index.hpp"
#include "core/span.hpp"
#include "core/white_space.hpp"
#include "languages/sql/facts.hpp"

namespace zarnu_sql::facts {

inline constexpr SegmentId kNoSegment = UINT32_MAX;

// A set of segment kinds as a bit mask.
class KindMask {
public:
    constexpr KindMask() = default;
    constexpr KindMask(std::initializer_list<SegmentKind> kinds) {
        for (SegmentKind k : kinds) add(k);
    }
    constexpr void add(SegmentKind k) {
        const auto i = static_cast<unsigned>(k);
        bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    constexpr bool has(SegmentKind k) const {
        const auto i = static_cast<unsigned>(k);
        return (bits_[i / 64] >> (i % 64)) & 1U;
    }
    constexpr bool empty() const { return bits_[0] == 0 && bits_[1] == 0; }

private:
    static_assert(static_cast<unsigned>(SegmentKind::None) < 128);
    std::uint64_t bits_[2] = {0, 0};
};

class TreeIndex {
public:
    explicit TreeIndex(const SegmentTree& tree);

    // Whether `segment` is `target` or lies below it.
    bool is_within(SegmentId target, SegmentId segment) const noexcept {
        const std::uint32_t t = position(target), s = position(segment);
        return s != kUnseen && t != kUnseen && s >= t && s <= last_[t];
    }
    // SELECT statements on the path from the root, the segment included; 1
    // for a segment outside the root's tree.
    std::uint32_t ancestor_select_depth(SegmentId segment) const noexcept {
        return position(segment) == kUnseen ? 1 : select_depth_[segment];
    }
    // The number, in the order of all(SelectStatement), of the innermost
    // proper ancestor whose own kind is SELECT; kNoSegment without one. Valid
    // when no segment has a class kind.
    std::uint32_t owning_select_number(SegmentId segment) const noexcept { return owning_select_[segment]; }
    // The innermost proper ancestor that is a WITH statement, or kNoSegment.
    SegmentId owning_with_block(SegmentId segment) const noexcept { return owning_with_[segment]; }
    // Every segment of the root's tree in pre-order.
    const std::vector<SegmentId>& preorder() const noexcept { return order_; }
    // The segment and everything below it, in pre-order, and their kinds.
    std::span<const SegmentId> subtree(SegmentId id) const noexcept {
        const std::uint32_t p = position(id);
        return p == kUnseen ? std::span<const SegmentId>{} : std::span<const SegmentId>(order_).subspan(p, last_[p] - p + 1);
    }
    std::span<const SegmentKind> subtree_kinds(SegmentId id) const noexcept {
        const std::uint32_t p = position(id);
        return p == kUnseen ? std::span<const SegmentKind>{} : std::span<const SegmentKind>(kinds_).subspan(p, last_[p] - p + 1);
    }
    // The pre-order position of a segment of the root's tree, and by position
    // the last position of each subtree.
    std::uint32_t position_of(SegmentId id) const noexcept { return position(id); }
    std::span<const std::uint32_t> subtree_last() const noexcept { return last_; }
    // Whether any segment carries a class kind besides its kind.
    bool has_class_kinds() const noexcept { return any_class_; }
    // Every segment of the root's tree of this kind (own or class kind), in
    // pre-order.
    std::span<const SegmentId> all(SegmentKind kind) const noexcept {
        const auto k = static_cast<std::size_t>(kind);
        return {by_kind_.data() + kind_start_[k], kind_start_[k + 1] - kind_start_[k]};
    }
    // The outermost segments of this kind below the root, in pre-order.
    template <class Visit>
    void each_outermost(SegmentKind kind, Visit visit) const {
        std::uint32_t covered = 0;  // positions below this lie in a match already seen
        bool any = false;
        for (SegmentId id : all(kind)) {
            const std::uint32_t p = pos_[id];
            if (p == 0 || (any && p <= covered)) continue;
            any = true;
            covered = last_[p];
            visit(id);
        }
    }

    // Visits in pre-order the segments of `start`'s subtree that carry one of
    // `kinds`, exactly as search() finds them; a `visit` that returns bool
    // stops the scan by returning false.
    template <class Visit>
    void scan(SegmentId start, KindMask kinds, const SearchOptions& options, Visit visit) const {
        const std::uint32_t first = position(start);
        if (first == kUnseen) return;
        KindMask stop;
        for (SegmentKind k : options.stop) stop.add(k);
        const bool stops = !stop.empty();
        const std::uint32_t end = last_[first] + 1;
        std::uint32_t p = options.include_self ? first : first + 1;
        while (p < end) {
            const SegmentKind k = kinds_[p];
            if (stops && p != first && stop.has(k)) {
                p = last_[p] + 1;
                continue;
            }
            if (kinds.has(k) || (any_class_ && kinds.has(tree_[order_[p]].class_kind))) {
                if constexpr (std::is_same_v<decltype(visit(SegmentId{})), bool>) {
                    if (!visit(order_[p])) return;
                } else {
                    visit(order_[p]);
                }
                if (!options.descend_into_matches) {
                    p = last_[p] + 1;
                    continue;
                }
            }
            ++p;
        }
    }
    template <class Visit>
    void scan(SegmentId start, KindMask kinds, Visit visit) const {
        scan(start, kinds, SearchOptions{}, visit);
    }
    // Visits the segment and its subtree in pre-order, without entering a
    // segment below the start for which `skip(id)` holds.
    template <class Skip, class Visit>
    void walk(SegmentId start, Skip skip, Visit visit) const {
        const std::uint32_t first = position(start);
        if (first == kUnseen) return;
        const std::uint32_t end = last_[first] + 1;
        for (std::uint32_t p = first; p < end;) {
            const SegmentId id = order_[p];
            if (p != first && skip(id)) {
                p = last_[p] + 1;
                continue;
            }
            visit(id);
            ++p;
        }
    }
    // Visits the segment and its subtree in pre-order; `visit(id)` returns
    // whether to go below the segment.
    template <class Visit>
    void visit_subtree(SegmentId start, Visit visit) const {
        const std::uint32_t first = position(start);
        if (first == kUnseen) return;
        const std::uint32_t end = last_[first] + 1;
        for (std::uint32_t p = first; p < end;) p = visit(order_[p]) ? p + 1 : last_[p] + 1;
    }
    std::uint32_t count(SegmentId start, KindMask kinds, const SearchOptions& options = {}) const {
        std::uint32_t n = 0;
        scan(start, kinds, options, [&](SegmentId) {
            if (n < UINT32_MAX) ++n;
        });
        return n;
    }
    bool contains(SegmentId start, KindMask kinds, const SearchOptions& options = {}) const {
        bool found = false;
        scan(start, kinds, options, [&](SegmentId) {
            found = true;
            return false;
        });
        return found;
    }
    // The first match, or kNoSegment.
    SegmentId first(SegmentId start, KindMask kinds, const SearchOptions& options = {}) const {
        SegmentId found = kNoSegment;
        scan(start, kinds, options, [&](SegmentId id) {
            found = id;
            return false;
        });
        return found;
    }
    // By segment: whether it lies in a segment below the root whose own kind
    // is one of `kinds` (a search from the root with those stop kinds does
    // not reach it).
    std::vector<char> stopped_below_root(KindMask kinds) const;
    // Keyword segments in the segment (itself included) whose text is `word`,
    // ASCII case ignored.
    std::uint32_t count_keyword(SegmentId segment, std::string_view word) const;

    // Whether the segment lies in a top-level statement whose text holds
    // unparsable segments. No fact of absence (no WHERE, no join condition,
    // no ELSE, an unused CTE) is claimed there: the missing part may be in
    // the text that did not parse.
    bool in_incomplete_statement(SegmentId segment) const noexcept;
    // Whether the segment lies in such a statement and the text of one of its
    // unparsable segments holds `word` (upper case, ASCII case ignored) as a
    // word: only then may the part that did not parse hold what is missing
    // (a DELETE whose only unparsable text is a stray "*" has no WHERE).
    bool incomplete_text_holds(SegmentId segment, std::string_view word) const;

    const SegmentTree& tree() const noexcept { return tree_; }

private:
    static constexpr std::uint32_t kUnseen = UINT32_MAX;
    std::uint32_t position(SegmentId id) const noexcept { return id < pos_.size() ? pos_[id] : kUnseen; }
    // The pre-order run of the incomplete statement that holds the segment.
    const std::pair<std::uint32_t, std::uint32_t>* incomplete_run(SegmentId segment) const noexcept;
    const SegmentTree& tree_;
    bool any_class_ = false;
    std::vector<std::uint32_t> pos_;             // by segment: its pre-order position
    std::vector<SegmentId> order_;               // by position: the segment
    std::vector<std::uint32_t> last_;            // by position: the last position of its subtree
    std::vector<SegmentKind> kinds_;             // by position: the segment's kind
    std::vector<std::uint32_t> select_depth_;    // by segment
    std::vector<SegmentId> owning_with_;         // by segment
    std::vector<std::uint32_t> owning_select_;   // by segment
    std::vector<SegmentId> by_kind_;             // segments grouped by kind, pre-order within a kind
    std::vector<std::uint32_t> kind_start_;      // by kind: its first entry in by_kind_
    // Pre-order runs (first, last) of the top-level statements that hold
    // unparsable segments, in order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> incomplete_;
};

inline std::string ascii_upper(std::string_view s) { return zarnu_core::ascii_uppercase(s); }

// The text without surrounding white space; a text that starts and ends with
// a printable ASCII byte is returned as it is without a call.
inline std::string_view trimmed(std::string_view s) noexcept {
    if (!s.empty()) {
        const auto first = static_cast<unsigned char>(s.front()), last = static_cast<unsigned char>(s.back());
        if (first > 0x20 && first < 0x7F && last > 0x20 && last < 0x7F) return s;
    }
    return zarnu_core::trim_white_space(s);
}

// Saturating counter steps.
inline void add(std::uint32_t& counter, std::uint64_t n = 1) noexcept {
    const std::uint64_t sum = counter + n;
    counter = sum > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(sum);
}
inline std::uint32_t count_of(std::size_t n) noexcept {
    return n > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(n);
}

// A set of texts that compare with ASCII case ignored, as their upper- or
// lower-case forms would; it keeps views, so the texts must outlive it.
class CaselessSet {
public:
    // Adds the text unless an equal one is in; whether it was new.
    bool insert(std::string_view text);
    std::size_t size() const noexcept { return size_; }

private:
    struct Slot {
        std::string_view text;
        std::uint64_t hash = 0;
        bool used = false;
    };
    void grow();
    std::vector<Slot> slots_;  // power-of-two size, linear probing
    std::size_t size_ = 0;
};

// Line lookup of segment spans: start line of the start byte, end line of
// the last byte (of byte 0 for an empty segment at 0).
zarnu_core::SourceSpan segment_span(const Segment& s, const zarnu_core::LineIndex& lines);

void extract_query_structure(const TreeIndex& index, SqlFileFacts& out);
void extract_cte_graph(const TreeIndex& index, SqlFileFacts& out);
void extract_objects(const TreeIndex& index, const zarnu_core::LineIndex& lines, bool change_risk,
                     const zarnu_core::SourceSpan& file_position, SqlFileFacts& out);
// CREATE OR REPLACE and the Halstead counts, from one pass over the tokens.
void extract_tokens(const TreeIndex& index, const zarnu_core::LineIndex& lines, bool change_risk,
                    SqlFileFacts& out);

// The upper-cased names of a WITH statement's own CTEs, in order.
std::vector<std::string> cte_local_refs(const SegmentTree& tree, SegmentId with);
// The raw text of a CTE's first direct identifier child; empty without one.
std::string_view cte_name(const SegmentTree& tree, SegmentId cte);

}  // namespace zarnu_sql::facts
