// The sqlite3 and zlib figures: the bench loads the guest program of frameworks_loops.c into a
// full Environment, calls each loop with env_call_guest and times it; the same loops compiled for
// the host (frameworks_work.h) run natively against the same libraries, for the ratio.
#include <sqlite3.h>
#define ZLIB_CONST
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../bench_report.h"
#include "../guest_program.h"
#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"

namespace host_work {
#include "frameworks_work.h"
}  // namespace host_work

namespace vh {
namespace {

struct Guest {
  LoadedGuestProgram p;
  uint32_t result = 0;
  double time(const std::string& name, std::initializer_list<uint32_t> args) {
    auto it = p.functions.find("_" + name);
    if (it == p.functions.end()) bench_fail("frameworks", "the guest program has no " + name);
    auto t0 = Clock::now();
    result = uint32_t(env_call_guest(*p.env, it->second, args));
    return seconds_since(t0);
  }
};

template <class F>
double host_time(F&& f) {
  auto t0 = Clock::now();
  f();
  return seconds_since(t0);
}

void bench_sqlite(Guest& g) {
  const unsigned rows = bench_count<unsigned>(100'000);
  double guest = best_of(3, [&] { return g.time("bench_sqlite_insert_select", {rows}); });
  unsigned want = 0;
  double host = best_of(3, [&] { return host_time([&] { want = host_work::bench_sqlite_insert_select(rows); }); });
  if (g.result != want) bench_fail("frameworks", "the guest read back other rows than the host");
  report("sqlite.insert_select_vs_host", guest / host, "x");
}

void bench_zlib(Guest& g) {
  Environment& env = *g.p.env;
  // 64 MiB of two-symbol noise compresses to a little over 8 MiB.
  const size_t plain_size = bench_short() ? 64u << 10 : 64u << 20;
  std::vector<uint8_t> plain(plain_size);
  std::mt19937 rng(5);
  for (size_t i = 0; i < plain_size; i += 32) {
    uint32_t bits = rng();
    for (size_t k = 0; k < 32; k++) plain[i + k] = (bits >> k) & 1 ? 'a' : 'b';
  }
  uLongf packed_len = compressBound(uLong(plain_size));
  std::vector<uint8_t> packed(packed_len);
  if (compress2(packed.data(), &packed_len, plain.data(), uLong(plain_size), 1) != Z_OK) bench_fail("frameworks", "compress2 failed");
  plain = {};
  const unsigned chunk = 16 * 1024;
  GuestAddr in = env.heap.alloc(GuestSize(packed_len));
  env.mem().write_bytes(in, std::span(packed.data(), packed_len));
  GuestAddr out = env.heap.alloc(chunk);
  double guest = best_of(3, [&] { return g.time("bench_inflate_chunks", {in, GuestSize(packed_len), out, chunk}); });
  if (g.result != plain_size) bench_fail("frameworks", "the guest inflated a wrong length");
  std::vector<uint8_t> host_out(chunk);
  unsigned host_total = 0;
  double host = best_of(3, [&] {
    return host_time([&] {
      host_total = host_work::bench_inflate_chunks(packed.data(), unsigned(packed_len), host_out.data(), chunk);
    });
  });
  if (host_total != plain_size) bench_fail("frameworks", "the host inflated a wrong length");
  report("zlib.inflate_chunks_vs_host", guest / host, "x");

  const unsigned crc_size = bench_count<unsigned>(16u << 20), reps = 8;
  GuestAddr buf = env.heap.alloc(crc_size);
  auto bytes = env.mem().writable(buf, crc_size);
  for (size_t i = 0; i < crc_size; i++) bytes[i] = uint8_t(i * 131 + (i >> 9));
  double guest_crc = best_of(3, [&] { return g.time("bench_crc32", {buf, crc_size, reps}); });
  unsigned host_crc = 0;
  double host_crc_time = best_of(3, [&] {
    return host_time([&] { host_crc = host_work::bench_crc32(bytes.data(), crc_size, reps); });
  });
  if (g.result != host_crc) bench_fail("frameworks", "the guest computed another CRC-32");
  report("zlib.crc32_vs_host", guest_crc / host_crc_time, "x");
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_frameworks_" + std::to_string(getpid()));
  int status = 0;
  try {
    auto loaded = vh::bench_load_guest_program(VH_FRAMEWORKS_BENCH_APP, work);
    if (auto* text = std::get_if<std::string>(&loaded)) vh::bench_fail("frameworks", *text);
    vh::Guest g{std::move(std::get<vh::LoadedGuestProgram>(loaded))};
    vh::bench_sqlite(g);
    vh::bench_zlib(g);
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_frameworks: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
