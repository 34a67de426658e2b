// AudioFile figures from guest code: AudioFileReadPacketData of one MP3 packet per call against
// the core's host-call round trip (strlen of a short string through its stub), and an
// AudioConverter fill of 4096 frames from 44100 to 22050 Hz against a host loop of the same work.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-audiofile-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("audiofile", VH_AUDIOFILE_BENCH_APP, work);
  if (p.call("setup", 0) != 0) {
    std::fprintf(stderr, "error: the benchmark's MP3 file did not open\n");
    return 1;
  }
  const double read = p.per_op("bench_read_packet", 200'000);
  const double call = p.per_op("bench_host_call", 200'000);
  report("audiofile.read_packet_vs_host_call", read / call, "x");

  // The host loop: 16-bit stereo input to floats 1024 frames at a time, linear interpolation at
  // step 2, 16-bit output.
  if (p.call("setup_converter", 0) != 0) {
    std::fprintf(stderr, "error: the benchmark's converter was not made\n");
    return 1;
  }
  std::vector<int16_t> in(2 * 1024), out(2 * 4096);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(i * 13);
  std::vector<float> pending;
  const double host = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int r = 0; r < 200; ++r) {
      double pos = 0;
      pending.clear();
      for (size_t f = 0; f < 4096; ++f) {
        size_t i = static_cast<size_t>(pos);
        while (i + 1 >= pending.size() / 2)
          for (int16_t v : in) pending.push_back(v / 32768.0f);
        const float t = static_cast<float>(pos - std::floor(pos));
        for (int c = 0; c < 2; ++c) {
          const float a = pending[2 * i + c], b = pending[2 * (i + 1) + c];
          out[2 * f + c] = static_cast<int16_t>(((b - a) * t + a) * 32767.0f);
        }
        pos += 2.0;
      }
      asm volatile("" : : "r"(out.data()) : "memory");
    }
    return seconds_since(t0) / 200;
  });
  report("audioconverter.fill_vs_host_loop", p.per_op("bench_fill", 200) / host, "x");
  std::filesystem::remove_all(work);
  return 0;
}
