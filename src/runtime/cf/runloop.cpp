// CF run loops on the Foundation ones: a CFRunLoopRef is an NSRunLoop, a CF timer an NSTimer
// whose target is a small host object calling the app's callout, CF notification registrations
// are records of the shared observer list. App-defined version-0 sources are listed in the CF
// state and performed by the main run loop's pass (cf_run_loop_sources_fire), and CFRunLoopRun,
// RunInMode and Stop drive the main run loop with its stop request.
#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "runtime/abi/adapter.h"
#include "common/text.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/thread.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/runloop.h"
#include "runtime/libc/libc_env.h"
#include "runtime/foundation/services.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/state.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// The target of a CF-made timer: the app's callout or block, and what the getters tell of the
// timer's creation (its order and context).
struct CfTimerCalloutState {
  // Called with the timer and info; 0 when the timer was made with a block.
  GuestAddr callout = 0;
  // The info as the context's retain callback answered it, or as given when there was no such
  // callback.
  GuestAddr info = 0;
  // Called with info when this target is deallocated, to balance the retain made at creation.
  GuestAddr release = 0;
  GuestAddr block = 0;  // CFRunLoopTimerCreateWithHandler's block, copied; 0 for a callout
  // Kept for CFRunLoopTimerGetOrder only: it is not passed to the timer, so it has no effect on
  // when or in what sequence timers fire.
  int32_t order = 0;
  // Handed back by CFRunLoopTimerGetContext; its info word is the retained one.
  std::array<GuestAddr, 5> context{};  // version, info, retain, release, copyDescription
};
VH_HOST_STATE_ACCESSORS(CfTimerCalloutState, cftimercallout)

struct CfRunLoopObserverState {
  // Each entry holds a reference to its mode, released when the entry goes. The observer sits on
  // the CF state's list once, however many entries there are.
  std::vector<std::pair<GuestAddr, GuestAddr>> registrations;  // (run loop, mode), duplicates kept
  // A bit mask: the observer is called for an activity that shares a bit with it.
  uint32_t activities = 0;
  // Lower orders are called first within one activity.
  int32_t order = 0;
  GuestAddr callout = 0;
  GuestAddr block = 0;  // CFRunLoopObserverCreateWithHandler's block, copied
  // Words 1 and 3, info and release, are used again when the observer is called and deallocated.
  std::array<GuestAddr, 5> context{};  // version, info, retain, release, copyDescription
  // When false, the observer is invalidated once its call returns.
  bool repeats = true;
  // Nothing sets this back to true: an invalidated observer cannot be added to a run loop again.
  bool valid = true;
  bool firing = false;  // its callout runs: a nested run does not call it again
};
VH_HOST_STATE_ACCESSORS(CfRunLoopObserverState, cfrunloopobserver)

// A block CFRunLoopPerformBlock handed to a run loop, copied, called at its next pass.
struct CfRunLoopBlockState {
  // Released with the holder object, in Block_dealloc.
  GuestAddr block = 0;
};
VH_HOST_STATE_ACCESSORS(CfRunLoopBlockState, cfrunloopblock)

struct CfRunLoopSourceState {
  std::vector<std::pair<GuestAddr, GuestAddr>> registrations;  // (run loop, mode), duplicates kept
  GuestAddr info = 0;
  // Called with info by the run loop's pass, once after a signal.
  GuestAddr perform = 0;
  // Called with info, run loop and mode each time the source is added.
  GuestAddr schedule = 0;
  // Called with info, run loop and mode when the source is removed, and for each registration when
  // it is invalidated.
  GuestAddr cancel = 0;
  GuestAddr release = 0;
  // A flag and not a count: three signals before a pass lead to one perform.
  bool signalled = false;
  // The pass leaves an invalid source alone even if it is signalled or its host object is ready.
  bool valid = true;
  int32_t order = 0;
  std::array<GuestAddr, 10> context{};  // the version-0 context as given
  // A source another CF object made (a file descriptor's, a port's): the object, retained, and
  // what asks it whether it is ready and performs it; no app callbacks.
  GuestAddr owner = 0;
  // Either hook may be null; the pass tests each before calling it.
  CfHostSourceHooks host;
};
VH_HOST_STATE_ACCESSORS(CfRunLoopSourceState, cfrunloopsource)

using namespace cf_detail;

namespace {

// Seconds since 2001-01-01 GMT on the host's wall clock.
double absolute_time_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The clock counts from 1970, and 978307200 seconds separate that from 2001: 31 years with 8
  // leap days are 11323 days of 86400 seconds.
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9 - 978307200.0;
}

// The number is a template argument because a table entry is a plain function; each number gives
// its own function.
template <uint32_t Id>
uint32_t runloop_type_id(Environment&) {
  return Id;
}

// Callbacks in a CF context are optional, so a null one is skipped here and callers need no test.
void call(Environment& env, GuestAddr fn, std::initializer_list<uint32_t> args) {
  if (fn) env_call_guest(env, fn, args);
}

// Gives null for 0 and for an object that is not a source. Functions that run app code and still
// need the state ask again afterwards, since the callback may have changed or freed it.
CfRunLoopSourceState* source_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_cfrunloopsource(objc_runtime(env), obj) : nullptr;
}

// ---- absolute time, run loops and timers

double CFAbsoluteTimeGetCurrent(Environment&) { return absolute_time_now(); }
GuestAddr CFRunLoopGetMain(Environment& env) {
  return objc_send_class_message(env, "NSRunLoop", "mainRunLoop", {}).first;
}
GuestAddr CFRunLoopGetCurrent(Environment& env) {
  return objc_send_class_message(env, "NSRunLoop", "currentRunLoop", {}).first;
}

// Timers keep their dates on the monotonic clock, so a CF date is turned into a distance from now
// and added to it. With the monotonic clock at 100 and CF time at 1000, date 1005 becomes 105. A
// past date such as 990 becomes 100, due at once. Later changes of the wall clock do not move a
// date already converted.
double fire_time_for(Environment& env, double absolute) {
  return env_monotonic_seconds(env) + std::max(0.0, absolute - absolute_time_now());
}

// The five words of a timer's or an observer's context (version, info, retain, release,
// copyDescription), the info as its retain callback answers it; zeros for a NULL context.
std::array<GuestAddr, 5> read_context(Environment& env, GuestAddr context) {
  // The array starts as zeros, which is what a NULL context returns, so later code finds null
  // callbacks and skips them.
  std::array<GuestAddr, 5> words{};
  if (!context) return words;
  // Each word is 4 bytes in guest memory, so the five take 20.
  for (size_t i = 0; i < words.size(); ++i) words[i] = mem(env).read_u32(context + 4 * uint32_t(i));
  // The answer replaces the given info, because a retain callback may return a different pointer.
  // From here on callouts, getters and the release use that one.
  if (words[2]) words[1] = GuestAddr(env_call_guest(env, words[2], {words[1]}));
  return words;
}
void write_context(Environment& env, GuestAddr out, std::span<const GuestAddr> words) {
  // A NULL destination is ignored. Otherwise as many words are written as the caller's span holds:
  // five for a timer or an observer, ten for a source.
  if (!out) return;
  for (size_t i = 0; i < words.size(); ++i) mem(env).write_u32(out + 4 * uint32_t(i), words[i]);
}

// Shared by both creation functions, one of which passes a callout and the other a block. The new
// timer is not scheduled here; that is CFRunLoopAddTimer's work.
GuestAddr timer_create(Environment& env, double fire_date, double interval, int32_t order, GuestAddr callout,
                       GuestAddr block, GuestAddr context) {
  // Calls the app's retain callback, so it runs before any object is made.
  std::array<GuestAddr, 5> words = read_context(env, context);
  GuestAddr target = objc_alloc_instance(env, objc_class_by_name(env, "__CFRunLoopTimerCallout"));
  // The state has to be in place before the timer can send fire: to this target. Words 1 and 3 of
  // the context become info and release.
  objc_host_object_insert_cftimercallout(
      objc_runtime(env), target, CfTimerCalloutState{callout, words[1], words[3], objc_block_copy(env, block), order, words});
  // An interval of 0 or less means a timer that fires once; the interval passed on is then 0.
  bool repeats = interval > 0;
  GuestAddr timer = ns_timer_new_firing_at(env, objc_class_by_name(env, "NSTimer"), fire_time_for(env, fire_date),
                                           repeats ? interval : 0, target, objc_intern_selector(env, "fire:"), repeats);
  objc_release(env, target);  // the timer holds it
  return timer;
}
GuestAddr CFRunLoopTimerCreate(Environment& env, GuestAddr, double fire_date, double interval, uint32_t, int32_t order,
                               GuestAddr callout, GuestAddr context) {
  // The allocator and the flags argument are ignored.
  return timer_create(env, fire_date, interval, order, callout, 0, context);
}
GuestAddr CFRunLoopTimerCreateWithHandler(Environment& env, GuestAddr, double fire_date, double interval, uint32_t,
                                          int32_t order, GuestAddr block) {
  // There is no context for a block timer, so its info is 0 and no release callback runs at the
  // end.
  return timer_create(env, fire_date, interval, order, 0, block, 0);
}
// The creation record of a CF-made timer that is still valid (its target); none for a timer
// made by Foundation, which has order 0 and an empty context, or one invalidated since.
CfTimerCalloutState* timer_callout(Environment& env, GuestAddr timer) {
  NSTimerState* t = ns_timer_state(env, timer);
  // A Foundation timer can have any object as its target. Asking for the host state tells a
  // CF-made target from those without a class check.
  return t && t->target ? objc_host_object_get_cftimercallout(objc_runtime(env), t->target) : nullptr;
}
int32_t CFRunLoopTimerGetOrder(Environment& env, GuestAddr timer) {
  CfTimerCalloutState* s = timer_callout(env, timer);
  return s ? s->order : 0;
}
void CFRunLoopTimerGetContext(Environment& env, GuestAddr timer, GuestAddr out) {
  CfTimerCalloutState* s = timer_callout(env, timer);
  // For a timer without a record five zeros are written, so the caller's structure is filled
  // either way.
  std::array<GuestAddr, 5> words = s ? s->context : std::array<GuestAddr, 5>{};
  write_context(env, out, words);
}
void CFRunLoopAddTimer(Environment& env, GuestAddr run_loop, GuestAddr timer, GuestAddr) {
  NSRunLoopState* s = ns_run_loop_object_state(env, run_loop);
  // A bad run loop stops the program, because without it there is no thread to schedule on.
  if (!s) env_guest_crash(env, "CFRunLoopAddTimer on invalid run loop " + hex_text(run_loop));
  // A run loop stands for its thread here, and the mode argument is not used.
  ns_timer_schedule_on_thread(env, timer, s->thread);
}
// The timer leaves the run loop and stays valid: adding it again schedules it again.
void CFRunLoopRemoveTimer(Environment& env, GuestAddr run_loop, GuestAddr timer, GuestAddr) {
  if (!ns_run_loop_object_state(env, run_loop))
    env_guest_crash(env, "CFRunLoopRemoveTimer on invalid run loop " + hex_text(run_loop));
  NSTimerState* t = ns_timer_state(env, timer);
  // Only a timer scheduled on this run loop's thread is taken off; one that belongs to another
  // loop stays where it is.
  if (t && t->owner == ns_run_loop_object_state(env, run_loop)->thread) ns_timer_unschedule(env, timer);
}
bool CFRunLoopContainsTimer(Environment& env, GuestAddr run_loop, GuestAddr timer, GuestAddr) {
  NSRunLoopState* s = ns_run_loop_object_state(env, run_loop);
  NSTimerState* t = ns_timer_state(env, timer);
  // All of these are needed: a timer taken off its loop stays valid, and a scheduled one may
  // belong to another thread.
  return s && t && t->valid && t->scheduled && t->owner == s->thread;
}
bool CFRunLoopTimerIsValid(Environment& env, GuestAddr timer) {
  NSTimerState* t = ns_timer_state(env, timer);
  return t && t->valid;
}
// Goes through the timer's own message, so CF and Foundation timers end the same way.
void CFRunLoopTimerInvalidate(Environment& env, GuestAddr timer) { send(env, timer, "invalidate"); }
void CFRunLoopTimerSetNextFireDate(Environment& env, GuestAddr timer, double fire_date) {
  NSTimerState* s = ns_timer_state(env, timer);
  if (!s) env_guest_crash(env, "CFRunLoopTimerSetNextFireDate on invalid timer " + hex_text(timer));
  // Stored on the monotonic clock like the date given at creation, with a past date again meaning
  // now.
  s->fire_date = fire_time_for(env, fire_date);
}

// A timer's run-loop time as CF absolute time, both clocks read now.
double absolute_time_of(Environment& env, double fire_date) {
  // The reverse of fire_time_for: with the monotonic clock at 100 and CF time at 1000, a stored
  // 105 gives 1005. There is no clamp here, so an overdue timer stored at 98 gives 998, a date in
  // the past.
  return absolute_time_now() + (fire_date - env_monotonic_seconds(env));
}
double CFRunLoopTimerGetInterval(Environment& env, GuestAddr timer) {
  NSTimerState* t = ns_timer_state(env, timer);
  // A timer that does not repeat answers 0 whatever interval it holds.
  return t && t->repeats ? t->interval : 0.0;
}
bool CFRunLoopTimerDoesRepeat(Environment& env, GuestAddr timer) {
  NSTimerState* t = ns_timer_state(env, timer);
  return t && t->repeats;
}
double CFRunLoopTimerGetNextFireDate(Environment& env, GuestAddr timer) {
  NSTimerState* t = ns_timer_state(env, timer);
  return t ? absolute_time_of(env, t->fire_date) : 0.0;
}
// The earliest fire date of the valid timers scheduled on the run loop, or 0 when it has none.
double CFRunLoopGetNextTimerFireDate(Environment& env, GuestAddr run_loop, GuestAddr) {
  NSRunLoopState* s = ns_run_loop_object_state(env, run_loop);
  if (!s) return 0.0;
  // An optional is used rather than a number so that no stored date can be mistaken for "none
  // yet".
  std::optional<double> next;
  // The list covers the timers of every run loop, so the owner is compared for each.
  for (GuestAddr timer : ns_run_loop_state(env).timers)
    if (NSTimerState* t = ns_timer_state(env, timer); t && t->valid && t->scheduled && t->owner == s->thread)
      if (!next || t->fire_date < *next) next = t->fire_date;
  // The smallest date is found on the monotonic clock and converted once, so all timers are
  // measured against the same clock readings.
  return next ? absolute_time_of(env, *next) : 0.0;
}
// Run-loop modes do not exist here: every run loop runs in the default mode, its one mode.
GuestAddr CFRunLoopCopyCurrentMode(Environment& env, GuestAddr) {
  // A CF function with Copy in its name gives the caller a reference to release, hence the retain
  // on the shared string.
  return objc_retain(env, ns_string_intern(env, "kCFRunLoopDefaultMode"));
}
// The default mode and the modes CFRunLoopAddCommonMode gave the run loop.
GuestAddr CFRunLoopCopyAllModes(Environment& env, GuestAddr run_loop) {
  // The default mode is always first, even for a run loop nothing was added to.
  std::vector<GuestAddr> modes{ns_string_intern(env, "kCFRunLoopDefaultMode")};
  // The list holds (run loop, name) pairs for all run loops together, so those of other loops are
  // passed over.
  for (const auto& [loop, name] : cf_state(env).common_modes)
    if (loop == run_loop) modes.push_back(ns_string_intern(env, name));
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), modes);
}

// Receives the fire: message of the timer that timer_create made, and passes the timer on to the
// app.
void Callout_fire(Environment& env, GuestAddr self, GuestAddr, GuestAddr timer) {
  CfTimerCalloutState* s = objc_host_object_get_cftimercallout(objc_runtime(env), self);
  if (!s) return;
  // Copied out before app code runs: the callout may invalidate the timer, which can free this
  // target and its state.
  GuestAddr callout = s->callout, info = s->info, block = s->block;
  // A block's code takes the block itself as its first argument, then the declared ones, here the
  // timer.
  if (block) env_call_guest(env, objc_block_invoke(env, block), {block, timer});
  else call(env, callout, {timer, info});
}
void Callout_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CfTimerCalloutState* s = objc_host_object_get_cftimercallout(objc_runtime(env), self);
  if (s && s->release) {
    // Copied first, because the callback may do anything, including changing the state these are
    // read from.
    GuestAddr release = s->release, info = s->info;
    call(env, release, {info});
  }
  // The state is looked up again because the release callback ran in between. The block is
  // released here and the object itself only afterwards.
  if ((s = objc_host_object_get_cftimercallout(objc_runtime(env), self)) && s->block) objc_block_release(env, s->block);
  objc_free_object(env, self);
}

// ---- notification centers

GuestAddr CFNotificationCenterGetLocalCenter(Environment& env) {
  return objc_send_class_message(env, "NSNotificationCenter", "defaultCenter", {}).first;
}

// The Darwin notify center of a device with one process: a permanent center of its own whose
// registrations (observer, name, callback) hear only the names posted to it, without sender or
// user info, at once.
struct CfDarwinRegistration {
  // Compared by address alone when registrations are removed.
  GuestAddr observer = 0;
  GuestAddr name = 0;  // a retained copy
  // Never 0: a registration without a callback is refused when added.
  GuestAddr callback = 0;
};
struct CfDarwinCenter {
  // 0 until the center is first asked for.
  GuestAddr center = 0;
  std::vector<CfDarwinRegistration> registrations;
};
GuestAddr CFNotificationCenterGetDarwinNotifyCenter(Environment& env) {
  // The center is made once and every later call answers the same object, which is_darwin needs
  // because it compares addresses.
  if (GuestAddr c = env_state<CfDarwinCenter>(env).center) return c;
  GuestAddr center = send(env, alloc_of(env, "NSNotificationCenter"), "init");
  // A Get function gives its caller no reference, so the center has to stay alive without one.
  objc_make_permanent(env, center);
  env_state<CfDarwinCenter>(env).center = center;
  return center;
}
bool is_darwin(Environment& env, GuestAddr center) {
  // Only looks whether the state exists. The test of center matters because d->center may still be
  // 0, and a NULL center would then be taken for the Darwin one.
  CfDarwinCenter* d = env_state_if<CfDarwinCenter>(env);
  return d && center && d->center == center;
}
bool same_name(Environment& env, GuestAddr a, GuestAddr b) {
  // A BOOL result occupies the low byte only, so the rest of the register is masked off: 0x1200
  // means NO. A null name equals nothing, not even another null name.
  return a && b && (send(env, a, "isEqualToString:", {b}) & 0xFF);
}
// Removes the observer's registrations for the name (every name for NULL).
void darwin_remove(Environment& env, GuestAddr observer, GuestAddr name) {
  // The names are released after the list is settled, because a release can run other code while
  // the list is half rearranged.
  std::vector<GuestAddr> names;
  std::erase_if(env_state<CfDarwinCenter>(env).registrations, [&](const CfDarwinRegistration& r) {
    // The observer's address is compared first, so the string message is sent only for that
    // observer's own registrations.
    if (r.observer != observer || (name && !same_name(env, r.name, name))) return false;
    names.push_back(r.name);
    return true;
  });
  for (GuestAddr n : names) objc_release(env, n);
}
void darwin_post(Environment& env, GuestAddr center, GuestAddr name) {
  // The matching registrations are copied before any callback runs, so a callback can add or
  // remove registrations without disturbing the loop. One added during the post first hears the
  // next post.
  std::vector<CfDarwinRegistration> hearing;
  for (const CfDarwinRegistration& r : env_state<CfDarwinCenter>(env).registrations)
    if (same_name(env, r.name, name)) hearing.push_back(r);
  // The two zeros stand where a local notification has its sender and its user info.
  for (const CfDarwinRegistration& r : hearing) call(env, r.callback, {center, r.observer, name, 0, 0});
}

void CFNotificationCenterAddObserver(Environment& env, GuestAddr center, GuestAddr observer, GuestAddr callback,
                                     GuestAddr name, GuestAddr object, int32_t) {
  if (is_darwin(env, center)) {
    // The Darwin center delivers by name only, so a registration without a name could never be
    // heard and is not stored.
    if (!name || !callback) return;
    // The name is copied, so the app may release or change its own string afterwards;
    // darwin_remove releases the copy.
    env_state<CfDarwinCenter>(env).registrations.push_back({observer, send(env, name, "copy"), callback});
    return;
  }
  // The center itself is not recorded: every center other than the Darwin one shares this one
  // observer list.
  NotificationObserver o;
  o.observer = observer;
  // A 0 name stands for every name. A given name is copied, and CFNotificationCenterRemoveObserver
  // releases the copy.
  o.name = name ? send(env, name, "copy") : 0;
  o.object = object;
  o.callback = callback;
  env_foundation_services(env).notification_observers.add(o);
}
void CFNotificationCenterRemoveEveryObserver(Environment& env, GuestAddr center, GuestAddr observer) {
  // A 0 name means every name to darwin_remove.
  if (is_darwin(env, center)) return darwin_remove(env, observer, 0);
  ns_notification_center_remove_cf_observer(env, observer);
}
// The observer's CF registrations for the name (every name for NULL) and sender (every sender
// for NULL) leave the center.
void CFNotificationCenterRemoveObserver(Environment& env, GuestAddr center, GuestAddr observer, GuestAddr name,
                                        GuestAddr object) {
  if (is_darwin(env, center)) return darwin_remove(env, observer, name);
  auto& registrations = env_foundation_services(env).notification_observers;
  // The list is split in two with the order kept, so the remaining observers are still called in
  // the sequence they were added.
  std::vector<NotificationObserver> kept, dropped;
  for (const NotificationObserver& o : registrations.take()) {
    // A callback marks a CF registration, so Foundation observers in the same list are always
    // kept. A registration for every name does not match a particular name and stays too.
    const bool match = o.callback && o.observer == observer && (!object || o.object == object) &&
                       (!name || (o.name && (send(env, o.name, "isEqualToString:", {name}) & 0xFF)));
    (match ? dropped : kept).push_back(o);
  }
  // The kept entries are back in place before any name is released, so code run by a release finds
  // a complete list.
  env_foundation_services(env).notification_observers.reset(std::move(kept));
  for (const NotificationObserver& o : dropped)
    if (o.name) objc_release(env, o.name);
}
// The local center delivers at once, whatever the options.
void CFNotificationCenterPostNotification(Environment& env, GuestAddr center, GuestAddr name, GuestAddr object,
                                          GuestAddr user_info, bool) {
  // A NULL name posts nothing, in this center or in the local one.
  if (is_darwin(env, center)) return name ? darwin_post(env, center, name) : void();
  // The notification is made autoreleased, so nothing has to be released after the delivery.
  if (name) ns_notification_center_post(env, ns_notification_new_autoreleased(env, name, object, user_info));
}
void CFNotificationCenterPostNotificationWithOptions(Environment& env, GuestAddr center, GuestAddr name,
                                                     GuestAddr object, GuestAddr user_info, uint32_t) {
  // The options are dropped, and the final argument is not read by the function called.
  CFNotificationCenterPostNotification(env, center, name, object, user_info, true);
}

// ---- sources

GuestAddr CFRunLoopSourceCreate(Environment& env, GuestAddr, int32_t order, GuestAddr context) {
  // The version is the first word and decides the layout of the rest, so nothing else is read
  // before it is known to be 0.
  uint32_t version = mem(env).read_u32(context);
  if (version != 0)
    env_guest_crash(env, "CFRunLoopSourceCreate: version " + std::to_string(version) +
                             ", (mach port) sources are not implemented yet");
  CfRunLoopSourceState s;
  s.order = order;
  // A version-0 context has ten words of 4 bytes. They are kept whole for
  // CFRunLoopSourceGetContext, which also covers the three this code does not call: the
  // description, equal and hash callbacks.
  for (size_t i = 0; i < s.context.size(); ++i) s.context[i] = mem(env).read_u32(context + 4 * uint32_t(i));
  // Offsets are 4 times the word's place: info is word 1, retain 2, release 3, schedule 7, cancel
  // 8 and perform 9, which is why the last begins at byte 36.
  s.info = mem(env).read_u32(context + 4);
  GuestAddr retain = mem(env).read_u32(context + 8);
  s.release = mem(env).read_u32(context + 12);
  s.schedule = mem(env).read_u32(context + 28);
  s.cancel = mem(env).read_u32(context + 32);
  s.perform = mem(env).read_u32(context + 36);
  // Skipped when info is 0, the same condition under which Source_dealloc calls the release, so
  // the two stay paired.
  if (s.info && retain) env_call_guest(env, retain, {s.info});
  GuestAddr source = objc_alloc_instance(env, objc_class_by_name(env, "__CFRunLoopSource"));
  // Inserted last, once the state is complete.
  objc_host_object_insert_cfrunloopsource(objc_runtime(env), source, std::move(s));
  return source;
}

}  // namespace

// Makes a source driven by host hooks in place of app callbacks: those stay 0, so adding, removing
// and deallocating it call nothing in the app.
GuestAddr cf_run_loop_source_new_host(Environment& env, int32_t order, GuestAddr owner, CfHostSourceHooks hooks) {
  CfRunLoopSourceState s;
  s.order = order;
  // Held for as long as the source lives; Source_dealloc gives the reference back.
  s.owner = owner ? objc_retain(env, owner) : 0;
  s.host = hooks;
  GuestAddr source = objc_alloc_instance(env, objc_class_by_name(env, "__CFRunLoopSource"));
  objc_host_object_insert_cfrunloopsource(objc_runtime(env), source, std::move(s));
  return source;
}
void cf_run_loop_source_invalidate(Environment& env, GuestAddr source) {
  // Only sets the flag. The source keeps its registrations and its place on the list, no cancel
  // callback runs, and the pass skips it from now on.
  if (CfRunLoopSourceState* s = source_state(env, source)) s->valid = false;
}

namespace {

// Takes the object off one of the CF state's lists, releasing the list's reference when it was
// there.
void unlist(Environment& env, std::vector<GuestAddr> CfState::*list, GuestAddr obj) {
  // The list is named by a member pointer so that one function serves both the sources and the
  // observers.
  auto& items = cf_state(env).*list;
  auto it = std::find(items.begin(), items.end(), obj);
  if (it == items.end()) return;
  // Erased before the release, because the release may deallocate the object and run the app's
  // callbacks, which could change this list and make the iterator invalid.
  items.erase(it);
  objc_release(env, obj);
}
void unlist_source(Environment& env, GuestAddr source) { unlist(env, &CfState::sources, source); }

void CFRunLoopAddSource(Environment& env, GuestAddr run_loop, GuestAddr source, GuestAddr mode) {
  CfRunLoopSourceState* s = source_state(env, source);
  if (!s) return;
  // Recorded for every call, so adding twice leaves two entries.
  s->registrations.emplace_back(run_loop, mode);
  // Taken before the calls below, so the state pointer is not needed once app code may run.
  GuestAddr schedule = s->schedule, info = s->info;
  auto& list = cf_state(env).sources;
  // The Foundation run loop knows of CF sources only through this hook, so it is set before the
  // source is listed.
  cf_run_loop_attach(env);
  // The list holds the source once, with one reference, however many registrations it has. A
  // second entry would make the pass visit it twice.
  if (std::find(list.begin(), list.end(), source) == list.end()) {
    objc_retain(env, source);
    list.push_back(source);
  }
  // Runs last, when the source is already registered and listed, so a schedule callback that
  // signals or removes it works on a complete state.
  call(env, schedule, {info, run_loop, mode});
}
void CFRunLoopRemoveSource(Environment& env, GuestAddr run_loop, GuestAddr source, GuestAddr mode) {
  CfRunLoopSourceState* s = source_state(env, source);
  if (!s) return;
  // Takes out every equal pair, so one removal undoes repeated adds to the same run loop and mode.
  std::erase(s->registrations, std::make_pair(run_loop, mode));
  GuestAddr cancel = s->cancel, info = s->info;
  call(env, cancel, {info, run_loop, mode});
  // The cancel callback may have changed or freed the source, so the old pointer is not used
  // again.
  s = source_state(env, source);
  // The list's reference is dropped only when no run loop or mode remains, so a source still
  // registered elsewhere keeps being performed.
  if (!s || s->registrations.empty()) unlist_source(env, source);
}
bool CFRunLoopContainsSource(Environment& env, GuestAddr run_loop, GuestAddr source, GuestAddr) {
  CfRunLoopSourceState* s = source_state(env, source);
  // An invalid source is in no run loop. The mode argument is ignored: a registration in any mode
  // of the run loop counts.
  return s && s->valid &&
         std::any_of(s->registrations.begin(), s->registrations.end(),
                     [&](const std::pair<GuestAddr, GuestAddr>& r) { return r.first == run_loop; });
}
void CFRunLoopSourceSignal(Environment& env, GuestAddr source) {
  // Only marks the source. The perform callback runs later, from the run loop's pass in
  // cf_run_loop_sources_fire.
  if (CfRunLoopSourceState* s = source_state(env, source)) s->signalled = true;
}
void CFRunLoopSourceInvalidate(Environment& env, GuestAddr source) {
  CfRunLoopSourceState* s = source_state(env, source);
  if (!s) return;
  // Set before the callbacks, so a cancel callback that asks already sees the source as invalid.
  s->valid = false;
  // The entries are moved out so that a cancel callback which removes the source cannot change the
  // list being walked. A second invalidation finds none left and cancels nothing.
  auto taken = std::move(s->registrations);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
  s->registrations.clear();
  GuestAddr cancel = s->cancel, info = s->info;
  for (const auto& [loop, mode] : taken) call(env, cancel, {info, loop, mode});
  // Last, because dropping the list's reference may free the source.
  unlist_source(env, source);
}
bool CFRunLoopSourceIsValid(Environment& env, GuestAddr source) {
  CfRunLoopSourceState* s = source_state(env, source);
  return s && s->valid;
}
int32_t CFRunLoopSourceGetOrder(Environment& env, GuestAddr source) {
  CfRunLoopSourceState* s = source_state(env, source);
  return s ? s->order : 0;
}
// The context as given, the info the retain callback answered.
void CFRunLoopSourceGetContext(Environment& env, GuestAddr source, GuestAddr out) {
  CfRunLoopSourceState* s = source_state(env, source);
  if (!s) return;
  // A source made for a host object never had a context, so its ten words are zeros.
  std::array<GuestAddr, 10> words = s->context;
  words[1] = s->info;
  write_context(env, out, words);
}

// ---- modes

std::string mode_text(Environment& env, GuestAddr mode) { return mode ? ns_string_to_utf8(env, mode) : std::string(); }
// Whether the run loop ever runs in the mode (or one of an array of modes): the default mode,
// the common modes and the modes made common are the ones it runs in.
bool mode_runs(Environment& env, GuestAddr run_loop, GuestAddr mode) {
  if (!mode) return false;
  if (objc_is_kind_of_class_named(env, mode, "NSArray")) {
    // One usable mode in the array is enough. Arrays inside the array are skipped, which limits
    // the recursion to a single step.
    for (GuestAddr m : ns_array_to_vec(env, mode))
      if (!objc_is_kind_of_class_named(env, m, "NSArray") && mode_runs(env, run_loop, m)) return true;
    return false;
  }
  // Modes are compared by text, so an app's own string that reads kCFRunLoopDefaultMode works like
  // the constant.
  const std::string text = mode_text(env, mode);
  if (text == "kCFRunLoopDefaultMode" || text == "kCFRunLoopCommonModes") return true;
  const auto& common = cf_state(env).common_modes;
  // The pair includes the run loop: a mode made common on one loop does not run on another.
  return std::find(common.begin(), common.end(), std::make_pair(run_loop, text)) != common.end();
}
void CFRunLoopAddCommonMode(Environment& env, GuestAddr run_loop, GuestAddr mode) {
  // A mode the loop already runs in is not added, which also keeps a second call from listing the
  // same pair twice.
  if (!run_loop || !mode || mode_runs(env, run_loop, mode)) return;
  cf_state(env).common_modes.emplace_back(run_loop, mode_text(env, mode));
}
// The main run loop is never asleep while the app's code runs; another thread's is while that
// thread waits in it.
bool CFRunLoopIsWaiting(Environment& env, GuestAddr run_loop) {
  NSRunLoopState* s = ns_run_loop_object_state(env, run_loop);
  // Thread 0 is the main one. A thread that asks about its own run loop is running code and so is
  // not waiting in it.
  if (!s || s->thread == 0 || sched_current_thread_id(env) == s->thread) return false;
  // A thread has an entry here while it waits in its run loop.
  return ns_run_loop_state(env).background_deadlines.count(s->thread) != 0;
}

// ---- blocks

// The block is called at the run loop's next pass in a mode it runs in; never for another mode.
void CFRunLoopPerformBlock(Environment& env, GuestAddr run_loop, GuestAddr mode, GuestAddr block) {
  NSRunLoopState* s = ns_run_loop_object_state(env, run_loop);
  // In each of these cases the block is dropped without a message: it is neither copied nor kept
  // for later.
  if (!s || !block || !mode_runs(env, run_loop, mode)) return;
  // Copied because the allocations below come between this read and its use.
  const uint32_t thread = s->thread;
  // The run loop performs selectors on objects, not blocks, so a small object holds the block and
  // answers run.
  GuestAddr holder = objc_alloc_instance(env, objc_class_by_name(env, "__CFRunLoopBlock"));
  // The block is copied because the one passed in may live on the caller's stack and be gone by
  // the next pass.
  objc_host_object_insert_cfrunloopblock(objc_runtime(env), holder, CfRunLoopBlockState{objc_block_copy(env, block)});
  ns_schedule_perform_on_thread(env, thread, holder, objc_intern_selector(env, "run"), 0, 0);
  objc_release(env, holder);  // the perform holds it
}
void Block_run(Environment& env, GuestAddr self, GuestAddr) {
  CfRunLoopBlockState* s = objc_host_object_get_cfrunloopblock(objc_runtime(env), self);
  if (!s || !s->block) return;
  // Read out first, so the call does not depend on the state staying in place while the block
  // runs.
  GuestAddr block = s->block;
  env_call_guest(env, objc_block_invoke(env, block), {block});
}
void Block_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CfRunLoopBlockState* s = objc_host_object_get_cfrunloopblock(objc_runtime(env), self);
  // Gives back the copy CFRunLoopPerformBlock made.
  if (s && s->block) objc_block_release(env, s->block);
  objc_free_object(env, self);
}

// ---- observers

CfRunLoopObserverState* observer_state(Environment& env, GuestAddr obj) {
  // Gives null for 0 and for an object that is not an observer, which the getters turn into 0 or
  // false.
  return obj ? objc_host_object_get_cfrunloopobserver(objc_runtime(env), obj) : nullptr;
}
// Makes an observer that no run loop knows of yet; CFRunLoopAddObserver lists it. One of callout
// and block is 0, depending on the creation function.
GuestAddr observer_create(Environment& env, uint32_t activities, bool repeats, int32_t order, GuestAddr callout,
                          GuestAddr block, GuestAddr context) {
  CfRunLoopObserverState s;
  s.activities = activities;
  s.repeats = repeats;
  s.order = order;
  s.callout = callout;
  // Runs the app's retain callback and keeps the info it answers; the matching release is in
  // Observer_dealloc.
  s.context = read_context(env, context);
  s.block = objc_block_copy(env, block);
  GuestAddr observer = objc_alloc_instance(env, objc_class_by_name(env, "__CFRunLoopObserver"));
  objc_host_object_insert_cfrunloopobserver(objc_runtime(env), observer, std::move(s));
  return observer;
}
GuestAddr CFRunLoopObserverCreate(Environment& env, GuestAddr, uint32_t activities, bool repeats, int32_t order,
                                  GuestAddr callout, GuestAddr context) {
  return observer_create(env, activities, repeats, order, callout, 0, context);
}
GuestAddr CFRunLoopObserverCreateWithHandler(Environment& env, GuestAddr, uint32_t activities, bool repeats,
                                             int32_t order, GuestAddr block) {
  // Without a context the info and the release callback are 0, so only the copied block has to be
  // released at the end.
  return observer_create(env, activities, repeats, order, 0, block, 0);
}
void unlist_observer(Environment& env, GuestAddr observer) { unlist(env, &CfState::observers, observer); }
// Declared ahead because CFRunLoopAddObserver stores its address.
void observers_notify(Environment& env, uint32_t activity);
void CFRunLoopAddObserver(Environment& env, GuestAddr run_loop, GuestAddr observer, GuestAddr mode) {
  CfRunLoopObserverState* s = observer_state(env, observer);
  // An invalidated observer is refused, so it cannot come back through a second add.
  if (!s || !s->valid || !run_loop || !mode) return;
  // The mode is retained because its text is read again at every notification, long after the
  // caller may have released it.
  s->registrations.emplace_back(run_loop, objc_retain(env, mode));
  auto& list = cf_state(env).observers;
  // One entry and one reference for any number of registrations, so an observer is not gathered
  // twice for an activity.
  if (std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(objc_retain(env, observer));
  // The Foundation run loop reports activities through this pointer. Setting it again with every
  // add changes nothing.
  ns_run_loop_state(env).cf_run_loop_observers_notify = &observers_notify;
}
bool same_registration(Environment& env, const std::pair<GuestAddr, GuestAddr>& r, GuestAddr run_loop, GuestAddr mode) {
  // The run loop is compared by address but the mode by text, so an equal string at another
  // address still finds the registration.
  return r.first == run_loop && mode_text(env, r.second) == mode_text(env, mode);
}
void CFRunLoopRemoveObserver(Environment& env, GuestAddr run_loop, GuestAddr observer, GuestAddr mode) {
  CfRunLoopObserverState* s = observer_state(env, observer);
  if (!s) return;
  // The modes are collected and released only after erase_if has finished with the vector.
  std::vector<GuestAddr> dropped;
  std::erase_if(s->registrations, [&](const std::pair<GuestAddr, GuestAddr>& r) {
    if (!same_registration(env, r, run_loop, mode)) return false;
    dropped.push_back(r.second);
    return true;
  });
  // Read before the releases, since they can run other code and s is not looked up again.
  bool none = s->registrations.empty();
  for (GuestAddr m : dropped) objc_release(env, m);
  // Comes last: it may drop the final reference and free the observer.
  if (none) unlist_observer(env, observer);
}
bool CFRunLoopContainsObserver(Environment& env, GuestAddr run_loop, GuestAddr observer, GuestAddr mode) {
  CfRunLoopObserverState* s = observer_state(env, observer);
  // Invalidation already empties the registrations; testing the flag first just answers sooner.
  if (!s || !s->valid) return false;
  for (const auto& r : s->registrations)
    if (same_registration(env, r, run_loop, mode)) return true;
  return false;
}
void CFRunLoopObserverInvalidate(Environment& env, GuestAddr observer) {
  CfRunLoopObserverState* s = observer_state(env, observer);
  // Makes a second invalidation do nothing, which matters because a one-shot observer may already
  // have invalidated itself in its own callout.
  if (!s || !s->valid) return;
  s->valid = false;
  // Moved out before the releases, so code they run sees an observer that is invalid and in no run
  // loop.
  std::vector<std::pair<GuestAddr, GuestAddr>> taken = std::move(s->registrations);
  s->registrations.clear();
  for (const auto& r : taken) objc_release(env, r.second);
  // Last, because the list's reference may be the only one left.
  unlist_observer(env, observer);
}
bool CFRunLoopObserverIsValid(Environment& env, GuestAddr observer) {
  CfRunLoopObserverState* s = observer_state(env, observer);
  return s && s->valid;
}
bool CFRunLoopObserverDoesRepeat(Environment& env, GuestAddr observer) {
  CfRunLoopObserverState* s = observer_state(env, observer);
  return s && s->repeats;
}
uint32_t CFRunLoopObserverGetActivities(Environment& env, GuestAddr observer) {
  CfRunLoopObserverState* s = observer_state(env, observer);
  return s ? s->activities : 0;
}
int32_t CFRunLoopObserverGetOrder(Environment& env, GuestAddr observer) {
  CfRunLoopObserverState* s = observer_state(env, observer);
  return s ? s->order : 0;
}
void CFRunLoopObserverGetContext(Environment& env, GuestAddr observer, GuestAddr out) {
  // Leaves the destination untouched for an object that is not an observer, unlike the timer
  // getter, which writes zeros.
  if (CfRunLoopObserverState* s = observer_state(env, observer)) {
    std::array<GuestAddr, 5> words = s->context;
    write_context(env, out, words);
  }
}
void Observer_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CfRunLoopObserverState* s = observer_state(env, self);
  if (s) {
    // Everything needed is read before the first release, so the state is not read again after app
    // code may have run.
    GuestAddr release = s->context[3], info = s->context[1], block = s->block;
    std::vector<std::pair<GuestAddr, GuestAddr>> taken = std::move(s->registrations);
    for (const auto& r : taken) objc_release(env, r.second);
    if (block) objc_block_release(env, block);
    // The app's release callback gets the info its retain callback answered; it runs after the
    // modes and the block are gone.
    call(env, release, {info});
  }
  objc_free_object(env, self);
}

// Calls the valid observers of the main run loop that asked for the activity in a mode it runs
// in, lower orders first (equal orders in the order they were added); an observer that does not
// repeat is invalidated after its one call.
void observers_notify(Environment& env, uint32_t activity) {
  // When no main run loop object is recorded, registrations on any run loop are accepted below.
  const GuestAddr main = ns_run_loop_state(env).main_run_loop;
  // Observers are gathered first and called afterwards, because a callout may add or remove
  // observers and change the list being walked.
  std::vector<std::pair<int32_t, GuestAddr>> due;
  for (GuestAddr observer : cf_state(env).observers) {
    CfRunLoopObserverState* s = observer_state(env, observer);
    // An observer in the middle of its own callout is left out, so a nested run does not enter it
    // again.
    if (!s || !s->valid || s->firing || !(s->activities & activity)) continue;
    // The first fitting registration is enough: an observer added in two modes is still called
    // once for the activity.
    for (const auto& r : s->registrations)
      if ((!main || r.first == main) && mode_runs(env, r.first, r.second)) {
        due.emplace_back(s->order, observer);
        break;
      }
  }
  // The stable sort keeps the order of adding among equals: orders 5, 0, 5 are called as 0, then
  // the first 5, then the second.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [order, observer] : due) {
    CfRunLoopObserverState* s = observer_state(env, observer);
    // Tested again because the callout of an earlier observer may have invalidated this one since
    // it was gathered.
    if (!s || !s->valid || s->firing) continue;
    // Held during the call: the callout may invalidate the observer, and that drops the list's
    // reference.
    objc_retain(env, observer);
    s->firing = true;
    // Copied out so that the call does not lean on state the callout can change.
    GuestAddr callout = s->callout, block = s->block, info = s->context[1];
    // A block gets itself, the observer and the activity. A callout gets the observer, the
    // activity and the info.
    if (block) env_call_guest(env, objc_block_invoke(env, block), {block, observer, activity});
    else call(env, callout, {observer, activity, info});
    // Looked up anew after app code has run, not reused from before the call.
    if ((s = observer_state(env, observer))) {
      s->firing = false;
      // Done after the call, so the observer still counts as valid inside its callout; until then
      // the firing flag keeps a nested run from calling it a second time.
      if (!s->repeats) CFRunLoopObserverInvalidate(env, observer);
    }
    objc_release(env, observer);
  }
}
void Source_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CfRunLoopSourceState* s = source_state(env, self);
  // Needs both an info and a callback, which mirrors the test made before the retain at creation.
  if (s && s->info && s->release) {
    GuestAddr release = s->release, info = s->info;
    call(env, release, {info});
  }
  // Asked again because the release callback has run since the first lookup.
  s = source_state(env, self);
  // The field is set to 0 before the release, so code run by that release cannot find the owner
  // here and release it again.
  if (GuestAddr owner = s ? std::exchange(s->owner, 0) : 0) objc_release(env, owner);
  objc_free_object(env, self);
}

// ---- running

void CFRunLoopRun(Environment& env) {
  // Clears a stop request left from before, which would otherwise still stand when this run
  // begins.
  ns_run_loop_state(env).stop = false;
  // An infinite deadline is never reached, so the run does not end by time.
  ns_run_loop_run_until(env, INFINITY);
}
// kCFRunLoopRunStopped when CFRunLoopStop ended the run before its time, else
// kCFRunLoopRunTimedOut.
int32_t CFRunLoopRunInMode(Environment& env, GuestAddr, double seconds, bool) {
  // Written as a negated comparison so that NaN becomes 0 too; seconds <= 0 would let it through.
  if (!(seconds > 0)) seconds = 0;
  const double deadline = env_monotonic_seconds(env) + seconds;
  ns_run_loop_run_until(env, deadline);
  // The result is judged from the clock alone. With 0 seconds the deadline is the present moment,
  // so the answer is 3; a run of 10 seconds that ends after 4 answers 2.
  return env_monotonic_seconds(env) < deadline ? 2 : 3;
}
void CFRunLoopStop(Environment& env, GuestAddr) { ns_run_loop_state(env).stop = true; }

// Only the time function and the type ID functions are marked leaf. CFRunLoopWakeUp is bound to a
// shared stub, not to a function of this file.
constexpr HostFunctionEntry kRunloopFunctions[] = {
    {"_CFAbsoluteTimeGetCurrent", host_fn<&CFAbsoluteTimeGetCurrent>, HostCallKind::leaf},
    {"_CFRunLoopGetMain", host_fn<&CFRunLoopGetMain>},
    {"_CFRunLoopGetCurrent", host_fn<&CFRunLoopGetCurrent>},
    {"_CFRunLoopTimerCreate", host_fn<&CFRunLoopTimerCreate>},
    {"_CFRunLoopAddTimer", host_fn<&CFRunLoopAddTimer>},
    {"_CFRunLoopRemoveTimer", host_fn<&CFRunLoopRemoveTimer>},
    {"_CFRunLoopContainsTimer", host_fn<&CFRunLoopContainsTimer>},
    {"_CFRunLoopTimerIsValid", host_fn<&CFRunLoopTimerIsValid>},
    {"_CFRunLoopTimerInvalidate", host_fn<&CFRunLoopTimerInvalidate>},
    {"_CFRunLoopTimerSetNextFireDate", host_fn<&CFRunLoopTimerSetNextFireDate>},
    {"_CFRunLoopTimerGetInterval", host_fn<&CFRunLoopTimerGetInterval>},
    {"_CFRunLoopTimerDoesRepeat", host_fn<&CFRunLoopTimerDoesRepeat>},
    {"_CFRunLoopTimerGetNextFireDate", host_fn<&CFRunLoopTimerGetNextFireDate>},
    {"_CFRunLoopGetNextTimerFireDate", host_fn<&CFRunLoopGetNextTimerFireDate>},
    {"_CFRunLoopCopyCurrentMode", host_fn<&CFRunLoopCopyCurrentMode>},
    {"_CFRunLoopCopyAllModes", host_fn<&CFRunLoopCopyAllModes>},
    {"_CFRunLoopContainsSource", host_fn<&CFRunLoopContainsSource>},
    {"_CFNotificationCenterGetLocalCenter", host_fn<&CFNotificationCenterGetLocalCenter>},
    {"_CFNotificationCenterGetDarwinNotifyCenter", host_fn<&CFNotificationCenterGetDarwinNotifyCenter>},
    {"_CFNotificationCenterAddObserver", host_fn<&CFNotificationCenterAddObserver>},
    {"_CFNotificationCenterRemoveEveryObserver", host_fn<&CFNotificationCenterRemoveEveryObserver>},
    {"_CFNotificationCenterRemoveObserver", host_fn<&CFNotificationCenterRemoveObserver>},
    {"_CFNotificationCenterGetTypeID", host_fn<&runloop_type_id<48>>, HostCallKind::leaf},
    {"_CFNotificationCenterPostNotification", host_fn<&CFNotificationCenterPostNotification>},
    {"_CFNotificationCenterPostNotificationWithOptions", host_fn<&CFNotificationCenterPostNotificationWithOptions>},
    {"_CFRunLoopSourceCreate", host_fn<&CFRunLoopSourceCreate>},
    {"_CFRunLoopAddSource", host_fn<&CFRunLoopAddSource>},
    {"_CFRunLoopRemoveSource", host_fn<&CFRunLoopRemoveSource>},
    {"_CFRunLoopSourceSignal", host_fn<&CFRunLoopSourceSignal>},
    {"_CFRunLoopSourceInvalidate", host_fn<&CFRunLoopSourceInvalidate>},
    {"_CFRunLoopSourceIsValid", host_fn<&CFRunLoopSourceIsValid>},
    {"_CFRunLoopRun", host_fn<&CFRunLoopRun>},
    {"_CFRunLoopRunInMode", host_fn<&CFRunLoopRunInMode>},
    {"_CFRunLoopStop", host_fn<&CFRunLoopStop>},
    {"_CFRunLoopWakeUp", &host_stub_nothing},
    {"_CFRunLoopGetTypeID", host_fn<&runloop_type_id<43>>, HostCallKind::leaf},
    {"_CFRunLoopSourceGetTypeID", host_fn<&runloop_type_id<45>>, HostCallKind::leaf},
    {"_CFRunLoopObserverGetTypeID", host_fn<&runloop_type_id<46>>, HostCallKind::leaf},
    {"_CFRunLoopTimerGetTypeID", host_fn<&runloop_type_id<47>>, HostCallKind::leaf},
    {"_CFRunLoopTimerCreateWithHandler", host_fn<&CFRunLoopTimerCreateWithHandler>},
    {"_CFRunLoopTimerGetOrder", host_fn<&CFRunLoopTimerGetOrder>},
    {"_CFRunLoopTimerGetContext", host_fn<&CFRunLoopTimerGetContext>},
    {"_CFRunLoopSourceGetOrder", host_fn<&CFRunLoopSourceGetOrder>},
    {"_CFRunLoopSourceGetContext", host_fn<&CFRunLoopSourceGetContext>},
    {"_CFRunLoopAddCommonMode", host_fn<&CFRunLoopAddCommonMode>},
    {"_CFRunLoopIsWaiting", host_fn<&CFRunLoopIsWaiting>},
    {"_CFRunLoopPerformBlock", host_fn<&CFRunLoopPerformBlock>},
    {"_CFRunLoopObserverCreate", host_fn<&CFRunLoopObserverCreate>},
    {"_CFRunLoopObserverCreateWithHandler", host_fn<&CFRunLoopObserverCreateWithHandler>},
    {"_CFRunLoopAddObserver", host_fn<&CFRunLoopAddObserver>},
    {"_CFRunLoopRemoveObserver", host_fn<&CFRunLoopRemoveObserver>},
    {"_CFRunLoopContainsObserver", host_fn<&CFRunLoopContainsObserver>},
    {"_CFRunLoopObserverInvalidate", host_fn<&CFRunLoopObserverInvalidate>},
    {"_CFRunLoopObserverIsValid", host_fn<&CFRunLoopObserverIsValid>},
    {"_CFRunLoopObserverDoesRepeat", host_fn<&CFRunLoopObserverDoesRepeat>},
    {"_CFRunLoopObserverGetActivities", host_fn<&CFRunLoopObserverGetActivities>},
    {"_CFRunLoopObserverGetOrder", host_fn<&CFRunLoopObserverGetOrder>},
    {"_CFRunLoopObserverGetContext", host_fn<&CFRunLoopObserverGetContext>},
};

// fire: has to match the selector timer_create gives the timer.
constexpr HostMethod kCalloutMethods[] = {
    {"fire:", host_fn<&Callout_fire>},
    {"dealloc", host_fn<&Callout_dealloc>},
};
constexpr HostMethod kSourceMethods[] = {
    {"dealloc", host_fn<&Source_dealloc>},
};
constexpr HostMethod kObserverMethods[] = {
    {"dealloc", host_fn<&Observer_dealloc>},
};
// run has to match the selector CFRunLoopPerformBlock schedules.
constexpr HostMethod kBlockMethods[] = {
    {"run", host_fn<&Block_run>},
    {"dealloc", host_fn<&Block_dealloc>},
};
// The creation functions find these classes by name, so each name must stay the same here and
// there.
constexpr HostClassDescriptor kRunloopClasses[] = {
    {"__CFRunLoopTimerCallout", {}, kCalloutMethods, "NSObject"},
    {"__CFRunLoopSource", {}, kSourceMethods, "NSObject"},
    {"__CFRunLoopObserver", {}, kObserverMethods, "NSObject"},
    {"__CFRunLoopBlock", {}, kBlockMethods, "NSObject"},
};

}  // namespace

// Stored as a function pointer, so the Foundation run loop can call the CF pass without naming it.
// Repeated calls store the same value.
void cf_run_loop_attach(Environment& env) { ns_run_loop_state(env).cf_run_loop_sources_fire = &cf_run_loop_sources_fire; }

bool cf_run_loop_sources_fire(Environment& env) {
  // Tells the caller whether this pass performed anything.
  bool called = false;
  // A copy, because a perform callback may add or remove sources. One added during the pass waits
  // for the next.
  std::vector<GuestAddr> sources = cf_state(env).sources;
  for (GuestAddr source : sources) {
    CfRunLoopSourceState* s = source_state(env, source);
    // A source with a host object needs no signal: it is asked at every pass whether it is ready.
    if (s && s->valid && s->owner && s->host.ready && s->host.ready(env, s->owner)) {
      GuestAddr owner = s->owner;
      // Held across the call, since performing may release the source and with it the reference to
      // the owner.
      objc_retain(env, owner);
      if (s->host.perform) s->host.perform(env, owner);
      objc_release(env, owner);
      called = true;
      // Skips the signal handling below, which is for the app's own sources.
      continue;
    }
    // The state is null when the object is no longer a source; an invalid source keeps its signal
    // but is not performed.
    if (!s || !s->signalled || !s->valid) continue;
    // Cleared before the callback, so a perform that signals its own source gets another call at
    // the next pass. Clearing it afterwards would lose that signal.
    s->signalled = false;
    // Without a perform callback the signal is used up, but the pass does not count as having
    // called anything.
    if (!s->perform) continue;
    GuestAddr perform = s->perform, info = s->info;
    env_call_guest(env, perform, {info});
    called = true;
  }
  // The read streams are asked first so that they run at every pass. With called on the left, ||
  // would skip them whenever a source had been performed.
  return cf_read_streams_fire(env) || called;
}

std::span<const HostFunctionEntry> cf_runloop_functions() { return kRunloopFunctions; }
std::span<const HostClassDescriptor> cf_runloop_classes() { return kRunloopClasses; }

}  // namespace vh
