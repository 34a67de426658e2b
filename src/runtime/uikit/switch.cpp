// UISwitch: an on/off control of fixed size (79 × 27) that flips on a tap.
#include <cmath>

#include "runtime/abi/adapter.h"
#include "common/archive_read.h"
#include "runtime/foundation/coder.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/switch.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

constexpr float kWidth = 79.0f, kHeight = 27.0f;

GuestAddr UISwitch_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  frame.size = {kWidth, kHeight};
  return ui_drawn_init_with_frame(env, "UIControl", self, frame, &ui_drawn_make_record<UiSwitchState>);
}

GuestAddr UISwitch_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr obj = ui_class_super_send(env, "UIControl", "initWithCoder:", self, {coder}).first;
  if (!obj) return 0;
  ui_ext_switch(env, obj).on = ui_switch_on_from_archive(ns_coder_lookup_key(env, coder, "UISwitchOn"));
  CGRect f = ui_view_frame(env, obj);
  if (f.size.width != kWidth || f.size.height != kHeight) {
    f.size = {kWidth, kHeight};
    objc_send_message(env, obj, objc_intern_selector(env, "setFrame:"), ui_rect_words(f));
  }
  return obj;
}

bool UISwitch_isOn(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_switch(env, self).on; }
void UISwitch_setOn(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  if (const UiSwitchState* now = objc_record_peek<UiSwitchState>(env, self); now && now->on == ((on & 0xFF) != 0)) return;
  ui_ext_switch(env, self).on = (on & 0xFF) != 0;
  ui_mark_for_display(env, self);
}
void UISwitch_setOnAnimated(Environment& env, GuestAddr self, GuestAddr sel, uint32_t on, uint32_t) {
  UISwitch_setOn(env, self, sel, on);
}

void UISwitch_touchesBegan(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr event) {
  ui_control_send_actions(env, self, kUiControlEventTouchDown, event);
}
void UISwitch_touchesMoved(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {}
void UISwitch_touchesEnded(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr event) {
  CGPoint p = ui_drawn_touch_location(env, self, touches);
  CGRect b = ui_drawn_bounds(env, self);
  bool inside = b.origin.x <= p.x && p.x <= b.origin.x + b.size.width && b.origin.y <= p.y &&
                p.y <= b.origin.y + b.size.height;
  if (!inside) return;
  UiSwitchState& s = ui_ext_switch(env, self);
  s.on = !s.on;
  ui_mark_for_display(env, self);
  ui_control_send_actions(env, self, 0x1000, event);
  ui_control_send_actions(env, self, kUiControlEventTouchUpInside, event);
}
void UISwitch_touchesCancelled(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr event) {
  ui_control_send_actions(env, self, 0x100, event);
}

// A bar of height h with round ends: the middle rectangle and the two end circles.
void fill_capsule(Environment& env, GuestAddr ctx, float x, float y, float w, float h, const CgColorValue& c) {
  cg_fill_rect_rgba(env, ctx, {{x + h / 2, y}, {std::fmax(w - h, 0.0f), h}}, c);
  cg_fill_ellipse_rgba(env, ctx, {{x, y}, {h, h}}, c);
  cg_fill_ellipse_rgba(env, ctx, {{x + w - h, y}, {h, h}}, c);
}

void UISwitch_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const UiSwitchState s = ui_ext_switch(env, self);
  CGRect b = ui_drawn_bounds(env, self);
  float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height, u = h - 2;
  fill_capsule(env, ctx, x, y, w, h, {0.6f, 0.6f, 0.62f, 1});
  CgColorValue track = s.on ? ui_drawn_color(env, s.on_tint_color, {0.0f, 0.5f, 0.92f, 1}) : CgColorValue{0.93f, 0.93f, 0.93f, 1};
  fill_capsule(env, ctx, x + 1, y + 1, w - 2, u, track);
  float tx = s.on ? x + w - h : x;
  cg_fill_ellipse_rgba(env, ctx, {{tx, y}, {h, h}}, {0.55f, 0.55f, 0.57f, 1});
  cg_fill_ellipse_rgba(env, ctx, {{tx + 1, y + 1}, {u, u}}, ui_drawn_color(env, s.thumb_tint_color, {1, 1, 1, 1}));
}

CGSize UISwitch_sizeThatFits(Environment&, GuestAddr, GuestAddr, CGSize) { return {kWidth, kHeight}; }

void UISwitch_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  ui_drawn_dealloc<UiSwitchState, &UiSwitchState::on_tint_color, &UiSwitchState::thumb_tint_color>(env, self,
                                                                                                   "UIControl");
}

constexpr HostMethod kSwitchMethods[] = {
    {"initWithFrame:", host_fn<&UISwitch_initWithFrame>},
    {"initWithCoder:", host_fn<&UISwitch_initWithCoder>},
    {"isOn", host_fn<&UISwitch_isOn>, HostCallKind::leaf},
    {"on", host_fn<&UISwitch_isOn>, HostCallKind::leaf},
    {"setOn:", host_fn<&UISwitch_setOn>, HostCallKind::leaf},
    {"setOn:animated:", host_fn<&UISwitch_setOnAnimated>, HostCallKind::leaf},
    {"onTintColor", host_fn<&ui_drawn_get_object<UiSwitchState, &UiSwitchState::on_tint_color>>, HostCallKind::leaf},
    {"setOnTintColor:", host_fn<&ui_drawn_set_retained<UiSwitchState, &UiSwitchState::on_tint_color>>},
    {"thumbTintColor", host_fn<&ui_drawn_get_object<UiSwitchState, &UiSwitchState::thumb_tint_color>>, HostCallKind::leaf},
    {"setThumbTintColor:", host_fn<&ui_drawn_set_retained<UiSwitchState, &UiSwitchState::thumb_tint_color>>},
    {"drawRect:", host_fn<&UISwitch_drawRect>},
    {"sizeThatFits:", host_fn<&UISwitch_sizeThatFits>, HostCallKind::leaf},
    {"touchesBegan:withEvent:", host_fn<&UISwitch_touchesBegan>},
    {"touchesMoved:withEvent:", host_fn<&UISwitch_touchesMoved>},
    {"touchesEnded:withEvent:", host_fn<&UISwitch_touchesEnded>},
    {"touchesCancelled:withEvent:", host_fn<&UISwitch_touchesCancelled>},
    {"dealloc", host_fn<&UISwitch_dealloc>},
};

constexpr HostClassDescriptor kSwitchClasses[] = {
    {"UISwitch", {}, kSwitchMethods, "UIControl"},
};

}  // namespace

bool ui_switch_on_from_archive(const std::optional<ArchiveValue>& v) {
  if (!v) return false;
  switch (v->kind) {
    case ArchiveValue::Kind::Integer: return v->integer != 0;
    case ArchiveValue::Kind::Boolean: return v->boolean;
    // Truncated toward zero it is not 0 exactly when its magnitude is at least 1; NaN is off.
    case ArchiveValue::Kind::Real: return std::fabs(v->real) >= 1.0;
    default: return false;
  }
}

std::span<const HostClassDescriptor> uikit_switch_classes() { return kSwitchClasses; }

}  // namespace vh
