#pragma once

#include "atn/ATN.h"
#include "atn/ATNState.h"
#include "misc/IntervalSet.h"

namespace zarnu_antlr {

// The tokens that may come next at `state` within its rule, with EPSILON
// where the rule may end first: the set ATN::nextTokens(state) gives. The
// runtime computes each state's set on its first use by walking every rule
// it may call, again for every state, which in a grammar of deep expression
// rules cost a recovering parse as much as reading the file; here each
// rule's first tokens are computed once, and each state's set from them.
// Kept per thread and ATN.
const antlr4::misc::IntervalSet& next_tokens(const antlr4::atn::ATN& atn, antlr4::atn::ATNState* state);

}  // namespace zarnu_antlr
