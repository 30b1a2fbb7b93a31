#pragma once

#include <cstdint>
#include <vector>

#include "atn/ATNConfigSet.h"
#include "atn/PredictionContext.h"
#include "languages/antlr/address_table.hpp"
#include "languages/antlr/prediction_costs.hpp"

namespace zarnu_antlr {

// The runtime's equality of configuration sets (ATNConfigSet::operator==),
// with the same answers, for telling whether a computed DFA state is one
// the cache holds already. The runtime compares two stacks that are
// distinct objects level by level, and again for every configuration that
// holds them: a cached state's stacks were made by another parse (or read
// from a seed), so comparing a new state with its equal cached one walked
// every configuration's stack to the bottom: 2% to 5% of a run over
// Kotlin sources with a cold cache. Here each pair of stacks is compared once per comparison of two
// sets, and without recursion.
class ConfigSetEquality {
public:
    bool equal(antlr4::atn::ATNConfigSet& a, antlr4::atn::ATNConfigSet& b);
    // As the runtime's `*a == *b` for two stacks.
    bool equal(const antlr4::atn::PredictionContext& a, const antlr4::atn::PredictionContext& b);

private:
    bool equal(const antlr4::atn::ATNConfig& a, const antlr4::atn::ATNConfig& b);
    bool stacks_equal(const antlr4::atn::PredictionContext& a, const antlr4::atn::PredictionContext& b);
    // Pairs of stacks found equal, marked with the comparison of two sets
    // that found them (their stacks live until it ends, so a pair is taken
    // only from the current one), and the scratch space.
    AddressTable<AddressKey, std::uint64_t, AddressKeyHash> same_;
    std::uint64_t comparison_ = 0;
    std::vector<std::pair<const antlr4::atn::PredictionContext*, const antlr4::atn::PredictionContext*>> todo_;
    std::vector<AddressKey> seen_;
};

// Whether two sets hold the same configurations in the same order, which
// then lead to the same sets on every further token. Stacks compare by
// address: those of a step's sets are shared, so equal ones are one.
bool same_configs(const antlr4::atn::ATNConfigSet& a, const antlr4::atn::ATNConfigSet& b);

}  // namespace zarnu_antlr
