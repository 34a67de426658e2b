// UIScrollView: content size, insets and flags in the view's UiScrollViewState, the content
// offset as the view's bounds origin (so scrolling moves every subview), animated offset changes
// advanced by the frame tick, and touch-driven dragging with rubber-banding, deceleration and
// paging. Table views and text views are scroll views and use these functions too.
//
//   ui_scroll_view_set_offset(env, view, {0, 120});        // moves, sends scrollViewDidScroll:
//   ui_scroll_view_notify_delegate(env, view, "scrollViewDidEndDecelerating:");
//   if (ui_scroll_view_touch_moved(env, view, p)) ...      // the scroll view took the touch over
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The content offset (the bounds origin), (0, 0) for a view without view state.
CGPoint ui_scroll_view_offset(Environment& env, GuestAddr view);
// Sets the content offset: nothing when it is the current one (exact comparison) or the view has
// no view state; else the bounds origin is written (a layout mark, no autoresizing) and the
// delegate gets scrollViewDidScroll: when it implements it.
void ui_scroll_view_set_offset(Environment& env, GuestAddr view, float x, float y);
// Sends the selector to the delegate with [view, extra...] when the delegate's class implements
// it (found without forwarding); at most one extra word is used.
void ui_scroll_view_notify_delegate(Environment& env, GuestAddr view, std::string_view selector,
                                    std::initializer_list<uint32_t> extra = {});
// Starts (or replaces) the animated offset change to `to` lasting `duration` seconds; the view
// is retained once in the animating list until the tick ends the animation.
void ui_scroll_view_start_animation(Environment& env, GuestAddr view, CGPoint to, double duration);

// Offset limits per axis: minimum -inset, maximum max(content + inset - bounds, minimum). NaN
// sizes, insets and bounds count as 0.
struct UiScrollLimits {
  CGPoint min, max;
};
UiScrollLimits ui_scroll_limits(CGSize bounds, CGSize content, UIEdgeInsets inset);
UiScrollLimits ui_scroll_view_limits(Environment& env, GuestAddr view);
CGPoint ui_scroll_clamp(CGPoint p, const UiScrollLimits& l);

// Where a released drag goes: the target offset, the duration, and whether it decelerates.
struct UiScrollRelease {
  CGPoint target;
  double duration = 0;
  bool decelerates = false;
};
UiScrollRelease ui_scroll_release_target(CGPoint offset, CGPoint velocity, CGSize bounds, bool paging,
                                         const UiScrollLimits& limits);
// The velocity of a move from `last` to `p` over (now - last_time) seconds, at least 1 ms:
// content-offset points per second (opposite to the finger).
CGPoint ui_scroll_drag_velocity(CGPoint p, CGPoint last, double now, double last_time);
// The ease-out curve 1 - (1 - t)^3 of the offset animations, t clamped to [0, 1].
float ui_scroll_ease_out(double t);

// The nearest view, from `view` up its superviews, that is a UIScrollView with scrolling
// enabled; 0 when none.
GuestAddr ui_scroll_view_find_scrolling_ancestor(Environment& env, GuestAddr view);
// Touch tracking with viewport points (touch position in the view minus its content offset).
// `now` is monotonic seconds; the variants without it read the clock.
void ui_scroll_view_touch_began(Environment& env, GuestAddr view, CGPoint p);
void ui_scroll_view_touch_began_at(Environment& env, GuestAddr view, CGPoint p, double now);
// True when the view is dragging after this move.
bool ui_scroll_view_touch_moved(Environment& env, GuestAddr view, CGPoint p);
bool ui_scroll_view_touch_moved_at(Environment& env, GuestAddr view, CGPoint p, double now);
// True when the touch was a drag.
bool ui_scroll_view_touch_ended(Environment& env, GuestAddr view);
bool ui_scroll_view_touch_ended_at(Environment& env, GuestAddr view, double now);
// The frame tick's scroll step: advances every running offset animation and ends finished ones.
void ui_scroll_views_animation_tick(Environment& env);
void ui_scroll_views_animation_tick_at(Environment& env, double now);

// The location of the set's first touch in the view's own coordinates; none without a touch.
std::optional<CGPoint> ui_touches_location_in_view(Environment& env, GuestAddr view, GuestAddr touches);

std::span<const HostClassDescriptor> uikit_scroll_view_classes();

// Takes the scroll view's record away and releases what it holds, from the deallocs of the scroll
// view and of its host subclasses that end it themselves.
void ui_scroll_view_drop_state(Environment& env, GuestAddr view);

}  // namespace vh
