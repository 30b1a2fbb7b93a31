#include "metrics/halstead_routing.hpp"

#include <algorithm>
#include <utility>

#include "core/saturate.hpp"
#include "metrics/state.hpp"

namespace zarnu_metrics {

using zarnu_core::MetricSpace;
using zarnu_core::sat_inc;

namespace {

// Adds the routed code lines and comment counts of `from` to `into`.
void add_routed_lines(LocStats& into, const LocStats& from) {
    into.code_lines.insert_all(from.code_lines);
    sat_inc(into.comment_only_lines, from.comment_only_lines);
    sat_inc(into.mixed_lines, from.mixed_lines);
}

void overlay_one(MetricSpace& space, const OverlayInputs& in) {
    const HalsteadBuilder& h = in.halstead;
    if (h.total_operators > 0 || h.total_operands > 0) {
        publish_halstead(h.operators.size(), h.total_operators, h.operands.size(), h.total_operands, space.metrics);
        publish_maintainability_index(
            halstead_volume(h.operators.size(), h.total_operators, h.operands.size(), h.total_operands),
            in.cyclomatic.sum, in.loc, space.metrics);
    }
    const LocStats& loc = in.loc;
    const std::uint32_t sloc = loc.sloc();
    space.metrics.set_int("loc.ploc", loc.ploc());
    space.metrics.set_int("loc.cloc", loc.cloc());
    space.metrics.set_int("loc.lloc", loc.lloc);
    space.metrics.set_int("loc.sloc", sloc);
    space.metrics.set_int("loc.blank", loc.blank());
    space.metrics.set_int("loc", sloc);
}

}  // namespace

std::optional<std::size_t> SpaceRangeTracker::innermost_by_scan(std::uint32_t start_byte,
                                                                std::uint32_t end_byte) const noexcept {
    for (std::size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = entries_[i];
        if (e.start_byte <= start_byte && end_byte <= e.end_byte) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> SpaceRangeTracker::innermost(std::uint32_t start_byte,
                                                        std::uint32_t end_byte) const noexcept {
    if (!nested_) return innermost_by_scan(start_byte, end_byte);
    // Every containing entry starts at or before `start_byte`, and with nested
    // ranges each of them encloses the last entry that does so: the innermost
    // one is the first containing entry on that entry's parent chain.
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), start_byte,
                                        [](std::uint32_t s, const Entry& e) { return s < e.start_byte; });
    std::optional<std::size_t> at;
    if (after != entries_.begin()) at = static_cast<std::size_t>(after - entries_.begin()) - 1;
    while (at && entries_[*at].end_byte < end_byte) at = entries_[*at].parent;
    return at;
}

void SpaceRangeTracker::record_open(zarnu_core::SpaceId id, std::uint32_t start_byte, std::uint32_t end_byte) {
    Entry entry;
    if (nested_) {
        if (end_byte < start_byte || (!entries_.empty() && start_byte < entries_.back().start_byte)) nested_ = false;
        while (nested_ && !open_chain_.empty() && entries_[open_chain_.back()].end_byte < start_byte) {
            open_chain_.pop_back();
        }
        // A range that starts inside an open one but ends beyond it overlaps it.
        if (nested_ && !open_chain_.empty() && entries_[open_chain_.back()].end_byte < end_byte) nested_ = false;
        if (!nested_) open_chain_.clear();
    }
    if (nested_) {
        if (!open_chain_.empty()) entry.parent = open_chain_.back();
        open_chain_.push_back(entries_.size());
    } else {
        entry.parent = innermost_by_scan(start_byte, end_byte);
    }
    entry.token_halstead.keys = keys_;
    entry.id = id;
    entry.start_byte = start_byte;
    entry.end_byte = end_byte;
    first_by_id_.emplace(id, entries_.size());
    entries_.push_back(std::move(entry));
}

void SpaceRangeTracker::record_close(zarnu_core::SpaceId id, const LocStats& loc, const CyclomaticFields& cyclomatic) {
    const auto found = first_by_id_.find(id);
    if (found == first_by_id_.end()) return;
    Entry& entry = entries_[found->second];
    entry.space_loc = loc;
    entry.cyclomatic = cyclomatic;
    entry.token_loc.code_lines.insert_all(loc.code_lines);
}

void SpaceRangeTracker::observe_operator(std::uint32_t start_byte, std::uint32_t end_byte, HalsteadKeyView key,
                                         HalsteadBuilder& file_level) {
    const auto at = innermost(start_byte, end_byte);
    (at ? entries_[*at].token_halstead : file_level).observe_operator(key);
}

void SpaceRangeTracker::observe_operand(std::uint32_t start_byte, std::uint32_t end_byte, HalsteadKeyView key,
                                        HalsteadBuilder& file_level) {
    const auto at = innermost(start_byte, end_byte);
    (at ? entries_[*at].token_halstead : file_level).observe_operand(key);
}

void SpaceRangeTracker::observe_comment(std::uint32_t start_byte, std::uint32_t end_byte, std::uint32_t start_line,
                                        std::uint32_t end_line, LocStats& file_level) {
    const auto at = innermost(start_byte, end_byte);
    (at ? entries_[*at].token_loc : file_level).observe_comment(start_line, end_line);
}

void SpaceRangeTracker::observe_code_line(std::uint32_t start_byte, std::uint32_t end_byte, std::uint32_t line,
                                          LocStats& file_level) {
    const auto at = innermost(start_byte, end_byte);
    (at ? entries_[*at].token_loc : file_level).observe_code_line(line);
}

void SpaceRangeTracker::observe_operator_in(std::optional<std::size_t> entry, HalsteadKeyView key,
                                            HalsteadBuilder& file_level) {
    (entry ? entries_[*entry].token_halstead : file_level).observe_operator(key);
}

void SpaceRangeTracker::observe_operand_in(std::optional<std::size_t> entry, HalsteadKeyView key,
                                           HalsteadBuilder& file_level) {
    (entry ? entries_[*entry].token_halstead : file_level).observe_operand(key);
}

void SpaceRangeTracker::observe_comment_in(std::optional<std::size_t> entry, std::uint32_t start_line,
                                           std::uint32_t end_line, LocStats& file_level) {
    (entry ? entries_[*entry].token_loc : file_level).observe_comment(start_line, end_line);
}

void SpaceRangeTracker::observe_code_line_in(std::optional<std::size_t> entry, std::uint32_t line,
                                             LocStats& file_level) {
    (entry ? entries_[*entry].token_loc : file_level).observe_code_line(line);
}

void finalize_into_tree(SpaceRangeTracker tracker, MetricSpace& root, HalsteadBuilder& file_halstead,
                        LocStats& file_loc) {
    std::vector<Entry>& entries = tracker.entries_;
    // A parent is always registered before the entries inside it, so walking
    // backwards visits every entry after all of its nest.
    for (std::size_t i = entries.size(); i-- > 0;) {
        const Entry& entry = entries[i];
        HalsteadBuilder& halstead = entry.parent ? entries[*entry.parent].token_halstead : file_halstead;
        LocStats& loc = entry.parent ? entries[*entry.parent].token_loc : file_loc;
        halstead.merge(entry.token_halstead);
        add_routed_lines(loc, entry.token_loc);
    }

    // The entries are not read again: their facts move into the map.
    OverlayMap map;
    map.reserve(entries.size());
    for (Entry& entry : entries) {
        OverlayInputs in{std::move(entry.space_loc), std::move(entry.token_halstead), entry.cyclomatic};
        add_routed_lines(in.loc, entry.token_loc);
        map.insert_or_assign(entry.id, std::move(in));
    }
    overlay(root, map);
}

void overlay(MetricSpace& root, const OverlayMap& map) {
    if (map.empty()) return;
    std::vector<MetricSpace*> pending{&root};
    while (!pending.empty()) {
        MetricSpace* space = pending.back();
        pending.pop_back();
        if (const auto found = map.find(space->id); found != map.end()) overlay_one(*space, found->second);
        for (MetricSpace& child : space->spaces) pending.push_back(&child);
    }
}

}  // namespace zarnu_metrics
