// The core services the runtime calls: trampolines, host-call dispatch, guest calls and the
// guest crash.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/abi/host_fn.h"

namespace vh {

uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function);
[[noreturn]] void env_guest_crash(Environment& env, std::string_view message);

}  // namespace vh
