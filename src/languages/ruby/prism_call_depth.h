/* Included before the module's C: its calls count their depth against this
   cap, which the host sets from the parsing thread's stack. */
#pragma once
#include <stdint.h>
extern uint32_t zarnu_prism_call_depth_cap;
