// Local notifications: UILocalNotification, the schedule of copies on the monotonic clock that
// UIApplication's methods keep, and their delivery once per frame, to the delegate while the
// window has the keyboard focus and otherwise as a desktop notification and the badge.
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct UiLocalNotificationState {
  GuestAddr fire_date = 0, time_zone = 0, alert_body = 0, alert_action = 0, sound_name = 0, user_info = 0;  // retained
  GuestAddr alert_launch_image = 0, repeat_calendar = 0;  // retained; kept and answered, the alert has no launch
  int32_t badge_number = 0;
  uint32_t repeat_interval = 0;  // an NSCalendarUnit; 0 no repeat
  bool has_action = true;
};
VH_HOST_STATE_ACCESSORS(UiLocalNotificationState, uilocalnotification)

// Monotonic seconds when the notification fires: now for a nil fire date, else now plus the
// fire date's distance from the wall clock read at this moment.
double ui_local_notification_fire_time(Environment& env, GuestAddr notification);
// Seconds of one repeat step of the calendar unit; none for units that do not repeat.
std::optional<double> ui_local_notification_repeat_step(uint32_t unit);
// The next fire time after `now` of a repeat from `fire`: fire plus the fewest whole steps that
// pass now (at least one); none when the fire time is not finite.
std::optional<double> ui_local_notification_next_fire(double fire, double now, double step);
// Delivers the due notifications (the frame tick's step).
void ui_local_notifications_tick(Environment& env);

std::span<const HostClassDescriptor> uikit_notification_classes();
std::span<const HostCategoryDescriptor> uikit_notification_categories();

}  // namespace vh
