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

namespace vh {
namespace {

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "bench_services: %s\n", text.c_str());
  std::exit(1);
}

struct GuestProgram {
  std::unique_ptr<Environment> env;
  std::map<std::string, GuestAddr> functions;

  uint32_t call(const std::string& name, uint32_t n) {
    auto it = functions.find("_" + name);
    if (it == functions.end()) fail("the guest program has no " + name);
    return uint32_t(env_call_guest(*env, it->second, {n}));
  }
  // The best of three timed calls with n operations, in seconds per operation.
  double per_op(const std::string& name, uint32_t n) {
    double best = 1e9;
    for (int i = 0; i < 3; i++) {
      auto t0 = Clock::now();
      call(name, n);
      best = std::min(best, seconds_since(t0));
    }
    return best / n;
  }
};

GuestProgram load(const std::filesystem::path& work) {
  auto loaded = bench_load_guest_program(VH_SERVICES_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) fail(*text);
  auto& program = std::get<LoadedGuestProgram>(loaded);
  return GuestProgram{std::move(program.env), std::move(program.functions)};
}

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-services-" + std::to_string(getpid()));
  GuestProgram p = load(work);
  p.call("setup", 0);
  report("foundation.post_100_observers_vs_100_sends", p.per_op("bench_post", 2'000) / p.per_op("bench_direct_100", 2'000), "x");
  double direct = p.per_op("bench_direct", 200'000);
  report("foundation.invoke_vs_send", p.per_op("bench_invoke", 50'000) / direct, "x");
  report("foundation.forward_vs_send", p.per_op("bench_forward", 20'000) / direct, "x");
  std::filesystem::remove_all(work);
  return 0;
}
