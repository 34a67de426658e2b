// OpenAL figures from guest code: moving the listener with 32 playing mono sources (each mix
// recomputed and handed to the mixer), and filling a buffer with 1 MiB of 16-bit stereo against
// a host copy of the same bytes.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../guest_program.h"
#include "../bench_report.h"

int main() {
  using namespace vh;
  // The sources play on SDL's dummy driver, never on the machine's speaker.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-openal-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("openal", VH_OPENAL_BENCH_APP, work);
  p.call("setup", 0);
  report("openal.listener_move_32_sources_us", p.per_op("bench_listener_move", 2'000) * 1e6, "us");
  std::vector<uint8_t> from(1 << 20, 1), to(1 << 20);
  const double copy = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < 20; i++) {
      std::memcpy(to.data(), from.data(), from.size());
      asm volatile("" : : "r"(to.data()) : "memory");
    }
    return seconds_since(t0) / 20;
  });
  report("openal.buffer_data_vs_memcpy", p.per_op("bench_buffer_data", 20) / copy, "x");
  std::filesystem::remove_all(work);
  return 0;
}
