#include "metrics/halstead_builder.hpp"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/saturate.hpp"

namespace zarnu_metrics {

using zarnu_core::sat_inc;

namespace {

std::size_t key_hash(std::string_view text, std::optional<std::string_view> detail) noexcept {
    std::size_t h = std::hash<std::string_view>{}(text);
    if (detail) h ^= std::hash<std::string_view>{}(*detail) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

HalsteadOperand HalsteadKeys::key(std::uint32_t id) const {
    const Entry& e = entries_[id];
    const std::string_view text(bytes_.data() + e.at, e.text_size);
    if (e.detail_size == kAbsent) return HalsteadOperand{zarnu_core::CompactString(text), std::nullopt};
    const std::string_view detail(bytes_.data() + e.at + e.text_size, e.detail_size);
    return HalsteadOperand{zarnu_core::CompactString(text), zarnu_core::CompactString(detail)};
}

std::uint32_t HalsteadKeys::find_or_add(std::string_view text, std::optional<std::string_view> detail) {
    const std::size_t hash = key_hash(text, detail);
    const std::uint32_t detail_size = detail ? static_cast<std::uint32_t>(detail->size()) : kAbsent;
    if (!slots_.empty()) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) break;
            const Entry& e = entries_[slot - 1];
            if (e.hash == hash && e.text_size == text.size() && e.detail_size == detail_size &&
                std::string_view(bytes_.data() + e.at, e.text_size) == text &&
                (!detail || std::string_view(bytes_.data() + e.at + e.text_size, e.detail_size) == *detail)) {
                return slot - 1;
            }
        }
    }
    // Texts past 4 GiB do not occur: they come from one source file.
    if (text.size() >= kAbsent || (detail && detail->size() >= kAbsent)) throw std::length_error("Halstead key too long");
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const auto id = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{bytes_.size(), static_cast<std::uint32_t>(text.size()), detail_size, hash});
    bytes_.append(text);
    if (detail) bytes_.append(*detail);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = id + 1;
    return id;
}

void HalsteadKeys::grow() {
    std::vector<std::uint32_t> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t id = 0; id < entries_.size(); ++id) {
        std::size_t i = entries_[id].hash & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = id + 1;
    }
    slots_.swap(slots);
}

HalsteadKeys& HalsteadBuilder::numbering() {
    if (!keys) keys = std::make_shared<HalsteadKeys>();
    return *keys;
}

void HalsteadBuilder::observe_operator(HalsteadKeyView key) {
    sat_inc(total_operators);
    operators.insert(numbering().id(key));
}

void HalsteadBuilder::observe_operand(HalsteadKeyView key) {
    sat_inc(total_operands);
    operands.insert(numbering().id(key));
}

namespace {

// Inserts the keys of `from` (numbered by `from_keys`) into `into`, numbered
// by `into_keys`.
void renumber_into(HalsteadBuilder::KeySet& into, HalsteadKeys& into_keys, const HalsteadBuilder::KeySet& from,
                   const HalsteadKeys& from_keys) {
    for (std::uint32_t id : from) into.insert(into_keys.id(from_keys.key(id)));
}

// Union that keeps the larger table and inserts the smaller one into it.
void absorb(HalsteadBuilder::KeySet& into, HalsteadBuilder::KeySet& from) {
    if (from.size() > into.size()) into.swap(from);
    into.insert_all(from);
}

}  // namespace

void HalsteadBuilder::merge(const HalsteadBuilder& other) {
    if (!keys) keys = other.keys;
    if (other.keys == keys) {
        operators.insert_all(other.operators);
        operands.insert_all(other.operands);
    } else if (other.keys) {
        renumber_into(operators, *keys, other.operators, *other.keys);
        renumber_into(operands, *keys, other.operands, *other.keys);
    }
    sat_inc(total_operators, other.total_operators);
    sat_inc(total_operands, other.total_operands);
}

void HalsteadBuilder::merge(HalsteadBuilder&& other) {
    if (!keys) keys = other.keys;
    if (other.keys != keys) {
        merge(static_cast<const HalsteadBuilder&>(other));
        return;
    }
    absorb(operators, other.operators);
    absorb(operands, other.operands);
    sat_inc(total_operators, other.total_operators);
    sat_inc(total_operands, other.total_operands);
}

}  // namespace zarnu_metrics
