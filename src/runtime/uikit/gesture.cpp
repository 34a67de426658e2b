#include "runtime/uikit/gesture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/foundation/array.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/input_state.h"
#include "runtime/uikit/records/gesture.h"
#include "runtime/uikit/touch.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

constexpr double kTapInterval = 0.35;
constexpr float kTapSlop = 10, kTapRadius = 45, kPanThreshold = 10, kSwipeDistance = 50;
constexpr double kSwipeTime = 0.7;

GestureRecognizerState* peek(Environment& env, GuestAddr r) {
  return r ? objc_host_object_get_uigesturerecognizer(objc_runtime(env), r) : nullptr;
}
GestureRecognizerState& rec(Environment& env, GuestAddr r) { return ui_gesture_record(env, r); }

// Asks the delegate when it implements the question; none, or no method, is `otherwise`.
bool ask(Environment& env, GuestAddr delegate, std::string_view selector, std::initializer_list<uint32_t> args,
         bool otherwise) {
  if (!delegate || !objc_responds_to_selector_named(env, delegate, selector)) return otherwise;
  return (objc_send_named(env, delegate, selector, args) & 0xFF) != 0;
}

float distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
bool is_active(uint32_t state) { return state == 1 || state == 2; }
bool is_done(uint32_t state) { return state == 3 || state == 4 || state == 5; }

void drop_from_touch_table(Environment& env, GuestAddr r) {
  for (auto& [touch, entry] : ui_input_state(env).gesture_touches)
    std::erase(entry.recognizers, r);
}

void swipe_test(Environment& env, GuestAddr r, CGPoint p, double t, bool at_end) {
  GestureRecognizerState& s = rec(env, r);
  float dx = p.x - s.start_location.x, dy = p.y - s.start_location.y;
  double elapsed = t - s.start_time;
  bool match = ((s.direction & 1) && dx > kSwipeDistance && std::fabs(dy) < dx * 0.5f) ||
               ((s.direction & 2) && dx < -kSwipeDistance && std::fabs(dy) < std::fabs(dx) * 0.5f) ||
               ((s.direction & 4) && dy < -kSwipeDistance && std::fabs(dx) < std::fabs(dy) * 0.5f) ||
               ((s.direction & 8) && dy > kSwipeDistance && std::fabs(dx) < dy * 0.5f);
  if (match) {
    if (elapsed <= kSwipeTime) ui_gesture_set_state(env, r, 3);
    else s.state = 5;
  } else if (at_end || elapsed > kSwipeTime) {
    s.state = 5;
  }
}

// The rule of the recognizer's kind for one phase.
void run_rule(Environment& env, GuestAddr r, uint32_t phase, CGPoint p, double t) {
  GestureRecognizerState& s = rec(env, r);
  switch (s.kind) {
    case GestureKind::Tap:
      if (phase == 0) {
        if (s.taps_counted > 0 && (t - s.last_tap_time > kTapInterval || distance(s.start_location, p) > kTapRadius))
          s.taps_counted = 0;
        s.start_location = p;
      } else if (phase == 1) {
        if (s.state == 0 && distance(s.start_location, p) > kTapSlop) s.state = 5;
      } else if (s.state == 0) {
        s.taps_counted += 1;
        s.last_tap_time = t;
        if (s.taps_counted >= s.number_of_taps_required) ui_gesture_set_state(env, r, 3);
      }
      break;
    case GestureKind::LongPress:
      if (phase == 0) {
        s.start_location = p;
        s.start_time = t;
      } else if (phase == 1) {
        if (is_active(s.state)) {
          s.state = 2;
          ui_gesture_send_actions(env, r);
        } else if (s.state == 0 && distance(s.start_location, p) > s.allowable_movement) {
          s.state = 5;
        }
      } else if (is_active(s.state)) {
        ui_gesture_set_state(env, r, 3);
      } else if (s.state == 0) {
        s.state = 5;
      }
      break;
    case GestureKind::Pan:
      if (phase == 0) {
        s.start_location = s.pan_last_location = p;
        s.pan_last_time = t;
        s.translation = {};
      } else if (phase == 1) {
        double dt = std::max(t - s.pan_last_time, 0.001);
        s.velocity = {float((p.x - s.pan_last_location.x) / dt), float((p.y - s.pan_last_location.y) / dt)};
        s.pan_last_location = p;
        s.pan_last_time = t;
        s.translation = {p.x - s.start_location.x, p.y - s.start_location.y};
        if (is_active(s.state)) {
          s.state = 2;
          ui_gesture_send_actions(env, r);
        } else if (s.state == 0 && distance(s.start_location, p) > kPanThreshold) {
          ui_gesture_set_state(env, r, 1);
        }
      } else if (is_active(s.state)) {
        ui_gesture_set_state(env, r, 3);
      } else if (s.state == 0) {
        s.state = 5;
      }
      break;
    case GestureKind::Swipe:
      if (phase == 0) {
        s.start_location = p;
        s.start_time = t;
      } else if (s.state == 0) {
        swipe_test(env, r, p, t, phase == 3);
      }
      break;
    case GestureKind::Generic:
    case GestureKind::Pinch:
      break;
  }
}

// ---- UIGestureRecognizer ----

GuestAddr GR_init(Environment& env, GuestAddr self, GuestAddr) {
  rec(env, self);
  return self;
}
GuestAddr GR_initWithTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, GuestAddr action) {
  GestureRecognizerState& s = rec(env, self);
  if (target && action) s.targets.emplace_back(target, action);
  return self;
}
void GR_addTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, GuestAddr action) {
  GestureRecognizerState& s = rec(env, self);
  std::pair<GuestAddr, GuestAddr> pair{target, action};
  if (std::find(s.targets.begin(), s.targets.end(), pair) == s.targets.end()) s.targets.push_back(pair);
}
void GR_removeTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, GuestAddr action) {
  std::erase_if(rec(env, self).targets, [&](const std::pair<GuestAddr, GuestAddr>& p) {
    return (!target || p.first == target) && (!action || p.second == action);
  });
}
uint32_t GR_state(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).state; }
void GR_setState(Environment& env, GuestAddr self, GuestAddr, uint32_t state) { ui_gesture_set_state(env, self, state); }
GuestAddr GR_view(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).view; }
GuestAddr GR_delegate(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).delegate; }
void GR_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) { rec(env, self).delegate = d; }

template <auto Field>
auto GR_get(Environment& env, GuestAddr self, GuestAddr) {
  return rec(env, self).*Field;
}
template <auto Field>
void GR_set_flag(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  rec(env, self).*Field = (v & 0xFF) != 0;
}
template <auto Field>
void GR_set_u32(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  rec(env, self).*Field = v;
}
void GR_setMinimumPressDuration(Environment& env, GuestAddr self, GuestAddr, double v) {
  rec(env, self).minimum_press_duration = v;
}
void GR_setAllowableMovement(Environment& env, GuestAddr self, GuestAddr, float v) {
  rec(env, self).allowable_movement = v;
}
void GR_setScale(Environment& env, GuestAddr self, GuestAddr, float v) { rec(env, self).scale = v; }
float GR_zero_float(Environment& env, GuestAddr self, GuestAddr) {
  rec(env, self);
  return 0;
}

CGPoint GR_locationInView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  CGPoint p = rec(env, self).last_location;
  return view ? ui_view_convert_point_from_window(env, view, p.x, p.y) : p;
}
CGPoint GR_locationOfTouch(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t, GuestAddr view) {
  return GR_locationInView(env, self, cmd, view);
}
uint32_t GR_numberOfTouches(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).touching ? 1 : 0; }
void GR_requireToFail(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (other) rec(env, other);
  GestureRecognizerState& s = rec(env, self);
  if (std::find(s.required_to_fail.begin(), s.required_to_fail.end(), other) == s.required_to_fail.end())
    s.required_to_fail.push_back(other);
}
void GR_reset(Environment& env, GuestAddr self, GuestAddr) {
  GestureRecognizerState& s = rec(env, self);
  s.taps_counted = 0;
  s.has_pending = false;
  s.translation = s.velocity = {};
}
void GR_ignoreTouch(Environment& env, GuestAddr self, GuestAddr, GuestAddr touch, GuestAddr) {
  rec(env, self);
  auto& table = ui_input_state(env).gesture_touches;
  if (auto it = table.find(touch); it != table.end()) std::erase(it->second.recognizers, self);
}
void GR_touches(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) { rec(env, self); }
bool GR_yes(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  rec(env, self);
  return true;
}
void GR_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::erase(ui_input_state(env).gesture_registry, self);
  drop_from_touch_table(env, self);
  objc_free_object(env, self);
}

CGPoint Pan_translation(Environment& env, GuestAddr self, GuestAddr, GuestAddr) { return rec(env, self).translation; }
void Pan_setTranslation(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr) {
  GestureRecognizerState& s = rec(env, self);
  s.translation = p;
  s.start_location = {s.last_location.x - p.x, s.last_location.y - p.y};
}
CGPoint Pan_velocity(Environment& env, GuestAddr self, GuestAddr, GuestAddr) { return rec(env, self).velocity; }

using S = GestureRecognizerState;
constexpr HostMethod kRecognizerMethods[] = {
    {"init", host_fn<&GR_init>},
    {"initWithTarget:action:", host_fn<&GR_initWithTarget>},
    {"addTarget:action:", host_fn<&GR_addTarget>},
    {"removeTarget:action:", host_fn<&GR_removeTarget>},
    {"state", host_fn<&GR_state>},
    {"setState:", host_fn<&GR_setState>},
    {"view", host_fn<&GR_view>},
    {"delegate", host_fn<&GR_delegate>},
    {"setDelegate:", host_fn<&GR_setDelegate>},
    {"isEnabled", host_fn<&GR_get<&S::enabled>>},
    {"setEnabled:", host_fn<&GR_set_flag<&S::enabled>>},
    {"cancelsTouchesInView", host_fn<&GR_get<&S::cancels_touches_in_view>>},
    {"setCancelsTouchesInView:", host_fn<&GR_set_flag<&S::cancels_touches_in_view>>},
    {"delaysTouchesBegan", host_fn<&GR_get<&S::delays_touches_began>>},
    {"setDelaysTouchesBegan:", host_fn<&GR_set_flag<&S::delays_touches_began>>},
    {"delaysTouchesEnded", host_fn<&GR_get<&S::delays_touches_ended>>},
    {"setDelaysTouchesEnded:", host_fn<&GR_set_flag<&S::delays_touches_ended>>},
    {"locationInView:", host_fn<&GR_locationInView>},
    {"locationOfTouch:inView:", host_fn<&GR_locationOfTouch>},
    {"numberOfTouches", host_fn<&GR_numberOfTouches>},
    {"requireGestureRecognizerToFail:", host_fn<&GR_requireToFail>},
    {"reset", host_fn<&GR_reset>},
    {"ignoreTouch:forEvent:", host_fn<&GR_ignoreTouch>},
    {"touchesBegan:withEvent:", host_fn<&GR_touches>},
    {"touchesMoved:withEvent:", host_fn<&GR_touches>},
    {"touchesEnded:withEvent:", host_fn<&GR_touches>},
    {"touchesCancelled:withEvent:", host_fn<&GR_touches>},
    {"canPreventGestureRecognizer:", host_fn<&GR_yes>},
    {"canBePreventedByGestureRecognizer:", host_fn<&GR_yes>},
    {"dealloc", host_fn<&GR_dealloc>},
};
constexpr HostMethod kTapMethods[] = {
    {"numberOfTapsRequired", host_fn<&GR_get<&S::number_of_taps_required>>},
    {"setNumberOfTapsRequired:", host_fn<&GR_set_u32<&S::number_of_taps_required>>},
    {"numberOfTouchesRequired", host_fn<&GR_get<&S::number_of_touches_required>>},
    {"setNumberOfTouchesRequired:", host_fn<&GR_set_u32<&S::number_of_touches_required>>},
};
constexpr HostMethod kLongPressMethods[] = {
    {"minimumPressDuration", host_fn<&GR_get<&S::minimum_press_duration>>},
    {"setMinimumPressDuration:", host_fn<&GR_setMinimumPressDuration>},
    {"allowableMovement", host_fn<&GR_get<&S::allowable_movement>>},
    {"setAllowableMovement:", host_fn<&GR_setAllowableMovement>},
    {"numberOfTapsRequired", host_fn<&GR_get<&S::number_of_taps_required>>},
    {"setNumberOfTapsRequired:", host_fn<&GR_set_u32<&S::number_of_taps_required>>},
    {"numberOfTouchesRequired", host_fn<&GR_get<&S::number_of_touches_required>>},
    {"setNumberOfTouchesRequired:", host_fn<&GR_set_u32<&S::number_of_touches_required>>},
};
constexpr HostMethod kPanMethods[] = {
    {"translationInView:", host_fn<&Pan_translation>},
    {"setTranslation:inView:", host_fn<&Pan_setTranslation>},
    {"velocityInView:", host_fn<&Pan_velocity>},
    {"minimumNumberOfTouches", host_fn<&GR_get<&S::minimum_number_of_touches>>},
    {"setMinimumNumberOfTouches:", host_fn<&GR_set_u32<&S::minimum_number_of_touches>>},
    {"maximumNumberOfTouches", host_fn<&GR_get<&S::maximum_number_of_touches>>},
    {"setMaximumNumberOfTouches:", host_fn<&GR_set_u32<&S::maximum_number_of_touches>>},
};
constexpr HostMethod kSwipeMethods[] = {
    {"direction", host_fn<&GR_get<&S::direction>>},
    {"setDirection:", host_fn<&GR_set_u32<&S::direction>>},
    {"numberOfTouchesRequired", host_fn<&GR_get<&S::number_of_touches_required>>},
    {"setNumberOfTouchesRequired:", host_fn<&GR_set_u32<&S::number_of_touches_required>>},
};
constexpr HostMethod kPinchMethods[] = {
    {"scale", host_fn<&GR_get<&S::scale>>},
    {"setScale:", host_fn<&GR_setScale>},
    {"velocity", host_fn<&GR_zero_float>},
};
constexpr HostClassDescriptor kGestureClasses[] = {
    {"UIGestureRecognizer", {}, kRecognizerMethods, "NSObject"},
    {"UITapGestureRecognizer", {}, kTapMethods, "UIGestureRecognizer"},
    {"UILongPressGestureRecognizer", {}, kLongPressMethods, "UIGestureRecognizer"},
    {"UIPanGestureRecognizer", {}, kPanMethods, "UIGestureRecognizer"},
    {"UISwipeGestureRecognizer", {}, kSwipeMethods, "UIGestureRecognizer"},
    {"UIPinchGestureRecognizer", {}, kPinchMethods, "UIGestureRecognizer"},
};

// ---- UIView's recognizer methods ----

void remove_all(Environment& env, GuestAddr view, GuestAddr r) {
  UiGestureRecognizerListState* list = objc_record_peek_mut<UiGestureRecognizerListState>(env, view);
  if (!list) return;
  size_t n = size_t(std::count(list->recognizers.begin(), list->recognizers.end(), r));
  std::erase(list->recognizers, r);
  for (size_t i = 0; i < n; ++i) objc_release(env, r);
}

void View_addGestureRecognizer(Environment& env, GuestAddr self, GuestAddr, GuestAddr r) {
  if (!r) return;
  GuestAddr old = rec(env, r).view;
  if (old && old != self) remove_all(env, old, r);
  std::vector<GuestAddr>& list = ui_ext_view_gesture_recognizers(env, self).recognizers;
  if (std::find(list.begin(), list.end(), r) == list.end()) {
    objc_retain(env, r);
    ui_ext_view_gesture_recognizers(env, self).recognizers.push_back(r);
  }
  rec(env, r).view = self;
}
void View_removeGestureRecognizer(Environment& env, GuestAddr self, GuestAddr, GuestAddr r) {
  const UiGestureRecognizerListState* list = objc_record_peek<UiGestureRecognizerListState>(env, self);
  if (!r || !list || std::find(list->recognizers.begin(), list->recognizers.end(), r) == list->recognizers.end())
    return;
  rec(env, r).view = 0;
  objc_retain(env, r);  // kept alive while its references go
  remove_all(env, self, r);
  objc_release(env, r);
}
GuestAddr View_gestureRecognizers(Environment& env, GuestAddr self, GuestAddr) {
  const UiGestureRecognizerListState* list = objc_record_peek<UiGestureRecognizerListState>(env, self);
  if (!list || list->recognizers.empty()) return 0;
  std::vector<GuestAddr> items = list->recognizers;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
}
void View_setGestureRecognizers(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  std::vector<GuestAddr> old;
  if (UiGestureRecognizerListState* list = objc_record_peek_mut<UiGestureRecognizerListState>(env, self))
    old = std::exchange(list->recognizers, {});
  for (GuestAddr r : old) {
    if (GestureRecognizerState* s = peek(env, r)) s->view = 0;
    objc_release(env, r);
  }
  std::vector<GuestAddr> items = array ? ns_array_to_vec(env, array) : std::vector<GuestAddr>{};
  for (GuestAddr r : items) {
    objc_retain(env, r);
    ui_ext_view_gesture_recognizers(env, self).recognizers.push_back(r);
    rec(env, r).view = self;
  }
}

constexpr HostMethod kViewMethods[] = {
    {"addGestureRecognizer:", host_fn<&View_addGestureRecognizer>},
    {"removeGestureRecognizer:", host_fn<&View_removeGestureRecognizer>},
    {"gestureRecognizers", host_fn<&View_gestureRecognizers>},
    {"setGestureRecognizers:", host_fn<&View_setGestureRecognizers>},
};
constexpr HostCategoryDescriptor kGestureCategories[] = {
    {"UIView", {}, kViewMethods},
};

}  // namespace

GestureRecognizerState& ui_gesture_record(Environment& env, GuestAddr r) {
  if (GestureRecognizerState* s = peek(env, r)) return *s;
  GestureRecognizerState s;
  static constexpr std::pair<const char*, GestureKind> kKinds[] = {
      {"UITapGestureRecognizer", GestureKind::Tap},  {"UILongPressGestureRecognizer", GestureKind::LongPress},
      {"UIPanGestureRecognizer", GestureKind::Pan},  {"UISwipeGestureRecognizer", GestureKind::Swipe},
      {"UIPinchGestureRecognizer", GestureKind::Pinch}};
  for (const auto& [name, kind] : kKinds)
    if (objc_is_kind_of_class_named(env, r, name)) {
      s.kind = kind;
      break;
    }
  objc_host_object_insert_uigesturerecognizer(objc_runtime(env), r, std::move(s));
  std::vector<GuestAddr>& registry = ui_input_state(env).gesture_registry;
  if (std::find(registry.begin(), registry.end(), r) == registry.end()) registry.push_back(r);
  GestureRecognizerState* made = peek(env, r);
  if (!made) env_guest_crash(env, "gesture recognizer");
  return *made;
}

void ui_gesture_set_state(Environment& env, GuestAddr r, uint32_t state) {
  GestureRecognizerState& s = rec(env, r);
  if (state == s.state && state != 2) return;
  if (s.state == 0 && (state == 1 || state == 3)) {
    if (!ask(env, s.delegate, "gestureRecognizerShouldBegin:", {r}, true)) {
      rec(env, r).state = 5;
      return;
    }
    uint32_t requirement = ui_gesture_failure_requirements(env, r);
    GestureRecognizerState& again = rec(env, r);
    if (requirement == 2) {
      again.state = 5;
      return;
    }
    if (requirement == 1) {
      again.has_pending = true;
      again.pending = state;
      return;
    }
  }
  rec(env, r).state = state;
  if (state >= 1 && state <= 4) ui_gesture_send_actions(env, r);
}

uint32_t ui_gesture_failure_requirements(Environment& env, GuestAddr r) {
  std::vector<GuestAddr> required = rec(env, r).required_to_fail;
  uint32_t answer = 0;
  for (GuestAddr other : required) {
    const GestureRecognizerState& o = rec(env, other);
    if (o.state != 0 && o.state != 5) return 2;
    if (o.state == 0 && (o.touching || o.taps_counted != 0)) answer = 1;
  }
  return answer;
}

void ui_gesture_send_actions(Environment& env, GuestAddr r) {
  std::vector<std::pair<GuestAddr, GuestAddr>> targets = rec(env, r).targets;
  for (const auto& [target, action] : targets) {
    if (!target) continue;
    std::string name = objc_selector_name(env, action);
    if (!name.empty() && name.back() == ':') objc_send_message(env, target, action, {r});
    else objc_send_message(env, target, action, {});
  }
}

void ui_view_detach_gesture_recognizers(Environment& env, GuestAddr view) {
  std::optional<UiGestureRecognizerListState> list = ui_ext_take_view_gesture_recognizers(env, view);
  if (!list) return;
  for (GuestAddr r : list->recognizers) {
    if (GestureRecognizerState* s = peek(env, r)) s->view = 0;
    objc_release(env, r);
  }
}

uint8_t ui_gesture_handle_touch(Environment& env, GuestAddr touch, uint32_t phase, GuestAddr set, GuestAddr event,
                                double t) {
  const UiTouchState* ts = objc_host_object_get_uitouch(objc_runtime(env), touch);
  if (!ts) return 0;
  const CGPoint p = ts->location;
  auto& table = ui_input_state(env).gesture_touches;
  if (phase == 0) {
    std::vector<GuestAddr> candidates;
    uint32_t depth = 0;
    for (GuestAddr v = ts->view; v; ++depth) {
      if (depth > kUiViewMaxDepth) ui_view_tree_too_deep(env);
      const UiViewState* vs = objc_host_object_get_uiview(objc_runtime(env), v);
      if (!vs) break;
      GuestAddr superview = vs->superview;
      if (const UiGestureRecognizerListState* list = objc_record_peek<UiGestureRecognizerListState>(env, v)) {
        std::vector<GuestAddr> copy = list->recognizers;
        for (GuestAddr r : copy) {
          const GestureRecognizerState& s = rec(env, r);
          if (!s.enabled) continue;
          if (!ask(env, s.delegate, "gestureRecognizer:shouldReceiveTouch:", {r, touch}, true)) continue;
          candidates.push_back(r);
        }
      }
      v = superview;
    }
    ui_input_state(env).gesture_touches[touch] = GestureTouchEntry{std::move(candidates), false};
  } else if (!table.contains(touch)) {
    return 0;
  }
  std::vector<GuestAddr> copy = ui_input_state(env).gesture_touches[touch].recognizers;
  if (copy.empty()) {
    if (phase == 3) ui_input_state(env).gesture_touches.erase(touch);
    return 0;
  }
  for (GuestAddr r : copy) {
    GestureRecognizerState& s = rec(env, r);
    s.last_location = p;
    s.touching = phase != 3;
    if (is_done(s.state)) continue;
    run_rule(env, r, phase, p, t);
    const char* forward = phase == 0   ? "touchesBegan:withEvent:"
                          : phase == 1 ? "touchesMoved:withEvent:"
                          : phase == 3 ? "touchesEnded:withEvent:"
                                       : "touchesCancelled:withEvent:";
    objc_send_named(env, r, forward, {set, event});
  }
  std::vector<GuestAddr> recognized;
  for (GuestAddr r : copy)
    if (uint32_t st = rec(env, r).state; st >= 1 && st <= 3) recognized.push_back(r);
  if (!recognized.empty()) {
    for (GuestAddr n : copy) {
      const GestureRecognizerState& ns = rec(env, n);
      if (ns.state != 0 || ns.has_pending) continue;
      for (GuestAddr o : recognized) {
        if (o == n) continue;
        GuestAddr od = rec(env, o).delegate;
        constexpr std::string_view kSimultaneous = "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:";
        if (ask(env, od, kSimultaneous, {o, n}, false)) continue;
        if (ask(env, rec(env, n).delegate, kSimultaneous, {n, o}, false)) continue;
        rec(env, n).state = 5;
        break;
      }
    }
  }
  auto it = ui_input_state(env).gesture_touches.find(touch);
  if (it == ui_input_state(env).gesture_touches.end()) env_guest_crash(env, "active touch");
  bool cancels = std::any_of(recognized.begin(), recognized.end(),
                             [&](GuestAddr r) { return rec(env, r).cancels_touches_in_view; });
  uint8_t answer = 0;
  if (it->second.cancelled) {
    answer = 2;
  } else if (cancels) {
    it->second.cancelled = true;
    answer = 1;
  }
  if (phase == 3) {
    ui_input_state(env).gesture_touches.erase(touch);
    for (GuestAddr r : copy) {
      if (is_active(rec(env, r).state)) {
        rec(env, r).state = 4;
        ui_gesture_send_actions(env, r);
      }
      if (is_done(rec(env, r).state)) {
        rec(env, r).state = 0;
        objc_send_named(env, r, "reset", {});
      }
    }
  }
  return answer;
}

void ui_gesture_tick(Environment& env) {
  std::vector<GuestAddr> registry = ui_input_state(env).gesture_registry;
  if (registry.empty()) return;
  double now = env_monotonic_seconds(env);
  for (GuestAddr r : registry) {
    const GestureRecognizerState* found = peek(env, r);
    if (!found) continue;
    const GestureRecognizerState before = *found;
    if (before.kind == GestureKind::LongPress && before.state == 0 && before.touching &&
        now - before.start_time >= before.minimum_press_duration)
      ui_gesture_set_state(env, r, 1);
    if (!peek(env, r)) continue;
    if (before.kind == GestureKind::Tap && !before.touching && before.taps_counted != 0 &&
        now - before.last_tap_time > kTapInterval && before.state == 0 && !before.has_pending) {
      rec(env, r).state = 0;
      objc_send_named(env, r, "reset", {});
    } else if (before.has_pending) {
      uint32_t requirement = ui_gesture_failure_requirements(env, r);
      if (requirement == 2) {
        GestureRecognizerState& s = rec(env, r);
        s.has_pending = false;
        s.state = 0;
        objc_send_named(env, r, "reset", {});
      } else if (requirement == 0) {
        GestureRecognizerState& s = rec(env, r);
        s.has_pending = false;
        s.state = before.pending;
        ui_gesture_send_actions(env, r);
        if (before.pending == 3 && !rec(env, r).touching) {
          rec(env, r).state = 0;
          objc_send_named(env, r, "reset", {});
        }
      }
    }
  }
}

std::span<const HostClassDescriptor> uikit_gesture_classes() { return kGestureClasses; }
std::span<const HostCategoryDescriptor> uikit_gesture_categories() { return kGestureCategories; }

}  // namespace vh
