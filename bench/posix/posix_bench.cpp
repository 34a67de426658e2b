// POSIX figures, measured from guest code: the bench loads the guest program of posix_loops.c,
// calls its setup and loop functions with env_call_guest and times the loops on the host. The
// host reads and stats the same sandbox file straight through the host's own calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../guest_program.h"
#include "../bench_report.h"
#include "runtime/core/fs.h"
#include "runtime/libc/libc_env.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-posix-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("posix", VH_POSIX_BENCH_APP, work);
  p.call("setup", 0);
  const std::filesystem::path big = env_fs(*p.env).sandbox_folder / "Documents" / "big.bin";
  const unsigned reps = 4;
  if (p.call("bench_read_64k", 1) != 16u << 20) p.fail("the guest read a wrong byte count");
  double guest_read = p.per_op("bench_read_64k", reps);
  std::vector<char> buffer(65536);
  double host_read = best_of(3, [&] {
    auto t0 = Clock::now();
    for (unsigned r = 0; r < reps; r++) {
      int fd = ::open(big.c_str(), O_RDONLY);
      if (fd < 0) p.fail("cannot open " + big.string());
      while (::read(fd, buffer.data(), buffer.size()) > 0) {
      }
      ::close(fd);
    }
    return seconds_since(t0);
  }) / reps;
  report("posix.read_64k_vs_host", guest_read / host_read, "x");

  const unsigned stats = bench_count<unsigned>(20'000);
  double guest_stat = p.per_op("bench_stat", stats);
  double host_stat = best_of(3, [&] {
    struct ::stat st;
    auto t0 = Clock::now();
    for (unsigned i = 0; i < stats; i++) ::stat(big.c_str(), &st);
    return seconds_since(t0);
  }) / stats;
  report("posix.stat_vs_host", guest_stat / host_stat, "x");

  const unsigned listings = 20;
  if (p.call("bench_readdir", 1) != 1002) p.fail("the listing has the wrong number of entries");
  double listing = p.per_op("bench_readdir", listings);
  report("posix.readdir_1000_entries_per_s", 1002 / listing, "entries/s");

  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  return 0;
}
