// The calendar's and number formatter's figures, measured from guest code: the bench loads the
// guest program of locale_loops.m and times each loop function against an empty host method
// sent the same way:
//   locale.components_from_date_ns / _vs_empty_host_method      components:fromDate:
//   locale.string_from_number_ns / _vs_empty_host_method        stringFromNumber:, decimal style
//   locale.number_from_long_text_128k_vs_16k                      numberFromString: of 128 KB of digits
//                                                                  over the same of 16 KB (linear: 8)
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
  // A long text's reading: a few calls each, so the short mode runs one of each size.
  p.call("bench_set_digits", 16 * 1024);
  double short_text = p.per_op("bench_number_from_string", 2000);
  p.call("bench_set_digits", 128 * 1024);
  double long_text = p.per_op("bench_number_from_string", 250);
  report("locale.number_from_text_16k_ms", short_text * 1e3, "ms");
  report("locale.number_from_text_128k_ms", long_text * 1e3, "ms");
  report("locale.number_from_long_text_128k_vs_16k", long_text / short_text, "x");
  std::filesystem::remove_all(work);
  return 0;
}
