#pragma once
/* The C side of the prism module: runs one parse in a fresh instance of the
   module. Not thread safe: the runtime keeps its trap target and call depth
   in process globals, so the caller runs one parse at a time. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  ZARNU_PRISM_OK = 0,
  ZARNU_PRISM_TRAPPED = 1,        /* the module trapped (bounds, exit) */
  ZARNU_PRISM_STACK_OVERRUN = 2,  /* the module's stack reached the guard below it */
  ZARNU_PRISM_NO_MEMORY = 3,      /* the module was refused memory, or the result could not be copied out */
  ZARNU_PRISM_TOO_LARGE = 4,      /* the source does not fit the module's memory */
  ZARNU_PRISM_TOO_DEEP = 5        /* the module's calls nested deeper than the call-depth cap */
};

/* Once per process, before the first parse. */
void zarnu_prism_init(void);

/* The most address space the module's memory may reserve and the deepest its
   calls may nest (each takes C stack of the calling thread). Before the
   first parse. */
void zarnu_prism_set_limits(size_t memory_bytes, uint32_t call_depth);

/* Parses `size` bytes of `source` with default options and serializes the
   result. On ZARNU_PRISM_OK, *out holds a malloc'd copy of the serialized
   bytes (*out_size of them) that the caller frees; otherwise *out is NULL.
   `guard_bytes` bytes at the low end of the module's stack are filled with a
   pattern before the parse and checked after it. */
int zarnu_prism_serialize(const uint8_t* source, size_t size, uint32_t guard_bytes, uint8_t** out,
                          size_t* out_size);

#ifdef __cplusplus
}
#endif
