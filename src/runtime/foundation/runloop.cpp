/*
 * Runs guest run loops: NSTimer, NSRunLoop and the queued performs behind the performSelector
 * family. Timers and performs of all threads sit in two lists in the shared RunLoopState, each
 * record tagged with its thread, and a fire-due step sends what has come due for one thread. The
 * main thread loops here on the host, and its pass also drives dispatch timers, operation queues,
 * CF sources and the other guest threads. A secondary thread instead makes one attempt, blocks in
 * the scheduler and has its guest call repeated. Times are seconds on a monotonic clock and are
 * converted only where guest dates come in or go out.
 */
#include "runtime/foundation/runloop.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/sched_wait.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/dispatch.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/stdio.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(NSTimerState, nstimer)
VH_HOST_STATE_ACCESSORS(NSRunLoopState, nsrunloop)

RunLoopState& ns_run_loop_state(Environment& env) { return env_state<RunLoopState>(env); }

namespace {

// Upper bound of one idle sleep, in seconds. The hooks of a main pass are polled, so a longer
// sleep would delay whatever they would have noticed.
constexpr double kIdleSleep = 0.004;
// Stands in for zero and negative intervals, so a repeating timer's date always moves forward.
constexpr double kShortestInterval = 0.0001;

// The one clock that timer dates, perform due times and deadlines are compared on; a change of the
// wall clock does not disturb them.
double now_run(Environment& env) { return env_monotonic_seconds(env); }

NSTimerState* timer_state(Environment& env, GuestAddr timer) {
  return objc_host_object_get_nstimer(objc_runtime(env), timer);
}

// Zero, negative and NaN durations fail the comparison and return at once.
void host_sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

uint32_t current_thread(Environment& env) { return sched_current_thread_id(env); }

// ---- timers ----

// The timer phase of a fire-due pass for thread t.
bool fire_timers(Environment& env, uint32_t t, double now) {
  // Due timers are collected first because callbacks may add or remove timers, which would
  // invalidate an iteration over the shared list. They fire in list order, not by date.
  std::vector<GuestAddr> due;
  for (GuestAddr timer : ns_run_loop_state(env).timers) {
    NSTimerState* s = timer_state(env, timer);
    if (s && s->valid && s->owner == t && s->fire_date <= now) due.push_back(timer);
  }
  for (GuestAddr timer : due) {
    // An earlier callback may have invalidated it or taken it off its run loop.
    NSTimerState* s = timer_state(env, timer);
    // The scheduled flag matters as well as validity: unscheduling leaves a timer valid but must
    // still stop this firing.
    if (!s || !s->valid || !s->scheduled) continue;
    // Copied before the send, since a callback that invalidates the timer clears these fields.
    GuestAddr target = s->target, sel = s->selector;
    bool repeats = s->repeats;
    double interval = s->interval;
    // Keeps the timer alive through its callback, which may invalidate it and so drop the list's
    // reference.
    objc_retain(env, timer);
    auto fired = [&] {
      double now2 = now_run(env);
      // Looked up again, because the callback may have changed or removed the state that s pointed
      // to.
      NSTimerState* after = timer_state(env, timer);
      if (after && after->valid) {
        if (repeats) {
          double step = std::max(interval, kShortestInterval);
          // Steps from the planned date, so callback time does not add up as drift. With interval
          // 1 and date 10.0, a callback ending at 10.3 gives 11.0; one ending at 13.5 is past
          // 11.0, so the next date is 14.5 and the missed firings are skipped.
          after->fire_date += step;
          if (now2 > after->fire_date) after->fire_date = now2 + step;
        } else {
          // Marking it invalid leads to the call below, which releases target and user info and
          // takes the timer off the list.
          after->valid = false;
        }
      }
      // Harmless after the callback's own invalidate: the references were zeroed and the scheduled
      // flag cleared then, so nothing is released twice.
      if (!after || !after->valid) ns_timer_invalidate(env, timer);
      objc_release(env, timer);
    };
    try {
      objc_send_message(env, target, sel, {timer});
    } catch (const GuestUnwindSignal&) {
      // The callback jumped or threw past the run loop: this firing is over all the same, so a
      // one-shot timer never fires again for the date it was abandoned at.
      fired();
      throw;
    }
    fired();
  }
  // True as soon as a timer was found due, even if an earlier callback stopped it before its turn.
  return !due.empty();
}

void schedule_timer(Environment& env, GuestAddr timer, uint32_t thread) {
  NSTimerState* s = timer_state(env, timer);
  // A timer sits in the list at most once and belongs to one thread; scheduling it again, even for
  // another thread, changes nothing.
  if (!s || !s->valid || s->scheduled) return;
  s->owner = thread;
  s->scheduled = true;
  // The list's own reference, given back by ns_timer_unschedule or ns_timer_invalidate.
  objc_retain(env, timer);
  ns_run_loop_state(env).timers.push_back(timer);
}

void trace_timer(Environment& env, double interval, GuestAddr sel, bool repeats) {
  if (!env_trace_enabled(env)) return;
  char buf[64];
  // Writes the shortest text that reads back as the same double, at most 24 characters, so the
  // buffer cannot run out.
  auto r = std::to_chars(buf, buf + sizeof buf, interval);
  std::string line = "[trace]   NSTimer interval=" + std::string(buf, r.ptr) + " selector=" +
                     objc_selector_name(env, sel) + " repeats=" + (repeats ? "true" : "false") + "\n";
  libc_write_host_stderr(line);
}

// Takes a reference to target and user info, which the returned state then owns. The caller has to
// attach the state to a timer object, whose invalidate or dealloc releases them.
NSTimerState fresh_timer(Environment& env, double fire_date, double interval, GuestAddr target, GuestAddr sel,
                         GuestAddr user_info, bool repeats) {
  objc_retain(env, target);
  objc_retain(env, user_info);
  NSTimerState s;
  s.fire_date = fire_date;
  // A zero, negative or NaN interval becomes 0.0001 s; an interval of 0.5 is kept.
  s.interval = interval > 0 ? interval : kShortestInterval;
  s.target = target;
  s.selector = sel;
  s.user_info = user_info;
  s.repeats = repeats;
  return s;
}

// The wait of a main-thread turn that did no work: toward the earliest wake-up, at most 4 ms.
double idle_wait(Environment& env, double deadline) {
  double now = now_run(env);
  std::optional<double> next = ns_run_loop_next_wakeup(env);
  double target;
  // With nothing scheduled the deadline alone counts, and a NaN deadline counts for nothing. At
  // time 5.000 with the next wake-up at 5.010 and an infinite deadline the wait is 10 ms, cut to
  // 4; a wake-up at 5.0015 gives 1.5 ms.
  if (!next) target = deadline;
  else if (std::isnan(deadline)) target = *next;
  else target = std::min(*next, deadline);
  double wait = target - now;
  if (!(wait > 0)) return 0;  // NaN included
  return std::min(wait, kIdleSleep);
}

// The main run loop's activities its CF observers hear of (CFRunLoopActivity's bits).
constexpr uint32_t kActivityEntry = 1, kActivityBeforeTimers = 2, kActivityBeforeSources = 4,
                   kActivityBeforeWaiting = 32, kActivityAfterWaiting = 64, kActivityExit = 128;
void notify_observers(Environment& env, uint32_t activity) {
  // Does nothing until an observer hook has been installed.
  if (auto notify = ns_run_loop_state(env).cf_run_loop_observers_notify) notify(env, activity);
}

// One turn of the main run loop: pass and frame tick inside a pool level.
bool main_turn(Environment& env) {
  // A pool level per turn frees the objects callbacks autoreleased, so they do not pile up while
  // the loop runs on.
  objc_autorelease_pool_push(env);
  bool worked = ns_run_loop_pass(env);
  if (auto tick = ns_run_loop_state(env).ui_frame_tick) tick(env);
  objc_autorelease_pool_pop(env);
  return worked;
}

}  // namespace

// Carries the distance from now over to the other clock: a date 30 s ahead, at run loop time 100,
// becomes 130. A past date gives a time before now.
double ns_run_loop_time_from_date_seconds(Environment& env, double reference_seconds) {
  return now_run(env) + (reference_seconds - ns_date_now_reference_seconds());
}

// The inverse conversion; the result is measured against the wall clock as it stands at the call.
double ns_run_loop_time_to_date_seconds(Environment& env, double run_loop_time) {
  return run_loop_time - now_run(env) + ns_date_now_reference_seconds();
}

// ---- the pass ----

bool ns_run_loop_fire_due(Environment& env, uint32_t thread) {
  // Read once, so timers and performs are judged by the same moment however long the callbacks
  // take.
  double now = now_run(env);
  bool fired = fire_timers(env, thread, now);
  // Performs queued by the performs sent below get higher numbers and wait for the next pass.
  // Without this bound, one that requeues itself with no delay could keep the loop going while the
  // clock reads the same.
  uint64_t cutoff = ns_run_loop_state(env).perform_sequence;
  bool ran = false;
  for (;;) {
    RunLoopState& s = ns_run_loop_state(env);
    // Searched from the start each round, since the message just sent may have queued, cancelled
    // or run other performs.
    auto it = std::find_if(s.performs.begin(), s.performs.end(), [&](const DelayedPerform& p) {
      return p.thread == thread && p.due <= now && p.sequence <= cutoff;
    });
    if (it == s.performs.end()) break;
    // Copied and removed before the send, so a nested run loop inside the callback cannot send it
    // again. The list's references pass to this copy and are released after the send.
    DelayedPerform p = *it;
    s.performs.erase(it);
    {
      // Keeps the request counted as unfinished while its message runs, although it has left the
      // queue; ns_perform_done checks this mark for waiting threads.
      auto running = s.running_performs.mark(p.sequence);
      objc_send_message(env, p.target, p.selector, {p.argument});
    }
    objc_release(env, p.target);
    objc_release(env, p.argument);
    ran = true;
  }
  return fired || ran;
}

bool ns_run_loop_pass(Environment& env) {
  // A secondary thread handles its own timers and performs and nothing else; the steps below
  // belong to the main thread.
  if (env.current_thread) return ns_run_loop_fire_due(env, current_thread(env));
  notify_observers(env, kActivityBeforeTimers);
  bool worked = ns_run_loop_fire_due(env, 0);
  // A separate statement, not joined by ||, so the deferred queue runs even when a timer has
  // already fired.
  if (libc_defer_run_queued(env)) worked = true;
  RunLoopState& s = ns_run_loop_state(env);
  libdispatch_fire_timers(env);
  if (env.sched.operation_queues_pump) env.sched.operation_queues_pump(env, true);
  if (s.ns_io_run_loop_step) s.ns_io_run_loop_step(env);
  notify_observers(env, kActivityBeforeSources);
  // The results are stored first and combined at the end; a short-circuit here would keep the
  // other threads from running whenever there was earlier work.
  bool c = s.cf_run_loop_sources_fire && s.cf_run_loop_sources_fire(env);
  if (s.cl_devices_tick) s.cl_devices_tick(env);
  bool t = sched_run_threads(env);
  // Comes after the threads have had their turn in this pass.
  env_free_pending_guest_frees(env);
  // Dispatch timers, operation queues, the I/O step and the device tick do not count as work, so a
  // turn in which only they were active may be followed by an idle sleep.
  return worked || c || t;
}

void ns_run_loop_run_until(Environment& env, double deadline) {
  // One attempt only: if the thread has to wait, the guest call itself is repeated later, so there
  // is no loop here.
  if (env.current_thread) {
    ns_background_run_loop_wait(env, deadline, false);
    return;
  }
  notify_observers(env, kActivityEntry);
  for (;;) {
    bool worked = main_turn(env);
    // Tested after the turn, so a deadline already past still gets one full turn. An infinite
    // deadline leaves the stop flag as the way out.
    if (now_run(env) >= deadline) break;
    RunLoopState& s = ns_run_loop_state(env);
    // The flag is cleared as it is obeyed, so one stop request ends one run and not the next one
    // too.
    if (s.stop) {
      s.stop = false;
      break;
    }
    // Work may have made more work ready, so the next turn follows without sleeping or telling
    // observers of a wait.
    if (worked) continue;
    notify_observers(env, kActivityBeforeWaiting);
    host_sleep(idle_wait(env, deadline));
    notify_observers(env, kActivityAfterWaiting);
  }
  notify_observers(env, kActivityExit);
}

// Only looks and sends nothing, so the scheduler can call it as the wake-up test of a blocked
// thread. Its conditions mirror those of the fire-due step.
bool ns_run_loop_has_due_work(Environment& env, uint32_t thread, double time) {
  RunLoopState& s = ns_run_loop_state(env);
  for (GuestAddr timer : s.timers) {
    NSTimerState* t = timer_state(env, timer);
    if (t && t->valid && t->owner == thread && t->fire_date <= time) return true;
  }
  return std::any_of(s.performs.begin(), s.performs.end(),
                     [&](const DelayedPerform& p) { return p.thread == thread && p.due <= time; });
}

// The earliest time the main thread has something to do, or none. Other threads' timers and
// performs are left out here; their wake-ups come through the scheduler's own figure.
std::optional<double> ns_run_loop_next_wakeup(Environment& env) {
  RunLoopState& s = ns_run_loop_state(env);
  std::optional<double> best;
  auto consider = [&](std::optional<double> t) {
    if (t && (!best || *t < *best)) best = t;
  };
  double now = now_run(env);
  for (GuestAddr timer : s.timers) {
    NSTimerState* t = timer_state(env, timer);
    if (t && t->valid && t->owner == 0) consider(t->fire_date);
  }
  for (const DelayedPerform& p : s.performs)
    if (p.thread == 0) consider(p.due);
  // Deferred calls are ready already, so the answer becomes at most now and the idle sleep is
  // skipped.
  if (libc_defer_pending(env)) consider(now);
  consider(libdispatch_next_wakeup(env));
  if (s.ui_display_links_next_deadline) consider(s.ui_display_links_next_deadline(env));
  if (s.glkit_next_display_deadline) consider(s.glkit_next_display_deadline(env));
  if (auto w = sched_next_wakeup(env)) {
    // The scheduler gives a clock time point; subtracting the start instant turns it into seconds,
    // and an overdue one is raised to now.
    double at = std::chrono::duration<double>(*w - env.start_instant).count();
    consider(std::max(at, now));
  }
  return best;
}

BackgroundWait ns_background_run_loop_wait(Environment& env, double deadline, bool stop_after_work) {
  const uint32_t t = current_thread(env);
  // The first attempt stores its deadline and repeats of the call use the stored one, whatever
  // they pass themselves. The entry goes when the wait ends, so the thread's next call starts
  // afresh.
  const double d = ns_run_loop_state(env).background_deadlines.try_emplace(t, deadline).first->second;
  objc_autorelease_pool_push(env);
  bool worked = ns_run_loop_fire_due(env, t);
  objc_autorelease_pool_pop(env);
  // With stop_after_work a single productive pass ends the wait; otherwise work is done repeatedly
  // until the deadline.
  if ((worked && stop_after_work) || d <= now_run(env)) {
    ns_run_loop_state(env).background_deadlines.erase(t);
    return worked ? BackgroundWait::DidWork : BackgroundWait::DidNoWork;
  }
  // Captures by value, because the scheduler may call it after this function has returned.
  auto input = [t, d](Environment& e) {
    double now = now_run(e);
    return d <= now || ns_run_loop_has_due_work(e, t, now);
  };
  // False means the thread is now blocked, until there is input or d is reached.
  if (!sched_block_until(env, "a background run loop", input, d)) return BackgroundWait::Waiting;
  // Work is due or the deadline passed: run the call again at once, so its next attempt fires it.
  Cpu& cpu = *env.cpu;
  GuestAddr pc = cpu.get_pc();
  // Repeating works by moving the guest's pc back, which needs the waiting call to be the thread's
  // outermost one; inside a nested call the run ends with a message instead. The check also guards
  // the use of current_thread below.
  if (!env.nested_calls.empty() || !env.current_thread)
    env_guest_crash(env, "a background run loop cannot wait inside a nested guest call");
  // Back by one 4-byte instruction, so the guest's call is executed again; the immediate wake-up
  // time and the yield let the scheduler come back to it.
  cpu.set_pc(pc - 4);
  env.threads[*env.current_thread].wake_up = SchedClock::now();
  env.sched.yield_requested = true;
  return BackgroundWait::Waiting;
}

// ---- delayed performs ----

uint64_t ns_schedule_perform_on_thread(Environment& env, uint32_t thread, GuestAddr target, GuestAddr sel,
                                       GuestAddr arg, double delay) {
  // The queued record owns these references until the message has been sent or the perform is
  // cancelled.
  objc_retain(env, target);
  objc_retain(env, arg);
  RunLoopState& s = ns_run_loop_state(env);
  // Numbers only grow, so one identifies a request for good and also tells requests queued during
  // a pass from older ones.
  uint64_t seq = ++s.perform_sequence;
  // A negative or NaN delay counts as none.
  s.performs.push_back({now_run(env) + (delay > 0 ? delay : 0.0), seq, target, sel, arg, thread});
  return seq;
}

void ns_schedule_perform_after_delay(Environment& env, GuestAddr target, GuestAddr sel, GuestAddr arg, double delay) {
  ns_schedule_perform_on_thread(env, current_thread(env), target, sel, arg, delay);
}

void ns_schedule_perform_on_main_thread(Environment& env, GuestAddr target, GuestAddr sel, GuestAddr arg,
                                        double delay) {
  ns_schedule_perform_on_thread(env, 0, target, sel, arg, delay);
}

void ns_schedule_ordered_perform(Environment& env, uint32_t thread, GuestAddr target, GuestAddr sel, GuestAddr arg,
                                 uint32_t order) {
  objc_retain(env, target);
  objc_retain(env, arg);
  RunLoopState& s = ns_run_loop_state(env);
  // Due at once: the order argument, not a delay, decides its place among the ordered performs.
  DelayedPerform p{now_run(env), ++s.perform_sequence, target, sel, arg, thread, true, order};
  // The scan takes the first due record, so a lower order goes before the higher ones queued.
  auto at = std::find_if(s.performs.begin(), s.performs.end(), [&](const DelayedPerform& q) {
    // Unordered records and other threads' records are stepped over, and equal orders keep their
    // queueing sequence. With orders 1 and 5 queued, a new 3 goes before the 5, while a new 5 goes
    // to the end.
    return q.ordered && q.thread == thread && q.order > order;
  });
  s.performs.insert(at, p);
}

void ns_cancel_delayed_performs(Environment& env, GuestAddr target,
                                std::optional<std::pair<GuestAddr, GuestAddr>> selector_and_argument, bool ordered) {
  std::vector<DelayedPerform>& queued = ns_run_loop_state(env).performs;
  auto matches = [&](const DelayedPerform& p) {
    // The two families stay apart: cancelling delayed performs leaves those queued through
    // NSRunLoop's ordered method alone, and the reverse.
    if (p.target != target || p.ordered != ordered) return false;
    return !selector_and_argument ||
           (p.selector == selector_and_argument->first && p.argument == selector_and_argument->second);
  };
  // Taken out of the queue before any release, since a release can run a guest dealloc that queues
  // or cancels performs itself and would change the list under the loop.
  std::vector<DelayedPerform> removed;
  std::copy_if(queued.begin(), queued.end(), std::back_inserter(removed), matches);
  std::erase_if(queued, matches);
  for (const DelayedPerform& p : removed) {
    objc_release(env, p.target);
    objc_release(env, p.argument);
  }
}

bool ns_perform_done(Environment& env, uint64_t sequence) {
  // Done means neither queued nor being sent. A cancelled perform counts as done too, so a thread
  // waiting for it does not wait forever.
  RunLoopState& s = ns_run_loop_state(env);
  return std::none_of(s.performs.begin(), s.performs.end(),
                      [&](const DelayedPerform& p) { return p.sequence == sequence; }) &&
         !s.running_performs.contains(sequence);
}

// ---- timers ----

GuestAddr ns_timer_create(Environment& env, GuestAddr cls, double interval, GuestAddr target, GuestAddr sel,
                          GuestAddr user_info, bool repeats, bool schedule) {
  trace_timer(env, interval, sel, repeats);
  GuestAddr timer = objc_alloc_instance(env, cls);
  // The first firing is one interval from now; a negative interval gives now rather than a past
  // date.
  NSTimerState s = fresh_timer(env, now_run(env) + std::max(interval, 0.0), interval, target, sel, user_info, repeats);
  objc_host_object_insert_nstimer(objc_runtime(env), timer, s);
  if (schedule) ns_timer_schedule_on_current_thread(env, timer);
  // The caller gets no reference of its own; a scheduled timer lives on through the list's
  // reference.
  return objc_autorelease(env, timer);
}

// The fire date is already in run loop seconds. The timer has no user info, is not scheduled, and
// the caller owns the returned reference.
GuestAddr ns_timer_new_firing_at(Environment& env, GuestAddr cls, double fire_date, double interval, GuestAddr target,
                                 GuestAddr sel, bool repeats) {
  trace_timer(env, interval, sel, repeats);
  GuestAddr timer = objc_alloc_instance(env, cls);
  objc_host_object_insert_nstimer(objc_runtime(env), timer, fresh_timer(env, fire_date, interval, target, sel, 0, repeats));
  return timer;
}

NSTimerState* ns_timer_state(Environment& env, GuestAddr timer) { return timer ? timer_state(env, timer) : nullptr; }
NSRunLoopState* ns_run_loop_object_state(Environment& env, GuestAddr run_loop) {
  return run_loop ? objc_host_object_get_nsrunloop(objc_runtime(env), run_loop) : nullptr;
}

void ns_timer_schedule_on_current_thread(Environment& env, GuestAddr timer) {
  schedule_timer(env, timer, current_thread(env));
}

void ns_timer_schedule_on_thread(Environment& env, GuestAddr timer, uint32_t thread) {
  schedule_timer(env, timer, thread);
}

// Takes the timer off its run loop but leaves it valid with its target, so it can be scheduled
// again.
void ns_timer_unschedule(Environment& env, GuestAddr timer) {
  NSTimerState* s = timer_state(env, timer);
  if (!s || !s->scheduled) return;
  s->scheduled = false;
  std::erase(ns_run_loop_state(env).timers, timer);
  // Comes last, as this may be the final reference and free the timer.
  objc_release(env, timer);
}

void ns_timer_invalidate(Environment& env, GuestAddr timer) {
  NSTimerState* s = timer_state(env, timer);
  if (!s) return;
  // Flags and references are cleared in the state before any release. Releasing the target can run
  // a dealloc that invalidates this same timer, and that inner call must find nothing left to
  // release.
  bool was = s->scheduled;
  s->valid = false;
  s->scheduled = false;
  GuestAddr target = std::exchange(s->target, 0), info = std::exchange(s->user_info, 0);
  objc_release(env, target);
  objc_release(env, info);
  // Uses the saved flag, since s may no longer be valid after the releases above.
  if (was) {
    std::erase(ns_run_loop_state(env).timers, timer);
    objc_release(env, timer);
  }
}

namespace {

// ---- NSTimer ----

GuestAddr NSTimer_class_scheduled(Environment& env, GuestAddr cls, GuestAddr, double interval, GuestAddr target,
                                  GuestAddr sel, GuestAddr info, bool repeats) {
  return ns_timer_create(env, cls, interval, target, sel, info, repeats, true);
}
GuestAddr NSTimer_class_timer(Environment& env, GuestAddr cls, GuestAddr, double interval, GuestAddr target,
                              GuestAddr sel, GuestAddr info, bool repeats) {
  return ns_timer_create(env, cls, interval, target, sel, info, repeats, false);
}

GuestAddr invocation_timer(Environment& env, GuestAddr cls, double interval, GuestAddr invocation, bool repeats,
                           bool schedule) {
  // The timer may fire long after the caller's frame is gone, so the invocation has to keep its
  // own hold on its arguments.
  if (invocation) objc_send_message(env, invocation, objc_intern_selector(env, "retainArguments"));
  GuestAddr timer = objc_alloc_instance(env, cls);
  // The invocation itself is the target and is sent invoke when the timer fires; it is retained
  // like any other target.
  NSTimerState s = fresh_timer(env, now_run(env) + std::max(interval, 0.0), interval, invocation,
                               objc_intern_selector(env, "invoke"), 0, repeats);
  objc_host_object_insert_nstimer(objc_runtime(env), timer, s);
  if (schedule) ns_timer_schedule_on_current_thread(env, timer);
  return objc_autorelease(env, timer);
}
GuestAddr NSTimer_class_scheduled_invocation(Environment& env, GuestAddr cls, GuestAddr, double interval,
                                             GuestAddr invocation, bool repeats) {
  return invocation_timer(env, cls, interval, invocation, repeats, true);
}
GuestAddr NSTimer_class_timer_invocation(Environment& env, GuestAddr cls, GuestAddr, double interval,
                                         GuestAddr invocation, bool repeats) {
  return invocation_timer(env, cls, interval, invocation, repeats, false);
}

GuestAddr NSTimer_initWithFireDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date, double interval,
                                   GuestAddr target, GuestAddr sel, GuestAddr info, bool repeats) {
  // The guest's wall-clock date is converted once, here; the timer then follows the monotonic
  // clock. It does not fire until it is added to a run loop.
  double fire = ns_run_loop_time_from_date_seconds(env, ns_date_reference_seconds(env, date));
  NSTimerState s = fresh_timer(env, fire, interval, target, sel, info, repeats);
  objc_host_object_insert_nstimer(objc_runtime(env), self, s);
  return self;
}

void NSTimer_fire(Environment& env, GuestAddr self, GuestAddr) {
  NSTimerState* s = timer_state(env, self);
  if (!s || !s->valid) return;
  // Read before the send, because the callback may alter the state. The fire date is not touched,
  // so a manual fire leaves a repeating timer's schedule as it was.
  bool repeats = s->repeats;
  objc_send_message(env, s->target, s->selector, {self});
  if (!repeats) ns_timer_invalidate(env, self);
}
void NSTimer_invalidate(Environment& env, GuestAddr self, GuestAddr) { ns_timer_invalidate(env, self); }
bool NSTimer_isValid(Environment& env, GuestAddr self, GuestAddr) {
  NSTimerState* s = timer_state(env, self);
  return s && s->valid;
}
double NSTimer_timeInterval(Environment& env, GuestAddr self, GuestAddr) {
  NSTimerState* s = timer_state(env, self);
  // A one-shot timer reports 0, although an interval is stored for it.
  return s && s->repeats ? s->interval : 0.0;
}
GuestAddr NSTimer_userInfo(Environment& env, GuestAddr self, GuestAddr) {
  NSTimerState* s = timer_state(env, self);
  return s ? s->user_info : 0;
}
GuestAddr NSTimer_fireDate(Environment& env, GuestAddr self, GuestAddr) {
  NSTimerState* s = timer_state(env, self);
  double fire = s ? s->fire_date : 0.0;
  return objc_autorelease(env, ns_date_new(env, ns_run_loop_time_to_date_seconds(env, fire)));
}
void NSTimer_setFireDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  double fire = ns_run_loop_time_from_date_seconds(env, ns_date_reference_seconds(env, date));
  // No reordering is needed after the change, since due checks and wake-up searches go through the
  // whole timer list.
  if (NSTimerState* s = timer_state(env, self)) s->fire_date = fire;
}
void NSTimer_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // A scheduled timer is held by the list, so one that gets here is normally off it. After an
  // invalidate both fields are already 0.
  if (NSTimerState* s = timer_state(env, self)) {
    GuestAddr target = s->target, info = s->user_info;
    objc_release(env, target);
    objc_release(env, info);
  }
  objc_free_object(env, self);
}

// ---- NSRunLoop ----

// The main thread's run loop lives for the whole run; a secondary thread's is held by the table
// until the thread has ended (and by whoever retained it).
GuestAddr make_run_loop(Environment& env, uint32_t thread) {
  GuestAddr loop = objc_alloc_instance(env, objc_class_by_name(env, "NSRunLoop"));
  if (thread == 0) objc_make_permanent(env, loop);
  // The state ties the object to its thread, which is how addTimer and the ordered performs find
  // where to queue.
  objc_host_object_insert_nsrunloop(objc_runtime(env), loop, NSRunLoopState{thread});
  return loop;
}

GuestAddr NSRunLoop_class_mainRunLoop(Environment& env, GuestAddr, GuestAddr) {
  RunLoopState& s = ns_run_loop_state(env);
  // Made on first use and kept in the shared state, so later calls return the same object.
  if (!s.main_run_loop) {
    GuestAddr loop = make_run_loop(env, 0);
    ns_run_loop_state(env).main_run_loop = loop;
  }
  return ns_run_loop_state(env).main_run_loop;
}
// The run loops of threads whose records are gone leave the table once it has doubled since the
// last sweep, so threads made and ended without number keep no run loop of theirs behind.
void sweep_thread_run_loops(Environment& env) {
  RunLoopState& s = ns_run_loop_state(env);
  // The first sweep comes at 16 entries; if 20 are left after a sweep, the next comes at 56.
  // Spacing them this way keeps the average cost per new thread small.
  if (s.thread_run_loops.size() < 2 * s.thread_run_loops_swept + 16) return;
  std::vector<GuestAddr> gone;
  for (auto it = s.thread_run_loops.begin(); it != s.thread_run_loops.end();) {
    if (sched_find_thread(env, it->first)) {
      ++it;
      continue;
    }
    // Released only after the walk and the count are finished, so a release cannot disturb the
    // iteration.
    gone.push_back(it->second);
    it = s.thread_run_loops.erase(it);
  }
  s.thread_run_loops_swept = s.thread_run_loops.size();
  for (GuestAddr loop : gone) objc_release(env, loop);
}

GuestAddr NSRunLoop_class_currentRunLoop(Environment& env, GuestAddr cls, GuestAddr cmd) {
  uint32_t t = current_thread(env);
  if (t == 0) return NSRunLoop_class_mainRunLoop(env, cls, cmd);
  auto& map = ns_run_loop_state(env).thread_run_loops;
  if (auto it = map.find(t); it != map.end()) return it->second;
  // Sweeping just before an insertion keeps the table bounded, and the lookup above stays cheap
  // for threads that already have a run loop.
  sweep_thread_run_loops(env);
  GuestAddr loop = make_run_loop(env, t);
  // The table keeps the reference from the allocation; the caller gets the object without one.
  ns_run_loop_state(env).thread_run_loops[t] = loop;
  return loop;
}
void NSRunLoop_run(Environment& env, GuestAddr, GuestAddr) {
  // With an infinite deadline a main-thread run ends only through the stop flag, and a secondary
  // thread's wait does not end by time.
  ns_run_loop_run_until(env, std::numeric_limits<double>::infinity());
}
void NSRunLoop_runUntilDate(Environment& env, GuestAddr, GuestAddr, GuestAddr date) {
  ns_run_loop_run_until(env, ns_run_loop_time_from_date_seconds(env, ns_date_reference_seconds(env, date)));
}
std::optional<bool> NSRunLoop_runMode_beforeDate(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr limit) {
  // A limit already past becomes now, so the mode still gets one turn.
  double deadline =
      now_run(env) + std::max(ns_date_reference_seconds(env, limit) - ns_date_now_reference_seconds(), 0.0);
  if (env.current_thread) {
    // No result yet: the thread is blocked or about to repeat the call, and the finished attempt
    // supplies the value.
    if (ns_background_run_loop_wait(env, deadline, true) == BackgroundWait::Waiting) return std::nullopt;
    return true;
  }
  for (;;) {
    // Returns after the first turn that did work, unlike run and runUntilDate:, which go on to
    // their deadline.
    if (main_turn(env)) break;
    if (!(deadline > now_run(env))) break;
    host_sleep(idle_wait(env, deadline));
  }
  return true;
}
void NSRunLoop_addTimer(Environment& env, GuestAddr self, GuestAddr, GuestAddr timer, GuestAddr) {
  NSRunLoopState* s = objc_host_object_get_nsrunloop(objc_runtime(env), self);
  // The timer goes to the receiver's thread, which need not be the calling one; an object without
  // run loop state is treated as the main loop. The mode is not used.
  ns_timer_schedule_on_thread(env, timer, s ? s->thread : 0);
}
GuestAddr NSRunLoop_currentMode(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_intern(env, "kCFRunLoopDefaultMode");
}
// A CFRunLoopRef is the NSRunLoop object itself.
GuestAddr NSRunLoop_getCFRunLoop(Environment&, GuestAddr self, GuestAddr) { return self; }
uint32_t run_loop_thread(Environment& env, GuestAddr loop) {
  NSRunLoopState* s = objc_host_object_get_nsrunloop(objc_runtime(env), loop);
  return s ? s->thread : 0;
}
bool has_modes(Environment& env, GuestAddr modes) {
  // Asks the guest object for its count, so a null and an empty list both mean no mode.
  return modes && objc_send_message(env, modes, objc_intern_selector(env, "count")).first != 0;
}
// Sent at the receiver's next pass, lower orders first; a perform for no mode is never sent.
void NSRunLoop_performSelector_target(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel, GuestAddr target,
                                      GuestAddr arg, uint32_t order, GuestAddr modes) {
  if (!has_modes(env, modes)) return;
  // Queued for the thread the receiver belongs to, whichever thread makes the call.
  ns_schedule_ordered_perform(env, run_loop_thread(env, self), target, sel, arg, order);
}
void NSRunLoop_cancelPerformSelector(Environment& env, GuestAddr, GuestAddr, GuestAddr sel, GuestAddr target,
                                     GuestAddr arg) {
  // The final true limits the cancelling to ordered performs; selector and argument must both
  // match.
  ns_cancel_delayed_performs(env, target, std::make_pair(sel, arg), true);
}
void NSRunLoop_cancelPerformSelectorsWithTarget(Environment& env, GuestAddr, GuestAddr, GuestAddr target) {
  ns_cancel_delayed_performs(env, target, std::nullopt, true);
}
// One turn of the calling thread's run loop without waiting.
void run_once(Environment& env) {
  if (!env.current_thread) {
    main_turn(env);
    return;
  }
  // Secondary threads get the same pool level around the pass that main_turn gives the main
  // thread.
  objc_autorelease_pool_push(env);
  ns_run_loop_fire_due(env, current_thread(env));
  objc_autorelease_pool_pop(env);
}
// One turn, then the date the receiver's next timer or perform is due, or nil when none is queued.
GuestAddr NSRunLoop_limitDateForMode(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // Due work is sent first, so the date returned reflects what is left, including anything the
  // callbacks queued.
  run_once(env);
  const uint32_t thread = run_loop_thread(env, self);
  RunLoopState& s = ns_run_loop_state(env);
  std::optional<double> next;
  auto consider = [&](double t) {
    if (!next || t < *next) next = t;
  };
  // Both lists are unsorted by date, so the minimum is found by looking at each record of the
  // receiver's thread.
  for (GuestAddr timer : s.timers)
    if (NSTimerState* t = timer_state(env, timer); t && t->valid && t->owner == thread) consider(t->fire_date);
  for (const DelayedPerform& p : s.performs)
    if (p.thread == thread) consider(p.due);
  if (!next) return 0;
  return objc_autorelease(env, ns_date_new(env, ns_run_loop_time_to_date_seconds(env, *next)));
}
void NSRunLoop_acceptInputForMode(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr mode, GuestAddr limit) {
  // Same waiting as runMode:beforeDate:, with the result dropped because this method returns
  // nothing.
  NSRunLoop_runMode_beforeDate(env, self, cmd, mode, limit);
}

constexpr HostMethod kTimerClassMethods[] = {
    {"scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:", host_fn<&NSTimer_class_scheduled>},
    {"timerWithTimeInterval:target:selector:userInfo:repeats:", host_fn<&NSTimer_class_timer>},
    {"scheduledTimerWithTimeInterval:invocation:repeats:", host_fn<&NSTimer_class_scheduled_invocation>},
    {"timerWithTimeInterval:invocation:repeats:", host_fn<&NSTimer_class_timer_invocation>},
};
constexpr HostMethod kTimerInstanceMethods[] = {
    {"initWithFireDate:interval:target:selector:userInfo:repeats:", host_fn<&NSTimer_initWithFireDate>},
    {"fire", host_fn<&NSTimer_fire>},
    {"invalidate", host_fn<&NSTimer_invalidate>},
    {"isValid", host_fn<&NSTimer_isValid>},
    {"timeInterval", host_fn<&NSTimer_timeInterval>},
    {"userInfo", host_fn<&NSTimer_userInfo>},
    {"fireDate", host_fn<&NSTimer_fireDate>},
    {"setFireDate:", host_fn<&NSTimer_setFireDate>},
    {"dealloc", host_fn<&NSTimer_dealloc>},
};
constexpr HostMethod kRunLoopClassMethods[] = {
    {"mainRunLoop", host_fn<&NSRunLoop_class_mainRunLoop>},
    {"currentRunLoop", host_fn<&NSRunLoop_class_currentRunLoop>},
};
constexpr HostMethod kRunLoopInstanceMethods[] = {
    {"run", host_fn<&NSRunLoop_run>},
    {"runUntilDate:", host_fn<&NSRunLoop_runUntilDate>},
    {"runMode:beforeDate:", host_fn<&NSRunLoop_runMode_beforeDate>},
    {"addTimer:forMode:", host_fn<&NSRunLoop_addTimer>},
    {"currentMode", host_fn<&NSRunLoop_currentMode>},
    {"getCFRunLoop", host_fn<&NSRunLoop_getCFRunLoop>},
    {"performSelector:target:argument:order:modes:", host_fn<&NSRunLoop_performSelector_target>},
    {"cancelPerformSelector:target:argument:", host_fn<&NSRunLoop_cancelPerformSelector>},
    {"cancelPerformSelectorsWithTarget:", host_fn<&NSRunLoop_cancelPerformSelectorsWithTarget>},
    {"limitDateForMode:", host_fn<&NSRunLoop_limitDateForMode>},
    {"acceptInputForMode:beforeDate:", host_fn<&NSRunLoop_acceptInputForMode>},
};
// Both are registered as direct subclasses of NSObject, with their class methods listed before the
// instance methods.
constexpr HostClassDescriptor kRunloopClasses[] = {
    {"NSTimer", kTimerClassMethods, kTimerInstanceMethods, "NSObject"},
    {"NSRunLoop", kRunLoopClassMethods, kRunLoopInstanceMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_runloop_classes() { return kRunloopClasses; }

}  // namespace vh
