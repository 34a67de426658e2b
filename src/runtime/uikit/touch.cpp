/*
 * Turns host presses, moves and releases into UITouch and UIEvent objects and sends them to the
 * guest's window. Input is offered first to a queued dialog, then to the keyboard, and only then
 * to the key window in portrait points. A press that hits a view stores one active touch in the
 * shared routing state; moves and the release work on that touch and do nothing without it. On
 * delivery the gesture recognizers are asked before the view gets its message. A scroll view above
 * the hit view follows the drag alongside, and when it takes over, the touch is cancelled for the
 * old view and handed to it.
 */
#include "runtime/uikit/touch.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <string>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/set.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/alert_dialog.h"
#include "runtime/uikit/gesture.h"
#include "runtime/uikit/input_state.h"
#include "runtime/uikit/keyboard.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/records/overlay.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/textinput.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/window.h"

namespace vh {

// The touch routing here and the caret redraw of the text inputs keep their state in this same
// record.
UiInputState& ui_input_state(Environment& env) { return env_state<UiInputState>(env); }

namespace {

// In seconds between two presses. Presses at 10.0 and 10.3 count as taps 1 and 2, while one at
// 10.7 starts again at 1; the distance between them is not looked at.
constexpr double kMultiTapWindow = 0.35;

// Null for address 0 and for an object without a touch record, so callers test the result, and
// test it again after running guest code.
UiTouchState* touch_record(Environment& env, GuestAddr touch) {
  return touch ? objc_host_object_get_uitouch(objc_runtime(env), touch) : nullptr;
}
UiEventState* event_record(Environment& env, GuestAddr event) {
  return event ? objc_host_object_get_uievent(objc_runtime(env), event) : nullptr;
}

// A new autoreleased NSSet holding the objects, added one by one.
GuestAddr new_set(Environment& env, std::span<const GuestAddr> objects) {
  GuestAddr set = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "NSSet"), "alloc", {}), "init", {});
  for (GuestAddr o : objects) ns_set_add(env, set, o);
  return objc_autorelease(env, set);
}

GuestAddr new_event(Environment& env, GuestAddr touch, double t) {
  GuestAddr event = objc_alloc_instance(env, objc_class_by_name(env, "UIEvent"));
  // The event holds its own reference to the touch, which UIEvent_dealloc gives back.
  objc_retain(env, touch);
  objc_host_object_insert_uievent(objc_runtime(env), event, UiEventState{{touch}, t});
  return objc_autorelease(env, event);
}

void dispatch(Environment& env, GuestAddr touch, double t) {
  GuestAddr event = new_event(env, touch, t);
  const UiTouchState* r = touch_record(env, touch);
  // The window is the one stored at the press, even if another has become key since. The key
  // window stands in only for a touch without a record, and with no window the event is not sent.
  GuestAddr window = r ? r->window : ui_key_window(env);
  if (window) objc_send_named(env, window, "sendEvent:", {event});
}

std::string one_decimal(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", double(v));
  return buf;
}
std::string no_decimals(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", double(v));
  return buf;
}

// Writes the hit view and its superviews from the inside out, each with its frame, such as
// "UIButton(10,20,80,44) < UIWindow(0,0,320,480)".
void trace_touch_down(Environment& env, CGPoint p, GuestAddr hit) {
  std::string chain;
  if (!hit) chain = "nil";
  uint32_t depth = 0;
  for (GuestAddr v = hit; v; ++depth) {
    if (depth > kUiViewMaxDepth) ui_view_tree_too_deep(env);
    if (!chain.empty()) chain += " < ";
    // The first word of a guest object is the address of its class, from which the name is looked
    // up.
    std::string_view name = objc_class_name(objc_runtime(env), env_cpu(env).memory().read_u32(v));
    CGRect f = ui_view_frame(env, v);
    chain += std::string(name.empty() ? "?" : name) + "(" + no_decimals(f.origin.x) + "," + no_decimals(f.origin.y) +
             "," + no_decimals(f.size.width) + "," + no_decimals(f.size.height) + ")";
    UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), v);
    v = s ? s->superview : 0;
  }
  env_write_trace(env, "[trace] touch at (" + one_decimal(p.x) + ", " + one_decimal(p.y) + ") hits " + chain + " " +
                           hex_text(hit) + "\n");
}

// The tracked scroll view is not retained: one freed during the touch has lost its view state and
// is left alone rather than given a record again.
bool still_a_view(Environment& env, GuestAddr view) { return objc_host_object_get_uiview(objc_runtime(env), view); }

void touch_began(Environment& env, CGPoint p, double t) {
  GuestAddr key = ui_key_window(env);
  CGPoint local = ui_view_convert_point_from_window(env, key, p.x, p.y);
  GuestAddr hit = ui_view_hit_test(env, key, local.x, local.y, 0);
  if (env_trace_enabled(env)) trace_touch_down(env, p, hit);
  // A press that hits nothing leaves before the tap count and the routing state are changed.
  if (!hit) return;
  TouchRoutingState& r = ui_input_state(env).touch;
  r.tap_count = t - r.last_touch_down_time < kMultiTapWindow ? r.tap_count + 1 : 1;
  r.last_touch_down_time = t;
  GuestAddr touch = objc_alloc_instance(env, objc_class_by_name(env, "UITouch"));
  GuestAddr window = ui_is_window(env, hit);
  // The touch record owns a reference to its view and its window, so both outlive the touch even
  // if the guest removes them. UITouch_dealloc releases them.
  objc_retain(env, hit);
  if (window) objc_retain(env, window);
  // Both locations start at the press point, so the guest sees no movement in a new touch.
  objc_host_object_insert_uitouch(objc_runtime(env), touch, UiTouchState{p, p, t, 0, hit, window, r.tap_count});
  TouchRoutingState& routing = ui_input_state(env).touch;
  // A touch still active from an earlier press is released only once the new one has taken its
  // place, so the routing state does not point at a freed object. The routing state keeps the new
  // touch's first reference until the release.
  GuestAddr old = routing.active ? routing.active_touch : 0;
  routing.active = true;
  routing.active_touch = touch;
  if (old) objc_release(env, old);
  GuestAddr scroll = ui_scroll_view_find_scrolling_ancestor(env, hit);
  TouchRoutingState& tracked = ui_input_state(env).touch;
  tracked.scroll_view = scroll;
  tracked.scroll_mode = TouchScrollMode::Idle;
  // Only a scroll view above the hit view is tracked here. When the hit view is itself the scroll
  // view, or is a text input, the mode stays Idle and the touch goes through the event dispatch
  // alone.
  if (scroll && scroll != hit && !ui_view_is_text_input(env, hit)) {
    ui_scroll_view_touch_began(env, scroll, ui_touch_point_in_view(env, scroll, p));
    ui_input_state(env).touch.scroll_mode = TouchScrollMode::Tracking;
  }
  dispatch(env, touch, t);
}

void touch_moved(Environment& env, CGPoint p, double t) {
  TouchRoutingState& r = ui_input_state(env).touch;
  if (!r.active) return;
  GuestAddr touch = r.active_touch;
  UiTouchState* s = touch_record(env, touch);
  if (!s) return;
  s->previous_location = s->location;
  // Compared before the location is overwritten. An unmoved touch gets phase 2, stationary, with a
  // fresh timestamp, and no event is sent for it.
  bool same = s->location.x == p.x && s->location.y == p.y;
  s->location = p;
  s->phase = same ? 2 : 1;
  s->timestamp = t;
  if (same) return;
  if (r.scroll_mode == TouchScrollMode::Tracking && still_a_view(env, r.scroll_view)) {
    GuestAddr scroll = r.scroll_view;
    // Until the scroll view answers true, the view under the finger goes on receiving the moves as
    // well.
    if (ui_scroll_view_touch_moved(env, scroll, ui_touch_point_in_view(env, scroll, p))) {
      // The mode leaves Tracking before the cancel runs guest code. Later moves skip this branch
      // and are dispatched to the scroll view, which the cancel makes the touch's view.
      ui_input_state(env).touch.scroll_mode = TouchScrollMode::TakenOver;
      ui_touch_cancel(env, touch, scroll, t);
      return;
    }
  }
  dispatch(env, touch, t);
}

void touch_ended(Environment& env, CGPoint p, double t) {
  TouchRoutingState& r = ui_input_state(env).touch;
  bool was_active = r.active;
  // Cleared before any guest code runs, so a second release without a press does nothing.
  r.active = false;
  if (!was_active) return;
  // Only a scroll view that was still tracking is told directly. One that took over is the touch's
  // view by now and hears of the end through the dispatch.
  if (r.scroll_mode == TouchScrollMode::Tracking) {
    r.scroll_mode = TouchScrollMode::Idle;
    if (still_a_view(env, r.scroll_view)) ui_scroll_view_touch_ended(env, r.scroll_view);
  }
  ui_input_state(env).touch.scroll_mode = TouchScrollMode::Idle;
  GuestAddr touch = r.active_touch;
  // The routing state gives up its reference to the local variable, which is released only after
  // the dispatch, so the touch lives through its last event.
  r.active_touch = 0;
  if (UiTouchState* s = touch_record(env, touch)) {
    s->previous_location = s->location;
    s->location = p;
    s->phase = 3;
    s->timestamp = t;
  }
  dispatch(env, touch, t);
  objc_release(env, touch);
}

// ---- UITouch ----

CGPoint in_view(Environment& env, CGPoint p, GuestAddr view) {
  // Without a view the point stays in window coordinates, as locationInView: does for nil.
  return view ? ui_view_convert_point_from_window(env, view, p.x, p.y) : p;
}
CGPoint UITouch_locationInView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  const UiTouchState* s = touch_record(env, self);
  return in_view(env, s ? s->location : CGPoint{}, view);
}
CGPoint UITouch_previousLocationInView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  const UiTouchState* s = touch_record(env, self);
  return in_view(env, s ? s->previous_location : CGPoint{}, view);
}
uint32_t UITouch_phase(Environment& env, GuestAddr self, GuestAddr) {
  const UiTouchState* s = touch_record(env, self);
  return s ? s->phase : 0;
}
GuestAddr UITouch_view(Environment& env, GuestAddr self, GuestAddr) {
  const UiTouchState* s = touch_record(env, self);
  return s ? s->view : 0;
}
GuestAddr UITouch_window(Environment& env, GuestAddr self, GuestAddr) {
  const UiTouchState* s = touch_record(env, self);
  return s ? s->window : 0;
}
double UITouch_timestamp(Environment& env, GuestAddr self, GuestAddr) {
  const UiTouchState* s = touch_record(env, self);
  return s ? s->timestamp : 0;
}
uint32_t UITouch_tapCount(Environment& env, GuestAddr self, GuestAddr) {
  const UiTouchState* s = touch_record(env, self);
  return s ? s->tap_count : 1;
}
void UITouch_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (const UiTouchState* s = touch_record(env, self)) {
    // Copied out first, so the record is not read again once a release has run other code.
    GuestAddr view = s->view, window = s->window;
    if (view) objc_release(env, view);
    if (window) objc_release(env, window);
  }
  objc_free_object(env, self);
}

// ---- UIEvent ----

GuestAddr UIEvent_allTouches(Environment& env, GuestAddr self, GuestAddr) {
  const UiEventState* s = event_record(env, self);
  // A copy, as building the set sends messages, during which the event's own list should not be
  // walked.
  std::vector<GuestAddr> touches = s ? s->touches : std::vector<GuestAddr>{};
  return new_set(env, touches);
}
// One body for touchesForWindow: (true) and touchesForView: (false). The match is exact: a touch
// on a subview is not listed for its superview.
template <bool kWindow>
GuestAddr UIEvent_touchesFor(Environment& env, GuestAddr self, GuestAddr, GuestAddr which) {
  const UiEventState* s = event_record(env, self);
  std::vector<GuestAddr> matching;
  if (s)
    for (GuestAddr t : s->touches)
      if (const UiTouchState* r = touch_record(env, t); r && (kWindow ? r->window : r->view) == which)
        matching.push_back(t);
  return new_set(env, matching);
}
double UIEvent_timestamp(Environment& env, GuestAddr self, GuestAddr) {
  const UiEventState* s = event_record(env, self);
  return s ? s->timestamp : 0;
}
// 0 is UIEventTypeTouches.
uint32_t UIEvent_type(Environment&, GuestAddr, GuestAddr) { return 0; }
// Every event here is a touch event, which has no subtype (UIEventSubtypeNone).
uint32_t UIEvent_subtype(Environment&, GuestAddr, GuestAddr) { return 0; }

// The enabled recognizers that receive the touch: those of its view and of each view above it,
// the view's own first.
std::vector<GuestAddr> recognizers_of_touch(Environment& env, GuestAddr touch) {
  const UiTouchState* r = touch_record(env, touch);
  std::vector<GuestAddr> out;
  uint32_t depth = 0;
  // The superviews are asked for by message, so a guest class that overrides the method is
  // respected. The depth limit ends the walk in a tree that loops.
  for (GuestAddr v = r ? r->view : 0; v && depth <= kUiViewMaxDepth; v = objc_send_named(env, v, "superview"), depth++) {
    GuestAddr list = objc_send_named(env, v, "gestureRecognizers");
    // A BOOL answer is one byte, so the rest of the returned word is masked off before the test.
    for (GuestAddr g : list ? ns_array_to_vec(env, list) : std::vector<GuestAddr>{})
      if (objc_send_named(env, g, "isEnabled") & 0xFF) out.push_back(g);
  }
  return out;
}
GuestAddr UITouch_gestureRecognizers(Environment& env, GuestAddr self, GuestAddr) {
  const std::vector<GuestAddr> list = recognizers_of_touch(env, self);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), list));
}
// The event's touches that the recognizer receives.
GuestAddr UIEvent_touchesForGestureRecognizer(Environment& env, GuestAddr self, GuestAddr, GuestAddr recognizer) {
  const UiEventState* s = event_record(env, self);
  const std::vector<GuestAddr> touches = s ? s->touches : std::vector<GuestAddr>{};
  std::vector<GuestAddr> matching;
  for (GuestAddr t : touches) {
    // A disabled recognizer is missing from this list, so it gets an empty set.
    const std::vector<GuestAddr> list = recognizers_of_touch(env, t);
    if (std::find(list.begin(), list.end(), recognizer) != list.end()) matching.push_back(t);
  }
  return new_set(env, matching);
}
void UIEvent_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (const UiEventState* s = event_record(env, self)) {
    // Copied before the releases, which can free the touches and run their dealloc.
    std::vector<GuestAddr> touches = s->touches;
    for (GuestAddr t : touches) objc_release(env, t);
  }
  objc_free_object(env, self);
}

// Methods that send messages or release objects carry no leaf mark; the marked ones only read a
// record or convert a point.
constexpr HostMethod kTouchMethods[] = {
    {"locationInView:", host_fn<&UITouch_locationInView>, HostCallKind::leaf},
    {"previousLocationInView:", host_fn<&UITouch_previousLocationInView>, HostCallKind::leaf},
    {"phase", host_fn<&UITouch_phase>, HostCallKind::leaf},
    {"view", host_fn<&UITouch_view>, HostCallKind::leaf},
    {"window", host_fn<&UITouch_window>, HostCallKind::leaf},
    {"timestamp", host_fn<&UITouch_timestamp>, HostCallKind::leaf},
    {"tapCount", host_fn<&UITouch_tapCount>, HostCallKind::leaf},
    {"gestureRecognizers", host_fn<&UITouch_gestureRecognizers>},
    {"dealloc", host_fn<&UITouch_dealloc>},
};
constexpr HostMethod kEventMethods[] = {
    {"allTouches", host_fn<&UIEvent_allTouches>},
    {"touchesForView:", host_fn<&UIEvent_touchesFor<false>>},
    {"touchesForWindow:", host_fn<&UIEvent_touchesFor<true>>},
    {"timestamp", host_fn<&UIEvent_timestamp>, HostCallKind::leaf},
    {"type", host_fn<&UIEvent_type>, HostCallKind::leaf},
    {"subtype", host_fn<&UIEvent_subtype>, HostCallKind::leaf},
    {"touchesForGestureRecognizer:", host_fn<&UIEvent_touchesForGestureRecognizer>},
    {"dealloc", host_fn<&UIEvent_dealloc>},
};
constexpr HostClassDescriptor kTouchClasses[] = {
    {"UITouch", {}, kTouchMethods, "NSObject"},
    {"UIEvent", {}, kEventMethods, "NSObject"},
};

}  // namespace

// Maps a point on the turned display to the portrait screen of size w by h. On 320 by 480, the
// point (100, 50) becomes (220, 430) for orientation 2, (270, 100) for 3 and (50, 380) for 4.
CGPoint ui_touch_portrait_point(uint32_t orientation, float w, float h, float dx, float dy) {
  switch (orientation) {
    case 2: return {w - dx, h - dy};
    case 3: return {w - dy, dx};
    case 4: return {dy, h - dx};
    default: return {dx, dy};
  }
}

void ui_host_touch(Environment& env, uint8_t phase, float x, float y) {
  // While a dialog is queued the overlay takes every touch, wherever it lands.
  if (!ui_modal_overlay_state(env).dialog_queue.empty()) {
    ui_dialog_overlay_touch(env, phase, x, y);
    return;
  }
  // The window shows the screen in the display orientation; the keyboard lies in the interface
  // orientation, which is the same unless a landscape status bar turned only the picture (then the
  // interface is portrait and the keyboard takes the portrait point).
  UiScreenGeometry g = ui_display_geometry(env);
  const uint32_t shown = ui_display_orientation(env);
  // x and y are fractions of the shown display. On a 480 by 320 landscape picture, 0.5 and 0.25
  // mean (240, 80), which orientation 3 turns into the portrait point (240, 240).
  CGPoint p = ui_touch_portrait_point(shown, g.portrait_width, g.portrait_height, x * g.width, y * g.height);
  bool keyed = shown == ui_interface_orientation(env) ? ui_keyboard_touch(env, phase, x * g.width, y * g.height)
                                                      : ui_keyboard_touch(env, phase, p.x, p.y);
  if (keyed) return;
  double t = env_monotonic_seconds(env);
  if (!ui_key_window(env)) return;
  // The host's numbers differ from the touch's own phases: 2 is the release here, while a UITouch
  // has 2 for stationary and 3 for ended.
  switch (phase) {
    case 0: touch_began(env, p, t); break;
    case 1: touch_moved(env, p, t); break;
    case 2: touch_ended(env, p, t); break;
    default: break;
  }
}

void ui_window_deliver_touches(Environment& env, GuestAddr, GuestAddr event) {
  const UiEventState* e = event_record(env, event);
  if (!e) return;
  // The list is copied because the handlers called in the loop are guest code and may let go of
  // the event.
  std::vector<GuestAddr> touches = e->touches;
  for (GuestAddr touch : touches) {
    const UiTouchState* s = touch_record(env, touch);
    if (!s) continue;
    const char* selector = s->phase == 0   ? "touchesBegan:withEvent:"
                           : s->phase == 1 ? "touchesMoved:withEvent:"
                           : s->phase == 3 ? "touchesEnded:withEvent:"
                                           : nullptr;
    if (!selector) continue;
    // Phase and view are taken out of the record now, as building the set and asking the
    // recognizers can run guest code and s is not used after that.
    uint32_t phase = s->phase;
    GuestAddr view = s->view;
    GuestAddr set = new_set(env, std::span<const GuestAddr>(&touch, 1));
    // An answer of 0 lets the view have its normal message, 1 sends it touchesCancelled:withEvent:
    // instead, and any other value keeps the touch from the view.
    uint8_t answer = ui_gesture_handle_touch(env, touch, phase, set, event, env_monotonic_seconds(env));
    if (answer == 0) objc_send_named(env, view, selector, {set, event});
    else if (answer == 1) objc_send_named(env, view, "touchesCancelled:withEvent:", {set, event});
  }
}

// Tells the touch's present view that the touch is cancelled, then makes the given view its new
// one; 0 leaves the touch without a view.
void ui_touch_cancel(Environment& env, GuestAddr touch, GuestAddr view, double timestamp) {
  if (!touch_record(env, touch)) return;
  GuestAddr event = new_event(env, touch, timestamp);
  GuestAddr set = new_set(env, std::span<const GuestAddr>(&touch, 1));
  if (GuestAddr old = touch_record(env, touch)->view)
    objc_send_named(env, old, "touchesCancelled:withEvent:", {set, event});
  // Looked up again because the cancel handler is guest code and may have freed the touch or
  // changed its view.
  UiTouchState* s = touch_record(env, touch);
  if (!s) return;
  GuestAddr old = s->view;
  // The new view is retained before the old one is released, so passing the same view twice cannot
  // free it in between.
  if (view) objc_retain(env, view);
  if ((s = touch_record(env, touch))) s->view = view;
  if (old) objc_release(env, old);
}

// Gives the place within the view's visible area, not within its content. A converted y of 150
// with a bounds origin of 100 gives 50, so scrolling, which moves that origin, does not feed back
// into the measured drag.
CGPoint ui_touch_point_in_view(Environment& env, GuestAddr view, CGPoint point) {
  CGPoint p = ui_view_convert_point_from_window(env, view, point.x, point.y);
  if (const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view)) {
    p.x -= s->bounds.origin.x;
    p.y -= s->bounds.origin.y;
  }
  return p;
}

std::span<const HostClassDescriptor> uikit_touch_classes() { return kTouchClasses; }

}  // namespace vh
