// Dispatch time values turned into deadlines and added to, for every kind of bit pattern, and a
// guest sleep longer than the host clock can count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/core/sched_wait.h"
#include "runtime/foundation/runloop.h"
#include "runtime/libc/dispatch.h"
#include "threads/thread_env.h"

namespace vh::test {
namespace {

constexpr uint64_t kForever = ~0ull;

TEST(DispatchTime, DeadlinesOfEveryKindOfValue) {
  const double now = 5.0, wall = 1.7e18;  // run-loop seconds; wall-clock nanoseconds
  EXPECT_FALSE(libdispatch_time_to_deadline(kForever, now, wall));
  EXPECT_EQ(libdispatch_time_to_deadline(0, now, wall), now);
  EXPECT_EQ(libdispatch_time_to_deadline(2500000000ull, now, wall), 2.5);
  // A wall-clock value one second after the wall clock's now is one second after now.
  EXPECT_DOUBLE_EQ(*libdispatch_time_to_deadline(0 - uint64_t(1.7e18 + 1e9), now, wall), now + 1);
  // The most negative wall-clock value and the largest monotonic one stay finite.
  for (uint64_t v : {uint64_t(1) << 63, (uint64_t(1) << 63) + 1, (uint64_t(1) << 63) - 1, kForever - 1}) {
    auto d = libdispatch_time_to_deadline(v, now, wall);
    ASSERT_TRUE(d) << v;
    EXPECT_TRUE(std::isfinite(*d)) << v;
  }
}

TEST(DispatchTime, AddingKeepsForeverWallAndMonotonicApart) {
  struct Case {
    uint64_t when;
    int64_t delta;
    uint64_t want;
  } cases[] = {
      {kForever, 5, kForever},
      {kForever, std::numeric_limits<int64_t>::min(), kForever},
      {0, 5, 105},                      // now (100 ns) + delta
      {1, -1000, 1},                    // below 1: 1, never "now" or a wall-clock value
      {0, std::numeric_limits<int64_t>::min(), 1},
      {0x7FFFFFFFFFFFFFF0ull, 0x100, kForever},  // past the monotonic range: never, not at once
      {0, std::numeric_limits<int64_t>::max(), kForever},
      {0 - 2000000000ull, 1000000000, 0 - 3000000000ull},  // a wall-clock value: later is more negative
      {uint64_t(1) << 63, 1, kForever},                     // past the wall-clock range
      {0 - 2000000000ull, -3000000000, 0 - uint64_t(2)},    // before the epoch: the earliest wall time
  };
  for (const Case& c : cases) EXPECT_EQ(libdispatch_time_add(c.when, c.delta, 100), c.want) << c.when << " " << c.delta;
}

// A secondary thread that asks for a sleep of about 2000 years (NSThread's distant future).
void sleep_for_ever(Environment& env) { thread_sleep_for(env, 63000000000ull, 0); }

TEST(ThreadSleep, ASleepBeyondTheClockLastsForGoodWithoutStopping) {
  ThreadEnv env;
  GuestAddr entry = env.host("sleep_for_ever", &sleep_for_ever);
  uint32_t id = sched_spawn_thread(*env, entry, {});
  EXPECT_TRUE(sched_run_threads(*env));
  const GuestThread* t = sched_find_thread(*env, id);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->finished);
  ASSERT_TRUE(t->wake_up);
  EXPECT_EQ(*t->wake_up, SchedClock::time_point::max());
  EXPECT_FALSE(sched_run_threads(*env));  // it sleeps on; the caller goes on
  EXPECT_EQ(sched_next_wakeup(*env), SchedClock::time_point::max());
}

}  // namespace
}  // namespace vh::test
