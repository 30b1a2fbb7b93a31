#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

#include "core/analysis_values.hpp"

namespace zarnu_core {

namespace {

MetricValue value_of(std::uint64_t bits, bool is_int) noexcept {
    return is_int ? MetricValue::integer(std::bit_cast<std::int64_t>(bits))
                  : MetricValue::floating(std::bit_cast<double>(bits));
}

}  // namespace

MetricLayout::MetricLayout(std::vector<MetricKey> keys) {
    for (MetricKey& key : keys) {
        const bool seen = std::any_of(keys_.begin(), keys_.end(), [&](const MetricKey& k) { return k == key; });
        if (!seen) keys_.push_back(std::move(key));
    }
    order_.resize(keys_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    std::sort(order_.begin(), order_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys_[a].view() < keys_[b].view(); });
    std::size_t capacity = 16;
    while (capacity < keys_.size() * 2) capacity *= 2;
    index_.assign(capacity, 0);
    for (std::uint32_t slot = 0; slot < keys_.size(); ++slot) {
        std::size_t i = hash(keys_[slot].view()) & (capacity - 1);
        while (index_[i] != 0) i = (i + 1) & (capacity - 1);
        index_[i] = slot + 1;
    }
}

std::size_t MetricLayout::hash(std::string_view key) noexcept {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a: keys are short
    for (unsigned char c : key) h = (h ^ c) * 0x100000001b3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

const MetricLayout& MetricLayout::keep(std::vector<MetricKey> keys) {
    // Never freed: sets anywhere may point at it until the process ends.
    return *new MetricLayout(std::move(keys));
}

std::size_t MetricLayout::find(std::string_view key) const noexcept {
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash(key) & mask; index_[i] != 0; i = (i + 1) & mask) {
        if (keys_[index_[i] - 1].view() == key) return index_[i] - 1;
    }
    return size();
}

MetricSet::MetricSet(MetricSet&& other) noexcept { *this = std::move(other); }

MetricSet& MetricSet::operator=(MetricSet&& other) noexcept {
    if (this != &other) {
        layout_ = std::exchange(other.layout_, nullptr);
        values_ = std::move(other.values_);
        ints_ = std::move(other.ints_);
        own_ = std::move(other.own_);
        filled_ = std::exchange(other.filled_, 0);
        bulk_start_ = std::exchange(other.bulk_start_, 0);
        next_slot_ = std::exchange(other.next_slot_, 0);
        mode_ = std::exchange(other.mode_, Mode::Normal);
        // A moved-from vector is empty in practice; say so for all that
        // reads the source afterwards.
        other.values_.clear();
        other.ints_.clear();
        other.own_.clear();
    }
    return *this;
}

MetricSet::const_iterator::value_type MetricSet::entry(std::size_t i) const noexcept {
    if (layout_) {
        const std::size_t slot = layout_->sorted_slot(i);
        return {layout_->key(slot), value_of(values_[slot], ints_[slot])};
    }
    const OwnEntry& e = own_[i];
    return {e.key, value_of(e.bits, e.is_int)};
}

namespace {

bool key_less(const MetricKey& a, std::string_view b) noexcept { return a.view() < b; }

}  // namespace

std::size_t MetricSet::find(std::string_view key) const noexcept {
    if (layout_) return layout_->find(key);
    const auto it = std::lower_bound(own_.begin(), own_.end(), key,
                                     [](const OwnEntry& e, std::string_view k) { return key_less(e.key, k); });
    if (it == own_.end() || it->key.view() != key) return size();
    return static_cast<std::size_t>(it - own_.begin());
}

std::optional<MetricValue> MetricSet::get(std::string_view key) const {
    const std::size_t at = find(key);
    if (at >= size()) return std::nullopt;
    if (layout_) return value_of(values_[at], ints_[at]);
    return value_of(own_[at].bits, own_[at].is_int);
}

void MetricSet::reserve(std::size_t n) {
    if (!layout_) own_.reserve(n);
}

bool operator==(const MetricSet& a, const MetricSet& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = a.entry(i);
        const auto y = b.entry(i);
        if (x.first != y.first || !(x.second == y.second)) return false;
    }
    return true;
}

void MetricSet::insert_other(std::string_view key, MetricValue value) {
    if (mode_ == Mode::Fill) {
        // Out of the layout's order: the rest arrives as a bulk insert.
        detach(filled_);
        bulk_start_ = own_.size();
        mode_ = Mode::Bulk;
    }
    if (mode_ == Mode::Bulk || mode_ == Mode::NestedFill) {
        own_.push_back(OwnEntry{MetricKey(key), bits_of(value), value.is_int()});
        return;
    }
    const bool next = layout_ && next_slot_ < size() && layout_->key(next_slot_).view() == key;
    const std::size_t found = next ? next_slot_ : find(key);
    if (found < size()) {
        if (layout_) {
            values_[found] = bits_of(value);
            ints_[found] = value.is_int();
            next_slot_ = found + 1;
        } else {
            own_[found].bits = bits_of(value);
            own_[found].is_int = value.is_int();
        }
        return;
    }
    if (layout_) detach(layout_->size());
    const auto it = std::lower_bound(own_.begin(), own_.end(), key,
                                     [](const OwnEntry& e, std::string_view k) { return key_less(e.key, k); });
    own_.insert(it, OwnEntry{MetricKey(key), bits_of(value), value.is_int()});
}

void MetricSet::detach(std::size_t slots) {
    const MetricLayout& layout = *layout_;
    std::vector<OwnEntry> own;
    own.reserve(slots);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const std::size_t slot = layout.sorted_slot(i);
        if (slot < slots) own.push_back(OwnEntry{layout.key(slot), values_[slot], ints_[slot]});
    }
    own_.swap(own);
    layout_ = nullptr;
    std::vector<std::uint64_t>().swap(values_);
    std::vector<bool>().swap(ints_);
}

void MetricSet::normalize(std::size_t sorted_prefix) noexcept {
    if (sorted_prefix >= own_.size()) return;
    const auto by_key = [](const OwnEntry& a, const OwnEntry& b) { return a.key.view() < b.key.view(); };
    // A tail written in key order after a prefix it follows needs nothing.
    const auto tail = own_.begin() + static_cast<std::ptrdiff_t>(sorted_prefix);
    const bool ordered =
        std::adjacent_find(tail, own_.end(), [&](const OwnEntry& a, const OwnEntry& b) { return !by_key(a, b); }) ==
        own_.end();
    if (ordered && (sorted_prefix == 0 || by_key(own_[sorted_prefix - 1], *tail))) return;
    // Keeps the last of each run of equal keys in [from, end), in place;
    // returns the new end.
    const auto keep_last = [&](std::size_t from) {
        std::size_t w = from;
        for (std::size_t r = from; r < own_.size(); ++r) {
            if (w > from && own_[w - 1].key.view() == own_[r].key.view()) {
                own_[w - 1] = std::move(own_[r]);
            } else {
                if (w != r) own_[w] = std::move(own_[r]);
                ++w;
            }
        }
        own_.erase(own_.begin() + static_cast<std::ptrdiff_t>(w), own_.end());
    };
    // Both algorithms fall back to working in place when no buffer is to be
    // had, and a stable order puts later writes after earlier ones.
    std::stable_sort(own_.begin() + static_cast<std::ptrdiff_t>(sorted_prefix), own_.end(), by_key);
    keep_last(sorted_prefix);
    std::inplace_merge(own_.begin(), own_.begin() + static_cast<std::ptrdiff_t>(sorted_prefix), own_.end(), by_key);
    keep_last(0);
}

MetricSet::BulkInsert::BulkInsert(MetricSet& set) : set_(set), start_(0), nested_(set.mode_ != Mode::Normal) {
    if (nested_) return;  // the batch under way sorts at its end
    if (set_.layout_) set_.detach(set_.layout_->size());
    start_ = set_.own_.size();
    set_.mode_ = Mode::Bulk;
}

MetricSet::BulkInsert::~BulkInsert() {
    if (nested_) return;
    set_.mode_ = Mode::Normal;
    set_.normalize(start_);
}

void MetricSet::begin_fill(const MetricLayout& layout) {
    if (mode_ != Mode::Normal) {
        // Inside a batch already: the writes join it as a bulk insert.
        if (mode_ == Mode::Fill) {
            detach(filled_);
            bulk_start_ = own_.size();
        }
        mode_ = Mode::NestedFill;
        return;
    }
    if (empty()) {
        std::vector<std::uint64_t> values(layout.size(), 0);
        std::vector<bool> ints(layout.size(), false);
        values_.swap(values);
        ints_.swap(ints);
        own_.clear();
        layout_ = &layout;
        filled_ = 0;
        mode_ = Mode::Fill;
        return;
    }
    if (layout_) detach(layout_->size());
    bulk_start_ = own_.size();
    mode_ = Mode::Bulk;
}

void MetricSet::end_fill() {
    switch (mode_) {
        case Mode::Normal: return;
        case Mode::NestedFill: mode_ = Mode::Bulk; return;
        case Mode::Fill:
            mode_ = Mode::Normal;
            if (filled_ < layout_->size()) detach(filled_);
            return;
        case Mode::Bulk:
            mode_ = Mode::Normal;
            normalize(bulk_start_);
            return;
    }
}

}  // namespace zarnu_core
