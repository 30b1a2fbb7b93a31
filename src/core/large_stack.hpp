#pragma once
// Work that may recurse deeper than a thread's default stack allows.
#include <cstddef>
#include <functional>

namespace zarnu_core {

// Runs `task` on a new thread whose stack reserves `stack_bytes`, while the
// caller waits; an exception of `task` is rethrown here. Returns false, with
// `task` not run, when no such thread can be started.
bool run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& task);

}  // namespace zarnu_core
