#include "runtime/uikit/control.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// The number of colons of the action's name, counted once per selector (2 stands for more).
uint8_t action_arity(Environment& env, GuestAddr action) {
  auto& cache = ui_controls_state(env).action_arity;
  if (auto it = cache.find(action); it != cache.end()) return it->second;
  std::string name = objc_selector_name(env, action);
  auto colons = std::count(name.begin(), name.end(), ':');
  uint8_t arity = uint8_t(std::min<decltype(colons)>(colons, 2));
  cache.emplace(action, arity);
  return arity;
}

// The dispatch over a copy of the list. With tail_last the last send leaves the host call as a
// message send (a guest caller's own sendActionsForControlEvents:), so a lone action costs no
// nested run of the CPU. An action without a target (wired to the nib's First Responder) goes to
// the first object up the responder chain that has a method for it, found when it fires.
void dispatch(Environment& env, GuestAddr control, uint32_t events, GuestAddr event, bool tail_last) {
  const std::vector<UiControlTargetAction> list = ui_control_state(env, control).target_actions;
  auto fires = [&](const UiControlTargetAction& r) { return (r.events & events) != 0 && (r.target || r.action); };
  size_t last = list.size();
  for (size_t i = list.size(); i-- > 0;)
    if (fires(list[i])) {
      last = i;
      break;
    }
  for (size_t i = 0; i < list.size(); i++) {
    const UiControlTargetAction& r = list[i];
    if (!fires(r)) continue;
    const GuestAddr target = r.target ? r.target : ui_responder_action_receiver(env, r.action, control, false);
    if (!target) continue;
    const uint32_t all[] = {control, event};
    std::span<const uint32_t> words(all, std::min<size_t>(action_arity(env, r.action), 2));
    if (tail_last && i == last)
      thread_tail_send_message(env, target, r.action, words);
    else
      objc_send_message(env, target, r.action, words);
  }
}

void release_values(Environment& env, const std::vector<UiControlStateValue>& list) {
  for (const UiControlStateValue& e : list) objc_release(env, e.value);
}

// ---- UIControl ----

void UIControl_addTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, GuestAddr action,
                         uint32_t events) {
  ui_control_state(env, self).target_actions.push_back({target, action, events});
}

void UIControl_removeTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, GuestAddr action,
                            uint32_t events) {
  std::erase_if(ui_control_state(env, self).target_actions, [&](const UiControlTargetAction& r) {
    return (!target || target == r.target) && (!action || action == r.action) && (events & r.events) != 0;
  });
}

// The first touch of the set, nil for an empty set.
GuestAddr first_touch(Environment& env, GuestAddr touches) {
  std::vector<GuestAddr> members = ns_set_to_vec(env, touches);
  return members.empty() ? 0 : members.front();
}

// The tracking hooks a subclass overrides: begin and continue answer whether to keep tracking.
bool send_tracking(Environment& env, GuestAddr self, std::string_view selector, GuestAddr touch, GuestAddr event) {
  return (objc_send_named(env, self, selector, {touch, event}) & 0xFF) != 0;
}

void UIControl_touchesBegan(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr event) {
  ui_control_state(env, self).highlighted = true;
  ui_mark_for_display(env, self);
  const bool tracking = send_tracking(env, self, "beginTrackingWithTouch:withEvent:", first_touch(env, touches), event);
  UiControlState& s = ui_control_state(env, self);
  s.tracking = tracking;
  s.touch_inside = true;
  ui_control_send_actions(env, self, kUiControlEventTouchDown, event);
}

// Whether the first touch of the set lies inside the bounds, right and bottom edges outside.
bool touch_inside(Environment& env, GuestAddr self, GuestAddr touches) {
  std::optional<CGPoint> p = ui_touch_location(env, self, touches);
  if (!p) return false;
  float px = p->x, py = p->y;
  UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), self);
  CGRect b = s ? s->bounds : CGRect{};
  float min_x = b.size.width < 0 ? b.origin.x + b.size.width : b.origin.x;
  float min_y = b.size.height < 0 ? b.origin.y + b.size.height : b.origin.y;
  float w = std::fabs(b.size.width), h = std::fabs(b.size.height);
  return min_x <= px && px < min_x + w && min_y <= py && py < min_y + h;
}

// A move sends no event; it keeps the tracked touch's place and asks whether to go on tracking.
void UIControl_touchesMoved(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr event) {
  if (!ui_control_state(env, self).tracking) return;
  const bool inside = touch_inside(env, self, touches);
  ui_control_state(env, self).touch_inside = inside;
  const bool go_on = send_tracking(env, self, "continueTrackingWithTouch:withEvent:", first_touch(env, touches), event);
  ui_control_state(env, self).tracking = go_on;
}

void UIControl_touchesEnded(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr event) {
  ui_control_state(env, self).highlighted = false;
  ui_mark_for_display(env, self);
  bool inside = touch_inside(env, self, touches);
  ui_control_state(env, self).touch_inside = inside;
  if (ui_control_state(env, self).tracking)
    objc_send_named(env, self, "endTrackingWithTouch:withEvent:", {first_touch(env, touches), event});
  ui_control_state(env, self).tracking = false;
  ui_control_send_actions(env, self, inside ? kUiControlEventTouchUpInside : kUiControlEventTouchUpOutside, event);
}

// The hooks' own answers: track every touch to its end.
bool UIControl_beginTracking(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) { return true; }
bool UIControl_continueTracking(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) { return true; }
void UIControl_endTracking(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {}
void UIControl_cancelTracking(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  ui_control_state(env, self).tracking = false;
}
bool UIControl_isTracking(Environment& env, GuestAddr self, GuestAddr) { return ui_control_state(env, self).tracking; }
bool UIControl_isTouchInside(Environment& env, GuestAddr self, GuestAddr) {
  return ui_control_state(env, self).touch_inside;
}

// The state bits together: highlighted 1, disabled 2, selected 4.
uint32_t UIControl_state(Environment& env, GuestAddr self, GuestAddr) {
  const UiControlState& s = ui_control_state(env, self);
  return (s.highlighted ? kUiControlStateHighlighted : 0) | (s.enabled ? 0 : kUiControlStateDisabled) |
         (s.selected ? kUiControlStateSelected : 0);
}

// The registrations' targets as a set, NSNull standing for a nil target.
GuestAddr UIControl_allTargets(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> targets;
  GuestAddr null_object = 0;
  for (const UiControlTargetAction& r : ui_control_state(env, self).target_actions) {
    if (!r.target && !null_object) null_object = objc_send_named(env, objc_class_by_name(env, "NSNull"), "null");
    targets.push_back(r.target ? r.target : null_object);
  }
  return ns_set_autoreleased_of(env, targets);
}
uint32_t UIControl_allControlEvents(Environment& env, GuestAddr self, GuestAddr) {
  uint32_t all = 0;
  for (const UiControlTargetAction& r : ui_control_state(env, self).target_actions) all |= r.events;
  return all;
}
// The names of the target's actions for any of the events, in registration order; nil for none.
GuestAddr UIControl_actionsForTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, uint32_t events) {
  std::vector<GuestAddr> names;
  const std::vector<UiControlTargetAction> list = ui_control_state(env, self).target_actions;
  for (const UiControlTargetAction& r : list)
    if (r.target == target && (r.events & events) != 0 && r.action)
      names.push_back(ns_string_new_autoreleased(env, objc_selector_name(env, r.action)));
  if (names.empty()) return 0;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), names));
}

bool UIControl_isEnabled(Environment& env, GuestAddr self, GuestAddr) { return ui_control_state(env, self).enabled; }
void UIControl_setEnabled(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  bool& enabled = ui_control_state(env, self).enabled;
  if (enabled == ((v & 0xFF) != 0)) return;
  enabled = (v & 0xFF) != 0;
  ui_mark_for_display(env, self);
}
bool UIControl_isSelected(Environment& env, GuestAddr self, GuestAddr) {
  return ui_control_state(env, self).selected;
}
void UIControl_setSelected(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  bool& selected = ui_control_state(env, self).selected;
  if (selected == ((v & 0xFF) != 0)) return;
  selected = (v & 0xFF) != 0;
  ui_mark_for_display(env, self);
}

// The flag a touch sets while it is down; an app may set it itself (a key it draws pressed).
bool UIControl_isHighlighted(Environment& env, GuestAddr self, GuestAddr) {
  return ui_control_state(env, self).highlighted;
}
void UIControl_setHighlighted(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  bool& highlighted = ui_control_state(env, self).highlighted;
  if (highlighted == ((v & 0xFF) != 0)) return;
  highlighted = (v & 0xFF) != 0;
  ui_mark_for_display(env, self);
}

void UIControl_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  auto& controls = ui_controls_state(env).controls;
  if (auto it = controls.find(self); it != controls.end()) {
    UiControlState record = std::move(it->second);
    controls.erase(it);
    release_values(env, record.images);
    release_values(env, record.titles);
    release_values(env, record.background_images);
    release_values(env, record.title_colors);
    objc_release(env, record.title_label);
  }
  ui_view_super_send(env, self, "dealloc");
}

// ---- categories ----

void UIControl_setContentHorizontalAlignment(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  ui_ext_button(env, self).content_horizontal_alignment = v;
}
void UIControl_setContentVerticalAlignment(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  ui_ext_button(env, self).content_vertical_alignment = v;
}
int32_t UIControl_contentHorizontalAlignment(Environment& env, GuestAddr self, GuestAddr) {
  const UiButtonExtrasState* x = objc_record_peek<UiButtonExtrasState>(env, self);
  return x ? x->content_horizontal_alignment : 0;
}
int32_t UIControl_contentVerticalAlignment(Environment& env, GuestAddr self, GuestAddr) {
  const UiButtonExtrasState* x = objc_record_peek<UiButtonExtrasState>(env, self);
  return x ? x->content_vertical_alignment : 0;
}
void UIControl_sendAction(Environment& env, GuestAddr self, GuestAddr, GuestAddr action, GuestAddr target,
                          GuestAddr event) {
  GuestAddr app = env_state_if<UiKitState>(env) ? uikit_state(env).app.application : 0;
  objc_send_message(env, app, objc_intern_selector(env, "sendAction:to:from:forEvent:"), {action, target, self, event});
}
void UIControl_sendActionsForControlEvents(Environment& env, GuestAddr self, GuestAddr, uint32_t events) {
  dispatch(env, self, events, 0, true);
}

constexpr HostMethod kControlMethods[] = {
    {"addTarget:action:forControlEvents:", host_fn<&UIControl_addTarget>, HostCallKind::leaf},
    {"removeTarget:action:forControlEvents:", host_fn<&UIControl_removeTarget>, HostCallKind::leaf},
    {"touchesBegan:withEvent:", host_fn<&UIControl_touchesBegan>},
    {"touchesMoved:withEvent:", host_fn<&UIControl_touchesMoved>},
    {"touchesEnded:withEvent:", host_fn<&UIControl_touchesEnded>},
    {"isEnabled", host_fn<&UIControl_isEnabled>, HostCallKind::leaf},
    {"setEnabled:", host_fn<&UIControl_setEnabled>, HostCallKind::leaf},
    {"isSelected", host_fn<&UIControl_isSelected>, HostCallKind::leaf},
    {"setSelected:", host_fn<&UIControl_setSelected>, HostCallKind::leaf},
    {"isHighlighted", host_fn<&UIControl_isHighlighted>, HostCallKind::leaf},
    {"setHighlighted:", host_fn<&UIControl_setHighlighted>, HostCallKind::leaf},
    {"dealloc", host_fn<&UIControl_dealloc>},
    {"state", host_fn<&UIControl_state>, HostCallKind::leaf},
    {"allTargets", host_fn<&UIControl_allTargets>},
    {"allControlEvents", host_fn<&UIControl_allControlEvents>, HostCallKind::leaf},
    {"actionsForTarget:forControlEvent:", host_fn<&UIControl_actionsForTarget>},
    {"beginTrackingWithTouch:withEvent:", host_fn<&UIControl_beginTracking>, HostCallKind::leaf},
    {"continueTrackingWithTouch:withEvent:", host_fn<&UIControl_continueTracking>, HostCallKind::leaf},
    {"endTrackingWithTouch:withEvent:", host_fn<&UIControl_endTracking>, HostCallKind::leaf},
    {"cancelTrackingWithEvent:", host_fn<&UIControl_cancelTracking>, HostCallKind::leaf},
    {"isTracking", host_fn<&UIControl_isTracking>, HostCallKind::leaf},
    {"isTouchInside", host_fn<&UIControl_isTouchInside>, HostCallKind::leaf},
};

constexpr HostMethod kAlignmentMethods[] = {
    {"setContentHorizontalAlignment:", host_fn<&UIControl_setContentHorizontalAlignment>, HostCallKind::leaf},
    {"setContentVerticalAlignment:", host_fn<&UIControl_setContentVerticalAlignment>, HostCallKind::leaf},
    {"contentHorizontalAlignment", host_fn<&UIControl_contentHorizontalAlignment>, HostCallKind::leaf},
    {"contentVerticalAlignment", host_fn<&UIControl_contentVerticalAlignment>, HostCallKind::leaf},
    {"sendAction:to:forEvent:", host_fn<&UIControl_sendAction>},
};
constexpr HostMethod kSendMethods[] = {
    // A leaf: a lone action is a tail send; a second one makes the call run again in full.
    {"sendActionsForControlEvents:", host_fn<&UIControl_sendActionsForControlEvents>, HostCallKind::leaf},
};

constexpr HostClassDescriptor kControlClasses[] = {
    {"UIControl", {}, kControlMethods, "UIView"},
};
constexpr HostCategoryDescriptor kControlCategories[] = {
    {"UIControl", {}, kAlignmentMethods},
    {"UIControl", {}, kSendMethods},
};

}  // namespace

UiControlState& ui_control_state(Environment& env, GuestAddr control) {
  return ui_controls_state(env).controls[control];
}

void ui_control_send_actions(Environment& env, GuestAddr control, uint32_t events, GuestAddr event) {
  dispatch(env, control, events, event, false);
}

uint32_t ui_control_current_state(Environment& env, GuestAddr control) {
  const UiControlState& s = ui_control_state(env, control);
  if (!s.enabled) return kUiControlStateDisabled;
  if (s.highlighted) return kUiControlStateHighlighted;
  if (s.selected) return kUiControlStateSelected;
  return kUiControlStateNormal;
}

void ui_mark_for_display(Environment& env, GuestAddr view) {
  if (UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view)) s->needs_display = true;
}

std::array<uint32_t, 4> ui_rect_words(const CGRect& r) {
  return {std::bit_cast<uint32_t>(r.origin.x), std::bit_cast<uint32_t>(r.origin.y),
          std::bit_cast<uint32_t>(r.size.width), std::bit_cast<uint32_t>(r.size.height)};
}

CGRect ui_send_rect(Environment& env, GuestAddr receiver, std::string_view selector, const CGRect& argument) {
  GuestAddr buffer = env_heap(env).alloc(16);
  const GuestMemory& mem = env_cpu(env).memory();
  mem.fill(buffer, 0, 16);
  const auto words = ui_rect_words(argument);
  objc_send_message_stret(env, buffer, receiver, objc_intern_selector(env, selector), words);
  CGRect r{{mem.read_f32(buffer), mem.read_f32(buffer + 4)}, {mem.read_f32(buffer + 8), mem.read_f32(buffer + 12)}};
  env_heap(env).free(buffer);
  return r;
}

std::optional<CGPoint> ui_touch_location(Environment& env, GuestAddr view, GuestAddr touches) {
  std::vector<GuestAddr> members = ns_set_to_vec(env, touches);
  if (members.empty() || !members.front()) return std::nullopt;
  // A CGPoint result comes back through a buffer.
  GuestAddr buffer = env_heap(env).alloc(8);
  const GuestMemory& mem = env_cpu(env).memory();
  mem.write_u32(buffer, 0);
  mem.write_u32(buffer + 4, 0);
  const uint32_t arg[] = {view};
  objc_send_message_stret(env, buffer, members.front(), objc_intern_selector(env, "locationInView:"), arg);
  CGPoint p{mem.read_f32(buffer), mem.read_f32(buffer + 4)};
  env_heap(env).free(buffer);
  return p;
}

std::span<const HostClassDescriptor> uikit_control_classes() { return kControlClasses; }
std::span<const HostCategoryDescriptor> uikit_control_categories() { return kControlCategories; }

}  // namespace vh
