// The scheduler over real guest code: turns, thread ends, stack slots, per-thread values and the
// exclusive monitor at thread changes.
#include <gtest/gtest.h>

#include "runtime/gles/state.h"
#include "runtime/libc/state.h"
#include "runtime/libc/thread_cells.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/thread_state.h"
#include "threads/thread_env.h"

namespace vh::test {
namespace {

constexpr uint32_t kBxLr = 0xE12FFF1E;

// r0 = counter address, r1 = count: count atomic increments (LDREX/STREX), then returns 7.
constexpr std::initializer_list<uint32_t> kAtomicIncrement = {
    0xE1902F9F,  // ldrex r2, [r0]
    0xE2822001,  // add r2, r2, #1
    0xE1803F92,  // strex r3, r2, [r0]
    0xE3530000,  // cmp r3, #0
    0x1AFFFFFA,  // bne (ldrex)
    0xE2511001,  // subs r1, r1, #1
    0x1AFFFFF8,  // bne (ldrex)
    0xE3A00007,  // mov r0, #7
    kBxLr,
};

TEST(Sched, ThreadsCountIntoSharedMemoryAcrossManyTurns) {
  ThreadEnv env;
  env->sched.turn_length = std::chrono::microseconds(kSchedSliceMicros);
  GuestAddr entry = env.code(kCode, kAtomicIncrement);
  const uint32_t n = 3'000'000;
  for (int k = 0; k < 3; k++) {
    const uint32_t args[2] = {kData, n};
    EXPECT_EQ(sched_spawn_thread(*env, entry, args), uint32_t(k + 1));
  }
  env.run_until_done();
  EXPECT_EQ(env->mem().read_u32(kData), 3 * n);
  ASSERT_EQ(env->threads.size(), 3u);  // joinable records stay for a join
  for (const GuestThread& t : env->threads) {
    EXPECT_TRUE(t.finished);
    EXPECT_EQ(t.result, 7u);
  }
  EXPECT_GT(env->sched.thread_time, 0.0);
  EXPECT_FALSE(env->current_thread);
}

TEST(Sched, MainThreadRunsInSlicesWhileThreadsExist) {
  ThreadEnv env;
  // main: spin until the word at r0 is not 0. thread: store 1 there after a long loop.
  GuestAddr spin = env.code(kCode, {0xE5901000, 0xE3510000, 0x0AFFFFFC, kBxLr});
  GuestAddr setter = env.code(kCode + 0x100, {0xE3A02001, 0xE2511001, 0x1AFFFFFD, 0xE5802000, kBxLr});
  const uint32_t args[2] = {kData, 20'000'000};
  sched_spawn_thread(*env, setter, args);
  CpuContext before = env->cpu->save_context();
  env_call_guest(*env, spin, {kData});
  EXPECT_EQ(env->mem().read_u32(kData), 1u);
  CpuContext after = env->cpu->save_context();
  EXPECT_EQ(after.sp, before.sp);
  EXPECT_EQ(after.pc, before.pc);
}

TEST(Sched, FirstThreadLayoutAndThumbEntry) {
  ThreadEnv env;
  const uint32_t args[3] = {11, 22, 33};
  sched_spawn_thread(*env, 0x5001, args);
  sched_spawn_thread(*env, 0x5000, {});
  const GuestThread& a = env->threads[0];
  EXPECT_EQ(a.stack_base, 0x30000000u);
  EXPECT_EQ(a.stack_size, 0x80000u);
  EXPECT_EQ(a.context.sp, 0x3007FFC0u);
  EXPECT_EQ(a.context.pc, 0x5000u);
  EXPECT_TRUE(a.context.cpsr & 0x20);
  EXPECT_EQ(a.context.r[0], 11u);
  EXPECT_EQ(a.context.r[2], 33u);
  EXPECT_EQ(a.context.r[3], 0u);
  EXPECT_EQ(a.context.lr, env->sched.thread_exit_addr);
  EXPECT_EQ(env->linker.trampolines.back().name, "<thread exit>");
  const GuestThread& b = env->threads[1];
  EXPECT_EQ(b.stack_base, 0x30080000u);
  EXPECT_FALSE(b.context.cpsr & 0x20);
}

TEST(Sched, StackSlotsAreReusedLastInFirstOutAndRunOut) {
  ThreadEnv env;
  GuestAddr ret = env.code(kCode, {kBxLr});
  sched_spawn_thread(*env, ret, {});
  sched_spawn_thread(*env, ret, {});
  env.run_until_done();
  // Both finished: slots 0x30000000 then 0x30080000 went back; the last one back comes first.
  EXPECT_EQ(sched_find_thread(*env, sched_spawn_thread(*env, ret, {}))->stack_base, 0x30080000u);
  EXPECT_EQ(sched_find_thread(*env, sched_spawn_thread(*env, ret, {}))->stack_base, 0x30000000u);
  EXPECT_EQ(sched_find_thread(*env, sched_spawn_thread(*env, ret, {}))->stack_base, 0x30100000u);
  // A given stack takes no slot.
  sched_spawn_thread(*env, ret, {}, 0, GivenStack{0x21000000, 0x1000});
  EXPECT_TRUE(env->threads.back().given_stack);
  EXPECT_EQ(env->threads.back().context.sp, 0x21000FC0u);
  for (int k = 3; k < 510; k++) sched_spawn_thread(*env, ret, {});
  EXPECT_EQ(env->sched.last_stack_top, 0x3FF00000u);
  std::string text = panic_text([&] { sched_spawn_thread(*env, ret, {}); });
  EXPECT_NE(text.find("guest crash: out of guest thread stacks\n"), std::string::npos) << text;
}

TEST(Sched, DetachedRecordsGoAndThreadsMadeInACycleWaitForTheNext) {
  ThreadEnv env;
  GuestAddr ret = env.code(kCode, {kBxLr});
  sched_spawn_thread(*env, ret, {});
  env->threads[0].detached = true;
  EXPECT_TRUE(sched_run_threads(*env));
  EXPECT_TRUE(env->threads.empty());
  EXPECT_EQ(env->sched.free_stacks.size(), 1u);
  EXPECT_FALSE(sched_run_threads(*env));
}

// Host function of a test thread: spawns a thread in the middle of a cycle.
void spawn_from_thread(Environment& env) { sched_spawn_thread(env, env.cpu->get_reg(0), {}); }

TEST(Sched, ThreadCreatedDuringACycleRunsInTheNext) {
  ThreadEnv env;
  GuestAddr ret = env.code(kCode, {kBxLr});
  GuestAddr spawner = env.host("spawn", &spawn_from_thread);
  const uint32_t args[1] = {ret};
  sched_spawn_thread(*env, spawner, args);
  sched_run_threads(*env);
  ASSERT_EQ(env->threads.size(), 2u);
  EXPECT_TRUE(env->threads[0].finished);
  EXPECT_FALSE(env->threads[1].finished);
  sched_run_threads(*env);
  EXPECT_TRUE(env->threads[1].finished);
}

TEST(Sched, WakeUpsAndSuspendedThreads) {
  ThreadEnv env;
  GuestAddr ret = env.code(kCode, {kBxLr});
  EXPECT_FALSE(sched_next_wakeup(*env));
  sched_spawn_thread(*env, ret, {});
  sched_spawn_thread(*env, ret, {});
  auto later = SchedClock::now() + std::chrono::seconds(10);  // far enough that no stall reaches it
  env->threads[0].wake_up = later;
  env->threads[1].suspend_count = 1;
  EXPECT_EQ(sched_next_wakeup(*env), later);
  EXPECT_FALSE(sched_run_threads(*env));
  env->threads[0].wake_up.reset();
  EXPECT_TRUE(sched_run_threads(*env));
  EXPECT_TRUE(env->threads[0].finished);
  EXPECT_FALSE(env->threads[1].finished);
  EXPECT_FALSE(sched_next_wakeup(*env));  // only finished and suspended threads
}

TEST(Sched, PerThreadValuesAreSwappedBothWays) {
  ThreadEnv env;
  LibcState& libc = env_state<LibcState>(*env);
  libc.errno_cell = mem_static_alloc(*env, 4);
  env->mem().write_u32(libc.errno_cell, 9);
  env_state<GlState>(*env).current_context = 0x21000000;
  objc_runtime(*env).pools.levels.resize(3);
  // thread: errno = 5, then return.
  GuestAddr set_errno = env.code(kCode, {0xE3A01005, 0xE5801000, kBxLr});
  const uint32_t args[1] = {libc.errno_cell};
  sched_spawn_thread(*env, set_errno, args);
  EXPECT_EQ(env->threads[0].cells.get<ObjcThreadState>().pools.levels.size(), 1u);  // a new thread's one empty pool
  env.run_until_done();
  EXPECT_EQ(env->mem().read_u32(libc.errno_cell), 9u);
  EXPECT_EQ(env_state<GlState>(*env).current_context, 0x21000000u);
  EXPECT_EQ(objc_runtime(*env).pools.levels.size(), 3u);
  const ThreadCells& cells = env->threads[0].cells;
  ASSERT_NE(cells.find<LibcThreadCells>(), nullptr);
  EXPECT_EQ(cells.find<LibcThreadCells>()->errno_value, 5u);
  ASSERT_NE(cells.find<GlThreadCells>(), nullptr);
  EXPECT_EQ(cells.find<GlThreadCells>()->context, 0u);
  EXPECT_EQ(env->threads[0].cells.get<ObjcThreadState>().pools.levels.size(), 1u);
}

GuestAddr handle_of(Environment&, uint32_t id) { return 0x21000000 + id; }

TEST(Sched, PthreadSelfCellFollowsTheRunningThread) {
  ThreadEnv env;
  env->sched.pthread_self_cell = kData + 0x100;
  env->sched.pthread_handle = &handle_of;
  env->mem().write_u32(kData + 0x100, 0x21000000);
  // thread: store the cell's contents at r1, return.
  GuestAddr read_self = env.code(kCode, {0xE5902000, 0xE5812000, kBxLr});
  const uint32_t args[2] = {kData + 0x100, kData};
  sched_spawn_thread(*env, read_self, args);
  env.run_until_done();
  EXPECT_EQ(env->mem().read_u32(kData), 0x21000001u);
  EXPECT_EQ(env->mem().read_u32(kData + 0x100), 0x21000000u);
}

uint32_t* g_yields = nullptr;
void yield_fn(Environment& env) {
  ++*g_yields;
  env.sched.yield_requested = true;
}

TEST(Sched, StrexAfterAThreadChangeFails) {
  ThreadEnv env;
  uint32_t yields = 0;
  g_yields = &yields;
  GuestAddr yield = env.host("yield", &yield_fn);
  // LDREX, a host call that ends the turn, STREX: the pair was cut by a thread change.
  GuestAddr cut = env.code(kCode, {
                                      0xE92D4010,  // push {r4, lr}
                                      0xE1902F9F,  // ldrex r2, [r0]
                                      0xE1A04000,  // mov r4, r0
                                      0xE12FFF31,  // blx r1
                                      0xE1843F92,  // strex r3, r2, [r4]
                                      0xE1A00003,  // mov r0, r3
                                      0xE8BD8010,  // pop {r4, pc}
                                  });
  const uint32_t args[2] = {kData, yield};
  sched_spawn_thread(*env, cut, args);
  env.run_until_done();
  EXPECT_EQ(yields, 1u);
  EXPECT_EQ(env->threads[0].result, 1u);  // the STREX failed
}

TEST(Cpu, ClearExclusiveMonitorMakesStrexFail) {
  ThreadEnv env;
  Cpu& cpu = *env->cpu;
  // ldrex r2, [r0]; svc #1 | strex r3, r2, [r0]; svc #1 -- with and without a CLREX between.
  env.code(kCode, {0xE1902F9F, 0xEF000001});
  env.code(kCode + 0x10, {0xE1803F92, 0xEF000001});
  GuestAddr clrex = env.code(kCode + 0x20, {0xF57FF01F, 0xEF000000 | kClrexStopSvc});
  for (bool clear : {false, true}) {
    cpu.set_reg(0, kData);
    cpu.set_pc(kCode);
    ASSERT_TRUE(std::holds_alternative<CpuSvc>(cpu.run_unbounded()));
    CpuContext c = cpu.save_context();
    if (clear) cpu.clear_exclusive_monitor(clrex);
    cpu.restore_context(c);
    cpu.set_pc(kCode + 0x10);
    ASSERT_TRUE(std::holds_alternative<CpuSvc>(cpu.run_unbounded()));
    EXPECT_EQ(cpu.get_reg(3), clear ? 1u : 0u) << "clear " << clear;
  }
}

// The engine may end a timed run inside a STREX after its store: the run must not leave it to be
// run again (it would fail, and the guest would count the same increment twice).
TEST(Cpu, ShortTimedRunsNeverRepeatAnExclusiveStore) {
  ThreadEnv env;
  Cpu& cpu = *env->cpu;
  std::vector<uint32_t> words(kAtomicIncrement);
  words[7] = 0xEF000001;  // svc #1 at the end
  for (size_t k = 0; k < words.size(); k++) env->mem().write_u32(kCode + 4 * GuestAddr(k), words[k]);
  cpu.mark_executable(kCode, 64);
  const uint32_t n = 10'000'000;
  cpu.set_reg(0, kData);
  cpu.set_reg(1, n);
  cpu.set_pc(kCode);
  int slices = 0;
  while (std::holds_alternative<CpuSliceExpired>(cpu.run(200))) slices++;
  EXPECT_GT(slices, 10);
  EXPECT_EQ(env->mem().read_u32(kData), n);
}

TEST(Sched, ReturningThroughTheHostReturnTrampolineIsFatal) {
  ThreadEnv env;
  GuestAddr bad = env.code(kCode, {0xE3A0E40F, kBxLr});  // mov lr, #0x0F000000; bx lr
  sched_spawn_thread(*env, bad, {});
  std::string text = panic_text([&] { sched_run_threads(*env); });
  EXPECT_NE(text.find("guest crash: thread returned through the host return trampoline"), std::string::npos) << text;
}

// A host function on a secondary thread cannot start a cycle of its own.
bool g_nested_cycle = true;
void nested_cycle(Environment& env) { g_nested_cycle = sched_run_threads(env); }

TEST(Sched, NoCycleFromASecondaryThread) {
  ThreadEnv env;
  GuestAddr fn = env.host("nested", &nested_cycle);
  sched_spawn_thread(*env, fn, {});
  sched_spawn_thread(*env, env.code(kCode, {kBxLr}), {});
  sched_run_threads(*env);
  EXPECT_FALSE(g_nested_cycle);
}

}  // namespace
}  // namespace vh::test
