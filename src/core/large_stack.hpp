#pragma once
// Work that may recurse deeper than a thread's default stack allows.
#include <cstddef>
#include <functional>

namespace zarnu_core {

// Runs `task` on a thread whose stack reserves at least `stack_bytes`, while
// the caller waits; an exception of `task` is rethrown here. Each calling
// thread keeps its helper thread for later calls (the stack pages a task
// touched stay with it). Returns false, with `task` not run, when no such
// thread can be started.
bool run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& task);

// Starts the calling thread's helper for run_on_large_stack now, so that it
// sets itself up before the caller fills memory; false when it cannot start.
bool prepare_large_stack(std::size_t stack_bytes);

}  // namespace zarnu_core
