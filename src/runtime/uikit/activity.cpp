#include "runtime/uikit/activity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/abi/adapter.h"
#include "runtime/cg/paint.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// The record for writing: its spinner draws from it, so a look counts as a change.
UiActivityIndicatorState& rec(Environment& env, GuestAddr view) {
  ui_note_screen_change(env);
  return ui_controls_state(env).activity_indicators[view];
}

void set_hidden(Environment& env, GuestAddr view, bool hidden) {
  if (UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view)) s->hidden = hidden;
}

// The large spinner is 37 points square, the others 20.
float side_of(int32_t style) { return style == 0 ? 37.0f : 20.0f; }

GuestAddr UIActivity_initWithStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  float side = side_of(style);
  ui_view_create_layer(env, self, {{0, 0}, {side, side}});
  UiActivityIndicatorState& s = rec(env, self);
  s.style = style;
  set_hidden(env, self, s.hides_when_stopped);
  return self;
}
void UIActivity_startAnimating(Environment& env, GuestAddr self, GuestAddr) {
  rec(env, self).animating = true;
  set_hidden(env, self, false);
}
void UIActivity_stopAnimating(Environment& env, GuestAddr self, GuestAddr) {
  UiActivityIndicatorState& s = rec(env, self);
  s.animating = false;
  if (s.hides_when_stopped) set_hidden(env, self, true);
}
bool UIActivity_isAnimating(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).animating; }
int32_t UIActivity_style(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).style; }
// The record for reading; counts nothing.
const UiActivityIndicatorState* look(Environment& env, GuestAddr view) {
  const auto& all = ui_controls_state(env).activity_indicators;
  auto it = all.find(view);
  return it == all.end() ? nullptr : &it->second;
}
CGSize UIActivity_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize) {
  const UiActivityIndicatorState* s = look(env, self);
  const float side = side_of(s ? s->style : 0);
  return {side, side};
}

void UIActivity_setStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  if (const UiActivityIndicatorState* now = look(env, self); now && now->style == style) return;
  rec(env, self).style = style;
  ui_mark_for_display(env, self);
}
void UIActivity_setHidesWhenStopped(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  rec(env, self).hides_when_stopped = (v & 0xFF) != 0;
}
bool UIActivity_hidesWhenStopped(Environment& env, GuestAddr self, GuestAddr) {
  return ui_activity_indicator_hides_when_stopped(env, self);
}
void UIActivity_setColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr color) {
  if (const UiActivityIndicatorState* now = look(env, self); now && now->color == color) return;
  objc_retain(env, color);
  GuestAddr old = rec(env, self).color;
  rec(env, self).color = color;
  objc_release(env, old);
  ui_mark_for_display(env, self);
}
GuestAddr UIActivity_color(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).color; }

// The step of the frame being drawn: read from the clock at the first draw after a frame begins.
double drawn_step(Environment& env) {
  UiControlsState& c = ui_controls_state(env);
  if (c.activity_drawn_step < 0) c.activity_drawn_step = std::trunc(12.0 * env_monotonic_seconds(env));
  return c.activity_drawn_step;
}

void UIActivity_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const UiActivityIndicatorState s = rec(env, self);
  CgColorValue color = ui_drawn_color(env, s.color, s.style == 2 ? CgColorValue{0.5f, 0.5f, 0.5f, 1} : CgColorValue{1, 1, 1, 1});
  CGRect b = ui_drawn_bounds(env, self);
  float cx = b.origin.x + b.size.width / 2, cy = b.origin.y + b.size.height / 2;
  float r = std::fmin(b.size.width, b.size.height) / 2;
  float inner = 0.45f * r, outer = 0.95f * r, q = 0.09f * r;
  int64_t offset = 12;
  if (s.animating) {
    double n = drawn_step(env);
    offset = 12 - int64_t(std::fmod(n, 12.0));
  }
  for (int i = 0; i < 12; i++) {
    float a = float(i) * 2.0f * std::numbers::pi_v<float> / 12.0f;
    float sn = std::sin(a), cs = std::cos(a);
    CGPoint in{cx + inner * cs, cy + inner * sn}, out{cx + outer * cs, cy + outer * sn};
    const CGPoint quad[] = {{in.x + q * sn, in.y - q * cs},
                            {out.x + q * sn, out.y - q * cs},
                            {out.x - q * sn, out.y + q * cs},
                            {in.x - q * sn, in.y + q * cs}};
    int64_t k = (offset + i) % 12;
    CgColorValue c = color;
    c.a *= 0.25f + 0.75f * float(k) / 11.0f;
    cg_fill_polygon_rgba(env, ctx, quad, c);
  }
}

void UIActivity_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  auto& map = ui_controls_state(env).activity_indicators;
  if (auto it = map.find(self); it != map.end()) {
    GuestAddr color = it->second.color;
    map.erase(it);
    objc_release(env, color);
  }
  ui_class_super_send(env, "UIView", "dealloc", self);
}

constexpr HostMethod kActivityMethods[] = {
    {"initWithActivityIndicatorStyle:", host_fn<&UIActivity_initWithStyle>},
    {"startAnimating", host_fn<&UIActivity_startAnimating>, HostCallKind::leaf},
    {"stopAnimating", host_fn<&UIActivity_stopAnimating>, HostCallKind::leaf},
    {"isAnimating", host_fn<&UIActivity_isAnimating>, HostCallKind::leaf},
    {"activityIndicatorViewStyle", host_fn<&UIActivity_style>, HostCallKind::leaf},
    {"setActivityIndicatorViewStyle:", host_fn<&UIActivity_setStyle>, HostCallKind::leaf},
    {"setHidesWhenStopped:", host_fn<&UIActivity_setHidesWhenStopped>, HostCallKind::leaf},
    {"setColor:", host_fn<&UIActivity_setColor>},
    {"color", host_fn<&UIActivity_color>, HostCallKind::leaf},
    {"drawRect:", host_fn<&UIActivity_drawRect>},
    {"sizeThatFits:", host_fn<&UIActivity_sizeThatFits>, HostCallKind::leaf},
    {"dealloc", host_fn<&UIActivity_dealloc>},
};
constexpr HostMethod kCategoryMethods[] = {
    {"hidesWhenStopped", host_fn<&UIActivity_hidesWhenStopped>, HostCallKind::leaf},
};

constexpr HostClassDescriptor kActivityClasses[] = {
    {"UIActivityIndicatorView", {}, kActivityMethods, "UIView"},
};
constexpr HostCategoryDescriptor kActivityCategories[] = {
    {"UIActivityIndicatorView", {}, kCategoryMethods},
};

}  // namespace

void ui_activity_indicator_state(Environment& env, GuestAddr view, int32_t style, bool animating,
                                 bool hides_when_stopped) {
  UiActivityIndicatorState& s = rec(env, view);
  s.style = style;
  s.animating = animating;
  s.hides_when_stopped = hides_when_stopped;
  if (!animating && hides_when_stopped) set_hidden(env, view, true);
}

void ui_activity_indicators_mark_dirty(Environment& env) {
  // The compositor's own mark: the picture changes only by the step counted below. A new frame
  // reads the clock afresh for its spinners.
  ui_controls_state(env).activity_drawn_step = -1;
  for (const auto& [view, state] : ui_controls_state(env).activity_indicators)
    if (UiViewState* s = ui_view_state_quiet(env, view)) s->needs_display = true;
}

void ui_activity_indicators_tick(Environment& env) {
  UiControlsState& c = ui_controls_state(env);
  // Only a spinner that can show asks for frames: one hidden, out of every window or covered
  // draws nothing that changes.
  bool animating = std::any_of(c.activity_indicators.begin(), c.activity_indicators.end(), [&](const auto& e) {
    return e.second.animating && ui_view_seen(env, e.first);
  });
  if (!animating) return;
  double step = std::trunc(12.0 * env_monotonic_seconds(env));
  if (step == c.activity_counted_step) return;
  c.activity_counted_step = step;
  ui_note_screen_change(env);
}

bool ui_activity_indicator_hides_when_stopped(Environment& env, GuestAddr view) {
  return rec(env, view).hides_when_stopped;
}

std::span<const HostClassDescriptor> uikit_activity_classes() { return kActivityClasses; }
std::span<const HostCategoryDescriptor> uikit_activity_categories() { return kActivityCategories; }

}  // namespace vh
