#include "metrics/halstead_routing.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "core/invariant.hpp"
#include "core/saturate.hpp"
#include "metrics/state.hpp"

namespace zarnu_metrics {

using zarnu_core::MetricSpace;
using zarnu_core::sat_inc;

namespace {

// The overlay of an entry whose nest has rolled up into it: its space's own
// lines with everything routed to it.
OverlayInputs overlay_inputs(const Entry& entry, bool tokens_only) {
    const ClosedLines& own = entry.space_loc;
    const LineFacts& routed = entry.token_loc;
    const HalsteadBuilder& h = entry.token_halstead;
    OverlayInputs in;
    in.distinct_operators = h.operators.size();
    in.total_operators = h.total_operators;
    in.distinct_operands = h.operands.size();
    in.total_operands = h.total_operands;
    const std::uint32_t comment_only = zarnu_core::sat_add(own.comment_only_lines, routed.comment_only_lines);
    in.sloc = own.sloc;
    // The space's own code lines joined the routed ones at its close, or
    // nothing was routed.
    in.ploc = tokens_only ? own.ploc : zarnu_core::sat_u32(routed.code_lines.size());
    in.lloc = own.lloc;
    in.cloc = zarnu_core::sat_add(comment_only, zarnu_core::sat_add(own.mixed_lines, routed.mixed_lines));
    in.blank = zarnu_core::sat_sub(zarnu_core::sat_sub(in.sloc, in.ploc), comment_only);
    in.blank_without_routed_comments =
        zarnu_core::sat_sub(zarnu_core::sat_sub(in.sloc, in.ploc), own.comment_only_lines);
    in.span_known = own.span_known;
    in.cyclomatic_sum = entry.cyclomatic_sum;
    return in;
}

// Distinct keys per nest from a log of one key family. A key counts once in
// every entry where it occurs and is taken back once at the lowest entry
// holding both of two successive occurrences, so the sum over a nest counts
// each of its keys once. That holds while the log follows a walk: once it
// leaves a nest it never returns. The lowest common entry of an earlier
// occurrence and the current one is the nearest entry above the earlier one
// that is still open, found by union-find over the left entries.
class NestKeyCounter {
public:
    explicit NestKeyCounter(const std::vector<Entry>& entries)
        : entries_(entries), none_(static_cast<std::uint32_t>(entries.size())) {}

    // Per entry, the distinct keys of its nest; empty when the log does not
    // follow a walk. `seen` gets every logged key.
    std::vector<std::int64_t> count(const ItemLog& log, std::size_t key_count, U32Set& seen) {
        const std::size_t n = entries_.size();
        state_.assign(n, kNotYet);
        above_.resize(n + 1);
        for (std::uint32_t i = 0; i <= none_; ++i) above_[i] = i;
        path_.clear();
        std::vector<std::int64_t> nest(n, 0);
        std::vector<std::uint32_t> last(key_count, 0);  // per key: 1 + the entry of its last occurrence
        std::uint32_t at = none_;
        const bool walk_order = log.for_each([&](std::uint64_t item) {
            const auto entry = static_cast<std::uint32_t>(item >> 32);
            const auto key = static_cast<std::uint32_t>(item);
            if (entry != at) {
                if (entry >= none_ || !move_to(entry)) return false;
                at = entry;
            }
            if (key >= last.size()) last.resize(static_cast<std::size_t>(key) + 1, 0);
            const std::uint32_t previous = last[key];
            if (previous == entry + 1) return true;
            last[key] = entry + 1;
            ++nest[entry];
            if (previous == 0) return true;
            const std::uint32_t common = open_above(previous - 1);
            if (common != none_) --nest[common];
            return true;
        });
        if (!walk_order) return {};
        for (std::size_t i = n; i-- > 0;) {
            if (entries_[i].parent) nest[*entries_[i].parent] += nest[i];
        }
        for (std::uint32_t key = 0; key < last.size(); ++key) {
            if (last[key] != 0) seen.insert(key);
        }
        return nest;
    }

private:
    enum State : std::uint8_t { kNotYet, kOpen, kLeft };

    std::uint32_t parent(std::uint32_t entry) const noexcept {
        const auto& p = entries_[entry].parent;
        return p ? static_cast<std::uint32_t>(*p) : none_;
    }

    // Leaves the open entries that do not hold `entry` and opens those
    // between; false when one of those was left before.
    bool move_to(std::uint32_t entry) {
        entering_.clear();
        std::uint32_t x = entry;
        for (; x != none_ && state_[x] != kOpen; x = parent(x)) {
            if (state_[x] == kLeft) return false;
            entering_.push_back(x);
        }
        while (!path_.empty() && path_.back() != x) {
            state_[path_.back()] = kLeft;
            above_[path_.back()] = parent(path_.back());
            path_.pop_back();
        }
        for (auto it = entering_.rbegin(); it != entering_.rend(); ++it) {
            state_[*it] = kOpen;
            path_.push_back(*it);
        }
        return true;
    }

    // The nearest open entry at or above `entry`, or none_.
    std::uint32_t open_above(std::uint32_t entry) noexcept {
        while (above_[entry] != entry) {
            above_[entry] = above_[above_[entry]];
            entry = above_[entry];
        }
        return entry;
    }

    const std::vector<Entry>& entries_;
    std::uint32_t none_;  // the file level, above every entry
    std::vector<State> state_;
    std::vector<std::uint32_t> above_;  // an open entry points at itself
    std::vector<std::uint32_t> path_;   // the open entries, outermost first
    std::vector<std::uint32_t> entering_;
};

// Adds the routed code lines and comment counts of `from` to `into`, free to
// take the storage of `from`.
void add_routed_lines(LineFacts& into, LineFacts& from) {
    if (from.code_lines.size() > into.code_lines.size()) into.code_lines.swap(from.code_lines);
    into.code_lines.insert_all(from.code_lines);
    sat_inc(into.comment_only_lines, from.comment_only_lines);
    sat_inc(into.mixed_lines, from.mixed_lines);
}

void overlay_one(MetricSpace& space, const OverlayInputs& in) {
    if (in.total_operators > 0 || in.total_operands > 0) {
        publish_halstead(in.distinct_operators, in.total_operators, in.distinct_operands, in.total_operands,
                         space.metrics);
        publish_maintainability_index(
            halstead_volume(in.distinct_operators, in.total_operators, in.distinct_operands, in.total_operands),
            in.cyclomatic_sum, in.span_known, in.sloc, in.cloc, space.metrics);
    }
    space.metrics.set_int("loc.ploc", in.ploc);
    space.metrics.set_int("loc.cloc", in.cloc);
    space.metrics.set_int("loc.lloc", in.lloc);
    space.metrics.set_int("loc.sloc", in.sloc);
    space.metrics.set_int("loc.blank", in.blank);
    space.metrics.set_int("loc", in.sloc);
}

// The line keys whose extremes and averages follow the lines measured.
constexpr std::string_view kMeasuredLines[] = {"sloc", "ploc", "lloc", "blank"};

std::uint32_t line_value(const OverlayInputs& in, std::size_t part) noexcept {
    switch (part) {
        case 0: return in.sloc;
        case 1: return in.ploc;
        case 2: return in.lloc;
        default: return in.blank_without_routed_comments;
    }
}

std::string line_key(std::size_t part, std::string_view suffix) {
    std::string key = "loc.";
    key += kMeasuredLines[part];
    key += suffix;
    return key;
}

// Code lines routed after the walk were in no State when it closed: the
// minima, maxima and averages of the overlaid spaces are taken again from
// the lines measured, children before their parents. Blank lines leave out
// the routed comments there, as a State does.
void refold_line_statistics(MetricSpace& root, const OverlayMap& map) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Item {
        MetricSpace* space;
        std::size_t parent;
        std::uint32_t spaces;
    };
    std::vector<Item> items{{&root, kNone, 1}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (MetricSpace& child : items[i].space->spaces) items.push_back({&child, i, 1});
    }
    for (std::size_t i = items.size(); i-- > 0;) {
        Item& item = items[i];
        MetricSpace& space = *item.space;
        if (item.parent != kNone) sat_inc(items[item.parent].spaces, item.spaces);
        const auto found = map.find(space.id);
        if (found == map.end()) continue;
        const OverlayInputs& in = found->second;
        fold_line_extremes_of_children(space);
        for (std::size_t part = 0; part < std::size(kMeasuredLines); ++part) {
            const std::uint32_t value = line_value(in, part);
            if (space.spaces.empty()) {
                space.metrics.set_int(line_key(part, ".min"), value);
                space.metrics.set_int(line_key(part, ".max"), value);
            }
            space.metrics.set_float(line_key(part, ".avg"), static_cast<double>(value) / item.spaces);
        }
    }
}

}  // namespace

void fold_line_extremes_of_children(MetricSpace& space) {
    if (space.spaces.empty()) return;
    for (std::size_t part = 0; part < std::size(kMeasuredLines); ++part) {
        const std::string min_key = line_key(part, ".min");
        const std::string max_key = line_key(part, ".max");
        std::int64_t low = std::numeric_limits<std::int64_t>::max();
        std::int64_t high = std::numeric_limits<std::int64_t>::min();
        for (const MetricSpace& child : space.spaces) {
            const auto child_min = child.metrics.get(min_key);
            const auto child_max = child.metrics.get(max_key);
            if (!child_min || !child_max) continue;
            low = std::min(low, child_min->as_int());
            high = std::max(high, child_max->as_int());
        }
        if (low > high) continue;
        space.metrics.set_int(min_key, low);
        space.metrics.set_int(max_key, high);
    }
}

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
    std::optional<std::uint32_t> at;
    if (after != entries_.begin()) at = static_cast<std::uint32_t>(after - entries_.begin() - 1);
    // Ends never decrease up the chain: a jump that still ends too early
    // passes over nothing that could hold the range.
    while (at && entries_[*at].end_byte < end_byte) {
        const Entry& e = entries_[*at];
        at = e.jump && entries_[*e.jump].end_byte < end_byte ? e.jump : e.parent;
    }
    if (!at) return std::nullopt;
    return *at;
}

void SpaceRangeTracker::record_open(zarnu_core::SpaceId id, std::uint32_t start_byte, std::uint32_t end_byte) {
    Entry entry;
    if (nested_) {
        if (end_byte < start_byte || (!entries_.empty() && start_byte < entries_.back().start_byte)) nested_ = false;
        // An open range that ends before this one starts, or on its first
        // byte while this one goes on past it, holds nothing registered from
        // now on: starts never decrease, and the only later range it could
        // hold is the empty one at that byte, which this one holds too and,
        // registered later, wins. So ranges that touch, as functions written
        // one right after the other do, count as lying apart.
        while (nested_ && !open_chain_.empty()) {
            const std::uint32_t end = entries_[open_chain_.back()].end_byte;
            if (end > start_byte || (end == start_byte && end_byte <= end)) break;
            open_chain_.pop_back();
        }
        // A range that starts inside an open one but ends beyond it overlaps it.
        if (nested_ && !open_chain_.empty() && entries_[open_chain_.back()].end_byte < end_byte) nested_ = false;
        if (!nested_) open_chain_.clear();
    }
    if (nested_) {
        if (!open_chain_.empty()) {
            const auto parent = static_cast<std::uint32_t>(open_chain_.back());
            const Entry& p = entries_[parent];
            entry.parent = parent;
            entry.depth = p.depth + 1;
            // The jump spans twice the parent's when the parent's and its
            // jump's spans are equal, else it is the parent.
            entry.jump = parent;
            if (p.jump) {
                const Entry& j = entries_[*p.jump];
                if (j.jump && p.depth - j.depth == j.depth - entries_[*j.jump].depth) entry.jump = j.jump;
            }
        }
        open_chain_.push_back(entries_.size());
    } else if (const auto around = innermost_by_scan(start_byte, end_byte)) {
        entry.parent = static_cast<std::uint32_t>(*around);
    }
    entry.token_halstead.keys = keys_;
    if (keys_) {
        if (!log_) log_ = std::make_unique<KeyLog>();
        entry.token_halstead.log = log_.get();
        entry.token_halstead.log_owner = static_cast<std::uint32_t>(entries_.size());
    }
    entry.id = id;
    entry.start_byte = start_byte;
    entry.end_byte = end_byte;
    if (ids_ascending_ && !entries_.empty() && id <= entries_.back().id) {
        ids_ascending_ = false;
        for (std::size_t i = 0; i < entries_.size(); ++i) first_by_id_.emplace(entries_[i].id, i);
    }
    if (!ids_ascending_) first_by_id_.emplace(id, entries_.size());
    entries_.push_back(std::move(entry));
}

std::optional<std::size_t> SpaceRangeTracker::first_of(zarnu_core::SpaceId id) const {
    if (!ids_ascending_) {
        const auto found = first_by_id_.find(id);
        if (found == first_by_id_.end()) return std::nullopt;
        return found->second;
    }
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                                     [](const Entry& e, zarnu_core::SpaceId i) { return e.id < i; });
    if (at == entries_.end() || at->id != id) return std::nullopt;
    return static_cast<std::size_t>(at - entries_.begin());
}

void SpaceRangeTracker::record_close(zarnu_core::SpaceId id, const LocStats& loc, std::uint32_t cyclomatic_sum) {
    const auto found = first_of(id);
    if (!found) return;
    Entry& entry = entries_[*found];
    entry.space_loc =
        ClosedLines{loc.sloc(), loc.ploc(), loc.lloc, loc.comment_only_lines, loc.mixed_lines, loc.span_known};
    entry.cyclomatic_sum = cyclomatic_sum;
    // A copy per entry of the lines of its nest would cost the depth of the
    // nest times its size.
    if (tokens_only_) return;
    if (entry.token_loc.code_lines.empty()) {
        entry.token_loc.code_lines = loc.code_lines;
    } else {
        entry.token_loc.code_lines.insert_all(loc.code_lines);
    }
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
    lines_in(innermost(start_byte, end_byte), file_level).observe_comment(start_line, end_line);
}

void SpaceRangeTracker::observe_code_line(std::uint32_t start_byte, std::uint32_t end_byte, std::uint32_t line,
                                          LocStats& file_level) {
    code_lines_routed_ = true;
    lines_in(innermost(start_byte, end_byte), file_level).observe_code_line(line);
}

LineFacts& SpaceRangeTracker::lines_in(std::optional<std::size_t> entry, LocStats& file_level) {
    if (tokens_only_) zarnu_core::invariant_failure("SpaceRangeTracker: a line routed where only tokens are");
    return entry ? entries_[*entry].token_loc : file_level;
}

void SpaceRangeTracker::observe_operator_in(std::optional<std::size_t> entry, HalsteadKeyView key,
                                            HalsteadBuilder& file_level) {
    halstead_in(entry, file_level).observe_operator(key);
}

void SpaceRangeTracker::observe_operand_in(std::optional<std::size_t> entry, HalsteadKeyView key,
                                           HalsteadBuilder& file_level) {
    halstead_in(entry, file_level).observe_operand(key);
}

void SpaceRangeTracker::observe_comment_in(std::optional<std::size_t> entry, std::uint32_t start_line,
                                           std::uint32_t end_line, LocStats& file_level) {
    lines_in(entry, file_level).observe_comment(start_line, end_line);
}

void SpaceRangeTracker::observe_code_line_in(std::optional<std::size_t> entry, std::uint32_t line,
                                             LocStats& file_level) {
    code_lines_routed_ = true;
    lines_in(entry, file_level).observe_code_line(line);
}

SpaceRangeTracker::NestKeys SpaceRangeTracker::count_logged_keys(HalsteadBuilder& file_halstead) {
    if (!log_) return {};
    const KeyLog& log = *log_;
    for (Entry& entry : entries_) entry.token_halstead.log = nullptr;
    HalsteadBuilder seen;
    seen.keys = keys_;
    NestKeyCounter counter(entries_);
    std::vector<std::int64_t> operators = counter.count(log.operators, keys_->size(), seen.operators);
    std::vector<std::int64_t> operands;
    if (!operators.empty()) operands = counter.count(log.operands, keys_->size(), seen.operands);
    if (!operands.empty()) {
        file_halstead.merge(std::move(seen));
        return {std::move(operators), std::move(operands)};
    }
    const auto replay = [&](const ItemLog& items, HalsteadBuilder::KeySet HalsteadBuilder::*set) {
        items.for_each([&](std::uint64_t item) {
            (entries_[item >> 32].token_halstead.*set).insert(static_cast<std::uint32_t>(item));
            return true;
        });
    };
    replay(log.operators, &HalsteadBuilder::operators);
    replay(log.operands, &HalsteadBuilder::operands);
    return {};
}

void finalize_into_tree(SpaceRangeTracker tracker, MetricSpace& root, HalsteadBuilder& file_halstead,
                        LocStats& file_loc) {
    std::vector<Entry>& entries = tracker.entries_;
    // Distinct keys per nest, counted from the log; empty when the log is
    // replayed into the entries' sets for the unions below.
    const auto [nest_operators, nest_operands] = tracker.count_logged_keys(file_halstead);
    OverlayMap map;
    map.reserve(entries.size());
    // A parent is always registered before the entries inside it, so walking
    // backwards reaches every entry after all of its nest: its facts are
    // complete, give its overlay, and then roll up into its parent. Of
    // entries that share an id, the last one registered gives the overlay.
    for (std::size_t i = entries.size(); i-- > 0;) {
        Entry& entry = entries[i];
        OverlayInputs in = overlay_inputs(entry, tracker.tokens_only_);
        if (!nest_operators.empty()) {
            in.distinct_operators = static_cast<std::uint64_t>(nest_operators[i]);
            in.distinct_operands = static_cast<std::uint64_t>(nest_operands[i]);
        }
        map.try_emplace(entry.id, in);
        HalsteadBuilder& halstead = entry.parent ? entries[*entry.parent].token_halstead : file_halstead;
        LineFacts& loc = entry.parent ? entries[*entry.parent].token_loc : file_loc;
        halstead.merge(std::move(entry.token_halstead));
        add_routed_lines(loc, entry.token_loc);
    }
    overlay(root, map);
    if (tracker.code_lines_routed_) refold_line_statistics(root, map);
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
