// Foundation object-services figures, measured from guest code: the bench loads the guest program of
// services_loops.m, calls its setup and loop functions with env_call_guest and times the
// loops on the host.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../guest_program.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "../bench_report.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-services-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("services", VH_SERVICES_BENCH_APP, work);
  p.call("setup", 0);
  report("foundation.post_100_observers_vs_100_sends", p.per_op("bench_post", 2'000) / p.per_op("bench_direct_100", 2'000), "x");
  double direct = p.per_op("bench_direct", 200'000);
  report("foundation.invoke_vs_send", p.per_op("bench_invoke", 50'000) / direct, "x");
  report("foundation.forward_vs_send", p.per_op("bench_forward", 20'000) / direct, "x");
  std::filesystem::remove_all(work);
  return 0;
}
