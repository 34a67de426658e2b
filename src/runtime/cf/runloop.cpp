// CF run loops on the Foundation ones: a CFRunLoopRef is an NSRunLoop, a CF timer an NSTimer
// whose target is a small host object calling the app's callout, CF notification registrations
// are records of the shared observer list. App-defined version-0 sources are listed in the CF
// state and performed by the main run loop's pass (cf_run_loop_sources_fire), and CFRunLoopRun,
// RunInMode and Stop drive the main run loop with its stop request.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "runtime/abi/adapter.h"
#include "common/text.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/run_loop.h"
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
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

struct CfTimerCalloutState {
  GuestAddr callout = 0;
  GuestAddr info = 0;
  GuestAddr release = 0;
};
VH_HOST_STATE_ACCESSORS(CfTimerCalloutState, cftimercallout)

struct CfRunLoopSourceState {
  std::vector<std::pair<GuestAddr, GuestAddr>> registrations;  // (run loop, mode), duplicates kept
  GuestAddr info = 0;
  GuestAddr perform = 0;
  GuestAddr schedule = 0;
  GuestAddr cancel = 0;
  GuestAddr release = 0;
  bool signalled = false;
  bool valid = true;
};
VH_HOST_STATE_ACCESSORS(CfRunLoopSourceState, cfrunloopsource)

using namespace cf_detail;

namespace {

// Seconds since 2001-01-01 GMT on the host's wall clock.
double absolute_time_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9 - 978307200.0;
}

void call(Environment& env, GuestAddr fn, std::initializer_list<uint32_t> args) {
  if (fn) env_call_guest(env, fn, args);
}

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

double fire_time_for(Environment& env, double absolute) {
  return env_monotonic_seconds(env) + std::max(0.0, absolute - absolute_time_now());
}

GuestAddr CFRunLoopTimerCreate(Environment& env, GuestAddr, double fire_date, double interval, uint32_t, int32_t,
                               GuestAddr callout, GuestAddr context) {
  GuestAddr info = 0, release = 0;
  if (context) {
    info = mem(env).read_u32(context + 4);
    GuestAddr retain = mem(env).read_u32(context + 8);
    release = mem(env).read_u32(context + 12);
    if (retain) info = GuestAddr(env_call_guest(env, retain, {info}));
  }
  GuestAddr target = objc_alloc_instance(env, objc_class_by_name(env, "__CFRunLoopTimerCallout"));
  objc_host_object_insert_cftimercallout(objc_runtime(env), target, CfTimerCalloutState{callout, info, release});
  bool repeats = interval > 0;
  GuestAddr timer = ns_timer_new_firing_at(env, objc_class_by_name(env, "NSTimer"), fire_time_for(env, fire_date),
                                           repeats ? interval : 0, target, objc_intern_selector(env, "fire:"), repeats);
  objc_release(env, target);  // the timer holds it
  return timer;
}
void CFRunLoopAddTimer(Environment& env, GuestAddr run_loop, GuestAddr timer, GuestAddr) {
  NSRunLoopState* s = ns_run_loop_object_state(env, run_loop);
  if (!s) env_guest_crash(env, "CFRunLoopAddTimer on invalid run loop " + hex_text(run_loop));
  ns_timer_schedule_on_thread(env, timer, s->thread);
}
// The timer leaves the run loop and stays valid: adding it again schedules it again.
void CFRunLoopRemoveTimer(Environment& env, GuestAddr run_loop, GuestAddr timer, GuestAddr) {
  if (!ns_run_loop_object_state(env, run_loop))
    env_guest_crash(env, "CFRunLoopRemoveTimer on invalid run loop " + hex_text(run_loop));
  NSTimerState* t = ns_timer_state(env, timer);
  if (t && t->owner == ns_run_loop_object_state(env, run_loop)->thread) ns_timer_unschedule(env, timer);
}
bool CFRunLoopContainsTimer(Environment& env, GuestAddr run_loop, GuestAddr timer, GuestAddr) {
  NSRunLoopState* s = ns_run_loop_object_state(env, run_loop);
  NSTimerState* t = ns_timer_state(env, timer);
  return s && t && t->valid && t->scheduled && t->owner == s->thread;
}
bool CFRunLoopTimerIsValid(Environment& env, GuestAddr timer) {
  NSTimerState* t = ns_timer_state(env, timer);
  return t && t->valid;
}
void CFRunLoopTimerInvalidate(Environment& env, GuestAddr timer) { send(env, timer, "invalidate"); }
void CFRunLoopTimerSetNextFireDate(Environment& env, GuestAddr timer, double fire_date) {
  NSTimerState* s = ns_timer_state(env, timer);
  if (!s) env_guest_crash(env, "CFRunLoopTimerSetNextFireDate on invalid timer " + hex_text(timer));
  s->fire_date = fire_time_for(env, fire_date);
}

// A timer's run-loop time as CF absolute time, both clocks read now.
double absolute_time_of(Environment& env, double fire_date) {
  return absolute_time_now() + (fire_date - env_monotonic_seconds(env));
}
double CFRunLoopTimerGetInterval(Environment& env, GuestAddr timer) {
  NSTimerState* t = ns_timer_state(env, timer);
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
  std::optional<double> next;
  for (GuestAddr timer : ns_run_loop_state(env).timers)
    if (NSTimerState* t = ns_timer_state(env, timer); t && t->valid && t->scheduled && t->owner == s->thread)
      if (!next || t->fire_date < *next) next = t->fire_date;
  return next ? absolute_time_of(env, *next) : 0.0;
}
// Run-loop modes do not exist here: every run loop runs in the default mode, its one mode.
GuestAddr CFRunLoopCopyCurrentMode(Environment& env, GuestAddr) {
  return objc_retain(env, ns_string_intern(env, "kCFRunLoopDefaultMode"));
}
GuestAddr CFRunLoopCopyAllModes(Environment& env, GuestAddr) {
  const GuestAddr mode = ns_string_intern(env, "kCFRunLoopDefaultMode");
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&mode, 1});
}

void Callout_fire(Environment& env, GuestAddr self, GuestAddr, GuestAddr timer) {
  CfTimerCalloutState* s = objc_host_object_get_cftimercallout(objc_runtime(env), self);
  if (!s) return;
  GuestAddr callout = s->callout, info = s->info;
  call(env, callout, {timer, info});
}
void Callout_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CfTimerCalloutState* s = objc_host_object_get_cftimercallout(objc_runtime(env), self);
  if (s && s->release) {
    GuestAddr release = s->release, info = s->info;
    call(env, release, {info});
  }
  objc_free_object(env, self);
}

// ---- notification centers

GuestAddr CFNotificationCenterGetLocalCenter(Environment& env) {
  return objc_send_class_message(env, "NSNotificationCenter", "defaultCenter", {}).first;
}
void CFNotificationCenterAddObserver(Environment& env, GuestAddr, GuestAddr observer, GuestAddr callback,
                                     GuestAddr name, GuestAddr object, int32_t) {
  NotificationObserver o;
  o.observer = observer;
  o.name = name ? send(env, name, "copy") : 0;
  o.object = object;
  o.callback = callback;
  env_foundation_services(env).notification_observers.add(o);
}
void CFNotificationCenterRemoveEveryObserver(Environment& env, GuestAddr, GuestAddr observer) {
  ns_notification_center_remove_cf_observer(env, observer);
}

// ---- sources

GuestAddr CFRunLoopSourceCreate(Environment& env, GuestAddr, int32_t, GuestAddr context) {
  uint32_t version = mem(env).read_u32(context);
  if (version != 0)
    env_guest_crash(env, "CFRunLoopSourceCreate: version " + std::to_string(version) +
                             ", (mach port) sources are not implemented yet");
  CfRunLoopSourceState s;
  s.info = mem(env).read_u32(context + 4);
  GuestAddr retain = mem(env).read_u32(context + 8);
  s.release = mem(env).read_u32(context + 12);
  s.schedule = mem(env).read_u32(context + 28);
  s.cancel = mem(env).read_u32(context + 32);
  s.perform = mem(env).read_u32(context + 36);
  if (s.info && retain) env_call_guest(env, retain, {s.info});
  GuestAddr source = objc_alloc_instance(env, objc_class_by_name(env, "__CFRunLoopSource"));
  objc_host_object_insert_cfrunloopsource(objc_runtime(env), source, std::move(s));
  return source;
}

// Takes the source off the list, releasing the list's reference when it was there.
void unlist_source(Environment& env, GuestAddr source) {
  auto& list = cf_state(env).sources;
  auto it = std::find(list.begin(), list.end(), source);
  if (it == list.end()) return;
  list.erase(it);
  objc_release(env, source);
}

void CFRunLoopAddSource(Environment& env, GuestAddr run_loop, GuestAddr source, GuestAddr mode) {
  CfRunLoopSourceState* s = source_state(env, source);
  if (!s) return;
  s->registrations.emplace_back(run_loop, mode);
  GuestAddr schedule = s->schedule, info = s->info;
  auto& list = cf_state(env).sources;
  cf_run_loop_attach(env);
  if (std::find(list.begin(), list.end(), source) == list.end()) {
    objc_retain(env, source);
    list.push_back(source);
  }
  call(env, schedule, {info, run_loop, mode});
}
void CFRunLoopRemoveSource(Environment& env, GuestAddr run_loop, GuestAddr source, GuestAddr mode) {
  CfRunLoopSourceState* s = source_state(env, source);
  if (!s) return;
  std::erase(s->registrations, std::make_pair(run_loop, mode));
  GuestAddr cancel = s->cancel, info = s->info;
  call(env, cancel, {info, run_loop, mode});
  s = source_state(env, source);
  if (!s || s->registrations.empty()) unlist_source(env, source);
}
bool CFRunLoopContainsSource(Environment& env, GuestAddr run_loop, GuestAddr source, GuestAddr) {
  CfRunLoopSourceState* s = source_state(env, source);
  return s && s->valid &&
         std::any_of(s->registrations.begin(), s->registrations.end(),
                     [&](const std::pair<GuestAddr, GuestAddr>& r) { return r.first == run_loop; });
}
void CFRunLoopSourceSignal(Environment& env, GuestAddr source) {
  if (CfRunLoopSourceState* s = source_state(env, source)) s->signalled = true;
}
void CFRunLoopSourceInvalidate(Environment& env, GuestAddr source) {
  CfRunLoopSourceState* s = source_state(env, source);
  if (!s) return;
  s->valid = false;
  auto taken = std::move(s->registrations);
  s->registrations.clear();
  GuestAddr cancel = s->cancel, info = s->info;
  for (const auto& [loop, mode] : taken) call(env, cancel, {info, loop, mode});
  unlist_source(env, source);
}
bool CFRunLoopSourceIsValid(Environment& env, GuestAddr source) {
  CfRunLoopSourceState* s = source_state(env, source);
  return s && s->valid;
}
void Source_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CfRunLoopSourceState* s = source_state(env, self);
  if (s && s->info && s->release) {
    GuestAddr release = s->release, info = s->info;
    call(env, release, {info});
  }
  objc_free_object(env, self);
}

// ---- running

void CFRunLoopRun(Environment& env) {
  ns_run_loop_state(env).stop = false;
  ns_run_loop_run_until(env, INFINITY);
}
int32_t CFRunLoopRunInMode(Environment& env, GuestAddr, double seconds, bool) {
  if (!(seconds > 0)) seconds = 0;
  ns_run_loop_run_until(env, env_monotonic_seconds(env) + seconds);
  return 3;  // kCFRunLoopRunTimedOut
}
void CFRunLoopStop(Environment& env, GuestAddr) { ns_run_loop_state(env).stop = true; }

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
    {"_CFNotificationCenterAddObserver", host_fn<&CFNotificationCenterAddObserver>},
    {"_CFNotificationCenterRemoveEveryObserver", host_fn<&CFNotificationCenterRemoveEveryObserver>},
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
};

constexpr HostMethod kCalloutMethods[] = {
    {"fire:", host_fn<&Callout_fire>},
    {"dealloc", host_fn<&Callout_dealloc>},
};
constexpr HostMethod kSourceMethods[] = {
    {"dealloc", host_fn<&Source_dealloc>},
};
constexpr HostClassDescriptor kRunloopClasses[] = {
    {"__CFRunLoopTimerCallout", {}, kCalloutMethods, "NSObject"},
    {"__CFRunLoopSource", {}, kSourceMethods, "NSObject"},
};

}  // namespace

void cf_run_loop_attach(Environment& env) { ns_run_loop_state(env).cf_run_loop_sources_fire = &cf_run_loop_sources_fire; }

bool cf_run_loop_sources_fire(Environment& env) {
  bool called = false;
  std::vector<GuestAddr> sources = cf_state(env).sources;
  for (GuestAddr source : sources) {
    CfRunLoopSourceState* s = source_state(env, source);
    if (!s || !s->signalled || !s->valid) continue;
    s->signalled = false;
    if (!s->perform) continue;
    GuestAddr perform = s->perform, info = s->info;
    env_call_guest(env, perform, {info});
    called = true;
  }
  return cf_read_streams_fire(env) || called;
}

std::span<const HostFunctionEntry> cf_runloop_functions() { return kRunloopFunctions; }
std::span<const HostClassDescriptor> cf_runloop_classes() { return kRunloopClasses; }

}  // namespace vh
