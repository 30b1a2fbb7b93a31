#pragma once

#include <string_view>

namespace zarnu_warm_start {

// The prediction caches trained at build time, as add_dfa_seeds reads them.
std::string_view embedded_seeds();

// The full-context predictions the training parses kept, as
// add_trained_full_context reads them.
std::string_view embedded_full_context();

// Makes every DFA cache and full-context memo of the process start from
// them. Call once, before
// any parse.
void install();

}  // namespace zarnu_warm_start
