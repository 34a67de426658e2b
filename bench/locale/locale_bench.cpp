// The calendar's and number formatter's figures, measured from guest code: the bench loads the
// guest program of locale_loops.m into a full Environment and times each loop function:
//   locale.components_from_date_ns / _vs_empty_host_method      components:fromDate:
//   locale.string_from_number_ns / _vs_empty_host_method        stringFromNumber:, decimal style
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"

namespace vh {
namespace {

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "bench_locale: %s\n", text.c_str());
  std::exit(1);
}

int run() {
  std::filesystem::path work = std::filesystem::temp_directory_path() / ("vh_bench_locale_" + std::to_string(getpid()));
  auto loaded = bench_load_guest_program(VH_LOCALE_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) fail(*text);
  auto& p = std::get<LoadedGuestProgram>(loaded);
  Environment& env = *p.env;
  auto fn = [&](const char* name) {
    auto it = p.functions.find(std::string("_") + name);
    if (it == p.functions.end()) fail(std::string("the guest program has no ") + name);
    return it->second;
  };
  // The fastest of several runs of a loop, per call.
  auto per_call = [&](const char* name, uint32_t n) {
    std::vector<uint32_t> args = {n};
    double best = 1e9;
    for (int i = 0; i < 5; i++) {
      auto t0 = Clock::now();
      env_call_guest(env, fn(name), std::span<const uint32_t>(args));
      best = std::min(best, seconds_since(t0));
    }
    return best / n;
  };
  env_call_guest(env, fn("bench_setup"), {});
  const uint32_t n = 20'000;
  double empty = per_call("bench_empty_method", n);
  double components = per_call("bench_components", n);
  double text = per_call("bench_string_from_number", n);
  report("locale.empty_host_method_ns", empty * 1e9, "ns");
  report("locale.components_from_date_ns", components * 1e9, "ns");
  report("locale.components_from_date_vs_empty_host_method", components / empty, "x");
  report("locale.string_from_number_ns", text * 1e9, "ns");
  report("locale.string_from_number_vs_empty_host_method", text / empty, "x");
  std::filesystem::remove_all(work);
  return 0;
}

}  // namespace
}  // namespace vh

int main() { return vh::run(); }
