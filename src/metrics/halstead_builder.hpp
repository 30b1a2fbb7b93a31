#pragma once
// Distinct and total Halstead operators and operands.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>

#include "core/compact_string.hpp"

namespace zarnu_metrics {

// Operators are (text, absent); operands are (category label, source text).
struct HalsteadOperand {
    zarnu_core::CompactString text;
    std::optional<zarnu_core::CompactString> detail = std::nullopt;

    friend bool operator==(const HalsteadOperand&, const HalsteadOperand&) = default;
};

struct HalsteadOperandHash {
    std::size_t operator()(const HalsteadOperand& k) const noexcept {
        std::size_t h = std::hash<zarnu_core::CompactString>{}(k.text);
        if (k.detail) h ^= std::hash<zarnu_core::CompactString>{}(*k.detail) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h;
    }
};

struct HalsteadBuilder {
    using KeySet = std::unordered_set<HalsteadOperand, HalsteadOperandHash>;

    KeySet operators;
    KeySet operands;
    std::uint32_t total_operators = 0;  // N1
    std::uint32_t total_operands = 0;   // N2

    void observe_operator(HalsteadOperand key);
    void observe_operand(HalsteadOperand key);
    // Set union of the keys, totals added.
    void merge(const HalsteadBuilder& other);
    // The same, free to take the other's storage.
    void merge(HalsteadBuilder&& other);
};

}  // namespace zarnu_metrics
