// The retaining stub lives apart from the other stubs: it reaches the Objective-C runtime.
#include "cpu/cpu.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env_core.h"
#include "runtime/objc/lifecycle.h"

namespace vh {

void host_stub_retain_self(Environment& env) {
  Cpu& cpu = env_cpu(env);
  cpu.set_reg(0, objc_retain(env, cpu.get_reg(0)));
}

}  // namespace vh
