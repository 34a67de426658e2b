// Foundation's figures, measured from guest code: the bench loads the guest program of
// foundation_loops.m, calls each loop with env_call_guest and times the call on the host.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "../guest_program.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "../bench_report.h"

namespace vh {
namespace {

struct GuestProgram {
  std::unique_ptr<Environment> env;
  std::map<std::string, GuestAddr> functions;

  // The best of five timed calls of the loop, in seconds.
  double time(const std::string& name, std::initializer_list<uint32_t> args) {
    auto it = functions.find("_" + name);
    if (it == functions.end()) bench_fail("foundation", "the guest program has no " + name);
    return best_of(5, [&] {
      auto t0 = Clock::now();
      env_call_guest(*env, it->second, args);
      return seconds_since(t0);
    });
  }
};

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-foundation-" + std::to_string(getpid()));
  auto loaded = bench_load_guest_program(VH_FOUNDATION_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) bench_fail("foundation", *text);
  auto& program = std::get<LoadedGuestProgram>(loaded);
  GuestProgram p{std::move(program.env), std::move(program.functions)};
  const uint32_t n = bench_count<uint32_t>(100'000);
  double long_index = p.time("bench_index", {n, 10'000});
  double short_index = p.time("bench_index", {n, 10});
  report("foundation.length_char_10k_vs_10", long_index / short_index, "x");
  double format = p.time("bench_format", {n});
  double snprintf_time = p.time("bench_snprintf", {n});
  report("foundation.format_vs_snprintf", format / snprintf_time, "x");
  double box = p.time("bench_box", {n});
  double sends = p.time("bench_two_sends", {n});
  report("foundation.number_box_vs_msgsend_host", box / sends, "x");
  std::filesystem::remove_all(work);
  return 0;
}
