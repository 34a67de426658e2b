// The cost of one scheduler turn: two threads that yield at their first host call, so every turn
// is a pair of thread changes (context, per-thread values, exclusive monitor) around one host
// call; against the round trip of one plain host call from guest code.
#include <chrono>
#include <cstdio>
#include <memory>

#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "../bench_report.h"

namespace vh {
namespace {

constexpr GuestAddr kCode = 0x4000;

void put(Environment& env, GuestAddr at, std::initializer_list<uint32_t> words) {
  GuestAddr p = at;
  for (uint32_t w : words) env.mem().write_u32(p, w), p += 4;
  env.cpu->mark_executable(at, p - at);
}

std::unique_ptr<Environment> make_env() {
  auto env = std::make_unique<Environment>();
  env->cpu = Cpu::create();
  env->start_instant = Clock::now();
  dyld_register_host_trampoline(*env, "<return to host>", &dyld_return_trampoline_guard);
  env->cpu->set_sp(kMainStackTop);
  return env;
}

void yield_now(Environment& env) { env.sched.yield_requested = true; }
void nothing(Environment&) {}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  const int cycles = bench_count<int>(200000);
  auto env = make_env();
  GuestAddr yield = dyld_trampoline_address(dyld_register_host_trampoline(*env, "yield", &yield_now));
  put(*env, kCode, {0xE12FFF31, 0xEAFFFFFD});  // loop: blx r1; b loop
  const uint32_t args[2] = {0, yield};
  sched_spawn_thread(*env, kCode, args);
  sched_spawn_thread(*env, kCode, args);
  for (int i = 0; i < 1000; i++) sched_run_threads(*env);
  auto t0 = Clock::now();
  for (int i = 0; i < cycles; i++) sched_run_threads(*env);
  double turn_ns = seconds(t0) * 1e9 / (2.0 * cycles);

  GuestAddr noop = dyld_trampoline_address(dyld_register_host_trampoline(*env, "nothing", &nothing));
  // push {r4, lr}; mov r4, r0; loop: blx r1; subs r4, r4, #1; bne loop; pop {r4, pc}
  put(*env, kCode + 0x100, {0xE92D4010, 0xE1A04000, 0xE12FFF31, 0xE2544001, 0x1AFFFFFC, 0xE8BD8010});
  env->threads.clear();  // the main thread alone: no slices
  const uint32_t calls = bench_count<uint32_t>(2000000);
  env_call_guest(*env, kCode + 0x100, {10000, noop});
  t0 = Clock::now();
  env_call_guest(*env, kCode + 0x100, {calls, noop});
  double call_ns = seconds(t0) * 1e9 / calls;

  report("sched_turn", turn_ns, "ns");
  report("host_call_round_trip", call_ns, "ns");
  report("sched_turn_vs_host_call", turn_ns / call_ns, "x");
  return 0;
}
