#pragma once
// How much memory one parse may take, and what a thread holds, for parsers
// that stop a parse before it exhausts the process.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zarnu_core::memory {

// The most one parse may allocate: half of the smallest of the machine's
// memory and the process's address-space and data-segment limits.
std::size_t default_parse_budget();

// The address space the process may still map under its limit (`ulimit -v`),
// or SIZE_MAX when there is no limit or the process's size cannot be read.
// Allocates nothing, so it may run before the allocator is usable.
std::size_t address_space_left() noexcept;

// What the calling thread holds (allocated less freed since it started) by
// the running totals jemalloc keeps per thread, where the executable
// allocates with it; nothing elsewhere (the sanitizer build, the test
// programs). Reading it costs two loads.
std::optional<std::int64_t> thread_holdings() noexcept;

}  // namespace zarnu_core::memory
