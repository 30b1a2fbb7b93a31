// jemalloc's settings for our executables (read once, at its start-up).
// - thp:always: the heap in huge pages. A parse allocates hundreds of
//   megabytes in small objects; first touching them page by page cost a
//   tenth of the parse time in page faults, more on several threads.
// - background_thread:true: unused pages go back to the system from
//   jemalloc's own threads, not from the parsing threads, whose every
//   return made all cores flush their address translations.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,background_thread:true";
}
