#pragma once
// How the heap grows where the executable allocates with jemalloc.

namespace zarnu_core::memory {

// Makes the arena the calling thread allocates from grow in whole, aligned
// huge pages. Call it first thing on every thread that allocates much; a
// no-op without jemalloc (the sanitizer build, the test programs) or when
// its settings were changed from ours.
void grow_heap_in_huge_pages() noexcept;

}  // namespace zarnu_core::memory
