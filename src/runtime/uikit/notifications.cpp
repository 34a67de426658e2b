#include "runtime/uikit/notifications.h"

#include <chrono>
#include <string>
#include <vector>

#include "host/notification.h"
#include "host/window.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/input_state.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {

constexpr double kAppleEpochOffset = 978307200;

UiLocalNotificationState& record(Environment& env, GuestAddr n) {
  ObjcRuntime& rt = objc_runtime(env);
  if (UiLocalNotificationState* s = objc_host_object_get_uilocalnotification(rt, n)) return *s;
  objc_host_object_insert_uilocalnotification(rt, n, UiLocalNotificationState{});
  UiLocalNotificationState* s = objc_host_object_get_uilocalnotification(rt, n);
  if (!s) env_guest_crash(env, "notification");
  return *s;
}

std::vector<ScheduledNotification>& schedule(Environment& env) { return ui_input_state(env).notifications; }
double now(Environment& env) { return env_monotonic_seconds(env); }

void release_all(Environment& env) {
  std::vector<ScheduledNotification> old = std::exchange(schedule(env), {});
  for (const ScheduledNotification& e : old) objc_release(env, e.notification);
}

// ---- UILocalNotification ----

GuestAddr LN_init(Environment& env, GuestAddr self, GuestAddr) {
  record(env, self);
  return self;
}
template <GuestAddr UiLocalNotificationState::*Field>
GuestAddr LN_get(Environment& env, GuestAddr self, GuestAddr) {
  return record(env, self).*Field;
}
// Stores a copy (or, for the time zone, the object retained) and releases the old value.
template <GuestAddr UiLocalNotificationState::*Field, bool kCopy>
void LN_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  record(env, self);
  GuestAddr stored = value ? (kCopy ? objc_send_named(env, value, "copy", {}) : objc_retain(env, value)) : 0;
  UiLocalNotificationState& s = record(env, self);
  GuestAddr old = s.*Field;
  s.*Field = stored;
  if (old) objc_release(env, old);
}
int32_t LN_badge(Environment& env, GuestAddr self, GuestAddr) { return record(env, self).badge_number; }
void LN_setBadge(Environment& env, GuestAddr self, GuestAddr, int32_t n) { record(env, self).badge_number = n; }
uint32_t LN_repeat(Environment& env, GuestAddr self, GuestAddr) { return record(env, self).repeat_interval; }
void LN_setRepeat(Environment& env, GuestAddr self, GuestAddr, uint32_t v) { record(env, self).repeat_interval = v; }
bool LN_hasAction(Environment& env, GuestAddr self, GuestAddr) { return record(env, self).has_action; }
void LN_setHasAction(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  record(env, self).has_action = (v & 0xFF) != 0;
}
GuestAddr LN_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  UiLocalNotificationState s = record(env, self);
  GuestAddr copy = objc_alloc_instance(env, env_cpu(env).memory().read_u32(self));
  for (GuestAddr o : {s.fire_date, s.time_zone, s.alert_body, s.alert_action, s.sound_name, s.user_info, s.alert_launch_image,
                        s.repeat_calendar})
    if (o) objc_retain(env, o);
  objc_host_object_insert_uilocalnotification(objc_runtime(env), copy, s);
  return copy;
}
void LN_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (const UiLocalNotificationState* found = objc_host_object_get_uilocalnotification(objc_runtime(env), self)) {
    UiLocalNotificationState s = *found;
    for (GuestAddr o : {s.fire_date, s.time_zone, s.alert_body, s.alert_action, s.sound_name, s.user_info, s.alert_launch_image,
                        s.repeat_calendar})
      if (o) objc_release(env, o);
  }
  objc_free_object(env, self);
}

// Keyed coding of every setting, under keys of the notification's own.
using N = UiLocalNotificationState;
struct LnObjectKey {
  std::string_view key;
  GuestAddr N::*field;
};
constexpr LnObjectKey kObjectKeys[] = {
    {"UIFireDate", &N::fire_date},       {"UITimeZone", &N::time_zone},         {"UIAlertBody", &N::alert_body},
    {"UIAlertAction", &N::alert_action}, {"UISoundName", &N::sound_name},       {"UIUserInfo", &N::user_info},
    {"UIAlertLaunchImage", &N::alert_launch_image}, {"UIRepeatCalendar", &N::repeat_calendar},
};
void LN_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const N s = record(env, self);
  for (const LnObjectKey& k : kObjectKeys)
    objc_send_named(env, coder, "encodeObject:forKey:", {s.*k.field, ns_string_intern(env, k.key)});
  objc_send_named(env, coder, "encodeInteger:forKey:",
                  {uint32_t(s.badge_number), ns_string_intern(env, "UIApplicationIconBadgeNumber")});
  objc_send_named(env, coder, "encodeInteger:forKey:", {s.repeat_interval, ns_string_intern(env, "UIRepeatInterval")});
  objc_send_named(env, coder, "encodeBool:forKey:", {s.has_action ? 1u : 0u, ns_string_intern(env, "UIHasAction")});
}
GuestAddr LN_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  N s;
  for (const LnObjectKey& k : kObjectKeys)
    s.*k.field = objc_retain(env, objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, k.key)}));
  s.badge_number =
      int32_t(objc_send_named(env, coder, "decodeIntegerForKey:", {ns_string_intern(env, "UIApplicationIconBadgeNumber")}));
  s.repeat_interval = objc_send_named(env, coder, "decodeIntegerForKey:", {ns_string_intern(env, "UIRepeatInterval")});
  GuestAddr has_key = ns_string_intern(env, "UIHasAction");
  s.has_action = !(objc_send_named(env, coder, "containsValueForKey:", {has_key}) & 0xFF) ||
                 (objc_send_named(env, coder, "decodeBoolForKey:", {has_key}) & 0xFF);
  objc_host_object_insert_uilocalnotification(objc_runtime(env), self, s);
  return self;
}

constexpr HostMethod kNotificationMethods[] = {
    {"init", host_fn<&LN_init>},
    {"fireDate", host_fn<&LN_get<&N::fire_date>>},
    {"setFireDate:", host_fn<&LN_set<&N::fire_date, true>>},
    {"timeZone", host_fn<&LN_get<&N::time_zone>>},
    {"setTimeZone:", host_fn<&LN_set<&N::time_zone, false>>},
    {"alertBody", host_fn<&LN_get<&N::alert_body>>},
    {"setAlertBody:", host_fn<&LN_set<&N::alert_body, true>>},
    {"alertAction", host_fn<&LN_get<&N::alert_action>>},
    {"setAlertAction:", host_fn<&LN_set<&N::alert_action, true>>},
    {"soundName", host_fn<&LN_get<&N::sound_name>>},
    {"setSoundName:", host_fn<&LN_set<&N::sound_name, true>>},
    {"userInfo", host_fn<&LN_get<&N::user_info>>},
    {"setUserInfo:", host_fn<&LN_set<&N::user_info, true>>},
    {"applicationIconBadgeNumber", host_fn<&LN_badge>},
    {"setApplicationIconBadgeNumber:", host_fn<&LN_setBadge>},
    {"repeatInterval", host_fn<&LN_repeat>},
    {"setRepeatInterval:", host_fn<&LN_setRepeat>},
    {"hasAction", host_fn<&LN_hasAction>},
    {"setHasAction:", host_fn<&LN_setHasAction>},
    {"alertLaunchImage", host_fn<&LN_get<&N::alert_launch_image>>},
    {"setAlertLaunchImage:", host_fn<&LN_set<&N::alert_launch_image, true>>},
    {"repeatCalendar", host_fn<&LN_get<&N::repeat_calendar>>},
    {"setRepeatCalendar:", host_fn<&LN_set<&N::repeat_calendar, false>>},
    {"encodeWithCoder:", host_fn<&LN_encodeWithCoder>},
    {"initWithCoder:", host_fn<&LN_initWithCoder>},
    {"copyWithZone:", host_fn<&LN_copyWithZone>},
    {"dealloc", host_fn<&LN_dealloc>},
};
constexpr HostClassDescriptor kNotificationsClasses[] = {
    {"UILocalNotification", {}, kNotificationMethods, "NSObject"},
};

// ---- UIApplication's local-notification methods ----

void append(Environment& env, double fire, GuestAddr n) {
  GuestAddr copy = objc_send_named(env, n, "copy", {});
  schedule(env).push_back({fire, copy});
}
void App_schedule(Environment& env, GuestAddr, GuestAddr, GuestAddr n) {
  if (n) append(env, ui_local_notification_fire_time(env, n), n);
}
void App_presentNow(Environment& env, GuestAddr, GuestAddr, GuestAddr n) {
  if (n) append(env, now(env), n);
}
void App_cancel(Environment& env, GuestAddr, GuestAddr, GuestAddr n) {
  if (!n) return;
  GuestAddr body = record(env, n).alert_body, date = record(env, n).fire_date;
  std::vector<ScheduledNotification> old = std::exchange(schedule(env), {});
  std::vector<ScheduledNotification> kept, dropped;
  for (const ScheduledNotification& e : old) {
    bool drop = e.notification == n;
    if (!drop) {
      const UiLocalNotificationState& s = record(env, e.notification);
      GuestAddr other_date = s.fire_date;
      drop = ns_object_is_equal(env, s.alert_body, body) && ns_object_is_equal(env, other_date, date);
    }
    (drop ? dropped : kept).push_back(e);
  }
  // Entries the equality checks' guest code scheduled meanwhile stay after the kept ones.
  std::vector<ScheduledNotification>& live = schedule(env);
  kept.insert(kept.end(), live.begin(), live.end());
  live = std::move(kept);
  for (const ScheduledNotification& e : dropped) objc_release(env, e.notification);
}
void App_cancelAll(Environment& env, GuestAddr, GuestAddr) { release_all(env); }
GuestAddr App_scheduled(Environment& env, GuestAddr, GuestAddr) {
  double t = now(env);
  std::vector<GuestAddr> items;
  for (const ScheduledNotification& e : schedule(env))
    if (e.fire_time > t) items.push_back(e.notification);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
}
void App_setScheduled(Environment& env, GuestAddr, GuestAddr, GuestAddr array) {
  release_all(env);
  std::vector<GuestAddr> items = array ? ns_array_to_vec(env, array) : std::vector<GuestAddr>{};
  for (GuestAddr n : items) append(env, ui_local_notification_fire_time(env, n), n);
}

constexpr HostMethod kAppMethods[] = {
    {"scheduleLocalNotification:", host_fn<&App_schedule>},
    {"presentLocalNotificationNow:", host_fn<&App_presentNow>},
    {"cancelLocalNotification:", host_fn<&App_cancel>},
    {"cancelAllLocalNotifications", host_fn<&App_cancelAll>},
    {"scheduledLocalNotifications", host_fn<&App_scheduled>},
    {"setScheduledLocalNotifications:", host_fn<&App_setScheduled>},
};
constexpr HostCategoryDescriptor kNotificationsCategories[] = {
    {"UIApplication", {}, kAppMethods},
};

void deliver(Environment& env, GuestAddr n) {
  HostWindow* w = ui_host_window(env);
  if (!w || !w->focused) {
    const UiLocalNotificationState& s = record(env, n);
    int32_t badge = s.badge_number;
    GuestAddr body = s.alert_body;
    if (badge != 0) ui_app_set_badge_number(env, badge);
    if (body) {
      std::string name = ui_app_display_name(env.bundle);
      const std::optional<std::string>& icon = uikit_state(env).app_icon_path;
      host_show_notification(name, name, ns_string_to_utf8(env, body),
                             icon ? std::optional<std::string_view>(*icon) : std::nullopt);
    }
    return;
  }
  const UiAppState& app = uikit_state(env).app;
  constexpr std::string_view kSelector = "application:didReceiveLocalNotification:";
  if (app.delegate && objc_responds_to_selector_named(env, app.delegate, kSelector))
    objc_send_named(env, app.delegate, kSelector, {app.application, n});
}

}  // namespace

double ui_local_notification_fire_time(Environment& env, GuestAddr n) {
  GuestAddr date = record(env, n).fire_date;
  double t = now(env);
  if (!date) return t;
  double d = ns_date_reference_seconds(env, date);
  double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  double w = wall < 0 ? -kAppleEpochOffset : wall - kAppleEpochOffset;
  return t + (d - w);
}

std::optional<double> ui_local_notification_repeat_step(uint32_t unit) {
  switch (unit) {
    case 4: return 31557600;
    case 8: return 2630016;
    case 16: return 86400;
    case 32: return 3600;
    case 64: return 60;
    case 256: return 604800;
    case 512: return 86400;
    case 8192: return 604800;
    default: return std::nullopt;
  }
}

std::optional<double> ui_local_notification_next_fire(double fire, double now, double step) {
  if (!std::isfinite(fire)) return std::nullopt;
  double k = std::max(1.0, std::floor((now - fire) / step) + 1);
  double next = fire + k * step;
  // Far from now the sum may round to now or below it; the next step from now passes it.
  return next > now ? next : now + step;
}

void ui_local_notifications_tick(Environment& env) {
  if (schedule(env).empty()) return;
  double t = now(env);
  std::vector<ScheduledNotification> due;
  std::erase_if(schedule(env), [&](const ScheduledNotification& e) {
    if (!(t >= e.fire_time)) return false;
    due.push_back(e);
    return true;
  });
  for (const ScheduledNotification& e : due) {
    deliver(env, e.notification);
    std::optional<double> step = ui_local_notification_repeat_step(record(env, e.notification).repeat_interval);
    std::optional<double> next = step ? ui_local_notification_next_fire(e.fire_time, t, *step) : std::nullopt;
    if (next) schedule(env).push_back({*next, e.notification});
    else objc_release(env, e.notification);
  }
}

std::span<const HostClassDescriptor> uikit_notification_classes() { return kNotificationsClasses; }
std::span<const HostCategoryDescriptor> uikit_notification_categories() { return kNotificationsCategories; }

}  // namespace vh
