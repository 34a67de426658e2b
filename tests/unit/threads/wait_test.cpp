// Blocking waits: the repeated call on a secondary thread, the main thread running the others,
// the deadlock and nested-call stops, and the first-run record of a repeated call.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/libc_env.h"
#include "threads/thread_env.h"

namespace vh::test {
namespace {

constexpr uint32_t kBxLr = 0xE12FFF1E;

// The waiting host call of these tests: waits until the word at r0 is not 0, then returns 1.
// Each run notes the first-run instant its record gives.
std::vector<SchedClock::time_point>* g_began = nullptr;
void wait_flag(Environment& env) {
  GuestAddr flag = env.cpu->get_reg(0);
  WaitRecord& rec = sched_wait_record(env);
  if (g_began) g_began->push_back(rec.began);
  if (!sched_block_until(env, "a test flag", [flag](Environment& e) { return e.mem().read_u32(flag) != 0; })) return;
  env.cpu->set_reg(0, 1);
}

// Calls the guest function at r1 with r0 from inside a host function.
void call_back(Environment& env) {
  env_call_guest(env, env.cpu->get_reg(1), {env.cpu->get_reg(0)});
}

struct WaitEnv : ThreadEnv {
  GuestAddr wait = host("wait_flag", &wait_flag);
  GuestAddr nested = host("call_back", &call_back);
  // Stores 1 at r0 after r1 loop iterations.
  GuestAddr setter = code(kCode, {0xE3A02001, 0xE2511001, 0x1AFFFFFD, 0xE5802000, kBxLr});
};

TEST(Wait, SecondaryThreadRepeatsItsCallUntilTheConditionHolds) {
  WaitEnv env;
  std::vector<SchedClock::time_point> began;
  g_began = &began;
  const uint32_t args[1] = {kData};
  sched_spawn_thread(*env, env.wait, args);
  const auto before = SchedClock::now();
  EXPECT_TRUE(sched_run_threads(*env));
  const GuestThread& t = env->threads[0];
  EXPECT_FALSE(t.finished);
  EXPECT_EQ(t.context.pc, env.wait);  // at the SVC again
  ASSERT_TRUE(t.wake_up);
  EXPECT_GT(*t.wake_up, before);  // retried a little later
  // Skipped until its wake-up, which is moved far off here so that no stall of a loaded machine
  // passes it, and run again once it has passed.
  env->threads[0].wake_up = SchedClock::now() + std::chrono::seconds(10);
  EXPECT_FALSE(sched_run_threads(*env));
  env->threads[0].wake_up = SchedClock::now();
  EXPECT_TRUE(sched_run_threads(*env));
  EXPECT_FALSE(env->threads[0].finished);
  env->mem().write_u32(kData, 1);
  env.run_until_done();
  EXPECT_TRUE(env->threads[0].finished);
  EXPECT_EQ(env->threads[0].result, 1u);
  ASSERT_EQ(began.size(), 3u);
  EXPECT_EQ(began[1], began[0]);  // the re-runs keep the first run's instant
  EXPECT_EQ(began[2], began[0]);
  // A new call at the same place after the wait ended starts afresh.
  began.clear();
  env->mem().write_u32(kData, 0);
  sched_spawn_thread(*env, env.wait, args);
  sched_run_threads(*env);
  ASSERT_EQ(began.size(), 1u);
  g_began = nullptr;
}

TEST(Wait, MainThreadRunsTheOthersUntilTheConditionHolds) {
  WaitEnv env;
  const uint32_t args[2] = {kData, 5'000'000};
  sched_spawn_thread(*env, env.setter, args);
  EXPECT_EQ(env_call_guest(*env, env.wait, {kData}) & 0xFFFFFFFF, 1u);
  EXPECT_TRUE(env->threads[0].finished);
}

TEST(Wait, MainThreadWaitsWhileTheOtherThreadWaitsForIt) {
  WaitEnv env;
  // The thread waits on flag B and then sets flag A; main sets B only after a while, from the
  // thread's point of view: its wait must be repeated until then.
  const uint32_t args[1] = {kData + 4};
  sched_spawn_thread(*env, env.wait, args);
  sched_run_threads(*env);
  env->mem().write_u32(kData + 4, 1);
  EXPECT_EQ(env_call_guest(*env, env.wait, {kData + 4}) & 0xFFFFFFFF, 1u);
}

TEST(Wait, MainThreadDeadlockStops) {
  WaitEnv env;
  std::string text = panic_text([&] { env_call_guest(*env, env.wait, {kData}); });
  EXPECT_NE(text.find("guest crash: deadlock: the main thread waits on a test flag and no other thread can run\n"),
            std::string::npos)
      << text;
  // The same once every thread has finished.
  GuestAddr ret = env.code(kCode + 0x100, {kBxLr});
  sched_spawn_thread(*env, ret, {});
  text = panic_text([&] { env_call_guest(*env, env.wait, {kData}); });
  EXPECT_NE(text.find("deadlock: the main thread waits on a test flag"), std::string::npos) << text;
}

TEST(Wait, SuspendedThreadIsNoDeadlock) {
  WaitEnv env;
  const uint32_t args[2] = {kData, 1000};
  sched_spawn_thread(*env, env.setter, args);
  env->threads[0].suspend_count = 1;
  // Resume the thread from inside the wait's loop after a few rounds: the wait must go on
  // sleeping and cycling meanwhile instead of reporting a deadlock.
  struct Resume {
    static void fn(Environment& e, bool) {
      static int rounds = 0;
      if (++rounds == 5) e.threads[0].suspend_count = 0;
    }
  };
  env->sched.operation_queues_pump = &Resume::fn;
  EXPECT_EQ(env_call_guest(*env, env.wait, {kData}) & 0xFFFFFFFF, 1u);
}

TEST(Wait, NestedGuestCallOnASecondaryThreadCannotBlock) {
  WaitEnv env;
  const uint32_t args[2] = {kData, env.wait};
  sched_spawn_thread(*env, env.nested, args);
  std::string text = panic_text([&] { sched_run_threads(*env); });
  EXPECT_NE(text.find("guest crash: cannot block on a test flag from a nested guest call on a secondary thread"),
            std::string::npos)
      << text;
}

// Waits 50 ms from its first run; r0 = 1 selects a condition that only the flag at kData ends,
// so reaching the deadline does not end the wait by itself.
void wait_with_deadline(Environment& env) {
  bool flag_only = env.cpu->get_reg(0) == 1;
  double deadline = env_monotonic_seconds(env) + 0.05;
  auto over = [&](Environment& e) {
    return e.mem().read_u32(kData) != 0 || (!flag_only && env_monotonic_seconds(e) >= deadline);
  };
  if (!sched_block_until(env, "a timed test flag", over, deadline)) return;
  env.cpu->set_reg(0, 2);
}

TEST(Wait, MainThreadAloneWaitsUntilItsDeadline) {
  ThreadEnv env;
  GuestAddr fn = env.host("wait_with_deadline", &wait_with_deadline);
  auto t0 = SchedClock::now();
  EXPECT_EQ(env_call_guest(*env, fn, {0}) & 0xFFFFFFFF, 2u);
  double waited = std::chrono::duration<double>(SchedClock::now() - t0).count();
  EXPECT_GE(waited, 0.05);
  EXPECT_LT(waited, 5.0);  // ended at its deadline, not at the deadlock's
  // Past its deadline a wait that still cannot end is a deadlock like any other.
  std::string text = panic_text([&] { env_call_guest(*env, fn, {1}); });
  EXPECT_NE(text.find("deadlock: the main thread waits on a timed test flag and no other thread can run"),
            std::string::npos)
      << text;
}

// The deadline passes while the condition is looked at: every look that starts within 5 ms of
// the deadline ends after it, as a look or a pause of the host thread may on a loaded machine.
void wait_with_a_slow_look(Environment& env) {
  const double deadline = env_monotonic_seconds(env) + 0.02;
  auto over = [&](Environment& e) {
    const double now = env_monotonic_seconds(e);
    if (now >= deadline) return true;
    if (deadline - now < 0.005) std::this_thread::sleep_for(std::chrono::duration<double>(deadline - now + 0.001));
    return false;
  };
  if (!sched_block_until(env, "a slowly seen deadline", over, deadline)) return;
  env.cpu->set_reg(0, 2);
}

TEST(Wait, DeadlineThatPassesDuringALookEndsTheWait) {
  ThreadEnv env;
  GuestAddr fn = env.host("wait_with_a_slow_look", &wait_with_a_slow_look);
  EXPECT_EQ(env_call_guest(*env, fn, {0}) & 0xFFFFFFFF, 2u);
}

TEST(Wait, DeadlinesSaturateAtTheClockEnds) {
  ThreadEnv env;
  EXPECT_EQ(sched_time_point(*env, 1e300), SchedClock::time_point::max());
  EXPECT_EQ(sched_time_point(*env, 4e9 * 365 * 86400), SchedClock::time_point::max());
  EXPECT_EQ(sched_time_point(*env, std::numeric_limits<double>::infinity()), SchedClock::time_point::max());
  EXPECT_EQ(sched_time_point(*env, std::nan("")), SchedClock::time_point::max());
  EXPECT_LE(sched_time_point(*env, -1e300), env->start_instant);
  EXPECT_EQ(sched_time_point(*env, 2.5), env->start_instant + std::chrono::milliseconds(2500));
  // A deadline some years ahead is an ordinary instant.
  EXPECT_EQ(sched_time_point(*env, 1e8), env->start_instant + std::chrono::seconds(100000000));
}

// A typed waiting function answers nothing when its call will run again: r0 keeps its argument.
std::optional<uint32_t> maybe_result(Environment&, uint32_t x) {
  if (x == 1) return std::nullopt;
  return x + 1;
}

TEST(Wait, AnEmptyResultLeavesTheArgumentsForTheRepeatedCall) {
  ThreadEnv env;
  GuestAddr fn = env.host("maybe", host_fn<&maybe_result>);
  EXPECT_EQ(env_call_guest(*env, fn, {1, 9}), 1u | uint64_t(9) << 32);
  EXPECT_EQ(env_call_guest(*env, fn, {5, 9}) & 0xFFFFFFFF, 6u);
}

}  // namespace
}  // namespace vh::test
