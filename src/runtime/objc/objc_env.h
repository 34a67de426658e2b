// What the Objective-C runtime needs of the emulator core: the core declares it (core/env_core.h,
// core/run_loop.h for the dispatcher and guest calls, core/dyld.h for trampolines and symbols);
// the runtime reaches the rest of the process only through them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env_core.h"
#include "runtime/core/run_loop.h"

namespace vh {

// A nested call of guest code with the argument words inline; returns r0 | r1 << 32.
inline uint64_t objc_call_guest(Environment& env, GuestAddr target, std::initializer_list<uint32_t> args) {
  return env_call_guest(env, target, std::span<const uint32_t>(args.begin(), args.size()));
}

}  // namespace vh
