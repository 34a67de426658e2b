// Bundle figures, measured from guest code: the driver puts the four localization folders and a
// 1,000-entry UTF-16 strings table into the bench app, loads its guest program and times the loops
// of bundle_loops.m against the host work they stand for.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../guest_program.h"
#include "../bench_report.h"
#include "runtime/foundation/strings_table.h"

namespace {

void write_table(const std::filesystem::path& file) {
  std::u16string text;
  for (int i = 0; i < 1000; i++) {
    std::string line = "\"key" + std::to_string(i) + "\" = \"value number " + std::to_string(i) + "\";\n";
    text.append(line.begin(), line.end());
  }
  std::ofstream out(file, std::ios::binary);
  out.put(char(0xFF)).put(char(0xFE));
  for (char16_t c : text) out.put(char(c & 0xFF)).put(char(c >> 8));
}

}  // namespace

int main() {
  using namespace vh;
  const std::filesystem::path app = VH_BUNDLE_BENCH_APP;
  for (const char* lang : {"en", "English", "fr", "Base"}) std::filesystem::create_directories(app / (std::string(lang) + ".lproj"));
  write_table(app / "en.lproj" / "Bench.strings");
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-bundle-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("bundle", app, work);

  const std::vector<std::string> candidates = {
      (app / "Missing.png").string(), (app / "en.lproj/Missing.png").string(), (app / "English.lproj/Missing.png").string(),
      (app / "fr.lproj/Missing.png").string(), (app / "Base.lproj/Missing.png").string()};
  const int kStats = bench_count<int>(20'000);
  const double stat_time = best_of(3, [&] {
    auto t0 = Clock::now();
    struct stat st;
    for (int i = 0; i < kStats; i++)
      for (const std::string& c : candidates) (void)::stat(c.c_str(), &st);
    return seconds_since(t0);
  }) / kStats;
  report("foundation.bundle_miss_vs_five_stats", p.per_op("bench_miss", 20'000) / stat_time, "x");

  constexpr int kParses = 200;
  const double parse_time = best_of(3, [&] {
    auto t0 = Clock::now();
    size_t sink = 0;
    for (int i = 0; i < kParses; i++) {
      std::ifstream in(app / "en.lproj" / "Bench.strings", std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      sink += ns_strings_table_from_bytes(bytes).size();
    }
    if (sink == 0) std::fprintf(stderr, "bench_bundle: empty table\n");
    return seconds_since(t0);
  }) / kParses;
  report("foundation.localized_string_1000_entries_vs_parse", p.per_op("bench_localized", 200) / parse_time, "x");
  std::filesystem::remove_all(work);
  return 0;
}
