// Gesture recognizers: UIGestureRecognizer and its tap, long-press, pan, swipe and pinch
// subclasses, the recognizer lists of views, and the recognition of the one active touch by the
// rules of each kind, with delegates, failure requirements and cancelsTouchesInView.
#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

enum class GestureKind : uint8_t { Generic = 0, Tap = 1, LongPress = 2, Pan = 3, Swipe = 4, Pinch = 5 };

struct GestureRecognizerState {
  std::vector<std::pair<GuestAddr, GuestAddr>> targets;  // (target, action), not retained
  std::vector<GuestAddr> required_to_fail;               // not retained
  bool has_pending = false;
  uint32_t pending = 0;
  CGPoint last_location{}, start_location{};
  double start_time = 0, last_tap_time = 0;
  double minimum_press_duration = 0.5;
  CGPoint translation{}, velocity{}, pan_last_location{};
  double pan_last_time = 0;
  uint32_t state = 0;  // 0 possible, 1 began, 2 changed, 3 ended, 4 cancelled, 5 failed
  GuestAddr view = 0;      // not retained
  GuestAddr delegate = 0;  // not retained
  uint32_t number_of_taps_required = 1;
  uint32_t number_of_touches_required = 1;
  uint32_t taps_counted = 0;
  float allowable_movement = 10;
  uint32_t direction = 1;  // 1 right, 2 left, 4 up, 8 down
  uint32_t minimum_number_of_touches = 1;
  uint32_t maximum_number_of_touches = 4294967295u;
  float scale = 1.0f;
  bool enabled = true;
  bool cancels_touches_in_view = true;
  bool delays_touches_began = false;
  bool delays_touches_ended = true;
  bool touching = false;
  GestureKind kind = GestureKind::Generic;
};
VH_HOST_STATE_ACCESSORS(GestureRecognizerState, uigesturerecognizer)

// The recognizer's record, made with the defaults of its kind (and the recognizer registered) on
// first use. Fetch it again after any call into guest code.
GestureRecognizerState& ui_gesture_record(Environment& env, GuestAddr recognizer);
// A state change with the delegate's and the failure requirements' say on leaving "possible".
void ui_gesture_set_state(Environment& env, GuestAddr recognizer, uint32_t state);
// 0 clear, 1 wait, 2 blocked.
uint32_t ui_gesture_failure_requirements(Environment& env, GuestAddr recognizer);
void ui_gesture_send_actions(Environment& env, GuestAddr recognizer);
// For -[UIView dealloc]: the view's recognizers lose their view and the view's reference.
void ui_view_detach_gesture_recognizers(Environment& env, GuestAddr view);
// One phase (0 began, 1 moved, 3 ended) of a touch: 0 the view gets the phase's message, 1 it
// gets touchesCancelled:withEvent: instead, 2 it gets nothing.
uint8_t ui_gesture_handle_touch(Environment& env, GuestAddr touch, uint32_t phase, GuestAddr set, GuestAddr event,
                                double t);
// The per-frame step: long presses starting, tap sequences timing out, held-back transitions.
void ui_gesture_tick(Environment& env);

std::span<const HostClassDescriptor> uikit_gesture_classes();
std::span<const HostCategoryDescriptor> uikit_gesture_categories();

}  // namespace vh
