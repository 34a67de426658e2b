// String figures, measured from guest code against host code doing the same work: rangeOfString:
// in a 1 MiB text against std::string_view::find, lowercaseString of it against u_strToLower
// (root locale), and NSScanner's scanInt: over 100,000 numbers against guest strtol per number.
#include <unicode/ustring.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-strings-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("strings", VH_STRINGS_BENCH_APP, work);

  constexpr uint32_t kChunks = 16384;  // 64 bytes each: 1 MiB
  const std::string_view chunk = "The Quick Brown Fox Jumps Over The Lazy Dog 0123456789 ABCDEFGHI";
  std::string text;
  for (uint32_t i = 0; i < kChunks; i++) text += chunk;
  text += "needle";
  if (uint32_t got = p.call("bench_make_text", kChunks); got != text.size())
    p.fail("the guest text has " + std::to_string(got) + " units, the host text " + std::to_string(text.size()));

  double guest_find = p.per_op("bench_range", 50);
  double host_find = best_of(5, [&] {
    auto t0 = Clock::now();
    size_t sum = 0;
    for (int i = 0; i < 50; i++) sum += std::string_view(text).find("needle");
    if (sum == 0) p.fail("needle not found");
    return seconds_since(t0) / 50;
  });
  report("foundation.range_of_string_vs_host_find", guest_find / host_find, "x");

  double guest_lower = p.per_op("bench_lower", 5);
  std::u16string units(text.begin(), text.end());  // the text is ASCII
  std::vector<UChar> out(units.size() * 2);
  double host_lower = best_of(5, [&] {
    auto t0 = Clock::now();
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = u_strToLower(out.data(), int32_t(out.size()), reinterpret_cast<const UChar*>(units.data()),
                             int32_t(units.size()), "", &err);
    if (U_FAILURE(err) || size_t(n) != units.size()) p.fail("u_strToLower failed");
    return seconds_since(t0);
  });
  report("foundation.lowercase_vs_icu", guest_lower / host_lower, "x");

  const uint32_t kNumbers = bench_count<uint32_t>(100'000);
  p.call("bench_make_numbers", kNumbers);
  if (p.call("bench_scan_int", kNumbers) != p.call("bench_strtol", kNumbers)) p.fail("scanInt: and strtol disagree");
  double scan = p.per_op("bench_scan_int", kNumbers);
  double strtol_time = p.per_op("bench_strtol", kNumbers);
  report("foundation.scan_int_vs_strtol", scan / strtol_time, "x");

  std::filesystem::remove_all(work);
  return 0;
}
