#include "metrics/halstead_builder.hpp"

#include <utility>

#include "core/saturate.hpp"

namespace zarnu_metrics {

using zarnu_core::sat_inc;

void HalsteadBuilder::observe_operator(HalsteadOperand key) {
    sat_inc(total_operators);
    operators.insert(std::move(key));
}

void HalsteadBuilder::observe_operand(HalsteadOperand key) {
    sat_inc(total_operands);
    operands.insert(std::move(key));
}

void HalsteadBuilder::merge(const HalsteadBuilder& other) {
    operators.insert(other.operators.begin(), other.operators.end());
    operands.insert(other.operands.begin(), other.operands.end());
    sat_inc(total_operators, other.total_operators);
    sat_inc(total_operands, other.total_operands);
}

namespace {

// Union that keeps the larger table and splices the smaller one's nodes.
void absorb(HalsteadBuilder::KeySet& into, HalsteadBuilder::KeySet& from) {
    if (from.size() > into.size()) into.swap(from);
    into.merge(from);
}

}  // namespace

void HalsteadBuilder::merge(HalsteadBuilder&& other) {
    absorb(operators, other.operators);
    absorb(operands, other.operands);
    sat_inc(total_operators, other.total_operators);
    sat_inc(total_operands, other.total_operands);
}

}  // namespace zarnu_metrics
