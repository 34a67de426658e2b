// The devices tick's figures over devices_loops.m: one tick without managers (it runs in every
// pass of the main run loop) and one that queues a push for each of 100 due motion managers,
// against as many bare deferred block calls of the same handler.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/foundation/runloop.h"
#include "runtime/offline/devices/devices.h"
#include "runtime/objc/runtime.h"

namespace vh {
namespace {

// Makes every manager's accelerometer push due again.
void make_due(Environment& env) {
  for (GuestAddr m : env_state<DevicesState>(env).motion_managers)
    if (MotionManagerState* s = objc_host_object_get_cmmotionmanager(objc_runtime(env), m)) s->accelerometer_next_due = 0;
}

void bench_all(BenchProgram& p) {
  Environment& env = *p.env;
  const int ticks = bench_count<int>(200000);
  double idle = best_of(3, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < ticks; i++) cl_devices_tick(env);
    return seconds_since(t0);
  });
  report("devices_tick_idle", idle / ticks * 1e9, "ns");

  const uint32_t managers = 100;
  p.call("bench_make_managers", managers);
  const GuestAddr handler = p.call("bench_handler", 0);
  const GuestAddr sample = p.call("bench_sample", 0);
  const int rounds = 50;
  auto timed = [&](auto&& work) {
    return best_of(3, [&] {
      double total = 0;
      for (int r = 0; r < rounds; r++) {
        make_due(env);
        auto t0 = Clock::now();
        work();
        total += seconds_since(t0);
        ns_run_loop_pass(env);  // runs the queued calls, untimed
      }
      return total;
    });
  };
  double pushes = timed([&] { cl_devices_tick(env); });
  double bare = timed([&] {
    const GuestAddr objects[] = {sample, 0};
    for (uint32_t i = 0; i < managers; i++) libc_defer_block_call_objects(env, handler, objects);
  });
  report("devices_tick_100_push", pushes / bare, "x");
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_devices_" + std::to_string(getpid()));
  int status = 0;
  try {
    vh::BenchProgram program = vh::bench_open_guest_program("devices", VH_DEVICES_BENCH_APP, work);
    vh::bench_all(program);
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_devices: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
