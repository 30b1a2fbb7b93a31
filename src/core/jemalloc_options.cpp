// jemalloc's settings for our executables (read once, at its start-up).
// - thp:always: the heap in huge pages. A parse allocates hundreds of
//   megabytes in small objects; first touching them page by page cost a
//   tenth of the parse time in page faults, more on several threads.
// - background_thread:true: unused pages go back to the system from
//   jemalloc's own threads, not from the parsing threads, whose every
//   return made all cores flush their address translations.
#include <unistd.h>

#include <cstring>

extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,background_thread:true";
extern void (*malloc_message)(void* opaque, const char* text);
}

namespace {

// When memory runs out, jemalloc cannot start a background thread either
// and says so at every attempt, thousands of lines beside our own "out of
// memory" error; it goes on without the thread. Its other messages pass.
void write_message(void*, const char* text) {
    if (std::strstr(text, "background thread creation failed") != nullptr) return;
    // Nothing to be done when standard error cannot be written.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

[[maybe_unused]] const bool kMessagesInstalled = (malloc_message = write_message, true);

}  // namespace
