#pragma once
#include <string_view>

namespace zarnu_core {

// A broken internal invariant: prints the message on standard error and ends
// the process with status 101.
[[noreturn]] void invariant_failure(std::string_view message);

}  // namespace zarnu_core
