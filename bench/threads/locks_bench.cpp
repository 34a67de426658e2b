// The threads library's figures, measured from guest code (lock_loops.c loaded into a full
// Environment): an uncontended mutex lock-and-unlock pair against two bare host calls, the same
// pair cycling over 10,000 mutexes against one (the lock table must not slow with its size), and
// condition-variable round trips between two secondary threads per second.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../guest_program.h"
#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "../bench_report.h"

namespace vh {
namespace {

struct Program {
  LoadedGuestProgram loaded;

  double time(const std::string& name, std::initializer_list<uint32_t> args) {
    auto it = loaded.functions.find("_" + name);
    if (it == loaded.functions.end()) bench_fail("threads_locks", "the guest program has no " + name);
    auto t0 = Clock::now();
    env_call_guest(*loaded.env, it->second, args);
    return seconds_since(t0);
  }
  uint32_t call(const std::string& name, uint32_t n) {
    auto it = loaded.functions.find("_" + name);
    if (it == loaded.functions.end()) bench_fail("threads_locks", "the guest program has no " + name);
    return uint32_t(env_call_guest(*loaded.env, it->second, {n}));
  }
  double best(int runs, const std::string& name, std::initializer_list<uint32_t> args) {
    double b = 1e9;
    for (int i = 0; i < runs; i++) b = std::min(b, time(name, args));
    return b;
  }
};

void bench_all(Program& p) {
  p.time("bench_setup", {});
  const uint32_t pairs = bench_count<uint32_t>(300'000);
  p.time("bench_mutex_pairs", {pairs, 10000});  // every record made before the timing
  double one = p.best(3, "bench_mutex_pairs", {pairs, 1});
  double many = p.best(3, "bench_mutex_pairs", {pairs, 10000});
  double calls = p.best(3, "bench_host_call_pairs", {pairs});
  report("threads.mutex_pair_ns", one / pairs * 1e9, "ns");
  report("threads.mutex_pair_vs_host_call", one / calls, "x");
  report("threads.mutex_pair_10k_vs_1", many / one, "x");

  const uint32_t rounds = 200;
  double ping = p.time("bench_ping_pong", {rounds});
  report("threads.condvar_ping_pong_per_s", rounds / ping, "/s");

  // Thread churn: the resident memory after 400,000 threads made and joined, against after the
  // first 40,000 (the host keeps nothing per joined thread, so it stays within a few percent).
  const uint32_t first = bench_count<uint32_t>(40'000), all = bench_count<uint32_t>(400'000);
  if (p.call("bench_pthread_churn", first) != first) bench_fail("threads_locks", "the first threads were not all joined");
  const double after_first = resident_bytes();
  auto t0 = Clock::now();
  if (p.call("bench_pthread_churn", all - first) != all - first) bench_fail("threads_locks", "the later threads were not all joined");
  report("threads.pthread_churn_threads_per_s", (all - first) / seconds_since(t0), "/s");
  report("threads.pthread_churn_rss_growth_400k_vs_40k", resident_bytes() / after_first, "x");
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_threads_locks_" + std::to_string(getpid()));
  int status = 0;
  try {
    auto loaded = vh::bench_load_guest_program(VH_THREADS_LOCKS_BENCH_APP, work);
    if (auto* text = std::get_if<std::string>(&loaded)) vh::bench_fail("threads_locks", *text);
    vh::Program program{std::move(std::get<vh::LoadedGuestProgram>(loaded))};
    vh::bench_all(program);
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_threads_locks: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
