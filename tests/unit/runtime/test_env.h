// The core's Environment for the core modules' tests, with a CPU, a trampoline table of the test's
// own and a tiny run loop that dispatches SVCs to host functions.
#pragma once
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/host_fn.h"
#include "runtime/core/env.h"

namespace vh {

struct TestEnv : Environment {
  std::vector<HostFn> trampolines;  // entry i at 0x0F000000 + 8i; entry 0 returns to the host

  TestEnv();
  // Registers a host function as trampoline i and returns its guest address.
  GuestAddr add_trampoline(HostFn fn);
  // Calls guest code at target with r0-r3 and returns r0 | r1 << 32 once it returns to the host.
  uint64_t call(GuestAddr target, std::vector<uint32_t> args);
};

}  // namespace vh
