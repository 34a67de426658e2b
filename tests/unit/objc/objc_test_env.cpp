#include "objc_test_env.h"

#include "runtime/cxx/exception.h"
#include "runtime/foundation/exception.h"

namespace vh {

ObjcTestEnv::ObjcTestEnv() {
  cpu = Cpu::create();
  start_instant = std::chrono::steady_clock::now();
  last_thread_turn = start_instant;
  dyld_register_host_trampoline(*this, "<return to host>", &dyld_return_trampoline_guard);
  // The runtime reaches the C++ runtime and Foundation through hooks, filled as the process does.
  cxx_install_objc_hooks(*this);
  foundation_install_objc_hooks(*this);
}

}  // namespace vh
