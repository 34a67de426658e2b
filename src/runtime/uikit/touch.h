// Touch delivery: the host window's touches and the command line's taps become one active
// UITouch, hit-tested in the key window and sent in UIEvents through the window's sendEvent: to
// the touched view, after the gesture recognizers have had their look. UITouch and UIEvent.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct UiTouchState {
  CGPoint location{};           // window points (portrait screen points)
  CGPoint previous_location{};  // at the previous phase
  double timestamp = 0;         // monotonic seconds of the last phase
  uint32_t phase = 0;           // 0 began, 1 moved, 2 stationary, 3 ended
  GuestAddr view = 0;           // retained
  GuestAddr window = 0;         // retained; 0 when the view lay in no window
  uint32_t tap_count = 0;
};
VH_HOST_STATE_ACCESSORS(UiTouchState, uitouch)

struct UiEventState {
  std::vector<GuestAddr> touches;  // each retained
  double timestamp = 0;
};
VH_HOST_STATE_ACCESSORS(UiEventState, uievent)

// One host touch (phase 0 began, 1 moved, 2 ended) at fractions of the window.
void ui_host_touch(Environment& env, uint8_t phase, float x, float y);
// The body of -[UIWindow sendEvent:]: each touch of the event to its view, past the recognizers.
void ui_window_deliver_touches(Environment& env, GuestAddr window, GuestAddr event);
// Cancels the touch for its current view and hands it to `view`.
void ui_touch_cancel(Environment& env, GuestAddr touch, GuestAddr view, double timestamp);
// A window point relative to the view's visible top-left corner (its bounds origin taken off).
CGPoint ui_touch_point_in_view(Environment& env, GuestAddr view, CGPoint point);
// The portrait point of a touch at (dx, dy) current-orientation points, for a portrait screen of
// width × height points.
CGPoint ui_touch_portrait_point(uint32_t orientation, float width, float height, float dx, float dy);

std::span<const HostClassDescriptor> uikit_touch_classes();

}  // namespace vh
