// Blocking waits. A host function that must wait for another guest thread (a held lock, an
// unsignalled condition, a semaphore at 0) calls sched_block_until with a text naming what it
// waits on and the condition that ends the wait:
//
//   - true: the condition holds (at once, or after the main thread ran the other threads until
//     it did); the caller takes the lock, decrements the count, returns its result.
//   - false: the caller is on a secondary thread, whose PC now points at the call's SVC again and
//     whose turn ends; the caller returns at once without writing a result, and the whole host
//     call runs again from its start when the thread next runs (1 ms later at the earliest).
//
// Because the call runs again, every waiting function must be correct when re-run: it keeps its
// first run's start instant (and so its deadline) in the WaitRecord of sched_wait_record, which
// the re-run finds again.
//
// A main-thread wait that no other thread can end stops with "deadlock: the main thread waits on
// <what> and no other thread can run"; a wait inside a nested guest call on a secondary thread
// stops with "cannot block on <what> from a nested guest call on a secondary thread".
//
// A wait with a deadline (seconds on the monotonic clock of env_monotonic_seconds) goes on until
// its deadline even when no other thread can run: the main thread then sleeps toward it in steps
// of at most 1 ms. The condition itself decides what reaching the deadline means (a timed
// condition wait still needs its mutex); a main-thread wait whose deadline has passed and whose
// condition still fails with no other thread left stops with the deadlock text.
#pragma once
#include <chrono>
#include <optional>
#include <string_view>

#include "runtime/core/thread.h"

namespace vh {

// The record of the calling host call: the one its earlier run left when this is a re-run of a
// call that yielded, else a fresh one that begins now.
WaitRecord& sched_wait_record(Environment& env);

using WaitCondition = bool (*)(Environment& env, const void* context);
bool sched_block_until(Environment& env, std::string_view what, WaitCondition condition, const void* context,
                       std::optional<double> deadline = std::nullopt);

// The same with any callable bool(Environment&) as the condition (no allocation).
template <class F>
bool sched_block_until(Environment& env, std::string_view what, const F& condition,
                       std::optional<double> deadline = std::nullopt) {
  return sched_block_until(
      env, what, [](Environment& e, const void* c) { return (*static_cast<const F*>(c))(e); }, &condition,
      deadline);
}

// The host instant of a deadline in monotonic seconds, saturating at the clock's ends (a deadline
// years ahead, or an infinite one, is the latest instant the clock can hold).
SchedClock::time_point sched_time_point(const Environment& env, double seconds);

// The guest sleeps: a secondary thread's turn ends until the sleep is over; the main thread (or a
// nested call) runs the other threads and sleeps on the host meanwhile, running the core's
// audio pump hook on each step. A wake-up beyond the host clock's range saturates: the thread
// sleeps for good.
void thread_sleep_for(Environment& env, uint64_t seconds, uint32_t nanoseconds);

}  // namespace vh
