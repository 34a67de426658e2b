// Message dispatch from guest code, each figure from one run: a loop of sends through the
// _objc_msgSend trampoline to a guest method and to a host method (both cache hits), and the
// same loop calling a plain host function with the same two arguments (the bare SVC round trip).
// The difference per call is the host-side part of a send. The runtime's test Environment runs
// the core's run loop without the send fast path and without the CPU's hook, so these are the
// host dispatcher's own figures;
// objc.msgsend_guest_hit_ns and objc.msgsend_host_hit_ns of a whole process are bench_objc2's.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "objc_test_env.h"
#include "runtime/abi/adapter.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/lifecycle.h"
#include "../bench_report.h"

namespace vh {
namespace {

constexpr GuestAddr kCode = 0x00008000;
constexpr GuestAddr kGuestMethod = kCode + 0x100;

GuestAddr bench_ping(Environment&, GuestAddr self, GuestAddr) { return self; }
uint32_t bare_call(Environment&, GuestAddr self, GuestAddr) { return self; }

constexpr HostMethod kMethods[] = {{"hostPing", host_fn<&bench_ping>}};
constexpr HostClassDescriptor kClasses[] = {{"BenchObject", {}, kMethods, "NSObject"}};

// Runs the send loop: r5 receiver, r6 selector, r4 the callee, r7 the count, r8 the return.
double run_loop(Environment& env, GuestAddr callee, GuestAddr receiver, GuestAddr sel, uint32_t calls) {
  Cpu& cpu = *env.cpu;
  cpu.set_reg(4, callee);
  cpu.set_reg(5, receiver);
  cpu.set_reg(6, sel);
  cpu.set_reg(7, calls);
  cpu.set_reg(8, kReturnToHost);
  cpu.set_pc(kCode);
  auto t0 = Clock::now();
  env_run_until_return(env);
  return std::chrono::duration<double>(Clock::now() - t0).count() / calls;
}

void bench_dispatch() {
  ObjcTestEnv env;
  Cpu& cpu = *env.cpu;
  const HostClassTable tables[] = {objc_root_classes(), kClasses};
  objc_register_host_classes_from(env, tables, {});
  ObjcRuntime& rt = objc_runtime(env);

  // loop: mov r0, r5; mov r1, r6; blx r4; subs r7, r7, #1; bne loop; bx r8 (back to the host
  // through the return trampoline, the only SVC the run loop takes for the return)
  const uint32_t loop[] = {0xE1A00005, 0xE1A01006, 0xE12FFF34, 0xE2577001, 0x1AFFFFFA, 0xE12FFF18};
  for (size_t i = 0; i < std::size(loop); i++) env.mem().write_u32(kCode + 4 * uint32_t(i), loop[i]);
  env.mem().write_u32(kGuestMethod, 0xE12FFF1E);  // the guest method: bx lr
  cpu.mark_executable(kCode, 0x1000);

  GuestAddr cls = objc_class_by_name(env, "BenchObject");
  GuestAddr guest_sel = objc_intern_selector(env, "guestPing");
  rt.record(cls)->methods[guest_sel] = MethodEntry{kGuestMethod, 0};
  GuestAddr host_sel = objc_intern_selector(env, "hostPing");
  GuestAddr obj = objc_alloc_instance(env, cls);

  GuestAddr msgsend = kTrampolineBase + 8 * dyld_register_host_trampoline(env, "_objc_msgSend",
                                                                            objc_msgsend_functions()[0].function);
  GuestAddr bare = kTrampolineBase + 8 * dyld_register_host_trampoline(env, "bare", host_fn<&bare_call>);

  // Interleaved rounds, the fastest of each kind: the machines are shared and noisy.
  const uint32_t calls = bench_count<uint32_t>(500'000);
  double t_bare = 1e9, t_guest = 1e9, t_host = 1e9;
  for (int round = 0; round < 7; round++) {
    t_bare = std::min(t_bare, run_loop(env, bare, obj, host_sel, calls));
    t_guest = std::min(t_guest, run_loop(env, msgsend, obj, guest_sel, calls));
    t_host = std::min(t_host, run_loop(env, msgsend, obj, host_sel, calls));
  }
  report("objc.svc_round_trip_ns", t_bare * 1e9, "ns");
  report("objc.dispatcher_guest_hit_ns", t_guest * 1e9, "ns");
  report("objc.dispatcher_host_hit_ns", t_host * 1e9, "ns");
  report("objc.msgsend_guest_hit_host_side_ns", (t_guest - t_bare) * 1e9, "ns");
  report("objc.msgsend_host_hit_host_side_ns", (t_host - t_bare) * 1e9, "ns");
  report("objc.msgsend_guest_hit_vs_svc", t_guest / t_bare, "x");
  report("objc.msgsend_host_hit_vs_svc", t_host / t_bare, "x");
}

}  // namespace
}  // namespace vh

int main() { vh::bench_dispatch(); }
