#pragma once
#include <cstdint>
#include <map>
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

struct MetricKeyLess {
    using is_transparent = void;
    bool operator()(const MetricKey& a, const MetricKey& b) const noexcept { return a.view() < b.view(); }
    bool operator()(std::string_view a, const MetricKey& b) const noexcept { return a < b.view(); }
    bool operator()(const MetricKey& a, std::string_view b) const noexcept { return a.view() < b; }
};

// Ordered map from key to value, ordered by the key bytes.
class MetricSet {
public:
    using Map = std::map<MetricKey, MetricValue, MetricKeyLess>;

    // Adds the pair, or replaces the value (last write wins).
    void insert(const MetricKey& key, MetricValue value) { map_.insert_or_assign(key, value); }
    void set_int(std::string_view key, std::int64_t v) { insert(MetricKey(key), MetricValue::integer(v)); }
    void set_float(std::string_view key, double v) { insert(MetricKey(key), MetricValue::floating(v)); }

    std::optional<MetricValue> get(std::string_view key) const {
        auto it = map_.find(key);
        if (it == map_.end()) return std::nullopt;
        return it->second;
    }
    bool contains(std::string_view key) const { return map_.find(key) != map_.end(); }
    std::size_t size() const noexcept { return map_.size(); }
    bool empty() const noexcept { return map_.empty(); }
    Map::const_iterator begin() const noexcept { return map_.begin(); }
    Map::const_iterator end() const noexcept { return map_.end(); }

    friend bool operator==(const MetricSet&, const MetricSet&) = default;

private:
    Map map_;
};

// The value of a key as a float: an integer converted to the nearest float,
// a float unchanged, 0.0 when the key is absent.
inline double read_metric_value(const MetricSet& metrics, std::string_view key) {
    auto value = metrics.get(key);
    return value ? value->to_double() : 0.0;
}

}  // namespace zarnu_core
