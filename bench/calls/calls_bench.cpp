// Figures of the crossing between guest and host code, measured in one run:
//   calls.bare_svc_round_trip_ns   guest blx to a trampoline, SVC stop and resume, no dispatch
//   calls.host_call_ns             the same call through a bound symbol stub, dispatched by the run
//                                  loop to a typed host function of two arguments
//   calls.host_call_vs_bare_svc    their ratio
//   calls.call_guest_empty_ns      env_call_guest of an empty guest function
//   calls.nested_call_guest_empty_ns  guest code calls a host function that calls an empty guest
//                                  function (as a comparator or a delegate is called)
//   calls.*_vs_loop_iteration      those calls against one iteration of an empty guest loop
//   calls.leaf_host_call_ns        strlen of a short string through its symbol stub: a leaf host
//                                  call, bound to its trampoline's BX LR word and answered in the
//                                  engine's block hook there
//   calls.leaf_host_call_vs_loop_iteration  that call against one iteration of an empty guest
//                                  loop (subs, bne)
//   calls.leaf_host_call_stopping_ns  the same call with the CPU stopped and started for it, as
//                                  every host call was before leaf calls were answered in the hook
//   calls.bare_engine_leaf_call_{svc,block}_vs_loop_iteration  the same guest code and call shape
//                                  on the CPU engine library alone (bare_engine.cpp), its strlen
//                                  answered in the SVC's interrupt hook or in a block hook on the
//                                  trampolines, against the same empty loop there
//   calls.bare_engine_leaf_call_return_word_vs_loop_iteration  the same with the import bound to
//                                  the trampoline's BX LR word, answered by a block hook there
//   calls.leaf_host_call_our_part_vs_loop_iteration  what the product adds to the return-word
//                                  shape, the one it answers leaf calls in (the block hook's PC
//                                  write leaves the engine's run loop and costs more than the
//                                  exception; at the return word the trampoline's BX LR returns)
#include <chrono>
#include <cstdio>
#include <variant>

#include "core_env.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/run_loop.h"
#include "../bench_report.h"
#include "../core/bare_engine.h"

namespace vh {
namespace {

using namespace vh::test;

uint32_t bench_add(Environment&, uint32_t a, uint32_t b) { return a + b; }
uint32_t bench_call_back(Environment& env, GuestAddr target) { return uint32_t(env_call_guest(env, target, {})); }
constexpr HostFunctionEntry kFns[] = {{"_vh_bench_add", host_fn<&bench_add>},
                                      {"_vh_bench_call_back", host_fn<&bench_call_back>}};
std::span<const HostFunctionEntry> fns() { return kFns; }
const ModuleTables kExtra[] = {{"bench", &fns, nullptr}};

enum : uint32_t { kLoop = 0, kStub = 8, kEmpty = 11, kStrlenStub = 12, kLeafLoop = 15, kEmptyLoop = 25, kCallBackStub = 28 };
const std::vector<uint32_t> kCode = {
    // kLoop(r2 = count, r3 = callee): calls callee(1, 2) count times
    0xE92D4010, 0xE1A04003, 0xE3A00001, 0xE3A01002, 0xE12FFF34, 0xE2522001, 0x1AFFFFFA, 0xE8BD8010,
    // kStub: a symbol stub through the lazy pointer at kData (the literal after it)
    0xE59FC000, 0xE59CF000, kData,
    // kEmpty
    0xE12FFF1E,
    // kStrlenStub: through the lazy pointer at kData + 4
    0xE59FC000, 0xE59CF000, kData + 4,
    // kLeafLoop(r0 = string, r2 = count, r3 = callee): calls callee(string) count times
    0xE92D4070, 0xE1A04003, 0xE1A05002, 0xE1A06000, 0xE1A00006, 0xE12FFF34, 0xE2555001, 0x1AFFFFFB, 0xE8BD8070,
    0xE1A00000,
    // kEmptyLoop(r2 = count)
    0xE2522001, 0x1AFFFFFD, 0xE12FFF1E,
    // kCallBackStub: through the lazy pointer at kData + 8
    0xE59FC000, 0xE59CF000, kData + 8,
};

template <class F>
double best_seconds(F&& f) {
  double best = 1e9;
  for (int i = 0; i < 5; i++) {
    auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

int run() {
  ImageSpec spec;
  spec.code = kCode;
  spec.dyld_info = true;
  spec.data = {0, 0, 0};
  spec.lazy_binds = bind_stream({{2, 0, "_vh_bench_add"}, {2, 4, "_strlen"}, {2, 8, "_vh_bench_call_back"}});
  TempApp app;
  auto built = make_env(build_image(spec), app, kExtra);
  if (auto* e = std::get_if<std::string>(&built)) {
    std::fprintf(stderr, "bench calls: %s\n", e->c_str());
    return 1;
  }
  Environment& env = *std::get<0>(built);
  Cpu& cpu = *env.cpu;
  cpu.set_sp(0x3FFF0000);
  GuestAddr tramp = env.mem().read_u32(kData);
  GuestAddr loop = code_address(spec, kLoop), stub = code_address(spec, kStub), empty = code_address(spec, kEmpty);
  const uint32_t n = bench_count<uint32_t>(200000);

  double bare = best_seconds([&] {
    cpu.set_reg(2, n), cpu.set_reg(3, tramp);
    cpu.set_lr(kReturnToHost);
    cpu.set_pc(loop);
    for (;;) {
      CpuRunResult r = cpu.run_unbounded();
      auto* svc = std::get_if<CpuSvc>(&r);
      if (!svc) {
        std::fprintf(stderr, "bench calls: %s\n", std::get<CpuError>(r).text.c_str());
        std::exit(1);
      }
      if (svc->number == 0) break;
    }
  }) / n;
  double call = best_seconds([&] { env_call_guest(env, loop, {0, 0, n, stub}); }) / n;
  report("calls.bare_svc_round_trip_ns", bare * 1e9, "ns");
  report("calls.host_call_ns", call * 1e9, "ns");
  report("calls.host_call_vs_bare_svc", call / bare, "x");

  const uint32_t m = bench_count<uint32_t>(100000);
  double guest = best_seconds([&] {
    for (uint32_t i = 0; i < m; i++) env_call_guest(env, empty, {});
  }) / m;
  // The nested call: the leaf loop's callee is the host function, its argument the empty function.
  GuestAddr call_back_stub = code_address(spec, kCallBackStub);
  double nested = best_seconds([&] {
    env_call_guest(env, code_address(spec, kLeafLoop), {empty, 0, m, call_back_stub});
  }) / m;

  GuestAddr text = env.heap.alloc(8);
  env.mem().write_u32(text, 0x6C6C6568), env.mem().write_u32(text + 4, 0x6F);  // "hello"
  GuestAddr leaf_loop = code_address(spec, kLeafLoop), strlen_stub = code_address(spec, kStrlenStub);
  const uint32_t k = bench_count<uint32_t>(1000000);
  double leaf = best_seconds([&] { env_call_guest(env, leaf_loop, {text, 0, k, strlen_stub}); }) / k;
  const uint32_t spins = bench_count<uint32_t>(50000000);
  double iteration = best_seconds([&] { env_call_guest(env, code_address(spec, kEmptyLoop), {0, 0, spins}); }) / spins;
  env_remove_svc_hook(env);
  double stopping = best_seconds([&] { env_call_guest(env, leaf_loop, {text, 0, k, strlen_stub}); }) / k;
  env_install_svc_hook(env);
  report("calls.leaf_host_call_ns", leaf * 1e9, "ns");
  report("calls.leaf_host_call_stopping_ns", stopping * 1e9, "ns");
  report("calls.empty_loop_iteration_ns", iteration * 1e9, "ns");
  report("calls.leaf_host_call_vs_loop_iteration", leaf / iteration, "x");

  // The same loops on the engine alone: code, data (the lazy pointers, then the string) and the
  // trampolines where the product keeps them.
  const uint32_t bare_strlen = kTrampolineBase + 8;  // the bare engine's trampoline 1
  std::vector<uint32_t> bare_data = {bare_strlen, bare_strlen, bare_strlen, 0, 0x6C6C6568, 0x6F};
  const uint32_t bare_code = 0x20000, bare_text = kData + 16;
  auto bare_call = [&](BareCalls::Answer how, uint32_t word, uint32_t count) {
    std::vector<uint32_t> data = bare_data;
    if (how == BareCalls::Answer::return_word) data[1] += 4;  // the strlen stub's lazy pointer
    BareCalls b(bare_code, kCode, kData, data, kTrampolineBase, how);
    uint32_t callee = bare_code + 4 * kStrlenStub;
    return best_seconds([&] { return b.call(bare_code + 4 * word, bare_text, 0, count, callee); }) / count;
  };
  double bare_iteration = bare_call(BareCalls::Answer::svc, kEmptyLoop, spins);
  double bare_svc = bare_call(BareCalls::Answer::svc, kLeafLoop, k);
  double bare_block = bare_call(BareCalls::Answer::block, kLeafLoop, k);
  double bare_return_word = bare_call(BareCalls::Answer::return_word, kLeafLoop, k);
  report("calls.bare_engine_loop_iteration_ns", bare_iteration * 1e9, "ns");
  report("calls.bare_engine_leaf_call_svc_vs_loop_iteration", bare_svc / bare_iteration, "x");
  report("calls.bare_engine_leaf_call_block_vs_loop_iteration", bare_block / bare_iteration, "x");
  report("calls.bare_engine_leaf_call_return_word_vs_loop_iteration", bare_return_word / bare_iteration, "x");
  report("calls.leaf_host_call_our_part_vs_loop_iteration", leaf / iteration - bare_return_word / bare_iteration, "x");
  report("calls.call_guest_empty_ns", guest * 1e9, "ns");
  report("calls.call_guest_empty_vs_loop_iteration", guest / iteration, "x");
  report("calls.nested_call_guest_empty_ns", nested * 1e9, "ns");
  report("calls.nested_call_guest_empty_vs_loop_iteration", nested / iteration, "x");
  return 0;
}

}  // namespace
}  // namespace vh

int main() { return vh::run(); }
