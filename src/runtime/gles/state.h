// The OpenGL ES layer's part of the process state.
#pragma once
#include <cstdint>

#include "cpu/guest_addr.h"

namespace vh {

struct GlState {
  // The running guest thread's current EAGLContext (0 for none) and its API number (1 for
  // OpenGL ES 1.1, 2 for 2.0); per-thread values that the scheduler exchanges at each turn.
  GuestAddr current_context = 0;
  uint32_t current_api = 0;
};

}  // namespace vh
