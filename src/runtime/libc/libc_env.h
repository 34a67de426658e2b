// What the C library needs of the emulator core: the core declares it (core/env_core.h, and
// core/run_loop.h for guest calls and the fatal path), and env_libc sits beside the C library's
// state (libc/state.cpp); the C library's modules reach the rest of the process only through them.
#pragma once

#include "runtime/core/env_core.h"
#include "runtime/core/run_loop.h"

namespace vh {

struct LibcState;

LibcState& env_libc(Environment& env);

}  // namespace vh
