#pragma once
// Rule stacks built the runtime's way, for the tests of the prediction's
// stack operations; each call builds its own objects.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "antlr4-common.h"
#include "atn/ArrayPredictionContext.h"
#include "atn/PredictionContext.h"
#include "atn/SingletonPredictionContext.h"

namespace zarnu_antlr_test_stacks {

using Stack = Ref<antlr4::atn::PredictionContext>;

// The runtime's empty stack (read when used: the runtime sets it up at
// start-up, in an order we cannot count on).
inline Stack empty() { return antlr4::atn::PredictionContext::EMPTY; }
inline constexpr std::size_t kEnd = antlr4::atn::PredictionContext::EMPTY_RETURN_STATE;

inline Stack one(const Stack& parent, std::size_t return_state) {
    return antlr4::atn::SingletonPredictionContext::create(parent, return_state);
}
inline Stack many(std::vector<Stack> parents, std::vector<std::size_t> return_states) {
    return std::make_shared<antlr4::atn::ArrayPredictionContext>(parents, return_states);
}
// A stack of return states, outermost first.
inline Stack chain(std::initializer_list<std::size_t> return_states) {
    Stack s = empty();
    for (const std::size_t r : return_states) s = one(s, r);
    return s;
}

}  // namespace zarnu_antlr_test_stacks
