// The core's Environment for the runtime's host-side tests: guest memory, the static data region,
// the heap and the trampoline of the return to the host, run by the core's own run loop (without
// the CPU's hook). The libraries' states are made on first use, as in a process. Guest crashes
// are Panics whose message starts with "guest crash: " + the text.
#pragma once
#include <optional>
#include <stdexcept>

#include "common/panic.h"
#include "cpu/panic_text.h"
#include "runtime/core/env.h"
#include "runtime/objc/runtime.h"

namespace vh {

struct ObjcTestEnv : Environment {
  ObjcTestEnv();
  const HostTrampoline& trampoline_at(GuestAddr imp) const {
    const HostTrampoline* t = dyld_trampoline(linker, (imp - kTrampolineBase) / 8);
    if (!t) throw std::out_of_range("no trampoline");
    return *t;
  }
  // Whether the code runs as a secondary guest thread (its blocking host calls are repeated).
  void set_secondary_thread(bool on) { current_thread = on ? std::optional<size_t>(0) : std::nullopt; }
};

using test::first_line;

}  // namespace vh
