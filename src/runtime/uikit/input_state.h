// UIKit's input state in the Environment: the one active touch and its routing, the gesture
// recognizers' registry and the touch table they watch, and the local-notification schedule.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/foundation/geometry_values.h"

namespace vh {

struct Environment;

enum class TouchScrollMode : uint8_t { Tracking = 0, TakenOver = 1, Idle = 2 };

struct TouchRoutingState {
  bool active = false;
  GuestAddr active_touch = 0;  // owns the +1 of its allocation
  GuestAddr scroll_view = 0;   // not retained
  TouchScrollMode scroll_mode = TouchScrollMode::Idle;
  double last_touch_down_time = 0;
  uint32_t tap_count = 0;
};

// The recognizers that watch one active touch, and whether its view was already sent
// touchesCancelled:withEvent:.
struct GestureTouchEntry {
  std::vector<GuestAddr> recognizers;
  bool cancelled = false;
};

// One scheduled local notification: its fire time on the monotonic clock and the schedule's own
// copy (one reference).
struct ScheduledNotification {
  double fire_time = 0;
  GuestAddr notification = 0;
};

struct UiInputState {
  TouchRoutingState touch;
  // Every recognizer with a record, in creation order.
  std::vector<GuestAddr> gesture_registry;
  std::map<GuestAddr, GestureTouchEntry> gesture_touches;
  std::vector<ScheduledNotification> notifications;
  // The focused input and caret phase last counted as a change of the screen (the caret redraw).
  GuestAddr caret_counted_input = 0;
  bool caret_counted_on = false;
  // Where the input's own drawing last drew its caret, in the input's coordinates (a text view's
  // whole bounds: its bar moves the text after it); a blink changes the screen only there.
  GuestAddr caret_drawn_input = 0;
  CGRect caret_drawn_rect;
};

UiInputState& ui_input_state(Environment& env);

}  // namespace vh
