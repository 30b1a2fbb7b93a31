#include "prism_host.h"

#include <stdlib.h>
#include <string.h>

#include "prism_wasm.h"
#include "wasm-rt-impl.h"

#define GUARD_BYTE 0xA5u
/* Serialized default options: no file path, line 1, no encoding, every flag
   off, no scopes (what a parser initialised without options uses). */
static const uint8_t kDefaultOptions[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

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
  Z_prismZ__initialize(instance);
  uint32_t text = Z_prismZ_calloc(instance, 1, size == 0 ? 1 : size);
  uint32_t options = Z_prismZ_calloc(instance, 1, sizeof kDefaultOptions);
  uint32_t buf = Z_prismZ_calloc(instance, Z_prismZ_pm_buffer_sizeof(instance), 1);
  if (text == 0 || options == 0 || buf == 0 || Z_prismZ_pm_buffer_init(instance, buf) == 0) {
    wasm_rt_trap(WASM_RT_TRAP_OOB);
  }
  memcpy(instance->w2c_memory.data + text, source, size);
  memcpy(instance->w2c_memory.data + options, kDefaultOptions, sizeof kDefaultOptions);

  const uint32_t guard = instance->w2c___stack_low;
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
  Z_prism_instance_t instance;
  Z_prism_instantiate(&instance, NULL);
  if (guard_bytes > instance.w2c___stack_high - instance.w2c___stack_low) {
    guard_bytes = instance.w2c___stack_high - instance.w2c___stack_low;
  }
  uint32_t value = 0, length = 0;
  int guard_touched = 0;
  int status = ZARNU_PRISM_OK;
  if (run(&instance, source, (uint32_t)size, guard_bytes, &value, &length, &guard_touched) != 0) {
    status = ZARNU_PRISM_TRAPPED;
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
