// Store records of UIScrollView (also used by table views, text views and text fields).
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include <optional>

#include "runtime/cg/geometry.h"
#include "runtime/objc/records.h"

namespace vh {

// An animated change of the content offset: from, start (monotonic seconds), to, duration.
struct UiScrollOffsetAnimation {
  CGPoint from;
  double start_time = 0.0;
  CGPoint to;
  double duration = 0.0;
};

struct UiScrollViewState {
  std::optional<UiScrollOffsetAnimation> offset_animation;
  CGSize content_size;
  UIEdgeInsets content_inset;
  CGPoint touch_down_offset;  // the content offset when the current touch began
  CGPoint touch_start_point;  // viewport points
  CGPoint last_touch_point;
  double last_touch_time = 0.0;
  CGPoint velocity;  // content-offset points per second
  GuestAddr delegate = 0;
  float zoom_scale = 1.0f;
  float minimum_zoom_scale = 1.0f;
  float maximum_zoom_scale = 1.0f;
  int32_t indicator_style = 0;  // stored only: the indicators are not drawn
  bool scroll_enabled = true;
  bool paging_enabled = false;
  bool bounces = true;
  bool dragging = false;
  bool tracking = false;
  bool decelerating = false;
  bool shows_horizontal_scroll_indicator = true;
  bool shows_vertical_scroll_indicator = true;
  bool directional_lock_enabled = false;
  bool scrolls_to_top = true;
  bool delays_content_touches = true;
  bool can_cancel_content_touches = true;
  bool always_bounce_vertical = false;    // stored only: bouncing follows the content size
  bool always_bounce_horizontal = false;
  bool bounces_zoom = true;               // stored only, as the zoom scales are
  float deceleration_rate = 0.998f;       // stored only: deceleration takes a fixed time
  GuestAddr pan_recognizer = 0;           // retained; made on the first request
  GuestAddr pinch_recognizer = 0;         // retained; made on the first request while zooming is possible
};
VH_OBJC_RECORD_WITH_TAKE(UiScrollViewState, ui_ext_scroll_view, ui_ext_take_scroll_view)

struct UiScrollIndicatorInsetsState {
  UIEdgeInsets insets;
};
VH_OBJC_RECORD(UiScrollIndicatorInsetsState, ui_ext_scroll_indicator_insets)

}  // namespace vh
