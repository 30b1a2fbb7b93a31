#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#include "core/analysis_values.hpp"

namespace zarnu_core {

namespace {

MetricValue value_of(std::uint64_t bits, bool is_int) noexcept {
    return is_int ? MetricValue::integer(std::bit_cast<std::int64_t>(bits))
                  : MetricValue::floating(std::bit_cast<double>(bits));
}

// The packed values of a set with a layout of n slots, in one block:
//   - the bytes of payload in use, 4 bytes;
//   - per 16 slots, where the first one's payload starts, 2 bytes each;
//   - per slot a 4-bit code, two to a byte: bit 3 set for an integer, bits
//     0-2 the width of its payload (none, 1, 2, 4 or 8 bytes);
//   - the payloads in slot order, little-endian.
// An integer is its low bytes, sign-extended; a float of no bytes is +0.0,
// of 1 byte a whole number up to 255, of 2 bytes a half-precision float, of
// 4 a single-precision one. A value takes the narrowest width that gives its
// bits back.
constexpr std::size_t kGroup = 16;
constexpr unsigned char kIntCode = 8;
constexpr std::size_t kWidthBytes[8] = {0, 1, 2, 4, 8, 0, 0, 0};
constexpr std::size_t kWidestPayload = 8;
// Payload offsets are 16 bits wide: larger layouts keep keys of their own.
constexpr std::size_t kMaxPackedSlots = 0xFFFF / kWidestPayload;

constexpr std::size_t kGroupsAt = 4;  // behind the payload size
std::size_t codes_at(std::size_t slots) noexcept { return kGroupsAt + 2 * ((slots + kGroup - 1) / kGroup); }
std::size_t payload_at(std::size_t slots) noexcept { return codes_at(slots) + (slots + 1) / 2; }

std::uint32_t read_payload_size(const unsigned char* block) noexcept {
    std::uint32_t v;
    std::memcpy(&v, block, sizeof v);
    return v;
}
void write_payload_size(unsigned char* block, std::uint32_t v) noexcept { std::memcpy(block, &v, sizeof v); }
std::uint16_t group_start(const unsigned char* block, std::size_t group) noexcept {
    std::uint16_t v;
    std::memcpy(&v, block + kGroupsAt + 2 * group, sizeof v);
    return v;
}
void set_group_start(unsigned char* block, std::size_t group, std::uint16_t v) noexcept {
    std::memcpy(block + kGroupsAt + 2 * group, &v, sizeof v);
}
unsigned char code_at(const unsigned char* block, std::size_t slots, std::size_t slot) noexcept {
    const unsigned char pair = block[codes_at(slots) + slot / 2];
    return slot % 2 == 0 ? pair & 0x0F : pair >> 4;
}
void set_code(unsigned char* block, std::size_t slots, std::size_t slot, unsigned char code) noexcept {
    unsigned char& pair = block[codes_at(slots) + slot / 2];
    pair = slot % 2 == 0 ? static_cast<unsigned char>((pair & 0xF0) | code)
                         : static_cast<unsigned char>((pair & 0x0F) | (code << 4));
}
std::size_t width_of(unsigned char code) noexcept { return kWidthBytes[code & 7]; }
// Where the payload of `slot` starts, from the start of the payloads.
std::size_t payload_offset(const unsigned char* block, std::size_t slots, std::size_t slot) noexcept {
    const std::size_t group = slot / kGroup;
    std::size_t offset = group_start(block, group);
    for (std::size_t s = group * kGroup; s < slot; ++s) offset += width_of(code_at(block, slots, s));
    return offset;
}

std::uint64_t load(const unsigned char* p, std::size_t width) noexcept {
    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < width; ++i) raw |= std::uint64_t{p[i]} << (8 * i);
    return raw;
}
void store(unsigned char* p, std::uint64_t raw, std::size_t width) noexcept {
    for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<unsigned char>(raw >> (8 * i));
}

float half_to_float(std::uint16_t h) noexcept {
    const std::uint32_t bits16 = h;
    const std::uint32_t sign = (bits16 >> 15) << 31;
    const std::uint32_t exponent = (bits16 >> 10) & 0x1Fu;
    const std::uint32_t mantissa = (bits16 & 0x3FFu) << 13;
    // Only normal numbers, zeros, infinities and NaNs are ever packed.
    std::uint32_t bits = sign | mantissa;
    if (exponent == 0x1F) {
        bits |= 0xFFu << 23;
    } else if (exponent != 0) {
        bits |= (exponent - 15 + 127) << 23;
    }
    return std::bit_cast<float>(bits);
}

// The half-precision form of `f` when it has one of the kinds above.
std::optional<std::uint16_t> float_to_half(float f) noexcept {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    const std::uint32_t sign = bits >> 31;
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    const std::uint32_t mantissa = bits & 0x7FFFFFu;
    if ((mantissa & 0x1FFFu) != 0) return std::nullopt;
    std::uint32_t half_exponent;
    if (exponent == 0xFF) {
        half_exponent = 0x1F;
    } else if (exponent == 0) {
        if (mantissa != 0) return std::nullopt;
        half_exponent = 0;
    } else if (exponent >= 127 - 14 && exponent <= 127 + 15) {
        half_exponent = exponent - 127 + 15;
    } else {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>((sign << 15) | (half_exponent << 10) | (mantissa >> 13));
}

MetricValue decode(unsigned char code, std::uint64_t raw) noexcept {
    const std::size_t width = width_of(code);
    if ((code & kIntCode) != 0) {
        if (width == 0 || width == 8) return MetricValue::integer(static_cast<std::int64_t>(raw));
        const unsigned shift = static_cast<unsigned>(64 - 8 * width);
        return MetricValue::integer(static_cast<std::int64_t>(raw << shift) >> shift);
    }
    switch (width) {
        case 1: return MetricValue::floating(static_cast<double>(raw));
        case 2: return MetricValue::floating(static_cast<double>(half_to_float(static_cast<std::uint16_t>(raw))));
        case 4: return MetricValue::floating(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(raw))));
        default: return MetricValue::floating(std::bit_cast<double>(raw));
    }
}

struct Packed {
    unsigned char code;
    std::uint64_t raw;
};

Packed encode(MetricValue value) noexcept {
    if (value.is_int()) {
        const std::int64_t v = value.as_int();
        const auto raw = static_cast<std::uint64_t>(v);
        if (v == 0) return {kIntCode | 0, 0};
        if (v >= INT8_MIN && v <= INT8_MAX) return {kIntCode | 1, raw};
        if (v >= INT16_MIN && v <= INT16_MAX) return {kIntCode | 2, raw};
        if (v >= INT32_MIN && v <= INT32_MAX) return {kIntCode | 3, raw};
        return {kIntCode | 4, raw};
    }
    const double d = value.as_float();
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    // A narrower form is taken only when it reads back as the same bits.
    const auto reads_back = [bits](Packed p) {
        return std::bit_cast<std::uint64_t>(decode(p.code, p.raw).as_float()) == bits;
    };
    if (bits == 0) return {0, 0};
    if (d >= 0.0 && d <= 255.0 && reads_back({1, static_cast<std::uint64_t>(d)})) {
        return {1, static_cast<std::uint64_t>(d)};
    }
    if (!std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max()) {
        const float f = static_cast<float>(d);
        if (const auto half = float_to_half(f); half && reads_back({2, *half})) return {2, *half};
        if (reads_back({3, std::bit_cast<std::uint32_t>(f)})) return {3, std::bit_cast<std::uint32_t>(f)};
    }
    return {4, bits};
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

std::size_t MetricSet::packed_size() const noexcept {
    const std::size_t slots = layout_->size();
    // While filling, the block has room for every slot at its widest.
    if (mode_ == Mode::Fill) return payload_at(slots) + kWidestPayload * slots;
    return payload_at(slots) + read_payload_size(packed_.get());
}

MetricSet::MetricSet(const MetricSet& other)
    : layout_(other.layout_),
      own_(other.own_),
      filled_(other.filled_),
      bulk_start_(other.bulk_start_),
      next_slot_(other.next_slot_),
      mode_(other.mode_) {
    if (other.packed_) {
        const std::size_t bytes = other.packed_size();
        packed_ = std::make_unique_for_overwrite<unsigned char[]>(bytes);
        std::memcpy(packed_.get(), other.packed_.get(), bytes);
    }
}

MetricSet& MetricSet::operator=(const MetricSet& other) {
    if (this != &other) *this = MetricSet(other);
    return *this;
}

MetricSet::MetricSet(MetricSet&& other) noexcept { *this = std::move(other); }

MetricSet& MetricSet::operator=(MetricSet&& other) noexcept {
    if (this != &other) {
        layout_ = std::exchange(other.layout_, nullptr);
        packed_ = std::move(other.packed_);
        own_ = std::move(other.own_);
        filled_ = std::exchange(other.filled_, 0);
        bulk_start_ = std::exchange(other.bulk_start_, 0);
        next_slot_ = std::exchange(other.next_slot_, 0);
        mode_ = std::exchange(other.mode_, Mode::Normal);
        // A moved-from vector is empty in practice; say so for all that
        // reads the source afterwards.
        other.own_.clear();
    }
    return *this;
}

MetricValue MetricSet::slot_value(std::size_t slot) const noexcept {
    const unsigned char* block = packed_.get();
    const std::size_t slots = layout_->size();
    const unsigned char code = code_at(block, slots, slot);
    const unsigned char* at = block + payload_at(slots) + payload_offset(block, slots, slot);
    return decode(code, load(at, width_of(code)));
}

void MetricSet::fill_next(MetricValue value) noexcept {
    unsigned char* block = packed_.get();
    const std::size_t slots = layout_->size();
    const std::uint32_t used = read_payload_size(block);
    if (filled_ % kGroup == 0) set_group_start(block, filled_ / kGroup, static_cast<std::uint16_t>(used));
    const Packed p = encode(value);
    const std::size_t width = width_of(p.code);
    store(block + payload_at(slots) + used, p.raw, width);
    set_code(block, slots, filled_, p.code);
    write_payload_size(block, used + static_cast<std::uint32_t>(width));
    ++filled_;
}

void MetricSet::rewrite_slot(std::size_t slot, MetricValue value) {
    unsigned char* block = packed_.get();
    const std::size_t slots = layout_->size();
    const Packed p = encode(value);
    const std::size_t width = width_of(p.code);
    const std::size_t old_width = width_of(code_at(block, slots, slot));
    const std::size_t offset = payload_offset(block, slots, slot);
    if (width != old_width) {
        // The payloads behind the slot move: a new block of the new size.
        const std::size_t used = read_payload_size(block);
        const std::size_t head = payload_at(slots) + offset;
        const std::size_t tail = used - offset - old_width;
        auto grown = std::make_unique_for_overwrite<unsigned char[]>(head + width + tail);
        std::memcpy(grown.get(), block, head);
        std::memcpy(grown.get() + head + width, block + head + old_width, tail);
        block = grown.get();
        write_payload_size(block, static_cast<std::uint32_t>(used - old_width + width));
        for (std::size_t group = slot / kGroup + 1; group * kGroup < slots; ++group) {
            set_group_start(block, group,
                            static_cast<std::uint16_t>(group_start(block, group) - old_width + width));
        }
        packed_ = std::move(grown);
    }
    store(block + payload_at(slots) + offset, p.raw, width);
    set_code(block, slots, slot, p.code);
}

MetricSet::const_iterator::value_type MetricSet::entry(std::size_t i) const noexcept {
    if (layout_) {
        const std::size_t slot = layout_->sorted_slot(i);
        return {layout_->key(slot), slot_value(slot)};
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
    if (layout_) return slot_value(at);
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
            rewrite_slot(found, value);
            next_slot_ = static_cast<std::uint32_t>(found + 1);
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
        if (slot < slots) {
            const MetricValue value = slot_value(slot);
            own.push_back(OwnEntry{layout.key(slot), bits_of(value), value.is_int()});
        }
    }
    own_.swap(own);
    layout_ = nullptr;
    packed_.reset();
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
    if (empty() && layout.size() <= kMaxPackedSlots) {
        const std::size_t slots = layout.size();
        auto block = std::make_unique<unsigned char[]>(payload_at(slots) + kWidestPayload * slots);
        packed_ = std::move(block);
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
        case Mode::Fill: {
            if (filled_ < layout_->size()) {
                detach(filled_);
                mode_ = Mode::Normal;
                return;
            }
            // The block shrinks to the payloads written.
            mode_ = Mode::Normal;
            const std::size_t bytes = packed_size();
            auto exact = std::make_unique_for_overwrite<unsigned char[]>(bytes);
            std::memcpy(exact.get(), packed_.get(), bytes);
            packed_ = std::move(exact);
            return;
        }
        case Mode::Bulk:
            mode_ = Mode::Normal;
            normalize(bulk_start_);
            return;
    }
}

}  // namespace zarnu_core
