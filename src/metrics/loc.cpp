#include "metrics/loc.hpp"

#include <utility>

#include "core/saturate.hpp"

namespace zarnu_metrics {

using zarnu_core::sat_add;
using zarnu_core::sat_inc;
using zarnu_core::sat_sub;

namespace {

// Fibonacci hashing: consecutive lines spread over the whole table.
inline std::size_t slot_of(std::uint32_t line, std::size_t mask) noexcept {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(line) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

std::uint32_t LineSet::const_iterator::operator*() const noexcept {
    return i_ < set_->slots_.size() ? set_->slots_[i_] : kFree;
}

LineSet::const_iterator& LineSet::const_iterator::operator++() noexcept {
    ++i_;
    settle();
    return *this;
}

void LineSet::const_iterator::settle() noexcept {
    const std::size_t n = set_->slots_.size();
    while (i_ < n && set_->slots_[i_] == kFree) ++i_;
    if (i_ == n && !set_->has_all_ones_) i_ = n + 1;
}

bool LineSet::insert(std::uint32_t line) {
    if (line == kFree) {
        if (has_all_ones_) return false;
        has_all_ones_ = true;
        return true;
    }
    if ((in_slots_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_of(line, mask);; i = (i + 1) & mask) {
        if (slots_[i] == line) return false;
        if (slots_[i] == kFree) {
            slots_[i] = line;
            ++in_slots_;
            return true;
        }
    }
}

bool LineSet::contains(std::uint32_t line) const noexcept {
    if (line == kFree) return has_all_ones_;
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_of(line, mask);; i = (i + 1) & mask) {
        if (slots_[i] == line) return true;
        if (slots_[i] == kFree) return false;
    }
}

void LineSet::swap(LineSet& other) noexcept {
    slots_.swap(other.slots_);
    std::swap(in_slots_, other.in_slots_);
    std::swap(has_all_ones_, other.has_all_ones_);
}

void LineSet::insert_all(const LineSet& other) {
    if (&other == this) return;
    for (std::uint32_t line : other) insert(line);
}

void LineSet::grow() {
    std::vector<std::uint32_t> old(slots_.empty() ? 16 : slots_.size() * 2, kFree);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t line : old) {
        if (line == kFree) continue;
        std::size_t i = slot_of(line, mask);
        while (slots_[i] != kFree) i = (i + 1) & mask;
        slots_[i] = line;
    }
}

void LocStats::observe_code_line(std::uint32_t line) {
    if (last_comment_end_line == line && !code_lines.contains(line)) {
        comment_only_lines = sat_sub(comment_only_lines, 1);
        sat_inc(mixed_lines);
    }
    code_lines.insert(line);
}

void LocStats::observe_comment(std::uint32_t start, std::uint32_t end) {
    const std::uint32_t extra = end > start ? end - start : 0;
    if (code_lines.contains(start) || (end > start && code_lines.contains(end))) {
        // The line shared with code is mixed; the others hold only the comment.
        sat_inc(mixed_lines);
        sat_inc(comment_only_lines, extra);
        return;
    }
    sat_inc(comment_only_lines, sat_add(extra, 1));
    last_comment_end_line = end;
}

std::uint32_t LocStats::sloc() const noexcept {
    if (!span_known) return 0;
    const std::uint32_t diff = end_line >= start_line ? end_line - start_line : 0;
    return end_exclusive ? diff : sat_add(diff, 1);
}

std::uint32_t LocStats::ploc() const noexcept { return zarnu_core::sat_u32(code_lines.size()); }

std::uint32_t LocStats::cloc() const noexcept { return sat_add(comment_only_lines, mixed_lines); }

std::uint32_t LocStats::blank() const noexcept { return sat_sub(sat_sub(sloc(), ploc()), comment_only_lines); }

}  // namespace zarnu_metrics
