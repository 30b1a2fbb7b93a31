#pragma once

#include <string_view>

namespace zarnu_warm_start {

// The prediction caches trained at build time, as add_dfa_seeds reads them.
std::string_view embedded_seeds();

// Makes every DFA cache of the process start from them. Call once, before
// any parse.
void install();

}  // namespace zarnu_warm_start
