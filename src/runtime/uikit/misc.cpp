/*
 * Provides display links, the accelerometer and its readings, the device object and pasteboards to
 * guest code. Data for a single object is attached to it in the Objective-C runtime, while the
 * list of running links and the shared objects sit in one UiMiscState. The tick functions read the
 * clock and pass it to their _at forms, which message the guest's targets and delegate;
 * ui_display_links_next_deadline tells when a link is next due. Guest code run by a message or a
 * release may change this state, so functions copy what they need beforehand or look it up again
 * afterwards.
 */
#include "runtime/uikit/misc.h"

#include <algorithm>
#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/device_family.h"
#include "runtime/uikit/screen.h"

namespace vh {

namespace {

// The tick rate that frame intervals divide: an interval of 1 fires 60 times a second and an
// interval of 2 fires 30 times.
constexpr double kLinkRate = 60.0;
// In seconds: a link may fire up to 2 ms early, so a tick that comes slightly ahead of time does
// not cost a whole frame.
constexpr double kLinkTolerance = 0.002;
constexpr std::string_view kGeneralPasteboard = "com.apple.UIKit.pboard.general";
constexpr std::string_view kUtf8PlainText = "public.utf8-plain-text";
constexpr std::string_view kPlainText = "public.text";

UiMiscState& misc_state(Environment& env) { return env.frameworks.ui_misc.get(); }
ObjcRuntime& rt(Environment& env) { return objc_runtime(env); }

GuestAddr send(Environment& env, GuestAddr obj, std::string_view sel, std::initializer_list<uint32_t> args = {}) {
  return objc_send_message(env, obj, objc_intern_selector(env, sel), args).first;
}
GuestAddr copy_of(Environment& env, GuestAddr obj) { return send(env, obj, "copy"); }

// A new permanent instance of the class (retain and release leave it alone; it is never freed).
GuestAddr new_permanent(Environment& env, GuestAddr cls) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_make_permanent(env, obj);
  return obj;
}

// ---- CADisplayLink ----

DisplayLinkState* link_state(Environment& env, GuestAddr link) { return objc_host_object_get_display_link(rt(env), link); }

// The list owns one reference to each link in it, and the added flag tells whether that reference
// exists, so a second removal does nothing. The release comes last because it can free the link
// and its state, and s must not be used after it.
void take_out_of_list(Environment& env, GuestAddr link, DisplayLinkState& s) {
  if (!s.added) return;
  s.added = false;
  std::erase(misc_state(env).display_links, link);
  objc_release(env, link);
}

GuestAddr CADisplayLink_class_displayLinkWithTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target,
                                                    GuestAddr selector) {
  // The class comes from the receiver, so a subclass gets its own instances. The target is
  // retained until invalidate or dealloc. The link itself is autoreleased, so it needs to be added
  // to a run loop or retained by the caller to live on.
  GuestAddr link = objc_alloc_instance(env, ns_receiver_class(env, self));
  if (target) objc_retain(env, target);
  DisplayLinkState s;
  s.target = target;
  s.selector = selector;
  objc_host_object_insert_display_link(rt(env), link, s);
  return objc_autorelease(env, link);
}
void CADisplayLink_addToRunLoop(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  // A link goes into the list once, however many run loops and modes it is added to, since those
  // arguments are ignored. One removal therefore takes it out completely.
  if (!s || s->added) return;
  s->added = true;
  misc_state(env).display_links.push_back(objc_retain(env, self));
}
void CADisplayLink_removeFromRunLoop(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  // The target is kept, so a removed link can be added again and continue firing.
  if (DisplayLinkState* s = link_state(env, self)) take_out_of_list(env, self, *s);
}
void CADisplayLink_invalidate(Environment& env, GuestAddr self, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  if (!s) return;
  // The target is cleared before anything is released. If leaving the list frees the link, its
  // dealloc then finds no target and does not release it a second time. The local copy is released
  // at the end without touching the state again, and a repeated invalidate finds nothing to do.
  GuestAddr target = std::exchange(s->target, 0);
  take_out_of_list(env, self, *s);
  if (target) objc_release(env, target);
}
void CADisplayLink_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The list need not be searched here: a link in it is held by the list's reference and cannot
  // reach dealloc that way.
  DisplayLinkState* s = link_state(env, self);
  if (GuestAddr target = s ? std::exchange(s->target, 0) : 0) objc_release(env, target);
  objc_free_object(env, self);
}
bool CADisplayLink_isPaused(Environment& env, GuestAddr self, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  return s && s->paused;
}
void CADisplayLink_setPaused(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  if (DisplayLinkState* s = link_state(env, self)) s->paused = (flag & 0xFF) != 0;
}
int32_t CADisplayLink_frameInterval(Environment& env, GuestAddr self, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  return s ? s->frame_interval : 1;
}
void CADisplayLink_setFrameInterval(Environment& env, GuestAddr self, GuestAddr, int32_t interval) {
  // Zero and negative intervals become 1, so the period worked out in the tick never drops to
  // zero.
  if (DisplayLinkState* s = link_state(env, self)) s->frame_interval = std::max(interval, 1);
}
double CADisplayLink_timestamp(Environment& env, GuestAddr self, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  return s ? s->timestamp : 0;
}
// The length of one frame, about 16.67 ms, whatever the link's frame interval is.
double CADisplayLink_duration(Environment&, GuestAddr, GuestAddr) { return 1.0 / kLinkRate; }

// ---- UIAccelerometer, UIAcceleration ----

AccelerometerState* accel_state(Environment& env, GuestAddr obj) { return objc_host_object_get_accelerometer(rt(env), obj); }

GuestAddr UIAccelerometer_class_sharedAccelerometer(Environment& env, GuestAddr self, GuestAddr) {
  UiMiscState& m = misc_state(env);
  // Made on first use from the receiver's class and kept for good. Until then
  // ui_accelerometer_tick has nothing to deliver.
  if (!m.accelerometer) {
    GuestAddr a = new_permanent(env, ns_receiver_class(env, self));
    objc_host_object_insert_accelerometer(rt(env), a, AccelerometerState{});
    // The shared state is looked up afresh, because an object was allocated since m was taken.
    misc_state(env).accelerometer = a;
  }
  return misc_state(env).accelerometer;
}
GuestAddr UIAccelerometer_delegate(Environment& env, GuestAddr self, GuestAddr) {
  AccelerometerState* s = accel_state(env, self);
  return s ? s->delegate : 0;
}
void UIAccelerometer_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  // Stored without a retain, so the accelerometer does not keep its delegate alive.
  if (AccelerometerState* s = accel_state(env, self)) s->delegate = delegate;
}
double UIAccelerometer_updateInterval(Environment& env, GuestAddr self, GuestAddr) {
  AccelerometerState* s = accel_state(env, self);
  return s ? s->update_interval : 0.1;
}
// The floor of 0.01 s allows at most 100 readings a second, so an interval of 0 becomes 0.01. A
// new interval counts from the next reading on, because the due time already set is not changed
// here.
void UIAccelerometer_setUpdateInterval(Environment& env, GuestAddr self, GuestAddr, double interval) {
  // fmax: NaN gives the floor too.
  if (AccelerometerState* s = accel_state(env, self)) s->update_interval = std::fmax(interval, 0.01);
}

// The accessor returns a reference, so the reading for an object without state has to outlive the
// call and cannot be a local.
const AccelerationState kNoAcceleration{};
const AccelerationState& acceleration(Environment& env, GuestAddr obj) {
  const AccelerationState* s = objc_host_object_get_acceleration(rt(env), obj);
  return s ? *s : kNoAcceleration;
}
double UIAcceleration_x(Environment& env, GuestAddr self, GuestAddr) { return acceleration(env, self).x; }
double UIAcceleration_y(Environment& env, GuestAddr self, GuestAddr) { return acceleration(env, self).y; }
double UIAcceleration_z(Environment& env, GuestAddr self, GuestAddr) { return acceleration(env, self).z; }
double UIAcceleration_timestamp(Environment& env, GuestAddr self, GuestAddr) { return acceleration(env, self).timestamp; }

// ---- UIDevice ----

GuestAddr UIDevice_class_currentDevice(Environment& env, GuestAddr self, GuestAddr) {
  return ui_current_device(env, ns_receiver_class(env, self));
}
GuestAddr UIDevice_model(Environment& env, GuestAddr, GuestAddr) {
  // Also bound to localizedModel and name, so the three give the same text. It follows the same
  // mode switch as userInterfaceIdiom, which keeps the two in agreement.
  return ns_string_intern(env, ui_ipad_mode() ? "iPad" : "iPhone");
}
GuestAddr UIDevice_systemName(Environment& env, GuestAddr, GuestAddr) { return ns_string_intern(env, "iPhone OS"); }
GuestAddr UIDevice_systemVersion(Environment& env, GuestAddr, GuestAddr) { return ns_string_intern(env, "5.1.1"); }
GuestAddr UIDevice_uniqueIdentifier(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_intern(env, "6f7d1da172c884ac3d2309952c4487728c700942");
}
int32_t UIDevice_userInterfaceIdiom(Environment&, GuestAddr, GuestAddr) { return ui_ipad_mode() ? 1 : 0; }
// Reports the interface orientation, so the device and the interface always appear turned the same
// way. The accelerometer's gravity is taken from the same source.
int32_t UIDevice_orientation(Environment& env, GuestAddr, GuestAddr) { return int32_t(ui_interface_orientation(env)); }
float UIDevice_batteryLevel(Environment&, GuestAddr, GuestAddr) { return 1.0f; }
int32_t UIDevice_batteryState(Environment&, GuestAddr, GuestAddr) { return 3; }
bool answer_yes(Environment&, GuestAddr, GuestAddr) { return true; }
bool answer_no(Environment&, GuestAddr, GuestAddr) { return false; }
void do_nothing(Environment&, GuestAddr, GuestAddr) {}
void do_nothing_with_flag(Environment&, GuestAddr, GuestAddr, uint32_t) {}

// ---- UIPasteboard ----

PasteboardState* board(Environment& env, GuestAddr obj) { return objc_host_object_get_pasteboard(rt(env), obj); }

// Takes over the name it is given without retaining it. The board is permanent, so the address
// kept in the map stays valid and repeated lookups return the same object.
GuestAddr enter_pasteboard(Environment& env, GuestAddr cls, const std::string& key, GuestAddr name) {
  GuestAddr p = new_permanent(env, cls);
  objc_host_object_insert_pasteboard(rt(env), p, PasteboardState{{}, name});
  misc_state(env).pasteboards[key] = p;
  return p;
}

GuestAddr UIPasteboard_class_generalPasteboard(Environment& env, GuestAddr self, GuestAddr) {
  const std::string key(kGeneralPasteboard);
  auto& map = misc_state(env).pasteboards;
  // The general board is filed under its own name, so pasteboardWithName:create: with that text
  // finds the same object.
  if (auto it = map.find(key); it != map.end()) return it->second;
  return enter_pasteboard(env, ns_receiver_class(env, self), key, ns_string_intern(env, kGeneralPasteboard));
}
GuestAddr UIPasteboard_class_pasteboardWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                                uint32_t create) {
  const std::string key = ns_string_to_utf8(env, name);
  auto& map = misc_state(env).pasteboards;
  if (auto it = map.find(key); it != map.end()) return it->second;
  // An unknown name gives null unless the low byte of the flag asks for a new board. An existing
  // board is returned whatever the flag says.
  if (!(create & 0xFF)) return 0;
  GuestAddr cls = ns_receiver_class(env, self);
  // The board keeps a copy of the name, so later edits to a mutable string do not reach it.
  return enter_pasteboard(env, cls, key, copy_of(env, name));
}
GuestAddr UIPasteboard_name(Environment& env, GuestAddr self, GuestAddr) {
  PasteboardState* s = board(env, self);
  return s ? s->name : 0;
}
// Replaces every item of a pasteboard by (type, value), both already owned; the replaced ones are
// released.
void replace_items(Environment& env, GuestAddr self, GuestAddr type, GuestAddr value) {
  PasteboardState* s = board(env, self);
  if (!s) return;
  // The new item is in place before the old ones are released, so guest code run by a release sees
  // the finished board. The state pointer is not used after the swap.
  std::vector<std::pair<GuestAddr, GuestAddr>> old = std::exchange(s->items, {{type, value}});
  for (auto [t, v] : old) {
    if (t) objc_release(env, t);
    if (v) objc_release(env, v);
  }
}
void UIPasteboard_setString(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  // Tested before the copies are made, because replace_items returns early for a board without
  // state and does not release the pair it was handed.
  if (!board(env, self)) return;
  replace_items(env, self, ns_string_intern(env, kUtf8PlainText), copy_of(env, text));
}
void UIPasteboard_setValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr type) {
  if (!board(env, self)) return;
  // Copied in a statement of its own, because C++ leaves the order of function arguments open and
  // both copies send messages. This way the type is always copied before the value.
  GuestAddr type_copy = copy_of(env, type);
  replace_items(env, self, type_copy, copy_of(env, value));
}
GuestAddr UIPasteboard_valueForType(Environment& env, GuestAddr self, GuestAddr, GuestAddr type) {
  PasteboardState* s = board(env, self);
  if (!s) return 0;
  const std::vector<std::pair<GuestAddr, GuestAddr>> items = s->items;  // isEqual: may run guest code
  // The first item whose type is equal wins, and its value is returned without a retain. Types
  // must match exactly: text stored by setString: is found under "public.utf8-plain-text" but not
  // under "public.text".
  for (auto [t, v] : items)
    if (ns_object_is_equal(env, t, type)) return v;
  return 0;
}
GuestAddr UIPasteboard_string(Environment& env, GuestAddr self, GuestAddr) {
  PasteboardState* s = board(env, self);
  if (!s) return 0;
  const std::vector<std::pair<GuestAddr, GuestAddr>> items = s->items;
  for (auto [t, v] : items) {
    // A type that is not a string cannot be read as text, so such items are skipped before the
    // conversion.
    if (!t || !objc_is_kind_of_class_named(env, t, "NSString")) continue;
    const std::string text = ns_string_to_utf8(env, t);
    if (text != kPlainText && text != kUtf8PlainText) continue;
    // The first item with a text type settles the answer: a string value is returned as it is and
    // a missing value gives null, without looking at later items. Any other value is read as data
    // and decoded into a new autoreleased string.
    if (!v || objc_is_kind_of_class_named(env, v, "NSString")) return v;
    std::vector<uint8_t> bytes = ns_data_bytes(env, v);
    std::string decoded = libc_utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return objc_autorelease(env, ns_string_from_utf8(env, decoded));
  }
  return 0;
}
// Accepts the flag without storing it, so the call has no effect on the board.
void UIPasteboard_setPersistent(Environment&, GuestAddr, GuestAddr, uint32_t) {}

constexpr HostMethod kLinkClassMethods[] = {
    {"displayLinkWithTarget:selector:", host_fn<&CADisplayLink_class_displayLinkWithTarget>},
};
constexpr HostMethod kLinkMethods[] = {
    {"addToRunLoop:forMode:", host_fn<&CADisplayLink_addToRunLoop>},
    {"removeFromRunLoop:forMode:", host_fn<&CADisplayLink_removeFromRunLoop>},
    {"invalidate", host_fn<&CADisplayLink_invalidate>},
    {"dealloc", host_fn<&CADisplayLink_dealloc>},
    {"isPaused", host_fn<&CADisplayLink_isPaused>, HostCallKind::leaf},
    {"setPaused:", host_fn<&CADisplayLink_setPaused>, HostCallKind::leaf},
    {"frameInterval", host_fn<&CADisplayLink_frameInterval>, HostCallKind::leaf},
    {"setFrameInterval:", host_fn<&CADisplayLink_setFrameInterval>, HostCallKind::leaf},
    {"timestamp", host_fn<&CADisplayLink_timestamp>, HostCallKind::leaf},
    {"duration", host_fn<&CADisplayLink_duration>, HostCallKind::leaf},
};
constexpr HostMethod kAccelerometerClassMethods[] = {
    {"sharedAccelerometer", host_fn<&UIAccelerometer_class_sharedAccelerometer>},
};
constexpr HostMethod kAccelerometerMethods[] = {
    {"delegate", host_fn<&UIAccelerometer_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&UIAccelerometer_setDelegate>, HostCallKind::leaf},
    {"updateInterval", host_fn<&UIAccelerometer_updateInterval>, HostCallKind::leaf},
    {"setUpdateInterval:", host_fn<&UIAccelerometer_setUpdateInterval>, HostCallKind::leaf},
};
constexpr HostMethod kAccelerationMethods[] = {
    {"x", host_fn<&UIAcceleration_x>, HostCallKind::leaf},
    {"y", host_fn<&UIAcceleration_y>, HostCallKind::leaf},
    {"z", host_fn<&UIAcceleration_z>, HostCallKind::leaf},
    {"timestamp", host_fn<&UIAcceleration_timestamp>, HostCallKind::leaf},
};
constexpr HostMethod kDeviceClassMethods[] = {
    {"currentDevice", host_fn<&UIDevice_class_currentDevice>},
};
// Answers that come from constants or the current mode, so no entry reads state attached to the
// receiver. The calls that switch notifications or monitoring on do nothing, and the matching
// queries stay at no.
constexpr HostMethod kDeviceMethods[] = {
    {"model", host_fn<&UIDevice_model>, HostCallKind::leaf},
    {"localizedModel", host_fn<&UIDevice_model>, HostCallKind::leaf},
    {"name", host_fn<&UIDevice_model>, HostCallKind::leaf},
    {"systemName", host_fn<&UIDevice_systemName>, HostCallKind::leaf},
    {"systemVersion", host_fn<&UIDevice_systemVersion>, HostCallKind::leaf},
    {"uniqueIdentifier", host_fn<&UIDevice_uniqueIdentifier>, HostCallKind::leaf},
    {"userInterfaceIdiom", host_fn<&UIDevice_userInterfaceIdiom>, HostCallKind::leaf},
    {"orientation", host_fn<&UIDevice_orientation>, HostCallKind::leaf},
    {"batteryLevel", host_fn<&UIDevice_batteryLevel>, HostCallKind::leaf},
    {"batteryState", host_fn<&UIDevice_batteryState>, HostCallKind::leaf},
    {"isMultitaskingSupported", host_fn<&answer_yes>, HostCallKind::leaf},
    {"isGeneratingDeviceOrientationNotifications", host_fn<&answer_no>, HostCallKind::leaf},
    {"isProximityMonitoringEnabled", host_fn<&answer_no>, HostCallKind::leaf},
    {"beginGeneratingDeviceOrientationNotifications", host_fn<&do_nothing>, HostCallKind::leaf},
    {"endGeneratingDeviceOrientationNotifications", host_fn<&do_nothing>, HostCallKind::leaf},
    {"setBatteryMonitoringEnabled:", host_fn<&do_nothing_with_flag>, HostCallKind::leaf},
    {"setProximityMonitoringEnabled:", host_fn<&do_nothing_with_flag>, HostCallKind::leaf},
};
constexpr HostMethod kPasteboardClassMethods[] = {
    {"generalPasteboard", host_fn<&UIPasteboard_class_generalPasteboard>},
    {"pasteboardWithName:create:", host_fn<&UIPasteboard_class_pasteboardWithName>},
};
// Data and plain values share one function for storing and one for reading, so what was set
// through either pair of selectors can be read through the other.
constexpr HostMethod kPasteboardMethods[] = {
    {"name", host_fn<&UIPasteboard_name>, HostCallKind::leaf},
    {"setPersistent:", host_fn<&UIPasteboard_setPersistent>, HostCallKind::leaf},
    {"setString:", host_fn<&UIPasteboard_setString>},
    {"string", host_fn<&UIPasteboard_string>},
    {"setData:forPasteboardType:", host_fn<&UIPasteboard_setValue>},
    {"setValue:forPasteboardType:", host_fn<&UIPasteboard_setValue>},
    {"dataForPasteboardType:", host_fn<&UIPasteboard_valueForType>},
    {"valueForPasteboardType:", host_fn<&UIPasteboard_valueForType>},
};
constexpr HostClassDescriptor kClasses[] = {
    {"CADisplayLink", kLinkClassMethods, kLinkMethods, "NSObject"},
    {"UIAccelerometer", kAccelerometerClassMethods, kAccelerometerMethods, "NSObject"},
    {"UIAcceleration", {}, kAccelerationMethods, "NSObject"},
    {"UIDevice", kDeviceClassMethods, kDeviceMethods, "NSObject"},
    {"UIPasteboard", kPasteboardClassMethods, kPasteboardMethods, "NSObject"},
};

}  // namespace

void ui_display_links_tick(Environment& env) {
  // With no state or an empty list the tick ends here, without reading the clock.
  UiMiscState* m = env.frameworks.ui_misc.get_if();
  if (m && !m->display_links.empty()) ui_display_links_tick_at(env, env_monotonic_seconds(env));
}

void ui_display_links_tick_at(Environment& env, double now) {
  // Loops over a copy, because a target may add or remove links while it is being called, which
  // would upset iteration over the list itself.
  const std::vector<GuestAddr> links = misc_state(env).display_links;
  for (GuestAddr link : links) {
    DisplayLinkState* s = link_state(env, link);
    // The state is looked up for each link in turn, so a link that an earlier target invalidated
    // or paused during this pass is skipped.
    if (!s || !s->target || s->paused) continue;
    double p = s->frame_interval / kLinkRate;
    double elapsed = now - s->last_fire;
    // With an interval of 1 the period is 16.67 ms, so a link that last fired at 10.000 is passed
    // over at 10.010 but fires at 10.015, because 15 ms is within the tolerance.
    if (p - kLinkTolerance > elapsed) continue;
    // Moves on by one period and not to the current time, so small delays do not add up: after
    // 10.000, a tick at 10.018 records 10.0167. A link more than three periods behind, 50 ms at an
    // interval of 1, restarts from now, as it would otherwise fire on tick after tick to catch up.
    s->last_fire = elapsed > 3 * p ? now : s->last_fire + p;
    s->timestamp = now;
    // Copied before the message because the target may invalidate the link. The retain keeps the
    // link, which is also the argument, alive until the call returns, even if it is taken out of
    // the list meanwhile.
    GuestAddr target = s->target, selector = s->selector;
    objc_retain(env, link);
    objc_send_message(env, target, selector, {link});
    objc_release(env, link);
  }
}

std::optional<double> ui_display_links_next_deadline(Environment& env) {
  UiMiscState* m = env.frameworks.ui_misc.get_if();
  if (!m) return std::nullopt;
  std::optional<double> best;
  for (GuestAddr link : m->display_links) {
    const DisplayLinkState* s = link_state(env, link);
    if (!s || !s->target || s->paused) continue;
    // The exact due time, without the early tolerance: a last firing at 10.0 with an interval of 2
    // gives about 10.033. The earliest one wins. It may already lie in the past, and there is no
    // value when no link in the list is able to fire.
    double at = s->last_fire + s->frame_interval / kLinkRate;
    if (!best || at < *best) best = at;
  }
  return best;
}

// A vector of length 1 along a single axis, as a device at rest would report. The value 1 and any
// value not listed share the default.
UiGravity ui_accelerometer_gravity(uint32_t orientation) {
  switch (orientation) {
    case 2: return {0, 1, 0};
    case 3: return {-1, 0, 0};
    case 4: return {1, 0, 0};
    case 5: return {0, 0, -1};
    case 6: return {0, 0, 1};
    default: return {0, -1, 0};
  }
}

void ui_accelerometer_tick(Environment& env) {
  UiMiscState* m = env.frameworks.ui_misc.get_if();
  // The accelerometer exists once the guest has asked for the shared one, so other apps pay
  // neither for the clock nor for readings.
  if (m && m->accelerometer) ui_accelerometer_tick_at(env, env_monotonic_seconds(env));
}

void ui_accelerometer_tick_at(Environment& env, double now) {
  GuestAddr shared = misc_state(env).accelerometer;
  AccelerometerState* s = shared ? accel_state(env, shared) : nullptr;
  if (!s || !s->delegate || now < s->next_due) return;
  GuestAddr delegate = s->delegate;
  GuestAddr sel = objc_intern_selector(env, "accelerometer:didAccelerate:");
  // The first word of a guest object is its class, where the method is looked up. A delegate that
  // does not implement it gets no message, and since the due time is left alone, the check is
  // repeated on the next tick.
  if (!objc_cached_method_lookup(rt(env), env.mem().read_u32(delegate), sel)) return;
  // Set before the message, so that s is not needed once guest code runs. It counts from the
  // current time, so a late tick moves the later readings along and causes no burst: with an
  // interval of 0.1, a tick at 5.13 sets 5.23.
  s->next_due = now + s->update_interval;
  // Each delivery makes a new object, so a delegate that retains a reading does not see it change
  // later. The autorelease covers the host's own reference.
  GuestAddr reading = objc_alloc_instance(env, objc_class_by_name(env, "UIAcceleration"));
  UiGravity g = ui_accelerometer_gravity(ui_interface_orientation(env));
  objc_host_object_insert_acceleration(rt(env), reading, AccelerationState{g.x, g.y, g.z, now});
  objc_autorelease(env, reading);
  objc_send_message(env, delegate, sel, {shared, reading});
}

GuestAddr ui_current_device(Environment& env, GuestAddr cls) {
  // The class matters on the first call alone, where null stands for UIDevice. Later calls return
  // the same permanent object whatever they pass.
  if (!misc_state(env).device) {
    GuestAddr device = new_permanent(env, cls ? cls : objc_class_by_name(env, "UIDevice"));
    misc_state(env).device = device;
  }
  return misc_state(env).device;
}

std::span<const HostClassDescriptor> uikit_misc_classes() { return kClasses; }

}  // namespace vh
