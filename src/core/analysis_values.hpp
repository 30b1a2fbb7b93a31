#pragma once
#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>
#include <optional>
#include <string_view>

#include "core/metric_key.hpp"

namespace zarnu_core {

// A signed 64-bit integer or a 64-bit float; the two stay distinct to the output.
class MetricValue {
public:
    static MetricValue integer(std::int64_t v) noexcept { return MetricValue(v); }
    static MetricValue floating(double v) noexcept { return MetricValue(v); }

    bool is_int() const noexcept { return is_int_; }
    bool is_float() const noexcept { return !is_int_; }
    std::int64_t as_int() const noexcept { return i_; }
    double as_float() const noexcept { return f_; }
    // The value as a float, whichever its nature.
    double to_double() const noexcept { return is_int_ ? static_cast<double>(i_) : f_; }

    // Same case and same bits (NaN equals an identical NaN).
    friend bool operator==(const MetricValue& a, const MetricValue& b) noexcept;

private:
    explicit MetricValue(std::int64_t v) noexcept : is_int_(true), i_(v) {}
    explicit MetricValue(double v) noexcept : is_int_(false), f_(v) {}
    bool is_int_;
    union {
        std::int64_t i_;
        double f_;
    };
};

// Ordered map from key to value, ordered by the key bytes. Kept as a sorted
// vector: a space carries about a hundred keys, and one allocation per key
// (as a node-based map makes) dominates the cost of deep trees.
class MetricSet {
public:
    using Entry = std::pair<MetricKey, MetricValue>;
    using Storage = std::vector<Entry>;

    // Adds the pair, or replaces the value (last write wins).
    void insert(const MetricKey& key, MetricValue value) {
        if (bulk_) {
            entries_.emplace_back(key, value);
            return;
        }
        auto it = lower(key.view());
        if (it != entries_.end() && it->first.view() == key.view()) {
            it->second = value;
        } else {
            entries_.insert(it, Entry(key, value));
        }
    }
    void set_int(std::string_view key, std::int64_t v) { insert(MetricKey(key), MetricValue::integer(v)); }
    void set_float(std::string_view key, double v) { insert(MetricKey(key), MetricValue::floating(v)); }

    std::optional<MetricValue> get(std::string_view key) const {
        auto it = lower(key);
        if (it == entries_.end() || it->first.view() != key) return std::nullopt;
        return it->second;
    }
    bool contains(std::string_view key) const { return get(key).has_value(); }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    void reserve(std::size_t n) { entries_.reserve(n); }
    Storage::const_iterator begin() const noexcept { return entries_.begin(); }
    Storage::const_iterator end() const noexcept { return entries_.end(); }

    friend bool operator==(const MetricSet& a, const MetricSet& b) { return a.entries_ == b.entries_; }

    // While alive, inserts append unsorted; the set is sorted once at the end
    // (later writes of a key still win). Nothing may read the set meanwhile.
    // Publishing a space's hundred keys this way avoids shifting the vector
    // on every insert.
    class BulkInsert {
    public:
        explicit BulkInsert(MetricSet& set) : set_(set), start_(set.entries_.size()), was_bulk_(set.bulk_) {
            set_.bulk_ = true;
        }
        ~BulkInsert() {
            set_.bulk_ = was_bulk_;
            if (!was_bulk_) set_.normalize(start_);
        }
        BulkInsert(const BulkInsert&) = delete;
        BulkInsert& operator=(const BulkInsert&) = delete;

    private:
        MetricSet& set_;
        std::size_t start_;
        bool was_bulk_;
    };

private:
    void normalize(std::size_t sorted_prefix);

    Storage::iterator lower(std::string_view key) {
        return std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const Entry& e, std::string_view k) { return e.first.view() < k; });
    }
    Storage::const_iterator lower(std::string_view key) const {
        return std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const Entry& e, std::string_view k) { return e.first.view() < k; });
    }
    Storage entries_;
    bool bulk_ = false;
};

// The value of a key as a float: an integer converted to the nearest float,
// a float unchanged, 0.0 when the key is absent.
inline double read_metric_value(const MetricSet& metrics, std::string_view key) {
    auto value = metrics.get(key);
    return value ? value->to_double() : 0.0;
}

}  // namespace zarnu_core
