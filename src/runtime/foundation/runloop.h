// The main and background run loops: timers and delayed performs, the deferred-work queue other
// subsystems fill instead of calling guest code directly, guest sleeps, NSRunLoop and NSTimer.
//
// Every due time, fire date and deadline here is run-loop time: seconds on the monotonic clock
// since env.start_instant (env_monotonic_seconds). NSDate values are reference time; a date D
// becomes the run-loop time now_run + (D - now_ref), both read at that moment.
//
// The main run loop's turn: one autorelease pool level around one pass (the main thread's due
// timers and performs, the deferred work queued when the pass began, due dispatch work, the
// operation queues, stream events, CoreFoundation sources, device updates, one scheduling turn,
// the blocks freed after one turn) and the frame tick. An idle loop sleeps until its earliest
// wake-up, at most 4 ms at a time. A secondary thread's run loop fires only its own timers and
// performs and polls every 1 ms.
//
// Neighbouring subsystems plug into the pass through the hooks of RunLoopState; each stays empty
// (does nothing) until its owner sets it.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/core/running_entries.h"
#include "runtime/libc/deferred.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// One queued perform request.
struct DelayedPerform {
  double due = 0;  // run-loop time
  uint64_t sequence = 0;
  GuestAddr target = 0;    // retained while queued
  GuestAddr selector = 0;
  GuestAddr argument = 0;  // retained while queued
  uint32_t thread = 0;     // the guest thread that must run it, 0 for the main thread
  // A run loop's ordered perform (performSelector:target:argument:order:modes:): due at once,
  // kept before the same thread's ordered performs of a higher order, and cancelled only by the
  // run loop's own cancel methods.
  bool ordered = false;
  uint32_t order = 0;
};

struct NSRunLoopState {
  uint32_t thread = 0;  // 0: the main thread's run loop
};

struct NSTimerState {
  double fire_date = 0;  // run-loop time
  double interval = 0.0001;
  GuestAddr target = 0;     // retained; 0 after invalidation
  GuestAddr selector = 0;
  GuestAddr user_info = 0;  // retained; 0 after invalidation
  uint32_t owner = 0;
  bool repeats = false;
  bool valid = true;
  bool scheduled = false;
};

// The answer of a background run-loop wait.
enum class BackgroundWait { DidWork, DidNoWork, Waiting };

struct RunLoopState {
  std::vector<GuestAddr> timers;  // scheduled timers, one retain each
  std::vector<DelayedPerform> performs;
  uint64_t perform_sequence = 0;
  RunningEntries running_performs;
  bool stop = false;
  std::map<uint32_t, double> background_deadlines;  // thread id -> deadline of its current wait
  std::map<uint32_t, GuestAddr> thread_run_loops;   // thread id -> its NSRunLoop object (one reference)
  size_t thread_run_loops_swept = 0;                // their number after the last sweep
  GuestAddr main_run_loop = 0;
  // performSelector:onThread:withObject:waitUntilDone:YES: (calling thread, target, selector) ->
  // the sequence number of the queued request it waits for.
  std::map<std::tuple<uint32_t, GuestAddr, GuestAddr>, uint64_t> perform_waits;

  // Hooks of the neighbouring subsystems, each empty until its owner sets it.
  void (*ui_frame_tick)(Environment& env) = nullptr;  // runtime/uikit/frame_tick.h
  std::optional<double> (*ui_display_links_next_deadline)(Environment& env) = nullptr;
  bool (*cf_run_loop_sources_fire)(Environment& env) = nullptr;  // true when a callback ran
  // Tells the CF observers of the main run loop one activity (kCFRunLoopEntry, BeforeTimers,
  // BeforeSources, BeforeWaiting, AfterWaiting, Exit: the CFRunLoopActivity bits).
  void (*cf_run_loop_observers_notify)(Environment& env, uint32_t activity) = nullptr;
  void (*ns_io_run_loop_step)(Environment& env) = nullptr;  // streams' events, file handles' handlers
  void (*cl_devices_tick)(Environment& env) = nullptr;
  std::optional<double> (*glkit_next_display_deadline)(Environment& env) = nullptr;
};

RunLoopState& ns_run_loop_state(Environment& env);

// Reference seconds <-> run-loop time, both clocks read now.
double ns_run_loop_time_from_date_seconds(Environment& env, double reference_seconds);
double ns_run_loop_time_to_date_seconds(Environment& env, double run_loop_time);

// One pass of the main run loop (on a secondary thread: that thread's due timers and performs);
// true when it did work.
bool ns_run_loop_pass(Environment& env);
// Runs the calling thread's run loop until the deadline (+infinity: for ever).
void ns_run_loop_run_until(Environment& env, double deadline);
// Fires the due timers and delayed performs of one guest thread.
bool ns_run_loop_fire_due(Environment& env, uint32_t thread);
bool ns_run_loop_has_due_work(Environment& env, uint32_t thread, double time);
// The earliest wake-up of the main run loop, or none.
std::optional<double> ns_run_loop_next_wakeup(Environment& env);
// One attempt of a background run-loop wait on the running secondary thread.
BackgroundWait ns_background_run_loop_wait(Environment& env, double deadline, bool stop_after_work);

// Delayed performs: target and argument retained while queued.
void ns_schedule_perform_after_delay(Environment& env, GuestAddr target, GuestAddr sel, GuestAddr arg, double delay);
void ns_schedule_perform_on_main_thread(Environment& env, GuestAddr target, GuestAddr sel, GuestAddr arg,
                                        double delay);
uint64_t ns_schedule_perform_on_thread(Environment& env, uint32_t thread, GuestAddr target, GuestAddr sel,
                                       GuestAddr arg, double delay);
// A run loop's ordered perform for the thread: sent at its next pass, lower orders first.
void ns_schedule_ordered_perform(Environment& env, uint32_t thread, GuestAddr target, GuestAddr sel, GuestAddr arg,
                                 uint32_t order);
// Removes the target's requests of every thread (only those of the (selector, argument) pair when
// given, the argument compared by identity) and releases what they held: the delayed performs, or
// with `ordered` the run loops' ordered performs.
void ns_cancel_delayed_performs(Environment& env, GuestAddr target,
                                std::optional<std::pair<GuestAddr, GuestAddr>> selector_and_argument,
                                bool ordered = false);
// Whether a perform request is neither queued nor running.
bool ns_perform_done(Environment& env, uint64_t sequence);

// The tail send of the NSThread and NSOperation entries, thread_tail_send_message, is the
// runtime's own (runtime/objc/msgsend.h).

// Timers.
GuestAddr ns_timer_create(Environment& env, GuestAddr cls, double interval, GuestAddr target, GuestAddr sel,
                          GuestAddr user_info, bool repeats, bool schedule);
void ns_timer_schedule_on_current_thread(Environment& env, GuestAddr timer);
void ns_timer_schedule_on_thread(Environment& env, GuestAddr timer, uint32_t thread);
void ns_timer_invalidate(Environment& env, GuestAddr timer);
// Takes a scheduled timer off its run loop without invalidating it: it stays valid, fires no more
// until it is scheduled again, and the run loop's reference goes.
void ns_timer_unschedule(Environment& env, GuestAddr timer);
// A new unscheduled timer (+1) of cls that first fires at the run-loop time fire_date; target
// and user info are retained as NSTimer's own constructors do.
GuestAddr ns_timer_new_firing_at(Environment& env, GuestAddr cls, double fire_date, double interval, GuestAddr target,
                                 GuestAddr sel, bool repeats);
// The state of a timer or of a run loop, or nullptr for any other object.
NSTimerState* ns_timer_state(Environment& env, GuestAddr timer);
NSRunLoopState* ns_run_loop_object_state(Environment& env, GuestAddr run_loop);

std::span<const HostClassDescriptor> foundation_runloop_classes();

}  // namespace vh
