// The prediction's equality of configuration sets and of rule stacks
// against the runtime's own, on stacks and sets built apart (so equal ones
// are distinct objects, as a cached state's and a new one's are).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "antlr4-common.h"
#include "atn/ATNConfig.h"
#include "atn/ATNConfigSet.h"
#include "atn/ArrayPredictionContext.h"
#include "atn/BasicState.h"
#include "atn/PredictionContext.h"
#include "atn/SemanticContext.h"
#include "atn/SingletonPredictionContext.h"
#include "languages/antlr/config_equality.hpp"
#include "stacks.hpp"

namespace {

using antlr4::atn::PredictionContext;
using namespace zarnu_antlr_test_stacks;

// A deep stack whose two branches meet again below: the runtime walks it
// as the tree it unfolds to.
Stack eq_diamond(std::size_t bottom) {
    Stack s = chain({1, 2, 3});
    for (std::size_t level = 0; level < 12; ++level) {
        s = many({s, s}, {10 + level, 40 + level});
    }
    return one(s, bottom);
}

struct StackRow {
    const char* name;
    Stack a, b;
    bool equal;
};

TEST(ConfigSetEquality, StacksCompareAsTheRuntimeCompares) {
    const std::vector<StackRow> rows = {
        {"equal chains", chain({1, 5, 9}), chain({1, 5, 9}), true},
        {"one object", nullptr, nullptr, true},
        {"return states differ at the top", chain({1, 5, 9}), chain({1, 5, 8}), false},
        {"return states differ at the bottom", chain({1, 5, 9}), chain({2, 5, 9}), false},
        {"different depths", chain({5, 9}), chain({1, 5, 9}), false},
        {"the empty stack and a chain", empty(), chain({1}), false},
        {"a chain and the empty stack", chain({1}), empty(), false},
        {"equal arrays", many({chain({1}), chain({2})}, {3, 8}), many({chain({1}), chain({2})}, {3, 8}), true},
        {"arrays whose parents differ", many({chain({1}), chain({2})}, {3, 8}),
         many({chain({1}), chain({4})}, {3, 8}), false},
        {"arrays whose return states differ", many({chain({1}), chain({2})}, {3, 8}),
         many({chain({1}), chain({2})}, {3, 9}), false},
        {"arrays ending in the empty stack", many({chain({1}), nullptr}, {3, kEnd}),
         many({chain({1}), nullptr}, {3, kEnd}), true},
        {"the empty end against a parent", many({chain({1}), nullptr}, {3, kEnd}),
         many({chain({1}), chain({1})}, {3, kEnd}), false},
        {"an array of one and a singleton", many({chain({1})}, {3}), chain({1, 3}), false},
        {"a singleton and an array of one", chain({1, 3}), many({chain({1})}, {3}), false},
        {"chains over arrays", one(many({chain({1}), chain({2})}, {3, 8}), 7),
         one(many({chain({1}), chain({2})}, {3, 8}), 7), true},
        {"shared branches, equal", eq_diamond(99), eq_diamond(99), true},
        {"shared branches, different tops", eq_diamond(99), eq_diamond(98), false},
    };
    zarnu_antlr::ConfigSetEquality equality;
    for (const StackRow& row : rows) {
        const Stack a = row.a != nullptr ? row.a : chain({4, 4});
        const Stack b = row.a != nullptr ? row.b : a;
        EXPECT_EQ(*a == *b, row.equal) << row.name << ": the runtime";
        EXPECT_EQ(equality.equal(*a, *b), row.equal) << row.name;
        // Again, with the pairs of the first comparison remembered.
        EXPECT_EQ(equality.equal(*a, *b), row.equal) << row.name << ", again";
    }
}

// Configurations over states numbered 1 to 4, in sets built apart.
struct SetRow {
    const char* name;
    std::function<void(antlr4::atn::ATNConfigSet&)> change;  // made to the second set
    bool equal;
};

class EqStates {
public:
    EqStates() {
        for (std::size_t i = 0; i < states_.size(); ++i) states_[i].stateNumber = static_cast<int>(i);
    }
    antlr4::atn::ATNState* at(std::size_t i) { return &states_[i]; }

private:
    std::array<antlr4::atn::BasicState, 5> states_;
};

std::unique_ptr<antlr4::atn::ATNConfigSet> eq_set(EqStates& states, bool full_context = false) {
    auto set = std::make_unique<antlr4::atn::ATNConfigSet>(full_context);
    set->add(std::make_shared<antlr4::atn::ATNConfig>(states.at(1), 1, chain({7, 3, 5})));
    set->add(std::make_shared<antlr4::atn::ATNConfig>(states.at(2), 1, eq_diamond(3)));
    set->add(std::make_shared<antlr4::atn::ATNConfig>(states.at(1), 2, chain({7, 3, 5})));
    set->add(std::make_shared<antlr4::atn::ATNConfig>(states.at(3), 2, many({chain({1}), nullptr}, {6, kEnd})));
    return set;
}

TEST(ConfigSetEquality, SetsCompareAsTheRuntimeCompares) {
    using antlr4::atn::ATNConfig;
    EqStates states;
    const auto replace = [&](antlr4::atn::ATNConfigSet& set, std::size_t i, Ref<ATNConfig> config) {
        set.configs[i] = std::move(config);
    };
    const std::vector<SetRow> rows = {
        {"equal sets", [](auto&) {}, true},
        {"an alternative differs",
         [&](auto& s) { replace(s, 0, std::make_shared<ATNConfig>(states.at(1), 3, chain({7, 3, 5}))); }, false},
        {"a state differs",
         [&](auto& s) { replace(s, 0, std::make_shared<ATNConfig>(states.at(4), 1, chain({7, 3, 5}))); }, false},
        {"a stack differs deep down",
         [&](auto& s) { replace(s, 1, std::make_shared<ATNConfig>(states.at(2), 1, eq_diamond(4))); }, false},
        {"two configurations swapped", [](auto& s) { std::swap(s.configs[0], s.configs[2]); }, false},
        {"one configuration more",
         [&](auto& s) { s.configs.push_back(std::make_shared<ATNConfig>(states.at(4), 1, chain({2}))); }, false},
        {"a predicate",
         [&](auto& s) {
             const auto predicate = std::make_shared<antlr4::atn::SemanticContext::Predicate>(2, 0, false);
             replace(s, 0, std::make_shared<ATNConfig>(states.at(1), 1, chain({7, 3, 5}), predicate));
         },
         false},
        {"the precedence filter suppressed", [](auto& s) { s.configs[3]->setPrecedenceFilterSuppressed(true); }, false},
        {"reaching into the outer context", [](auto& s) { s.configs[3]->reachesIntoOuterContext = 2; }, true},
        {"a unique alternative", [](auto& s) { s.uniqueAlt = 2; }, false},
        {"conflicting alternatives", [](auto& s) { s.conflictingAlts.set(1); }, false},
        {"a semantic context noted", [](auto& s) { s.hasSemanticContext = true; }, false},
        {"dipping into the outer context", [](auto& s) { s.dipsIntoOuterContext = true; }, false},
    };
    zarnu_antlr::ConfigSetEquality equality;
    for (const SetRow& row : rows) {
        auto a = eq_set(states);
        auto b = eq_set(states);
        row.change(*b);
        EXPECT_EQ(*a == *b, row.equal) << row.name << ": the runtime";
        EXPECT_EQ(equality.equal(*a, *b), row.equal) << row.name;
    }
    // Full context or not.
    auto a = eq_set(states);
    auto b = eq_set(states, true);
    EXPECT_FALSE(*a == *b);
    EXPECT_FALSE(equality.equal(*a, *b));
}

}  // namespace
