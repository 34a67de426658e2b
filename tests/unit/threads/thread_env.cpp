#include "threads/thread_env.h"

#include <thread>

#include "runtime/process/env.h"

namespace vh::test {

ThreadEnv::ThreadEnv() : env(std::make_unique<Environment>()) {
  env->cpu = Cpu::create();
  env->start_instant = std::chrono::steady_clock::now();
  env->last_thread_turn = env->start_instant;
  dyld_register_host_trampoline(*env, "<return to host>", &dyld_return_trampoline_guard);
  process_install_hooks(*env);
  env->cpu->set_sp(kMainStackTop);
  // A turn long enough for any test thread to run to its end on a loaded machine; the tests of
  // preemption shorten it again.
  env->sched.turn_length = std::chrono::seconds(2);
}

ThreadEnv::~ThreadEnv() = default;

GuestAddr ThreadEnv::code(GuestAddr at, std::initializer_list<uint32_t> words) {
  GuestAddr p = at;
  for (uint32_t w : words) env->mem().write_u32(p, w), p += 4;
  env->cpu->mark_executable(at, p - at);
  env->cpu->invalidate_code(at, p - at);
  return at;
}

GuestAddr ThreadEnv::host(const std::string& name, HostFn fn) {
  return dyld_trampoline_address(dyld_register_host_trampoline(*env, name, fn));
}

void ThreadEnv::run_until_done(int cycles) {
  for (int i = 0; i < cycles && sched_any_unfinished(*env); i++)
    if (!sched_run_threads(*env)) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace vh::test
