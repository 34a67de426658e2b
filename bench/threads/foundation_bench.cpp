// Foundation's lock figures, measured from guest code (foundation_loops.m loaded into a full
// Environment): NSLock and @synchronized lock-and-unlock pairs against pthread mutex pairs, and
// block operations per second through a created queue of limit 1 (each on a thread of its own,
// started by the pump of the main thread's wait).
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

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "bench_foundation_threads: %s\n", text.c_str());
  std::exit(1);
}

struct Program {
  LoadedGuestProgram loaded;

  uint64_t call(const std::string& name, std::initializer_list<uint32_t> args) {
    auto it = loaded.functions.find("_" + name);
    if (it == loaded.functions.end()) fail("the guest program has no " + name);
    return env_call_guest(*loaded.env, it->second, args);
  }
  double best(int runs, const std::string& name, std::initializer_list<uint32_t> args) {
    double b = 1e9;
    for (int i = 0; i < runs; i++) {
      auto t0 = Clock::now();
      call(name, args);
      b = std::min(b, seconds_since(t0));
    }
    return b;
  }
};

void bench_all(Program& p) {
  p.call("bench_setup", {});
  const uint32_t pairs = 200'000;
  double mutex = p.best(3, "bench_mutex_pairs", {pairs});
  report("foundation.nslock_pair_vs_mutex_pair", p.best(3, "bench_nslock_pairs", {pairs}) / mutex, "x");
  report("foundation.synchronized_pair_vs_mutex_pair", p.best(3, "bench_synchronized_pairs", {pairs}) / mutex, "x");
  const uint32_t ops = 1000;
  auto t0 = Clock::now();
  uint64_t ran = p.call("bench_queue_ops", {ops}) & 0xFFFFFFFF;
  double s = seconds_since(t0);
  if (ran != ops) fail("the queue ran " + std::to_string(ran) + " of " + std::to_string(ops) + " operations");
  report("foundation.queue_1000_ops_per_s", ops / s, "/s");
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_foundation_threads_" + std::to_string(getpid()));
  int status = 0;
  try {
    auto loaded = vh::bench_load_guest_program(VH_FOUNDATION_THREADS_BENCH_APP, work);
    if (auto* text = std::get_if<std::string>(&loaded)) vh::fail(*text);
    vh::Program program{std::move(std::get<vh::LoadedGuestProgram>(loaded))};
    vh::bench_all(program);
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_foundation_threads: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
