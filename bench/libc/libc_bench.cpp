// The C library's figures, measured from guest code: the bench loads the guest program of
// libc_loops.c into a full Environment (as `vornhaven run` would, without starting it), calls
// each loop function with env_call_guest and times the call on the host. The copies are also
// timed natively on the host with the same sizes, for the emulated-over-native ratio. A libm call,
// 64-bit division and the inline ctype test are each timed against a loop of the same length.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../guest_program.h"
#include "app/app.h"
#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "../bench_report.h"

namespace vh {
namespace {

struct GuestProgram {
  std::unique_ptr<Environment> env;
  std::map<std::string, GuestAddr> functions;  // defined symbols, Thumb bit set where it applies

  GuestAddr fn(const std::string& name) const {
    auto it = functions.find("_" + name);
    if (it == functions.end()) bench_fail("libc", "the guest program has no " + name);
    return it->second;
  }
  uint32_t result = 0;  // r0 of the last call

  double time(const std::string& name, std::initializer_list<uint32_t> args) {
    GuestAddr target = fn(name);
    auto t0 = Clock::now();
    result = uint32_t(env_call_guest(*env, target, args));
    return seconds_since(t0);
  }
};

GuestProgram load(const std::filesystem::path& work) {
  auto loaded = bench_load_guest_program(VH_LIBC_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) bench_fail("libc", *text);
  auto& program = std::get<LoadedGuestProgram>(loaded);
  GuestProgram p;
  p.env = std::move(program.env);
  p.functions = std::move(program.functions);
  return p;
}

// Native memcpy of the same size; the empty asm keeps the copies from being merged.
double host_copy_seconds(size_t size, unsigned reps) {
  std::vector<char> src(size), dst(size);
  for (size_t i = 0; i < size; i++) src[i] = char(i * 31);
  return best_of(5, [&] {
    auto t0 = Clock::now();
    for (unsigned i = 0; i < reps; i++) {
      std::memcpy(dst.data(), src.data(), size);
      asm volatile("" ::: "memory");
    }
    return seconds_since(t0);
  });
}

void bench_all(GuestProgram& p) {
  Environment& env = *p.env;

  p.time("bench_heap_setup", {});
  const unsigned pairs = bench_count<unsigned>(500'000);
  double heap = best_of(3, [&] { return p.time("bench_malloc_free", {pairs}); });
  report("libc.malloc_free_pair_ns", heap / pairs * 1e9, "ns");

  struct Copy {
    const char* label;
    unsigned size;
    unsigned reps;
  };
  for (Copy c : {Copy{"4k", 4096, 100'000}, Copy{"1m", 1u << 20, 400}}) {
    GuestAddr src = env.heap.alloc(c.size);
    GuestAddr dst = env.heap.alloc(c.size + 64);
    std::span<uint8_t> bytes = env.mem().writable(src, c.size);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 31);
    env.mem().fill(dst, 0x5A, c.size + 64);
    double bytes_moved = double(c.size) * c.reps;
    double copy = best_of(3, [&] { return p.time("bench_memcpy", {dst, src, c.size, c.reps}); });
    auto copied = env.mem().bytes(dst, c.size);
    if (!std::equal(copied.begin(), copied.end(), bytes.begin())) bench_fail("libc", "memcpy copied wrong bytes");
    double move = best_of(3, [&] { return p.time("bench_memmove", {dst, c.size, c.reps}); });
    double host = host_copy_seconds(c.size, c.reps);
    std::string base = std::string("libc.");
    report((base + "memcpy_" + c.label + "_mb_per_s").c_str(), bytes_moved / copy / 1e6, "MB/s");
    report((base + "memcpy_" + c.label + "_vs_host_memcpy").c_str(), copy / host, "x");
    report((base + "memmove_" + c.label + "_mb_per_s").c_str(), bytes_moved / move / 1e6, "MB/s");
    report((base + "memmove_" + c.label + "_vs_host_memcpy").c_str(), move / host, "x");
    env.heap.free(src);
    env.heap.free(dst);
  }

  GuestAddr text = env.heap.alloc(1025);
  env.mem().fill(text, 'a', 1024);
  env.mem().write_u8(text + 1024, 0);
  const unsigned strlens = bench_count<unsigned>(200'000);
  double len = best_of(3, [&] { return p.time("bench_strlen", {text, strlens}); });
  if (p.result != 1024u * strlens) bench_fail("libc", "strlen measured a wrong length");
  report("libc.strlen_1k_ns", len / strlens * 1e9, "ns");

  const unsigned prints = bench_count<unsigned>(100'000);
  double print = best_of(3, [&] { return p.time("bench_snprintf", {prints}); });
  // The same lines formatted natively: the guest's lengths must add up to the same total.
  unsigned expected = 0;
  char line[64];
  for (unsigned i = 0; i < prints; i++)
    expected += unsigned(std::snprintf(line, sizeof line, "%d %s %f", int(i) - 500, "frames", double(i) * 0.25));
  if (p.result != expected) bench_fail("libc", "snprintf wrote lines of the wrong lengths");
  report("libc.snprintf_d_s_f_ns", print / prints * 1e9, "ns");

  // Ratios of two loops of the same length.
  auto ratio = [&](const char* name, const char* a, const char* b, unsigned reps) {
    double ta = best_of(3, [&] { return p.time(a, {reps}); });
    double tb = best_of(3, [&] { return p.time(b, {reps}); });
    report(name, ta / tb, "x");
  };
  ratio("libc.sin_vs_host_call", "bench_sin", "bench_fabs", 200'000);
  ratio("libc.divdi3_vs_divsi3", "bench_divdi3", "bench_divsi3", 200'000);
  ratio("libc.isalpha_inline_vs_call", "bench_isalpha_inline", "bench_isalpha_call", 200'000);
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_libc_" + std::to_string(getpid()));
  int status = 0;
  try {
    vh::GuestProgram program = vh::load(work);
    vh::bench_all(program);
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_libc: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
