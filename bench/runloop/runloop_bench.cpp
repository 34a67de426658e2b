// The run loop's figures, measured in a full Environment over runloop_loops.m: the turns per
// second of an idle main run loop (it must sleep, not spin), an idle pass with 1,000 scheduled
// timers that are not due against one with none, main-queue blocks drained by the pass against
// bare calls of an empty block, and the items per second of one serial queue.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/runloop.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/blocks.h"

namespace vh {
namespace {

uint64_t g_turns = 0;
void count_turn(Environment&) { g_turns++; }

struct Program {
  LoadedGuestProgram loaded;
  Environment& env() { return *loaded.env; }

  uint32_t call(const std::string& name, std::initializer_list<uint32_t> args) {
    auto it = loaded.functions.find("_" + name);
    if (it == loaded.functions.end()) bench_fail("runloop", "the guest program has no " + name);
    return uint32_t(env_call_guest(env(), it->second, args));
  }
};

double idle_passes(Environment& env, int passes) {
  auto t0 = Clock::now();
  for (int i = 0; i < passes; i++) {
    ns_run_loop_pass(env);
    ns_run_loop_next_wakeup(env);
  }
  return seconds_since(t0);
}

void bench_all(Program& p) {
  Environment& env = p.env();
  ns_run_loop_state(env).ui_frame_tick = &count_turn;
  const double span = 0.5;
  ns_run_loop_run_until(env, env_monotonic_seconds(env) + span);
  report("runloop.idle_turns_per_s", double(g_turns) / span, "/s");

  const int passes = bench_count<int>(2000);
  double empty = best_of(3, [&] { return idle_passes(env, passes); });
  p.call("bench_schedule_timers", {1000});
  double full = best_of(3, [&] { return idle_passes(env, passes); });
  report("runloop.idle_pass_1k_timers_vs_empty", full / empty, "x");

  const uint32_t blocks = bench_count<uint32_t>(10000);
  double drained = best_of(3, [&] {
    p.call("bench_main_async", {blocks});
    auto t0 = Clock::now();
    ns_run_loop_pass(env);
    return seconds_since(t0);
  });
  GuestAddr block = p.call("bench_empty_block", {});
  GuestAddr invoke = objc_block_invoke(env, block);
  double direct = best_of(3, [&] {
    auto t0 = Clock::now();
    for (uint32_t i = 0; i < blocks; i++) env_call_guest(env, invoke, {block});
    return seconds_since(t0);
  });
  report("dispatch.main_async_vs_call_guest", drained / direct, "x");

  const uint32_t items = bench_count<uint32_t>(20000);
  double serial = best_of(3, [&] {
    auto t0 = Clock::now();
    p.call("bench_serial", {items});
    return seconds_since(t0);
  });
  report("dispatch.serial_items_per_s", items / serial, "/s");
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_runloop_" + std::to_string(getpid()));
  int status = 0;
  try {
    auto loaded = vh::bench_load_guest_program(VH_RUNLOOP_BENCH_APP, work);
    if (auto* text = std::get_if<std::string>(&loaded)) vh::bench_fail("runloop", *text);
    vh::Program program{std::move(std::get<vh::LoadedGuestProgram>(loaded))};
    vh::bench_all(program);
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_runloop: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
