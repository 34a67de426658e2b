// The date formatter's and time zones' figures, measured from guest code: the bench loads the
// guest program of dates_loops.m into a full Environment and times each loop function:
//   dates.string_from_date_ns / _vs_empty_host_method   'yyyy-MM-dd HH:mm:ss' formatting
//   dates.date_from_string_ns / _vs_empty_host_method   parsing that text back
//   dates.seconds_from_gmt_new_york_vs_fixed            a named zone's offset against GMT's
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

int run() {
  std::filesystem::path work = std::filesystem::temp_directory_path() / ("vh_bench_dates_" + std::to_string(getpid()));
  auto loaded = bench_load_guest_program(VH_DATES_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) bench_fail("dates", *text);
  auto& p = std::get<LoadedGuestProgram>(loaded);
  Environment& env = *p.env;
  auto fn = [&](const char* name) {
    auto it = p.functions.find(std::string("_") + name);
    if (it == p.functions.end()) bench_fail("dates", std::string("the guest program has no ") + name);
    return it->second;
  };
  // The fastest of several runs of a loop, per call.
  auto per_call = [&](const char* name, uint32_t n, std::initializer_list<uint32_t> extra = {}) {
    std::vector<uint32_t> args = {n};
    args.insert(args.end(), extra);
    double best = 1e9;
    for (int i = 0; i < 5; i++) {
      auto t0 = Clock::now();
      env_call_guest(env, fn(name), std::span<const uint32_t>(args));
      best = std::min(best, seconds_since(t0));
    }
    return best / n;
  };
  env_call_guest(env, fn("bench_setup"), {});
  const uint32_t n = bench_count<uint32_t>(20'000);
  double empty = per_call("bench_empty_method", n);
  double format = per_call("bench_string_from_date", n);
  double parse = per_call("bench_date_from_string", n);
  double named = per_call("bench_offset", 200'000, {1});
  double fixed = per_call("bench_offset", 200'000, {0});
  report("dates.empty_host_method_ns", empty * 1e9, "ns");
  report("dates.string_from_date_ns", format * 1e9, "ns");
  report("dates.string_from_date_vs_empty_host_method", format / empty, "x");
  report("dates.date_from_string_ns", parse * 1e9, "ns");
  report("dates.date_from_string_vs_empty_host_method", parse / empty, "x");
  report("dates.seconds_from_gmt_new_york_ns", named * 1e9, "ns");
  report("dates.seconds_from_gmt_fixed_ns", fixed * 1e9, "ns");
  report("dates.seconds_from_gmt_new_york_vs_fixed", named / fixed, "x");
  std::filesystem::remove_all(work);
  return 0;
}

}  // namespace
}  // namespace vh

int main() { return vh::run(); }
