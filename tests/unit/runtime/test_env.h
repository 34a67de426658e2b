// A minimal Environment for the core modules' tests: the CPU, the static data region and the
// runtime-made code cache, with a tiny run loop that dispatches SVCs to host functions.
#pragma once
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/host_fn.h"
#include "runtime/alloc/static_data.h"
#include "runtime/guestcode/guest_code.h"

namespace vh {

struct Environment {
  std::unique_ptr<Cpu> cpu = Cpu::create();
  StaticDataRegion static_data;
  GuestCodeCache guest_code;
  std::vector<HostFn> trampolines;  // entry i at 0x0F000000 + 8i; entry 0 returns to the host

  Environment();
  GuestMemory& mem() { return cpu->memory(); }
  // Registers a host function as trampoline i and returns its guest address.
  GuestAddr add_trampoline(HostFn fn);
  // Calls guest code at target with r0-r3 and returns r0 | r1 << 32 once it returns to the host.
  uint64_t call(GuestAddr target, std::vector<uint32_t> args);
};

}  // namespace vh
