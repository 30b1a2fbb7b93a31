// jemalloc's settings for our executables.
// - thp:always (read once, at its start-up): the heap in huge pages. A parse
//   allocates hundreds of megabytes in small objects; first touching them
//   page by page cost a tenth of the parse time in page faults, more on
//   several threads. Each thread's arena grows in whole, aligned huge pages
//   (core/heap_growth.cpp); without that most growths could not use them.
// - background threads (turned on below, once our message hook is in
//   place): unused pages go back to the system from jemalloc's own threads,
//   not from the parsing threads, whose every return made all cores flush
//   their address translations. One such thread serves every arena: each
//   thread's stack is address space, which a `ulimit -v` counts, and a
//   parse's memory budget leaves only half of that limit for all the rest.
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "core/heap_growth.hpp"

extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,max_background_threads:1";
extern void (*malloc_message)(void* opaque, const char* text);
int mallctl(const char* name, void* old_value, std::size_t* old_length, void* new_value, std::size_t new_length);
}

namespace {

// A thread jemalloc cannot start (no address space left for its stack, as
// under a tight `ulimit -v`, or when memory runs out) makes it say so at
// every attempt, thousands of lines beside our own "out of memory" error; it
// goes on without the thread. Its other messages pass.
void write_message(void*, const char* text) {
    if (std::strstr(text, "background thread creation failed") != nullptr) return;
    // Nothing to be done when standard error cannot be written.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

bool set_up() {
    malloc_message = write_message;
    // Asked for in malloc_conf, the first thread would start while jemalloc
    // starts, before this hook, and a failure would reach standard error as
    // it is. Without the thread everything works as before.
    bool on = true;
    [[maybe_unused]] const int failed = mallctl("background_thread", nullptr, nullptr, &on, sizeof on);
    zarnu_core::memory::grow_heap_in_huge_pages();
    return true;
}

[[maybe_unused]] const bool kSetUp = set_up();

}  // namespace
