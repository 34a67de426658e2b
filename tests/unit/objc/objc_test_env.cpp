#include "objc_test_env.h"

#include "common/panic.h"
#include "runtime/objc/core_seams.h"

namespace vh {

Cpu& env_cpu(Environment& env) { return *env.cpu; }
StaticDataRegion& env_static_data(Environment& env) { return env.static_data; }
ObjcRuntime& objc_runtime(Environment& env) { return env.objc; }

uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function) {
  env.trampolines.push_back({std::string(name), function});
  return uint32_t(env.trampolines.size() - 1);
}

void env_guest_crash(Environment&, std::string_view message) { panic("guest crash: " + std::string(message)); }

}  // namespace vh
