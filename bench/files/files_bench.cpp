// File figures, measured from guest code: the bench loads the guest program of files_loops.m,
// calls its setup and loop functions with env_call_guest and times the loops on the host. The
// host reads of the same 1 MiB and 16 MiB files go straight to the sandbox folder.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../guest_program.h"
#include "../bench_report.h"
#include "runtime/core/fs.h"
#include "runtime/libc/libc_env.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-files-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("files", VH_FILES_BENCH_APP, work);
  p.call("setup", 0);
  double exists = p.per_op("bench_exists", 20'000);
  report("files.file_exists_ns", exists * 1e9, "ns");
  report("files.file_exists_vs_empty_method", exists / p.per_op("bench_empty_method", 200'000), "x");
  report("files.listing_1000_entries_ms", p.per_op("bench_listing", 20) * 1e3, "ms");

  std::filesystem::path bench_dir = env_fs(*p.env).sandbox_folder / "Documents" / "bench";
  // One host pass over a file: open, read it whole in pieces of `piece` bytes, close.
  auto host_read = [&](const std::filesystem::path& file, size_t size, size_t piece) {
    std::vector<char> buffer(size);
    return best_of(5, [&] {
      auto t0 = Clock::now();
      for (int i = 0; i < 5; i++) {
        int fd = ::open(file.c_str(), O_RDONLY);
        if (fd < 0) p.fail("cannot open " + file.string());
        size_t got = 0;
        while (got < buffer.size()) {
          ssize_t r = ::read(fd, buffer.data() + got, std::min(piece, buffer.size() - got));
          if (r <= 0) break;
          got += size_t(r);
        }
        ::close(fd);
      }
      return seconds_since(t0) / 5;
    });
  };
  report("files.read_1mib_vs_host_read", p.per_op("bench_read", 20) / host_read(bench_dir / "big.bin", 1 << 20, 1 << 20),
         "x");
  double host16 = host_read(bench_dir / "huge.bin", 16 << 20, 64 << 10);
  report("files.stream_read_16mib_64k_vs_host_read", p.per_op("bench_stream_read_16mib", 3) / host16, "x");
  report("files.handle_read_16mib_64k_vs_host_read", p.per_op("bench_handle_read_16mib", 3) / host16, "x");
  report("files.cache_set_at_limit_ns", p.per_op("bench_cache_set", 50'000) * 1e9, "ns");
  std::filesystem::remove_all(work);
  return 0;
}
