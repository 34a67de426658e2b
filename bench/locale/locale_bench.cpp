// The calendar's and number formatter's figures, measured from guest code: the bench loads the
// guest program of locale_loops.m and times each loop function against an empty host method
// sent the same way:
//   locale.components_from_date_ns / _vs_empty_host_method      components:fromDate:
//   locale.string_from_number_ns / _vs_empty_host_method        stringFromNumber:, decimal style
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh_bench_locale_" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("locale", VH_LOCALE_BENCH_APP, work);
  p.call("bench_setup", 0);
  const uint32_t n = bench_count<uint32_t>(20'000);
  double empty = p.per_op("bench_empty_method", n);
  double components = p.per_op("bench_components", n);
  double text = p.per_op("bench_string_from_number", n);
  report("locale.empty_host_method_ns", empty * 1e9, "ns");
  report("locale.components_from_date_ns", components * 1e9, "ns");
  report("locale.components_from_date_vs_empty_host_method", components / empty, "x");
  report("locale.string_from_number_ns", text * 1e9, "ns");
  report("locale.string_from_number_vs_empty_host_method", text / empty, "x");
  std::filesystem::remove_all(work);
  return 0;
}
