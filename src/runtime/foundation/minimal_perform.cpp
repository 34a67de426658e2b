/*
 * Keeps the list of delayed sends: scheduling stamps a request with a due time and a sequence
 * number, and cancelling takes requests out again. While an entry is queued it holds one reference
 * to its target and one to its argument, so whatever removes an entry has to give both back.
 */
#include "runtime/foundation/minimal_perform.h"

#include <algorithm>
#include <chrono>

#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"

namespace vh {

PerformQueue& ns_perform_queue(Environment& env) { return objc_runtime(env).performs.get(); }

namespace {

// The steady clock does not jump when the wall time is set, so due times stay comparable.
double monotonic_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

uint64_t ns_schedule_perform_on_thread(Environment& env, uint32_t thread, GuestAddr target, GuestAddr sel,
                                       GuestAddr arg, double delay) {
  objc_retain(env, target);
  objc_retain(env, arg);
  PerformQueue& q = ns_perform_queue(env);
  uint64_t seq = q.next_sequence++;
  // A negative delay counts as zero: at clock 50.0, a delay of -2 is due at 50.0 and one of 1.5 at
  // 51.5.
  q.queued.push_back({monotonic_now() + std::max(delay, 0.0), seq, target, sel, arg, thread});
  return seq;
}

void ns_schedule_perform_after_delay(Environment& env, GuestAddr target, GuestAddr sel, GuestAddr arg, double delay) {
  // Secondary threads are not told apart here yet: the scheduler's thread records carry no
  // thread identity the runtime can read, so every request belongs to the main thread.
  ns_schedule_perform_on_thread(env, 0, target, sel, arg, delay);
}

void ns_schedule_perform_on_main_thread(Environment& env, GuestAddr target, GuestAddr sel, GuestAddr arg,
                                        double delay) {
  ns_schedule_perform_on_thread(env, 0, target, sel, arg, delay);
}

void ns_cancel_delayed_performs(Environment& env, GuestAddr target,
                                std::optional<std::pair<GuestAddr, GuestAddr>> selector_and_argument) {
  std::vector<DelayedPerform>& queued = ns_perform_queue(env).queued;
  // Matches are copied out and erased before anything is released, because a release can run a
  // dealloc that schedules or cancels again and so changes the queue under a running loop.
  std::vector<DelayedPerform> removed;
  auto matches = [&](const DelayedPerform& p) {
    if (p.target != target) return false;
    return !selector_and_argument ||
           (p.selector == selector_and_argument->first && p.argument == selector_and_argument->second);
  };
  std::copy_if(queued.begin(), queued.end(), std::back_inserter(removed), matches);
  queued.erase(std::remove_if(queued.begin(), queued.end(), matches), queued.end());
  for (const DelayedPerform& p : removed) {
    objc_release(env, p.target);
    objc_release(env, p.argument);
  }
}

}  // namespace vh
