// Figures of the emulator core, each a ratio measured in one run:
//   guest store loop against load loop; an SVC round trip (host call through a trampoline and
//   the adapter) against one empty guest loop iteration; the heap's malloc/free pair; and integer
//   and floating-point kernels run as guest code against the same kernels run natively; and an
//   integer workload (lists, a matrix, a state machine, a CRC) as guest code, natively, and on the
//   CPU engine library alone, so what the product adds to a compute-bound app shows.
#include <bit>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/guestcode/guest_code.h"
#include "../bench_report.h"
#include "bare_engine.h"

extern "C" unsigned kernel_int(const unsigned* data, unsigned n, unsigned rounds);
extern "C" double kernel_fp(const double* data, unsigned n, unsigned rounds);
extern "C" unsigned kernel_mark(unsigned* work, unsigned seed, unsigned iterations);

namespace vh {

namespace {

// The core's Environment with its CPU: what the host calls and the guest-made code need.
struct BenchEnv : Environment {
  BenchEnv() { cpu = Cpu::create(); }
};

constexpr GuestAddr kCode = 0x00008000;
constexpr GuestAddr kData = 0x20000000;
constexpr uint32_t kSvc0 = 0xEF000000;

// Host-written code: the engine must drop its translations of the old bytes.
void put_words(Cpu& cpu, GuestAddr at, std::initializer_list<uint32_t> words) {
  GuestSize size = GuestSize(4 * words.size());
  for (uint32_t w : words) cpu.memory().write_u32(at, w), at += 4;
  cpu.mark_executable(at - size, size);
  cpu.invalidate_code(at - size, size);
}

// Runs until SVC #0; every other SVC calls host.
template <class F>
double run_to_return(Cpu& cpu, F&& host) {
  auto t0 = Clock::now();
  for (;;) {
    CpuRunResult r = cpu.run_unbounded();
    auto* svc = std::get_if<CpuSvc>(&r);
    if (!svc) {
      std::fprintf(stderr, "bench: guest stopped: %s\n", std::get<CpuError>(r).text.c_str());
      std::exit(1);
    }
    if (svc->number == 0) break;
    host();
  }
  return seconds_since(t0);
}

// A three-instruction loop (access; subs r2, r2, #1; bne) over r2 iterations.
double access_loop(uint32_t access, uint32_t iterations) {
  BenchEnv env;
  Cpu& cpu = *env.cpu;
  put_words(cpu, kCode, {access, 0xE2522001, 0x1AFFFFFC, kSvc0});
  cpu.set_reg(1, kData);
  cpu.set_reg(2, iterations);
  cpu.set_pc(kCode);
  return run_to_return(cpu, [] {});
}

uint32_t host_add(Environment&, uint32_t a, uint32_t b) { return a + b; }

void bench_loops() {
  const uint32_t n = bench_count<uint32_t>(200'000'000);
  double store = access_loop(0xE5810000, n);  // str r0, [r1]
  double load = access_loop(0xE5910000, n);   // ldr r0, [r1]
  report("core.guest_store_mips", 3.0 * n / store / 1e6, "Minsn/s");
  report("core.guest_load_mips", 3.0 * n / load / 1e6, "Minsn/s");
  report("core.store_vs_load_speed", load / store, "x");

  // Empty loop iteration: subs; bne.
  BenchEnv env;
  Cpu& cpu = *env.cpu;
  put_words(cpu, kCode, {0xE2522001, 0x1AFFFFFD, kSvc0});
  cpu.set_reg(2, n);
  cpu.set_pc(kCode);
  double empty = run_to_return(cpu, [] {}) / n;

  // Round trip: bl to a trampoline (svc #1; bx lr), the adapter's decoding and result, back.
  const uint32_t calls = bench_count<uint32_t>(2'000'000);
  cpu.memory().write_u32(kTrampolineBase + 8, 0xEF000001);
  cpu.memory().write_u32(kTrampolineBase + 12, 0xE12FFF1E);
  // loop: mov r0, #1; mov r1, #2; blx r4; subs r2, r2, #1; bne loop; svc #0
  put_words(cpu, kCode, {0xE3A00001, 0xE3A01002, 0xE12FFF34, 0xE2522001, 0x1AFFFFFA, kSvc0});
  cpu.set_reg(4, kTrampolineBase + 8);
  cpu.set_reg(2, calls);
  cpu.set_pc(kCode);
  HostFn fn = host_fn<&host_add>;
  double trip = run_to_return(cpu, [&] { fn(env); }) / calls;
  report("core.svc_round_trip_ns", trip * 1e9, "ns");
  report("core.svc_round_trip_vs_loop_iteration", trip / empty, "x");
}

// Loads that walk `pages` pages `stride` bytes apart, round and round, a word of each, with a host
// call every 1024 loads as a program makes some: the cost of a load once the walk's working set
// passes what the engine's TLB held at the start.
double page_walk_ns(uint32_t pages, uint32_t stride, uint32_t loads) {
  BenchEnv env;
  Cpu& cpu = *env.cpu;
  // loop: ldr r0, [r1, r3]; add r3, r3, r4; cmp r3, r5; movhs r3, #0;
  //       subs r6, r6, #1; moveq r6, #1024; svceq #1; subs r2, r2, #1; bne loop
  put_words(cpu, kCode,
            {0xE7910003, 0xE0833004, 0xE1530005, 0x23A03000, 0xE2566001, 0x03A06B01, 0x0F000001, 0xE2522001,
             0x1AFFFFF6, kSvc0});
  cpu.set_reg(6, 1024);
  cpu.set_reg(1, kData);
  cpu.set_reg(3, 0);
  cpu.set_reg(4, stride);
  cpu.set_reg(5, pages * stride);
  cpu.set_reg(2, loads);
  cpu.set_pc(kCode);
  return run_to_return(cpu, [] {}) / loads * 1e9;
}

void bench_page_walks() {
  const uint32_t loads = bench_count<uint32_t>(20'000'000);
  for (uint32_t stride : {4096u, 1024u}) {
    double at16 = 0;
    for (uint32_t pages : {16u, 64u, 128u, 512u, 1024u}) {
      const double ns = page_walk_ns(pages, stride, loads);
      if (pages == 16) at16 = ns;
      const std::string name = "core.page_walk_" + std::to_string(stride) + "_" + std::to_string(pages) + "_ns";
      report(name.c_str(), ns, "ns");
      if (pages == 1024) {
        const std::string ratio = "core.page_walk_" + std::to_string(stride) + "_1024_vs_16";
        report(ratio.c_str(), ns / at16, "x");
      }
    }
  }
}

void bench_heap() {
  GuestHeap heap;
  std::mt19937 rng(7);
  std::vector<GuestSize> sizes(4096);
  for (auto& s : sizes) s = 1u << (rng() % 11) | (rng() % 64);
  // A working set of live blocks, so the tables hold realistic numbers of entries.
  std::vector<GuestAddr> live;
  for (int i = 0; i < 20000; i++) live.push_back(heap.alloc(sizes[i % sizes.size()]));
  const int pairs = bench_count<int>(5'000'000);
  auto t0 = Clock::now();
  for (int i = 0; i < pairs; i++) {
    size_t slot = size_t(i) % live.size();
    heap.free(live[slot]);
    live[slot] = heap.alloc(sizes[size_t(i) & 4095]);
  }
  report("core.heap_malloc_free_pair_ns", seconds_since(t0) / pairs * 1e9, "ns");
}

std::vector<uint8_t> load_kernel(const char* name) {
  std::string path = std::string(VH_KERNEL_DIR) + "/" + name + ".bin";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bench: missing %s\n", path.c_str());
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), {}};
}

// Calls a Thumb kernel at kCode with three arguments; returns seconds, result in r0/r1.
double run_kernel(Environment& env, const std::vector<uint8_t>& code, uint32_t a, uint32_t b, uint32_t c,
                  uint64_t& result) {
  Cpu& cpu = *env.cpu;
  cpu.memory().write_bytes(kCode, code);
  cpu.memory().write_u32(kCode + 0x2000, kSvc0);
  cpu.mark_executable(kCode, 0x3000);
  cpu.invalidate_code(kCode, 0x3000);
  cpu.set_reg(0, a);
  cpu.set_reg(1, b);
  cpu.set_reg(2, c);
  cpu.set_sp(0x3FFF0000);
  cpu.set_lr(kCode + 0x2000);
  cpu.set_pc(kCode | 1);
  double t = run_to_return(cpu, [] {});
  result = cpu.get_reg(0) | (uint64_t(cpu.get_reg(1)) << 32);
  return t;
}

void bench_kernels() {
  BenchEnv env;
  const uint32_t n = 4096;
  std::vector<uint32_t> words(n);
  std::vector<double> doubles(n);
  for (uint32_t i = 0; i < n; i++) {
    words[i] = i * 2654435761u;
    doubles[i] = double(i % 97) * 0.01 - 0.4;
    env.cpu->memory().write_u32(kData + 4 * i, words[i]);
    env.cpu->memory().write_f64(kData + 0x10000 + 8 * i, doubles[i]);
  }

  const uint32_t int_rounds = bench_count<uint32_t>(5000);
  auto int_code = load_kernel("kernel_int");
  uint64_t guest_int = 0;
  double guest_int_t = best_of(3, [&] { return run_kernel(env, int_code, kData, n, int_rounds, guest_int); });
  volatile unsigned native_int = 0;
  double native_int_t = best_of(5, [&] {
    auto t0 = Clock::now();
    native_int = kernel_int(words.data(), n, int_rounds);
    return seconds_since(t0);
  });
  if (uint32_t(guest_int) != native_int) std::fprintf(stderr, "bench: integer kernel results differ\n");
  report("core.kernel_int_guest_vs_native", guest_int_t / native_int_t, "x");

  const uint32_t fp_rounds = 500;
  auto fp_code = load_kernel("kernel_fp");
  uint64_t guest_fp = 0;
  double guest_fp_t = best_of(3, [&] { return run_kernel(env, fp_code, kData + 0x10000, n, fp_rounds, guest_fp); });
  volatile double native_fp = 0;
  double native_fp_t = best_of(5, [&] {
    auto t0 = Clock::now();
    native_fp = kernel_fp(doubles.data(), n, fp_rounds);
    return seconds_since(t0);
  });
  if (std::bit_cast<double>(guest_fp) != native_fp) std::fprintf(stderr, "bench: floating-point kernel results differ\n");
  report("core.kernel_fp_guest_vs_native", guest_fp_t / native_fp_t, "x");
}

// The integer workload: iterations a second as guest code in the product's CPU, natively, and on
// the bare engine. The runs alternate so that a change of the machine's load touches all three.
void bench_mark() {
  constexpr uint32_t kWorkWords = 1024;  // kernel_mark.c's MARK_WORK_WORDS
  constexpr uint32_t kSeed = 0x1234567;
  const uint32_t iterations = bench_count<uint32_t>(10000);
  auto code = load_kernel("kernel_mark");
  BenchEnv env;
  BareEngine bare(kCode, kData, 4 * kWorkWords, 0x3FFF0000);
  bare.load(code);
  std::vector<unsigned> work(kWorkWords);

  double guest_t = 1e9, native_t = 1e9, bare_t = 1e9;
  uint64_t guest = 0;
  uint32_t bare_result = 0;
  volatile unsigned native = 0;
  for (int run = 0; run < bench_runs(5); run++) {
    guest_t = std::min(guest_t, run_kernel(env, code, kData, kSeed, iterations, guest));
    auto t0 = Clock::now();
    native = kernel_mark(work.data(), kSeed, iterations);
    native_t = std::min(native_t, seconds_since(t0));
    bare_t = std::min(bare_t, bare.call(kData, kSeed, iterations, bare_result));
  }
  if (uint32_t(guest) != native || bare_result != native) {
    std::fprintf(stderr, "bench: integer workload results differ: guest %08x, bare engine %08x, native %08x\n",
                 unsigned(guest), bare_result, unsigned(native));
    std::exit(1);
  }
  report("core.mark_guest_its", iterations / guest_t, "it/s");
  report("core.mark_native_its", iterations / native_t, "it/s");
  report("core.mark_bare_engine_its", iterations / bare_t, "it/s");
  report("core.mark_guest_vs_native", guest_t / native_t, "x");
  report("core.mark_product_vs_bare_engine", guest_t / bare_t, "x");
}

}  // namespace
}  // namespace vh

int main() {
  vh::bench_loops();
  vh::bench_page_walks();
  vh::bench_heap();
  vh::bench_kernels();
  vh::bench_mark();
}
