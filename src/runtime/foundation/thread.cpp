/*
 * Backs the guest's NSThread class and NSObject's performSelector family with host functions,
 * bound to selector names in constexpr tables. Starting a thread object spawns a scheduler thread
 * at one host trampoline, which sends -main with the link register aimed at a second one, so the
 * return from -main lands in the code that marks the object finished and ends the thread.
 * Per-object facts sit in NSThreadState, found by guest address, while the scheduler's record
 * links a running thread to its object. An empty env.current_thread stands for the main thread
 * throughout. Delayed and cross-thread performs are handed to the run loop code.
 */
#include "runtime/foundation/thread.h"

#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/thread.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/core/sched_wait.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/dl.h"
#include "runtime/libc/process_control.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

NsThreadGlobals& globals(Environment& env) { return env_state<NsThreadGlobals>(env); }

// Gives null for address 0, so callers can pass on the result of current_object_if_any unchecked
// and need one null test for both "no object" and "no state".
NSThreadState* thread_state_of(Environment& env, GuestAddr thread) {
  return thread ? objc_host_object_get_nsthread(objc_runtime(env), thread) : nullptr;
}
// For writers that must not lose their value: an object that has no state yet gets a default one,
// which the caller then changes. Plain getters use thread_state_of instead and so add nothing to
// the store.
NSThreadState& state_or_default(Environment& env, GuestAddr thread) {
  if (NSThreadState* s = thread_state_of(env, thread)) return *s;
  return objc_host_object_insert_nsthread(objc_runtime(env), thread, {});
}

// Allocates without sending init, so the object has no NSThreadState yet. The caller has to insert
// one and owns the new reference.
GuestAddr new_thread_object(Environment& env) {
  return objc_alloc_instance(env, objc_class_by_name(env, "NSThread"));
}

// The running secondary thread's record, or null on the main thread.
GuestThread* current_record(Environment& env) {
  // current_thread is an index into env.threads, not a thread id. The pointer refers to an element
  // of that container, so look the record up again by id after a call that may add or remove
  // threads.
  return env.current_thread ? &env.threads[*env.current_thread] : nullptr;
}

// The calling thread's NSThread object without making one (0 when a secondary thread has none).
GuestAddr current_object_if_any(Environment& env) {
  GuestThread* t = current_record(env);
  return t ? t->thread_object : ns_thread_main_object(env);
}

// Sleeps for a number of seconds; negative and NaN durations return at once, durations beyond
// the clock's range sleep for good.
void sleep_seconds(Environment& env, double seconds) {
  // Written as a negated comparison because comparisons with NaN are false: NaN becomes 0 here,
  // where a test for seconds <= 0 would let it through to the integer cast.
  if (!(seconds > 0)) seconds = 0;
  // The limit lies just under 2^64 (about 1.845e19), so the cast to uint64_t further down stays in
  // range. Infinity takes this branch too.
  if (seconds >= 1.8e19) {
    thread_sleep_for(env, UINT64_MAX, 0);
    return;
  }
  // Splits the time into whole seconds and nanoseconds: 2.25 becomes 2 and 250000000. The cap
  // keeps the nanosecond part below one full second.
  double whole = std::floor(seconds);
  thread_sleep_for(env, uint64_t(whole), uint32_t(std::min((seconds - whole) * 1e9, 999999999.0)));
}

// Reached when -main returns, through the link register set in ns_thread_main_entry. The pool
// pushed there is popped first, while the thread is still current, so objects released by it are
// let go on their own thread. The finished flag has to be set before the scheduler ends the
// thread, because the record's reference to the thread object goes with the record.
void ns_thread_done(Environment& env) {
  objc_autorelease_pool_pop(env);
  if (NSThreadState* s = thread_state_of(env, current_object_if_any(env))) s->finished = true;
  // No current secondary thread means the main thread got here, and its end is the end of the
  // process.
  if (!env.current_thread) libc_exit_process(env, 0);
  sched_finish_current_thread(env, 0);
}

// First code to run on a new NSThread thread. Register 0 holds the thread object, which
// ns_thread_start passes as the spawn argument; an object without state cannot come from there and
// stops the guest.
void ns_thread_main_entry(Environment& env) {
  GuestAddr object = env.cpu->get_reg(0);
  if (!thread_state_of(env, object)) env_guest_crash(env, "NSThread entry without thread data");
  // The trampoline is registered on first use and its address kept, so all later threads share it.
  GuestAddr& done = globals(env).done_entry;
  if (!done) done = dyld_trampoline_address(dyld_register_host_trampoline(env, "<NSThread done>", &ns_thread_done));
  objc_autorelease_pool_push(env);
  // Must come before the tail send, which leaves this return address in place for -main. Because
  // main is sent as a message, an override in a guest subclass runs in place of NSThread_main and
  // still returns into ns_thread_done.
  env.cpu->set_lr(done);
  thread_tail_send_message(env, object, objc_intern_selector(env, "main"), {});
}

// ---- methods

GuestAddr NSThread_init(Environment& env, GuestAddr self, GuestAddr) {
  objc_host_object_insert_nsthread(objc_runtime(env), self, {});
  return self;
}
// Target and argument are retained here and released in NSThread_dealloc, so they outlive the
// caller's own references while the thread waits to run. Either may be nil. The selector is no
// object and needs no reference.
GuestAddr NSThread_initWithTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, GuestAddr sel,
                                  GuestAddr argument) {
  if (target) objc_retain(env, target);
  if (argument) objc_retain(env, argument);
  NSThreadState s;
  s.target = target;
  s.selector = sel;
  s.argument = argument;
  objc_host_object_insert_nsthread(objc_runtime(env), self, s);
  return self;
}
void NSThread_detachNewThreadSelector(Environment& env, GuestAddr, GuestAddr, GuestAddr sel, GuestAddr target,
                                      GuestAddr argument) {
  ns_thread_detach_selector(env, target, sel, argument);
}
void NSThread_start(Environment& env, GuestAddr self, GuestAddr) { ns_thread_start(env, self); }
// The default body, for threads made with a target. Without a target it does nothing, and a
// started thread then goes straight on to its end. The tail send lets the target's method return
// to whoever called -main, which for a started thread is the done trampoline.
void NSThread_main(Environment& env, GuestAddr self, GuestAddr) {
  NSThreadState* s = thread_state_of(env, self);
  if (!s || !s->target) return;
  const uint32_t word = s->argument;
  thread_tail_send_message(env, s->target, s->selector, {&word, 1});
}
// The main thread and threads started through NSThread already have an object or a way to get one.
// A secondary thread begun by other means gets its object on the first request, and later requests
// return the same one from the record.
GuestAddr NSThread_currentThread(Environment& env, GuestAddr, GuestAddr) {
  GuestThread* t = current_record(env);
  if (!t) return ns_thread_main_object(env);
  if (t->thread_object) return t->thread_object;
  // Only the id is carried across the allocation; the record is looked up afresh afterwards, so t
  // is not used once env.threads may have changed.
  uint32_t id = t->id;
  GuestAddr object = new_thread_object(env);
  objc_host_object_insert_nsthread(objc_runtime(env), object, {});
  if (GuestThread* r = sched_find_thread(env, id)) r->thread_object = object;  // the record owns it
  return object;
}
GuestAddr NSThread_mainThread(Environment& env, GuestAddr, GuestAddr) { return ns_thread_main_object(env); }
// The class method asks about the calling thread, while the instance method below asks whether the
// receiver is the main thread's object, whichever thread is calling.
bool NSThread_class_isMainThread(Environment& env, GuestAddr, GuestAddr) { return !env.current_thread; }
bool NSThread_isMainThread(Environment& env, GuestAddr self, GuestAddr) { return self == ns_thread_main_object(env); }
bool NSThread_isMultiThreaded(Environment& env, GuestAddr, GuestAddr) { return !env.threads.empty(); }
void NSThread_sleepForTimeInterval(Environment& env, GuestAddr, GuestAddr, double seconds) {
  sleep_seconds(env, seconds);
}
void NSThread_sleepUntilDate(Environment& env, GuestAddr, GuestAddr, GuestAddr date) {
  // Both values count seconds from the same reference date, so the difference is the time left. A
  // date in the past gives a negative number, which sleep_seconds turns into no wait.
  sleep_seconds(env, ns_date_reference_seconds(env, date) - ns_date_now_reference_seconds());
}
// Does not create an object for a secondary thread that has none: the value is then not stored,
// though the answer is still true. On the main thread the object is made if needed.
bool NSThread_class_setThreadPriority(Environment& env, GuestAddr, GuestAddr, double p) {
  if (GuestAddr object = current_object_if_any(env)) state_or_default(env, object).priority = p;
  return true;
}
double NSThread_threadPriority(Environment& env, GuestAddr self, GuestAddr) {
  NSThreadState* s = thread_state_of(env, self);
  // The fallback equals the default of NSThreadState::priority, so an object without state answers
  // like a fresh one. Keep the two in step, here and in the class method.
  return s ? s->priority : 0.5;
}
void NSThread_setThreadPriority(Environment& env, GuestAddr self, GuestAddr, double p) {
  if (NSThreadState* s = thread_state_of(env, self)) s->priority = p;
}
double NSThread_class_threadPriority(Environment& env, GuestAddr, GuestAddr) {
  GuestAddr object = current_object_if_any(env);
  NSThreadState* s = object ? thread_state_of(env, object) : nullptr;
  return s ? s->priority : 0.5;
}
// The calling guest frames, innermost first: as numbers of their return addresses, or as the
// lines backtrace_symbols gives them.
constexpr size_t kCallStackDepth = 128;
// The numbers are autoreleased and the array takes its own references. At most kCallStackDepth
// frames are reported.
GuestAddr NSThread_class_callStackReturnAddresses(Environment& env, GuestAddr, GuestAddr) {
  std::vector<GuestAddr> numbers;
  for (uint32_t a : libc_return_addresses(env, kCallStackDepth))
    numbers.push_back(ns_number_new_autoreleased(env, NumberValue::of_uint(a)));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), numbers));
}
GuestAddr NSThread_class_callStackSymbols(Environment& env, GuestAddr, GuestAddr) {
  const std::vector<uint32_t> addresses = libc_return_addresses(env, kCallStackDepth);
  std::vector<GuestAddr> lines = ns_autoreleased_strings(env, libc_symbolised_frames(env, addresses));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), lines));
}
uint32_t NSThread_stackSize(Environment& env, GuestAddr self, GuestAddr) {
  NSThreadState* s = thread_state_of(env, self);
  return s ? s->stack_size : 512 * 1024;
}
// Like the phone, a size that is no multiple of 4 KiB or below 16 KiB is not taken.
void NSThread_setStackSize(Environment& env, GuestAddr self, GuestAddr, uint32_t size) {
  // 20480 is five times 4096 and is taken; 18000 leaves a remainder of 1616 and 8192 is too small,
  // so both leave the earlier size as it was.
  if (size % 4096 || size < 16384) return;
  if (NSThreadState* s = thread_state_of(env, self)) s->stack_size = size;
}
// With state present the dictionary belongs to the state, is returned without a new reference and
// is released in NSThread_dealloc. Without state there is no owner for it, so the caller gets an
// autoreleased one and the next request makes another.
GuestAddr NSThread_threadDictionary(Environment& env, GuestAddr self, GuestAddr) {
  if (NSThreadState* s = thread_state_of(env, self); s && s->dictionary) return s->dictionary;
  GuestAddr dict = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSMutableDictionary"), {});
  // The state is looked up a second time because making the dictionary ran other code since the
  // first lookup.
  if (NSThreadState* s = thread_state_of(env, self)) {
    s->dictionary = dict;
    return dict;
  }
  return objc_autorelease(env, dict);
}
GuestAddr NSThread_name(Environment& env, GuestAddr self, GuestAddr) {
  NSThreadState* s = thread_state_of(env, self);
  return s ? s->name : 0;
}
void NSThread_setName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  // The copy is made before the state is looked up, since sending copy may run guest code that
  // changes the store. If there turns out to be no state, the copy has no owner and is released
  // again.
  GuestAddr copy = name ? objc_send_message(env, name, objc_intern_selector(env, "copy")).first : 0;
  NSThreadState* s = thread_state_of(env, self);
  if (!s) {
    if (copy) objc_release(env, copy);
    return;
  }
  // The field is replaced before the old name is released, so code run by that release finds the
  // new name and not a dying one.
  GuestAddr old = s->name;
  s->name = copy;
  if (old) objc_release(env, old);
}
// True from the moment ns_thread_start has marked the object, which is before the body gets its
// first turn, until the finished flag is set.
bool NSThread_isExecuting(Environment& env, GuestAddr self, GuestAddr) {
  NSThreadState* s = thread_state_of(env, self);
  return s && s->started && !s->finished;
}
bool NSThread_isFinished(Environment& env, GuestAddr self, GuestAddr) {
  NSThreadState* s = thread_state_of(env, self);
  return s && s->finished;
}
// Sets a flag and nothing more: the thread goes on until its own code asks isCancelled and
// returns. An object without state is given one so that the request sticks.
void NSThread_cancel(Environment& env, GuestAddr self, GuestAddr) { state_or_default(env, self).cancelled = true; }
bool NSThread_isCancelled(Environment& env, GuestAddr self, GuestAddr) {
  NSThreadState* s = thread_state_of(env, self);
  return s && s->cancelled;
}
void NSThread_exit(Environment& env, GuestAddr, GuestAddr) {
  if (!env.current_thread) libc_exit_process(env, 0);
  sched_finish_current_thread(env, 0);
}
void NSThread_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NSThreadState* s = thread_state_of(env, self)) {
    // The four owned references are read out before the first release, because a release can run
    // guest code and the state pointer should not be needed after that. The object itself is freed
    // last.
    const GuestAddr owned[] = {s->target, s->argument, s->dictionary, s->name};
    for (GuestAddr o : owned)
      if (o) objc_release(env, o);
  }
  objc_free_object(env, self);
}

// ---- NSObject's performSelector family ----

void NSObject_class_cancelPreviousPerformRequestsWithTarget(Environment& env, GuestAddr, GuestAddr, GuestAddr target) {
  // No selector and argument pair means that requests are matched by target alone; the longer form
  // below passes the pair to narrow the match.
  ns_cancel_delayed_performs(env, target, std::nullopt);
}
void NSObject_class_cancelPreviousPerformRequests_selector_object(Environment& env, GuestAddr, GuestAddr,
                                                                  GuestAddr target, GuestAddr sel, GuestAddr arg) {
  ns_cancel_delayed_performs(env, target, std::make_pair(sel, arg));
}
void NSObject_performSelector_withObject_afterDelay(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel,
                                                    GuestAddr arg, double delay) {
  ns_schedule_perform_after_delay(env, self, sel, arg, delay);
}
// A perform for no mode (nil or an empty array) is never sent, as documented.
void NSObject_performSelector_withObject_afterDelay_inModes(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel,
                                                            GuestAddr arg, double delay, GuestAddr modes) {
  // The modes are looked at only to see whether there are any. Which ones they are is not passed
  // on to the scheduling call.
  if (!modes || !objc_send_message(env, modes, objc_intern_selector(env, "count")).first) return;
  ns_schedule_perform_after_delay(env, self, sel, arg, delay);
}
void NSObject_performSelectorOnMainThread(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel, GuestAddr arg,
                                          bool wait) {
  if (wait)
    objc_send_message(env, self, sel, {arg});
  else
    ns_schedule_perform_on_main_thread(env, self, sel, arg, 0);
}
// The id of the live guest thread whose NSThread object is `thread` (0 and the main thread's
// object name thread 0), or none.
std::optional<uint32_t> perform_target_thread(Environment& env, GuestAddr thread) {
  // The main thread has no record in env.threads, so it is answered before the search. An object
  // that was not started, or whose thread has finished, matches nothing and leads to the exception
  // in the caller.
  if (thread == 0 || thread == ns_thread_main_object(env)) return 0u;
  for (const GuestThread& t : env.threads)
    if (t.thread_object == thread && !t.finished) return t.id;
  return std::nullopt;
}

// Safe to run again: a secondary thread that waits has the whole call repeated, and the repeat
// finds its own queued request in the wait map instead of queuing a second one.
void NSObject_performSelector_onThread(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel, GuestAddr thread,
                                       GuestAddr arg, bool wait) {
  auto target = perform_target_thread(env, thread);
  if (!target)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSObject performSelector:onThread:withObject:waitUntilDone:]: target thread exited "
                         "while waiting for the perform");
  const uint32_t caller = sched_current_thread_id(env);
  // A thread waiting for itself would never reach its run loop to serve the request, so the
  // message is sent directly. Without wait it is queued, even for the calling thread.
  if (*target == caller && wait) {
    objc_send_message(env, self, sel, {arg});
    return;
  }
  auto& waits = ns_run_loop_state(env).perform_waits;
  // Identifies the call across repeats: the same thread performing the same selector on the same
  // object. The value stored under it is the sequence number of the queued request.
  const auto key = std::make_tuple(caller, self, sel);
  uint64_t sequence;
  if (auto it = waits.find(key); it != waits.end()) {
    if (!wait) return;
    sequence = it->second;
  } else {
    sequence = ns_schedule_perform_on_thread(env, *target, self, sel, arg, 0);
    if (!wait) return;
    ns_run_loop_state(env).perform_waits[key] = sequence;
  }
  // A false result means the thread has to wait and the call will be repeated, so the map entry
  // must stay. The condition captures the sequence by value because it is tested after this frame
  // is gone.
  if (!sched_block_until(env, "performSelector:onThread:waitUntilDone:",
                         [sequence](Environment& e) { return ns_perform_done(e, sequence); }))
    return;
  // Removed once the perform is done; otherwise the next identical call would find the old number
  // and return without sending anything.
  ns_run_loop_state(env).perform_waits.erase(key);
}
void NSObject_performSelectorInBackground(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel, GuestAddr arg) {
  ns_thread_detach_selector(env, self, sel, arg);
}

// The object and the wait flag stay in the stack words the caller put them in, where the
// four-argument form reads them too.
void NSObject_performSelector_onThread_modes(Environment& env, GuestAddr self, GuestAddr, GuestAddr selector,
                                             GuestAddr thread, GuestAddr, uint32_t, GuestAddr) {
  // self, the method's selector and these two words fill the four argument registers, which is why
  // the remaining arguments are already on the stack. The modes lie behind the wait flag and are
  // not read by the shorter form.
  const uint32_t words[] = {selector, thread};
  thread_tail_send_message(env, self, objc_intern_selector(env, "performSelector:onThread:withObject:waitUntilDone:"),
                           words);
}
constexpr HostMethod kObjectClassMethods[] = {
    {"cancelPreviousPerformRequestsWithTarget:", host_fn<&NSObject_class_cancelPreviousPerformRequestsWithTarget>},
    {"cancelPreviousPerformRequestsWithTarget:selector:object:",
     host_fn<&NSObject_class_cancelPreviousPerformRequests_selector_object>},
};
// host_fn adapts the guest call to the C++ signature, so parameter types and order must match the
// selector's arguments after self and the selector. Both performSelectorOnMainThread forms share a
// function, which works because the modes come last and are simply not read.
constexpr HostMethod kObjectInstanceMethods[] = {
    {"performSelector:withObject:afterDelay:", host_fn<&NSObject_performSelector_withObject_afterDelay>},
    {"performSelector:withObject:afterDelay:inModes:", host_fn<&NSObject_performSelector_withObject_afterDelay_inModes>},
    {"performSelector:onThread:withObject:waitUntilDone:", host_fn<&NSObject_performSelector_onThread>},
    {"performSelector:onThread:withObject:waitUntilDone:modes:", host_fn<&NSObject_performSelector_onThread_modes>},
    {"performSelectorOnMainThread:withObject:waitUntilDone:", host_fn<&NSObject_performSelectorOnMainThread>},
    {"performSelectorOnMainThread:withObject:waitUntilDone:modes:", host_fn<&NSObject_performSelectorOnMainThread>},
    {"performSelectorInBackground:withObject:", host_fn<&NSObject_performSelectorInBackground>},
};
constexpr HostCategoryDescriptor kThreadCategories[] = {
    {"NSObject", kObjectClassMethods, kObjectInstanceMethods},
};

// isMainThread, threadPriority and setThreadPriority: appear in this table and in the instance
// table with different functions: here they concern the calling thread, there the receiver.
constexpr HostMethod kThreadClassMethods[] = {
    {"detachNewThreadSelector:toTarget:withObject:", host_fn<&NSThread_detachNewThreadSelector>},
    {"currentThread", host_fn<&NSThread_currentThread>},
    {"mainThread", host_fn<&NSThread_mainThread>},
    {"isMainThread", host_fn<&NSThread_class_isMainThread>},
    {"isMultiThreaded", host_fn<&NSThread_isMultiThreaded>},
    {"sleepForTimeInterval:", host_fn<&NSThread_sleepForTimeInterval>},
    {"sleepUntilDate:", host_fn<&NSThread_sleepUntilDate>},
    {"setThreadPriority:", host_fn<&NSThread_class_setThreadPriority>},
    {"threadPriority", host_fn<&NSThread_class_threadPriority>},
    {"callStackReturnAddresses", host_fn<&NSThread_class_callStackReturnAddresses>},
    {"callStackSymbols", host_fn<&NSThread_class_callStackSymbols>},
    {"exit", host_fn<&NSThread_exit>},
};
constexpr HostMethod kThreadInstanceMethods[] = {
    {"init", host_fn<&NSThread_init>},
    {"main", host_fn<&NSThread_main>},
    {"cancel", host_fn<&NSThread_cancel>},
    {"isCancelled", host_fn<&NSThread_isCancelled>},
    {"initWithTarget:selector:object:", host_fn<&NSThread_initWithTarget>},
    {"start", host_fn<&NSThread_start>},
    {"isMainThread", host_fn<&NSThread_isMainThread>},
    {"threadPriority", host_fn<&NSThread_threadPriority>},
    {"setThreadPriority:", host_fn<&NSThread_setThreadPriority>},
    {"stackSize", host_fn<&NSThread_stackSize>},
    {"setStackSize:", host_fn<&NSThread_setStackSize>},
    {"threadDictionary", host_fn<&NSThread_threadDictionary>},
    {"name", host_fn<&NSThread_name>},
    {"setName:", host_fn<&NSThread_setName>},
    {"isFinished", host_fn<&NSThread_isFinished>},
    {"isExecuting", host_fn<&NSThread_isExecuting>},
    {"dealloc", host_fn<&NSThread_dealloc>},
};
constexpr HostClassDescriptor kThreadClasses[] = {
    {"NSThread", kThreadClassMethods, kThreadInstanceMethods, "NSObject"},
};

}  // namespace

// Marks the object before spawning, so a second start raises even if the body has not run yet. An
// object whose initialiser stored no state can still be started, since a default state is made for
// it.
void ns_thread_start(Environment& env, GuestAddr thread) {
  NSThreadState& s = state_or_default(env, thread);
  if (s.started)
    objc_raise_exception(env, "NSInvalidArgumentException", "-[NSThread start]: attempt to start the thread again");
  s.started = true;
  GuestAddr& entry = globals(env).main_entry;
  if (!entry)
    entry = dyld_trampoline_address(dyld_register_host_trampoline(env, "<NSThread main>", &ns_thread_main_entry));
  // This reference belongs to the thread's record and keeps the object alive while the thread
  // runs, even if the guest drops its own. It is the reason ns_thread_detach_selector can release
  // the object right after starting it.
  objc_retain(env, thread);
  const uint32_t arg = thread;
  // The object is passed twice: as the argument that arrives in register 0 of
  // ns_thread_main_entry, and as the thread_object by which the record is later matched.
  uint32_t id = sched_spawn_thread(env, entry, {&arg, 1}, thread);
  // The record goes as soon as the thread finishes, and with it the thread's reference.
  sched_find_thread(env, id)->detached = true;
}

void ns_thread_detach_selector(Environment& env, GuestAddr target, GuestAddr selector, GuestAddr argument) {
  GuestAddr thread = new_thread_object(env);
  NSThread_initWithTarget(env, thread, 0, target, selector, argument);
  ns_thread_start(env, thread);
  // Balances the allocation above; from here on the thread's record holds the object.
  objc_release(env, thread);
}

GuestAddr ns_thread_main_object(Environment& env) {
  GuestAddr& main = globals(env).main_object;
  if (!main) {
    main = new_thread_object(env);
    objc_make_permanent(env, main);
    NSThreadState s;
    // Set by hand because ns_thread_start does not run for the main thread. isExecuting then
    // answers true, and sending start to this object raises.
    s.started = true;
    objc_host_object_insert_nsthread(objc_runtime(env), main, s);
  }
  return main;
}

std::span<const HostClassDescriptor> foundation_thread_classes() { return kThreadClasses; }
std::span<const HostCategoryDescriptor> foundation_thread_categories() { return kThreadCategories; }

}  // namespace vh
