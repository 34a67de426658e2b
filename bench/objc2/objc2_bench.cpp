// The Objective-C runtime's figures, measured from guest code: the bench loads the guest program
// of objc2_loops.m, calls each loop with env_call_guest and times the call on the host.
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
#include "../bench_report.h"

namespace vh {
namespace {

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "bench_objc2: %s\n", text.c_str());
  std::exit(1);
}

struct GuestProgram {
  std::unique_ptr<Environment> env;
  std::map<std::string, GuestAddr> functions;

  // The best of three timed calls of the loop with n iterations, in seconds.
  double time(const std::string& name, uint32_t n) {
    auto it = functions.find("_" + name);
    if (it == functions.end()) fail("the guest program has no " + name);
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
  if (auto* text = std::get_if<std::string>(&loaded)) fail(*text);
  auto& program = std::get<LoadedGuestProgram>(loaded);
  return GuestProgram{std::move(program.env), std::move(program.functions)};
}

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-objc2-" + std::to_string(getpid()));
  GuestProgram p = load(work);
  const uint32_t n = 200'000;
  double with_try = p.time("bench_try", n);
  double plain = p.time("bench_plain", n);
  report("objc2.try_entry_exit_ns", (with_try - plain) / n * 1e9, "ns");
  report("objc2.try_call_vs_plain_call", with_try / plain, "x");
  double block = p.time("bench_block", n);
  report("objc2.block_copy_release_pair_ns", block / n * 1e9, "ns");
  report("objc2.block_copy_release_vs_plain_call", block / plain, "x");
  std::filesystem::remove_all(work);
  return 0;
}
