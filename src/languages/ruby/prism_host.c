#include "prism_host.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "prism_wasm.h"
#include "wasm-rt-impl.h"

#define GUARD_BYTE 0xA5u
#define ZARNU_PRISM_STACK_BYTES (1u << 25)
/* Serialized default options: no file path, line 1, no encoding, every flag
   off, no scopes (what a parser initialised without options uses). */
static const uint8_t kDefaultOptions[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

/* The module's memory. The runtime's own version reallocates the whole
   memory on every grow, a copy per page that a large file pays for many
   times over; this one reserves the largest size the module may reach once
   (address space only) and makes pages usable as the memory grows, so the
   memory never moves. Accesses stay bounds checked in the module's code. */
#define WASM_PAGE ((size_t)65536)

/* What the module may reserve, set from the process's limits, and whether the
   parse under way was refused memory (it then traps). */
static size_t g_memory_limit = SIZE_MAX;
static int g_memory_refused = 0;
uint32_t zarnu_prism_call_depth_cap = 1000;

void zarnu_prism_set_limits(size_t memory_bytes, uint32_t call_depth) {
  g_memory_limit = memory_bytes;
  zarnu_prism_call_depth_cap = call_depth;
}

/* The start of a reservation is kept from one parse to the next, room for a
   small file's parse. Under an address-space limit the space a reservation
   gave back goes to the allocator, which keeps what it maps: after a large
   file the next parse would find no room even for a one-line file. The rest
   goes back after each parse, for the walk of a large file's tree. */
#define KEPT_PAGES ((uint32_t)576) /* 36 MiB: the parse's stack and a small file */
static uint8_t* g_kept = NULL;
static uint32_t g_kept_pages = 0;

/* A reservation of at most `max_pages` and no fewer than `min_pages` (halved
   until one can be had), or NULL. */
static uint8_t* reserve(uint32_t* max_pages, uint32_t min_pages) {
  for (;;) {
    void* data = mmap(NULL, (size_t)*max_pages * WASM_PAGE, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                      -1, 0);
    if (data != MAP_FAILED) return data;
    if (*max_pages / 2 < min_pages) return NULL;
    *max_pages /= 2;
  }
}

void wasm_rt_allocate_memory(wasm_rt_memory_t* memory, uint32_t initial_pages, uint32_t max_pages) {
  memory->pages = 0;
  memory->size = 0;
  /* Within the address space the process may still take: the reservation
     counts against an address-space limit (`ulimit -v`) as if it were used.
     Where even that cannot be had, smaller ones are tried; a kept one
     smaller than wanted is traded for a larger one when that can be had. */
  if (max_pages > g_memory_limit / WASM_PAGE) max_pages = (uint32_t)(g_memory_limit / WASM_PAGE);
  if (max_pages < initial_pages) max_pages = initial_pages;
  if (g_kept == NULL || g_kept_pages < max_pages) {
    const uint32_t least = g_kept == NULL ? initial_pages : g_kept_pages + 1;
    uint8_t* larger = reserve(&max_pages, least);
    if (larger != NULL) {
      if (g_kept != NULL) munmap(g_kept, (size_t)g_kept_pages * WASM_PAGE);
      g_kept = larger;
      g_kept_pages = max_pages;
    }
  }
  if (g_kept == NULL) {
    memory->data = NULL;
    memory->max_pages = 0;
    g_memory_refused = 1;
    wasm_rt_trap(WASM_RT_TRAP_OOB);
  }
  memory->data = g_kept;
  memory->max_pages = g_kept_pages;
  if (wasm_rt_grow_memory(memory, initial_pages) == (uint32_t)-1) wasm_rt_trap(WASM_RT_TRAP_OOB);
}

uint32_t wasm_rt_grow_memory(wasm_rt_memory_t* memory, uint32_t delta) {
  const uint32_t old_pages = memory->pages;
  const uint64_t new_pages = (uint64_t)old_pages + delta;
  if (new_pages > memory->max_pages || new_pages * WASM_PAGE > UINT32_MAX ||
      (delta > 0 && mprotect(memory->data + (size_t)old_pages * WASM_PAGE, (size_t)delta * WASM_PAGE,
                             PROT_READ | PROT_WRITE) != 0)) {
    g_memory_refused = 1;
    return (uint32_t)-1;
  }
  memory->pages = (uint32_t)new_pages;
  memory->size = (uint32_t)(new_pages * WASM_PAGE);
  return old_pages;
}

/* The pages go back to the system (the next parse finds them zeroed, as a
   fresh memory is) and the reservation stays. */
void wasm_rt_free_memory(wasm_rt_memory_t* memory) {
  if (memory->data != NULL && memory->pages > 0) {
    const size_t used = (size_t)memory->pages * WASM_PAGE;
    if (madvise(memory->data, used, MADV_DONTNEED) != 0 || mprotect(memory->data, used, PROT_NONE) != 0) {
      /* Pages not known to be zero may not be handed out again. */
      if (memory->data == g_kept) {
        munmap(g_kept, (size_t)g_kept_pages * WASM_PAGE);
        g_kept = NULL;
        g_kept_pages = 0;
      }
    }
  }
  if (g_kept != NULL && g_kept_pages > KEPT_PAGES) {
    munmap(g_kept + (size_t)KEPT_PAGES * WASM_PAGE, (size_t)(g_kept_pages - KEPT_PAGES) * WASM_PAGE);
    g_kept_pages = KEPT_PAGES;
  }
  memory->data = NULL;
  memory->pages = 0;
}

void zarnu_prism_init(void) {
  wasm_rt_init();
  Z_prism_init_module();
}

/* The calls into the module, behind the trap target. Returns the trap code
   (0: none). Locals are not read after a trap. */
static int run(Z_prism_instance_t* instance, const uint8_t* source, uint32_t size, uint32_t guard_bytes,
               uint32_t* value, uint32_t* length, int* guard_touched) {
  int trap = wasm_rt_impl_try();
  if (trap != 0) return trap;
  Z_prism_instantiate(instance, NULL);
  Z_prismZ__initialize(instance);
  uint32_t text = Z_prismZ_calloc(instance, 1, size == 0 ? 1 : size);
  uint32_t options = Z_prismZ_calloc(instance, 1, sizeof kDefaultOptions);
  uint32_t buf = Z_prismZ_calloc(instance, Z_prismZ_pm_buffer_sizeof(instance), 1);
  if (text == 0 || options == 0 || buf == 0 || Z_prismZ_pm_buffer_init(instance, buf) == 0) {
    wasm_rt_trap(WASM_RT_TRAP_OOB);
  }
  memcpy(instance->w2c_memory.data + text, source, size);
  memcpy(instance->w2c_memory.data + options, kDefaultOptions, sizeof kDefaultOptions);

  /* The module's own stack is 64 KB above its static data, which a hundred
     nested conditionals already overrun. The parse gets a larger one from
     the module's heap instead; the stack pointer is the module's first
     global. It is larger than prism's own nesting limit can use (some 500
     bytes a level, 10,000 levels), so deep code ends in prism's "nesting
     too deep": a stack run into the heap blocks below it can corrupt them
     and loop for ever, and the guard would only notice it after the
     parse. Pages the stack never reaches cost no memory. */
  const uint32_t stack = Z_prismZ_malloc(instance, ZARNU_PRISM_STACK_BYTES);
  if (stack == 0) wasm_rt_trap(WASM_RT_TRAP_OOB);
  instance->w2c_g0 = (stack + ZARNU_PRISM_STACK_BYTES) & ~(uint32_t)15;
  const uint32_t guard = stack;
  if (guard_bytes > ZARNU_PRISM_STACK_BYTES / 2) guard_bytes = ZARNU_PRISM_STACK_BYTES / 2;
  memset(instance->w2c_memory.data + guard, GUARD_BYTE, guard_bytes);
  Z_prismZ_pm_serialize_parse(instance, buf, text, size, options);
  const uint8_t* g = instance->w2c_memory.data + guard;
  for (uint32_t i = 0; i < guard_bytes; ++i) {
    if (g[i] != GUARD_BYTE) {
      *guard_touched = 1;
      break;
    }
  }
  *value = Z_prismZ_pm_buffer_value(instance, buf);
  *length = Z_prismZ_pm_buffer_length(instance, buf);
  return 0;
}

int zarnu_prism_serialize(const uint8_t* source, size_t size, uint32_t guard_bytes, uint8_t** out,
                          size_t* out_size) {
  *out = NULL;
  *out_size = 0;
  /* The source, the parser's structures and the result share 4 GiB. */
  if (size > 0x7FFFFFFFu) return ZARNU_PRISM_TOO_LARGE;
  /* Zeroed, so that freeing what a failed instantiation left is harmless. */
  Z_prism_instance_t instance;
  memset(&instance, 0, sizeof instance);
  uint32_t value = 0, length = 0;
  int guard_touched = 0;
  int status = ZARNU_PRISM_OK;
  g_memory_refused = 0;
  const int trap = run(&instance, source, (uint32_t)size, guard_bytes, &value, &length, &guard_touched);
  if (trap != 0) {
    /* A module refused memory fails on its own terms (a trap of whatever
       kind follows); that is running out of memory. */
    if (g_memory_refused) {
      status = ZARNU_PRISM_NO_MEMORY;
    } else if (trap == WASM_RT_TRAP_EXHAUSTION) {
      status = ZARNU_PRISM_TOO_DEEP;
    } else {
      status = ZARNU_PRISM_TRAPPED;
    }
  } else if (g_memory_refused) {
    /* The module may go on after an allocation it was refused, with a
       result that lacks what it could not hold. */
    status = ZARNU_PRISM_NO_MEMORY;
  } else if (guard_touched) {
    status = ZARNU_PRISM_STACK_OVERRUN;
  } else {
    if ((uint64_t)value + length > instance.w2c_memory.size) {
      status = ZARNU_PRISM_TRAPPED;
    } else {
      *out = malloc(length == 0 ? 1 : length);
      if (*out == NULL) {
        status = ZARNU_PRISM_NO_MEMORY;
      } else {
        memcpy(*out, instance.w2c_memory.data + value, length);
        *out_size = length;
      }
    }
  }
  Z_prism_free(&instance);
  return status;
}
