// The Objective-C runtime's figures, measured from guest code: the bench loads the guest program
// of objc2_loops.m, calls each loop with env_call_guest and times the call on the host.
//
// Message sends (cache hits), each with its figure of the ordinary path as well: the CPU stopped
// and started for every host call and the send fast path off, as every send ran before both.
//   objc.msgsend_guest_hit_ns               a send to a guest method (answered in guest code)
//   objc.msgsend_guest_hit_vs_plain_call    that send against a plain call (blx) of the same body
//   objc.msgsend_host_hit_ns                a send to a host method (answered in the CPU's hook)
//   objc.object_churn_per_object_ns         alloc, init and autorelease of a plain NSObject
//                                           subclass and its release as the pool drains
//   objc.object_churn_per_object_vs_msgsend that against one send to a guest method
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../guest_program.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "../bench_report.h"

namespace vh {
namespace {

struct GuestProgram {
  std::unique_ptr<Environment> env;
  std::map<std::string, GuestAddr> functions;

  // The best of three timed calls of the loop with n iterations, in seconds.
  double time(const std::string& name, uint32_t n) {
    auto it = functions.find("_" + name);
    if (it == functions.end()) bench_fail("objc2", "the guest program has no " + name);
    double best = 1e9;
    for (int i = 0; i < 3; i++) {
      auto t0 = Clock::now();
      env_call_guest(*env, it->second, {n});
      best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
  }
};

GuestProgram load(const std::filesystem::path& work) {
  auto loaded = bench_load_guest_program(VH_OBJC2_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) bench_fail("objc2", *text);
  auto& program = std::get<LoadedGuestProgram>(loaded);
  return GuestProgram{std::move(program.env), std::move(program.functions)};
}

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-objc2-" + std::to_string(getpid()));
  GuestProgram p = load(work);
  const uint32_t n = bench_count<uint32_t>(200'000);
  double with_try = p.time("bench_try", n);
  double plain = p.time("bench_plain", n);
  report("objc2.try_entry_exit_ns", (with_try - plain) / n * 1e9, "ns");
  report("objc2.try_call_vs_plain_call", with_try / plain, "x");
  double block = p.time("bench_block", n);
  report("objc2.block_copy_release_pair_ns", block / n * 1e9, "ns");
  report("objc2.block_copy_release_vs_plain_call", block / plain, "x");

  const uint32_t m = bench_count<uint32_t>(1'000'000);
  p.time("bench_send_setup", 0);
  p.time("bench_send_guest", 10);  // the first sends fill the caches
  p.time("bench_send_host", 10);
  double send_plain = p.time("bench_send_plain", m), send_guest = p.time("bench_send_guest", m);
  double send_host = p.time("bench_send_host", m);
  const uint32_t objects = bench_count<uint32_t>(200'000);
  p.time("bench_churn", 1000);  // the class's first use fills its caches
  double churn = p.time("bench_churn", objects) / objects;
  ObjcRuntime& rt = objc_runtime(*p.env);
  objc_send_cache_enable(rt, false);
  env_remove_svc_hook(*p.env);
  double guest_before = p.time("bench_send_guest", m), host_before = p.time("bench_send_host", m);
  report("objc.msgsend_guest_hit_ns", send_guest / m * 1e9, "ns");
  report("objc.msgsend_guest_hit_stopping_ns", guest_before / m * 1e9, "ns");
  report("objc.msgsend_guest_hit_vs_plain_call", send_guest / send_plain, "x");
  report("objc.msgsend_guest_hit_stopping_vs_plain_call", guest_before / send_plain, "x");
  report("objc.msgsend_host_hit_ns", send_host / m * 1e9, "ns");
  report("objc.msgsend_host_hit_stopping_ns", host_before / m * 1e9, "ns");
  report("objc.object_churn_per_object_ns", churn * 1e9, "ns");
  report("objc.object_churn_per_object_vs_msgsend", churn / (send_guest / m), "x");
  std::filesystem::remove_all(work);
  return 0;
}
