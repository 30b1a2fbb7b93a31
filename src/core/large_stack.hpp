#pragma once
// Work that may recurse deeper than a thread's default stack allows.
#include <pthread.h>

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

// Starts a thread running `main(arg)` with a stack of `stack_bytes`
// (detached when asked), as pthread_create does, with room kept for the
// allocator's state of the new thread: jemalloc gives a thread its own arena
// at its first allocation and crashes when the address space for it has run
// out, as under a tight `ulimit -v` once the stack is mapped. False, with
// nothing started, when the thread or that room cannot be had.
bool start_thread(pthread_t* id, std::size_t stack_bytes, bool detached, void* (*main)(void*), void* arg);

// That room for a thread started otherwise: reserved before the thread is
// started (null when it cannot be had, and the thread should not start), and
// released by the new thread before it first allocates, or by the caller
// when the thread did not start.
void* reserve_arena_room() noexcept;
void release_arena_room(void* room) noexcept;

// Under an address-space limit, has the allocator set up the state of
// `threads` threads now, on as many short-lived threads at once, for a pool
// of that many about to start: a thread started later takes over such idle
// state instead of making its own, which fails, and crashes the thread,
// when another thread's work has taken the address space meanwhile. Without
// a limit it does nothing.
void prepare_thread_arenas(std::size_t threads) noexcept;

}  // namespace zarnu_core
