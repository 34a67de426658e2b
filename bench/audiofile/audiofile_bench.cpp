// AudioFile figures from guest code: AudioFileReadPacketData of one MP3 packet per call against
// the core's host-call round trip (strlen of a short string through its stub).
#include <unistd.h>

#include <filesystem>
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
  std::filesystem::remove_all(work);
  return 0;
}
