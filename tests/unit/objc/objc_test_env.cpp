#include "objc_test_env.h"

namespace vh {

ObjcTestEnv::ObjcTestEnv() {
  cpu = Cpu::create();
  start_instant = std::chrono::steady_clock::now();
  last_thread_turn = start_instant;
  dyld_register_host_trampoline(*this, "<return to host>", &dyld_return_trampoline_guard);
}

}  // namespace vh
