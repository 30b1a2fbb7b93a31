#pragma once
// How the heap grows where the executable allocates with jemalloc.

namespace zarnu_core::memory {

// Makes the arena the calling thread allocates from grow in whole, aligned
// huge pages. Call it first thing on every thread that allocates much; a
// no-op without jemalloc (the sanitizer build, the test programs) or when
// its settings were changed from ours.
void grow_heap_in_huge_pages() noexcept;

// Keeps the pages freed from now on for later allocations instead of giving
// them back to the system, for a run that analyses one file: a return inside
// a huge page splits it, and the report of a deep tree then read its spaces
// from small pages, one address translation miss each (in a virtual machine
// each of those costs about a microsecond). The heap then never shrinks
// below its largest size; its address space is the same either way (it is
// kept). Call it before the run's threads start. A no-op without jemalloc.
void keep_freed_pages() noexcept;

}  // namespace zarnu_core::memory
