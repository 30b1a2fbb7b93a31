// The prediction's merge of two rule stacks against the runtime's own, on
// stacks the runtime builds: the same result in both modes (the root as a
// wildcard or as the end of input), the same merge-cache hits across a run
// of merges, and equal results as one object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonToken.h"
#include "CommonTokenStream.h"
#include "ListTokenSource.h"
#include "Token.h"
#include "atn/ATN.h"
#include "atn/ArrayPredictionContext.h"
#include "atn/PredictionContext.h"
#include "atn/SingletonPredictionContext.h"
#include "dfa/DFA.h"
#include "languages/antlr/counting_simulator.hpp"
#include "languages/antlr/parser_base.hpp"
#include "stacks.hpp"

namespace {

using antlr4::atn::PredictionContext;
using namespace zarnu_antlr_test_stacks;

// A parser with no grammar: the simulator needs one to exist.
class NoGrammarParser final : public zarnu_antlr::ParserBase {
public:
    explicit NoGrammarParser(antlr4::TokenStream* input) : ParserBase(input) {}
    const std::vector<std::string>& getTokenNames() const override { return names_; }
    const std::vector<std::string>& getRuleNames() const override { return names_; }
    std::string getGrammarFileName() const override { return ""; }
    const antlr4::atn::ATN& getATN() const override { return atn_; }

private:
    std::vector<std::string> names_;
    antlr4::atn::ATN atn_;
};

std::vector<std::unique_ptr<antlr4::Token>> end_of_input() {
    std::vector<std::unique_ptr<antlr4::Token>> tokens;
    tokens.push_back(std::make_unique<antlr4::CommonToken>(antlr4::Token::EOF));
    return tokens;
}

struct Simulator {
    antlr4::ListTokenSource source{end_of_input()};
    antlr4::CommonTokenStream tokens{&source};
    NoGrammarParser parser{&tokens};
    zarnu_antlr::DfaCache cache{parser.getATN()};
    antlr4::atn::PredictionContextCache contexts;
    zarnu_antlr::CountingSimulator simulator{&parser, cache, contexts, parser.budget(), false};
};

struct Case {
    const char* name;
    Stack a, b;
};

// Every stack is built apart, so equal stacks are distinct objects here.
std::vector<Case> cases() {
    return {
        {"equal stacks", chain({1, 5}), chain({1, 5})},
        {"one return state over different parents", chain({1, 5}), chain({2, 5})},
        {"two return states over one parent", chain({1, 5}), chain({1, 7})},
        {"two return states over different parents", chain({2, 9}), chain({1, 3})},
        {"parents that differ three levels down", chain({1, 2, 3, 4}), chain({9, 2, 3, 4})},
        {"the empty stack first", empty(), chain({1, 5})},
        {"the empty stack second", chain({1, 5}), empty()},
        {"two empty stacks", empty(), empty()},
        {"a singleton into an array", many({chain({1}), chain({2})}, {3, 8}), chain({4, 8})},
        {"an array into a singleton", chain({4, 3}), many({chain({1}), chain({2})}, {3, 8})},
        {"overlapping arrays", many({chain({1}), chain({2})}, {3, 8}), many({chain({4}), chain({2}), chain({6})}, {5, 8, 12})},
        {"an array that already holds the singleton", many({chain({1}), chain({2})}, {3, 8}), chain({1, 3})},
        {"an array ending in the empty stack", many({chain({1}), nullptr}, {3, kEnd}), chain({2, 3})},
        {"arrays ending in the empty stack", many({chain({1}), nullptr}, {3, kEnd}), many({chain({2}), nullptr}, {4, kEnd})},
        {"the same pair again", chain({1, 5}), chain({2, 5})},
    };
}

TEST(PredictionMerge, SameAsTheRuntimesInBothModesWithTheCacheAcrossMerges) {
    Simulator s;
    // One cache each for the whole run, as one prediction's merges share
    // one (both modes included).
    antlr4::atn::PredictionContextMergeCache runtime_cache;
    antlr4::atn::PredictionContextMergeCache cache;
    for (const bool wildcard : {true, false}) {
        for (const Case& c : cases()) {
            const Stack expected = PredictionContext::merge(c.a, c.b, wildcard, &runtime_cache);
            const Stack merged = s.simulator.merge(c.a, c.b, wildcard, &cache);
            ASSERT_NE(merged, nullptr) << c.name;
            EXPECT_TRUE(*merged == *expected)
                << c.name << (wildcard ? ", wildcard root" : ", end of input") << ": " << merged->toString() << " against "
                << expected->toString();
        }
    }
}

TEST(PredictionMerge, EqualResultsAreOneObject) {
    Simulator s;
    // The same stacks built twice, merged with no cache.
    const std::vector<Case> first = cases();
    const std::vector<Case> second = cases();
    for (const bool wildcard : {true, false}) {
        for (std::size_t i = 0; i < first.size(); ++i) {
            const Stack merged = s.simulator.merge(first[i].a, first[i].b, wildcard, nullptr);
            EXPECT_EQ(s.simulator.merge(second[i].a, second[i].b, wildcard, nullptr).get(), merged.get())
                << first[i].name;
        }
    }
    // A stack merged with its equal is itself.
    const Stack a = s.simulator.merge(chain({1, 5}), chain({1, 5}), true, nullptr);
    EXPECT_EQ(s.simulator.merge(a, chain({1, 5}), true, nullptr).get(), a.get());
}

}  // namespace
