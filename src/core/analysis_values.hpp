#pragma once
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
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

// The keys that many metric sets share, in the order a publication writes
// them, with their byte order on the side. A layout is made once and never
// freed, so sets point at it instead of holding a copy of every key.
class MetricLayout {
public:
    // The keys that `publish` writes into an empty set, in the order it
    // writes them (a repeated key counts at its first write). The layout is
    // never freed: made once, it is kept in static storage.
    template <typename Publish>
    static const MetricLayout& of_writes(Publish&& publish);

    std::size_t size() const noexcept { return keys_.size(); }
    const MetricKey& key(std::size_t slot) const noexcept { return keys_[slot]; }
    // The slot of the i-th key in byte order.
    std::size_t sorted_slot(std::size_t i) const noexcept { return order_[i]; }
    // The slot of `key`, or size() when the layout lacks it.
    std::size_t find(std::string_view key) const noexcept;

private:
    explicit MetricLayout(std::vector<MetricKey> keys);
    static const MetricLayout& keep(std::vector<MetricKey> keys);
    static std::size_t hash(std::string_view key) noexcept;
    std::vector<MetricKey> keys_;
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> index_;  // slot + 1 by key hash, 0 free; power-of-two size
};

// Ordered map from key to value, ordered by the key bytes. The keys are the
// set's own, in a sorted vector beside their values, or those of a shared
// layout with only the values in the set: a space carries about a hundred
// keys, and a copy of each in every space would outweigh its values several
// times over. Beside a layout the values are packed, each in the fewest bytes
// that give it back bit for bit (none for a zero), as most of a space's
// values are zeros, small counts and simple fractions.
class MetricSet {
public:
    // Iteration in key order; an element is a (key, value) pair made on the fly.
    class const_iterator {
    public:
        using value_type = std::pair<const MetricKey&, MetricValue>;
        using reference = value_type;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;
        struct pointer {
            value_type pair;
            const value_type* operator->() const noexcept { return &pair; }
        };

        const_iterator() = default;
        value_type operator*() const noexcept { return set_->entry(i_); }
        pointer operator->() const noexcept { return pointer{set_->entry(i_)}; }
        const_iterator& operator++() noexcept {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) noexcept {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept { return a.i_ == b.i_; }

    private:
        friend class MetricSet;
        const_iterator(const MetricSet* set, std::size_t i) noexcept : set_(set), i_(i) {}
        const MetricSet* set_ = nullptr;
        std::size_t i_ = 0;
    };

    MetricSet() = default;
    MetricSet(const MetricSet& other);
    MetricSet& operator=(const MetricSet& other);
    MetricSet(MetricSet&& other) noexcept;
    MetricSet& operator=(MetricSet&& other) noexcept;
    ~MetricSet() = default;

    // Adds the pair, or replaces the value (last write wins).
    void insert(const MetricKey& key, MetricValue value) { insert_view(key.view(), value); }
    void set_int(std::string_view key, std::int64_t v) { insert_view(key, MetricValue::integer(v)); }
    void set_float(std::string_view key, double v) { insert_view(key, MetricValue::floating(v)); }

    std::optional<MetricValue> get(std::string_view key) const;
    bool contains(std::string_view key) const { return get(key).has_value(); }
    std::size_t size() const noexcept { return layout_ ? layout_->size() : own_.size(); }
    bool empty() const noexcept { return size() == 0; }
    void reserve(std::size_t n);
    const_iterator begin() const noexcept { return const_iterator(this, 0); }
    const_iterator end() const noexcept { return const_iterator(this, size()); }

    friend bool operator==(const MetricSet& a, const MetricSet& b);

    // While alive, inserts append unsorted; the set is sorted once at the end
    // (later writes of a key still win). Nothing may read the set meanwhile.
    // Publishing a space's hundred keys this way avoids shifting the vector
    // on every insert. The sort at the end allocates nothing, so it cannot
    // fail.
    class BulkInsert {
    public:
        explicit BulkInsert(MetricSet& set);
        ~BulkInsert();
        BulkInsert(const BulkInsert&) = delete;
        BulkInsert& operator=(const BulkInsert&) = delete;

    private:
        MetricSet& set_;
        std::size_t start_;
        bool nested_;
    };

    // Fills an empty set with the values of `layout`'s keys: begin_fill, one
    // write per key in the layout's order, then end_fill. No key is copied
    // into the set. Writes that leave that order, keys the layout lacks and
    // keys left unwritten make the set keep keys of its own, with the same
    // content in the end; a set that was not empty takes the writes as a
    // bulk insert would. Nothing may read the set in between; a set left
    // between the two by a failure is only fit to be destroyed.
    void begin_fill(const MetricLayout& layout);
    void end_fill();

private:
    friend class MetricLayout;
    enum class Mode : std::uint8_t { Normal, Bulk, Fill, NestedFill };

    // An entry of a set that holds its own keys.
    struct OwnEntry {
        MetricKey key;
        std::uint64_t bits;
        bool is_int;
    };

    static std::uint64_t bits_of(MetricValue v) noexcept {
        return v.is_int() ? static_cast<std::uint64_t>(v.as_int()) : std::bit_cast<std::uint64_t>(v.as_float());
    }
    void insert_view(std::string_view key, MetricValue value) {
        if (mode_ == Mode::Fill && filled_ < layout_->size() && layout_->key(filled_).view() == key) {
            fill_next(value);
            return;
        }
        insert_other(key, value);
    }
    void insert_other(std::string_view key, MetricValue value);
    // Appends the value of the next slot while filling.
    void fill_next(MetricValue value) noexcept;
    // The value in a layout slot.
    MetricValue slot_value(std::size_t slot) const noexcept;
    // Replaces the value in a layout slot of a filled set.
    void rewrite_slot(std::size_t slot, MetricValue value);
    // The bytes of the packed values in use.
    std::size_t packed_size() const noexcept;
    // The i-th entry in key order.
    const_iterator::value_type entry(std::size_t i) const noexcept;
    // The slot of `key` in the layout, or its position in the own keys;
    // size() when absent.
    std::size_t find(std::string_view key) const noexcept;
    // Gives the set its own sorted keys: those of the first `slots` slots of
    // its layout.
    void detach(std::size_t slots);
    // Sorts the entries appended behind the first `sorted_prefix` into the
    // set, the last write of a key winning. Allocates nothing.
    void normalize(std::size_t sorted_prefix) noexcept;

    const MetricLayout* layout_ = nullptr;
    // With a layout: the packed values of its slots (see metric_set.cpp).
    std::unique_ptr<unsigned char[]> packed_;
    std::vector<OwnEntry> own_;  // without a layout
    std::uint32_t filled_ = 0;   // layout slots written while filling
    std::uint32_t bulk_start_ = 0;  // sorted own entries before a batch
    // With a layout, the slot after the last one rewritten: rewrites mostly
    // come in the layout's order, so it is tried before the key's hash.
    std::uint32_t next_slot_ = 0;
    Mode mode_ = Mode::Normal;
};

template <typename Publish>
const MetricLayout& MetricLayout::of_writes(Publish&& publish) {
    MetricSet probe;
    probe.mode_ = MetricSet::Mode::Bulk;  // appends keep the write order
    publish(probe);
    std::vector<MetricKey> keys;
    keys.reserve(probe.own_.size());
    for (MetricSet::OwnEntry& e : probe.own_) keys.push_back(std::move(e.key));
    probe.own_.clear();
    probe.mode_ = MetricSet::Mode::Normal;
    return keep(std::move(keys));
}

// The value of a key as a float: an integer converted to the nearest float,
// a float unchanged, 0.0 when the key is absent.
inline double read_metric_value(const MetricSet& metrics, std::string_view key) {
    auto value = metrics.get(key);
    return value ? value->to_double() : 0.0;
}

}  // namespace zarnu_core
