// The retaining and releasing stubs live apart from the other stubs: they reach the Objective-C runtime.
#include "cpu/cpu.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env_core.h"
#include "runtime/objc/lifecycle.h"

namespace vh {

void host_stub_retain_self(Environment& env) {
  Cpu& cpu = env_cpu(env);
  cpu.set_reg(0, objc_retain(env, cpu.get_reg(0)));
}

void host_stub_release(Environment& env) { objc_release(env, env_cpu(env).get_reg(0)); }

}  // namespace vh
