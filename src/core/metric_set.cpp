#include <algorithm>
#include <bit>
#include <numeric>

#include "core/analysis_values.hpp"

namespace zarnu_core {

namespace {

std::uint64_t bits_of(MetricValue v) noexcept {
    return v.is_int() ? std::bit_cast<std::uint64_t>(v.as_int()) : std::bit_cast<std::uint64_t>(v.as_float());
}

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

MetricSet::MetricSet(MetricSet&& other) noexcept
    : layout_(other.layout_),
      keys_(std::move(other.keys_)),
      values_(std::move(other.values_)),
      ints_(std::move(other.ints_)),
      filled_(other.filled_),
      mode_(other.mode_) {
    other.layout_ = nullptr;
    other.values_.clear();
    other.ints_.clear();
    other.filled_ = 0;
    other.mode_ = Mode::Normal;
}

MetricSet& MetricSet::operator=(MetricSet&& other) noexcept {
    if (this != &other) {
        layout_ = other.layout_;
        keys_ = std::move(other.keys_);
        values_ = std::move(other.values_);
        ints_ = std::move(other.ints_);
        filled_ = other.filled_;
        mode_ = other.mode_;
        other.layout_ = nullptr;
        other.keys_.clear();
        other.values_.clear();
        other.ints_.clear();
        other.filled_ = 0;
        other.mode_ = Mode::Normal;
    }
    return *this;
}

MetricSet::const_iterator::value_type MetricSet::entry(std::size_t i) const noexcept {
    const std::size_t at = slot_of_position(i);
    return {layout_ ? layout_->key(at) : keys_[at], value_of(values_[at], ints_[at])};
}

std::size_t MetricSet::find(std::string_view key) const noexcept {
    if (layout_) return layout_->find(key);
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                                     [](const MetricKey& k, std::string_view v) { return k.view() < v; });
    if (it == keys_.end() || it->view() != key) return size();
    return static_cast<std::size_t>(it - keys_.begin());
}

std::optional<MetricValue> MetricSet::get(std::string_view key) const {
    const std::size_t at = find(key);
    if (at >= size()) return std::nullopt;
    return value_of(values_[at], ints_[at]);
}

void MetricSet::reserve(std::size_t n) {
    if (!layout_) keys_.reserve(n);
    values_.reserve(n);
    ints_.reserve(n);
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

void MetricSet::append(std::string_view key, MetricValue value) {
    keys_.emplace_back(key);
    values_.push_back(bits_of(value));
    ints_.push_back(value.is_int());
}

void MetricSet::insert(const MetricKey& key, MetricValue value) { insert_view(key.view(), value); }

void MetricSet::insert_other(std::string_view key, MetricValue value) {
    if (mode_ == Mode::Fill) {
        // Out of the layout's order: the rest arrives as a bulk insert.
        detach(filled_);
        mode_ = Mode::Bulk;
    }
    if (mode_ == Mode::Bulk) {
        append(key, value);
        return;
    }
    const std::size_t found = find(key);
    if (found < size()) {
        put(found, value);
        return;
    }
    if (layout_) detach(layout_->size());
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                                     [](const MetricKey& k, std::string_view v) { return k.view() < v; });
    const auto at = it - keys_.begin();
    keys_.emplace(it, key);
    values_.insert(values_.begin() + at, bits_of(value));
    ints_.insert(ints_.begin() + at, value.is_int());
}

void MetricSet::detach(std::size_t slots) {
    const MetricLayout& layout = *layout_;
    std::vector<MetricKey> keys;
    std::vector<std::uint64_t> values;
    std::vector<bool> ints;
    keys.reserve(slots);
    values.reserve(slots);
    ints.reserve(slots);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const std::size_t slot = layout.sorted_slot(i);
        if (slot >= slots) continue;
        keys.push_back(layout.key(slot));
        values.push_back(values_[slot]);
        ints.push_back(ints_[slot]);
    }
    layout_ = nullptr;
    keys_ = std::move(keys);
    values_ = std::move(values);
    ints_ = std::move(ints);
}

void MetricSet::normalize(std::size_t sorted_prefix) {
    if (sorted_prefix >= keys_.size()) return;
    // The appended entries in key order, a later write of a key after an
    // earlier one, then only the last write of each key.
    std::vector<std::size_t> tail(keys_.size() - sorted_prefix);
    std::iota(tail.begin(), tail.end(), sorted_prefix);
    std::stable_sort(tail.begin(), tail.end(),
                     [&](std::size_t a, std::size_t b) { return keys_[a].view() < keys_[b].view(); });
    std::vector<std::size_t> last;
    last.reserve(tail.size());
    for (std::size_t i : tail) {
        if (!last.empty() && keys_[last.back()].view() == keys_[i].view()) {
            last.back() = i;
        } else {
            last.push_back(i);
        }
    }
    // Merge with the sorted prefix, the appended value winning on equal keys.
    std::vector<MetricKey> keys;
    std::vector<std::uint64_t> values;
    std::vector<bool> ints;
    keys.reserve(sorted_prefix + last.size());
    values.reserve(sorted_prefix + last.size());
    ints.reserve(sorted_prefix + last.size());
    auto take = [&](std::size_t i) {
        keys.push_back(std::move(keys_[i]));
        values.push_back(values_[i]);
        ints.push_back(ints_[i]);
    };
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < sorted_prefix || b < last.size()) {
        if (b == last.size() || (a < sorted_prefix && keys_[a].view() < keys_[last[b]].view())) {
            take(a++);
        } else {
            if (a < sorted_prefix && keys_[a].view() == keys_[last[b]].view()) ++a;
            take(last[b++]);
        }
    }
    keys_ = std::move(keys);
    values_ = std::move(values);
    ints_ = std::move(ints);
}

MetricSet::BulkInsert::BulkInsert(MetricSet& set) : set_(set), start_(0), nested_(set.mode_ != Mode::Normal) {
    if (nested_) return;  // the batch under way sorts at its end
    if (set_.layout_) set_.detach(set_.layout_->size());
    start_ = set_.keys_.size();
    set_.mode_ = Mode::Bulk;
}

MetricSet::BulkInsert::~BulkInsert() {
    if (nested_) return;
    set_.mode_ = Mode::Normal;
    set_.normalize(start_);
}

MetricSet::LayoutFill::LayoutFill(MetricSet& set, const MetricLayout& layout)
    : set_(set), start_(0), nested_(set.mode_ != Mode::Normal), filling_(false) {
    if (nested_) return;
    if (set_.empty()) {
        set_.layout_ = &layout;
        set_.keys_.clear();
        set_.values_.assign(layout.size(), 0);
        set_.ints_.assign(layout.size(), false);
        set_.filled_ = 0;
        set_.mode_ = Mode::Fill;
        filling_ = true;
        return;
    }
    if (set_.layout_) set_.detach(set_.layout_->size());
    start_ = set_.keys_.size();
    set_.mode_ = Mode::Bulk;
}

MetricSet::LayoutFill::~LayoutFill() {
    if (nested_) return;
    const Mode mode = set_.mode_;
    set_.mode_ = Mode::Normal;
    if (mode == Mode::Fill) {
        if (set_.filled_ < set_.layout_->size()) set_.detach(set_.filled_);
        return;
    }
    // A fill that left the layout's order kept the slots written before as
    // its sorted part.
    set_.normalize(filling_ ? set_.filled_ : start_);
}

}  // namespace zarnu_core
