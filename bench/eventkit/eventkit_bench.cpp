// EventKit's figure over eventkit_loops.m: saving 100,000 events and one search over them against
// ten times the same with 10,000 (1.0 when the work per event does not grow with the store).
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "common/panic.h"

namespace vh {
namespace {

void bench_all(BenchProgram& p) {
  auto timed = [&](uint32_t n) {
    return best_of(3, [&] {
      auto t0 = Clock::now();
      p.call("bench_save", n);
      return seconds_since(t0);
    });
  };
  const double small = timed(bench_count(10000u));
  const double large = timed(bench_count(100000u));
  report("ek.save_100k_vs_10k", large / (10 * small), "x");
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_eventkit_" + std::to_string(getpid()));
  int status = 0;
  try {
    vh::BenchProgram program = vh::bench_open_guest_program("eventkit", VH_EVENTKIT_BENCH_APP, work);
    vh::bench_all(program);
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_eventkit: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
