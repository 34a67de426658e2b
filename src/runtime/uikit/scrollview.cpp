// UIScrollView: its state accessors, programmatic scrolling and the touch-driven dragging,
// deceleration and paging that the frame tick advances.
#include "runtime/uikit/scrollview.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/set.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/content_state.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/switch.h"
#include "runtime/uikit/touch.h"
#include "runtime/uikit/view.h"

namespace vh {

UiContentViewsState& ui_content_views_state(Environment& env) { return env_state<UiContentViewsState>(env); }

namespace {

constexpr double kAnimatedScrollDuration = 0.3;
constexpr double kPageSnapDuration = 0.3;
constexpr double kDecelerationDuration = 0.6;
constexpr float kDragThreshold = 8.0f;

const UiViewState* view_record(Environment& env, GuestAddr view) {
  return view ? objc_host_object_get_uiview(objc_runtime(env), view) : nullptr;
}
CGSize bounds_size(Environment& env, GuestAddr view) {
  const UiViewState* s = view_record(env, view);
  return s ? s->bounds.size : CGSize{};
}

float finite_or_zero(float v) { return std::isnan(v) ? 0.0f : v; }

void add_to_animating(Environment& env, GuestAddr view) {
  std::vector<GuestAddr>& list = ui_content_views_state(env).animating_scroll_views;
  if (std::find(list.begin(), list.end(), view) != list.end()) return;
  objc_retain(env, view);
  ui_content_views_state(env).animating_scroll_views.push_back(view);
}

void start_animation_at(Environment& env, GuestAddr view, CGPoint to, double duration, double now) {
  ui_ext_scroll_view(env, view).offset_animation = UiScrollOffsetAnimation{ui_scroll_view_offset(env, view), now, to, duration};
  add_to_animating(env, view);
}

// ---- the methods ----

GuestAddr UIScrollView_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  GuestAddr obj = ui_view_super_send(env, self, "initWithFrame:", ui_rect_words(frame));
  if (!obj) return 0;
  ui_ext_scroll_view(env, obj);
  if (UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), obj)) s->clips_to_bounds = true;
  return obj;
}

GuestAddr UIScrollView_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr obj = ui_view_super_send(env, self, "initWithCoder:", {coder});
  if (!obj) return 0;
  CGSize size = ns_coder_decode_size(env, coder, "UIContentSize");
  bool paging = ui_switch_on_from_archive(ns_coder_lookup_key(env, coder, "UIPagingEnabled"));
  bool disabled = ui_switch_on_from_archive(ns_coder_lookup_key(env, coder, "UIScrollDisabled"));
  UiScrollViewState& r = ui_ext_scroll_view(env, obj);
  r.content_size = size;
  r.paging_enabled = paging;
  r.scroll_enabled = !disabled;
  return obj;
}

void UIScrollView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  ui_scroll_view_drop_state(env, self);
  ui_view_super_send(env, self, "dealloc");
}

CGPoint UIScrollView_contentOffset(Environment& env, GuestAddr self, GuestAddr) {
  return ui_scroll_view_offset(env, self);
}
void UIScrollView_setContentOffset(Environment& env, GuestAddr self, GuestAddr, CGPoint p) {
  ui_scroll_view_set_offset(env, self, p.x, p.y);
}
void UIScrollView_setContentOffsetAnimated(Environment& env, GuestAddr self, GuestAddr, CGPoint p, uint32_t animated) {
  if (animated) {
    ui_scroll_view_start_animation(env, self, p, kAnimatedScrollDuration);
    return;
  }
  ui_scroll_view_set_offset(env, self, p.x, p.y);
  ui_scroll_view_notify_delegate(env, self, "scrollViewDidEndScrollingAnimation:");
}

// The offset on one axis that brings [start, start + length] into [offset, offset + visible].
float reveal(float offset, float visible, float start, float length) {
  if (offset > start) return start;
  if (start + length > offset + visible) return start + length - visible;
  return offset;
}
void UIScrollView_scrollRectToVisible(Environment& env, GuestAddr self, GuestAddr, CGRect r, uint32_t animated) {
  CGPoint o = ui_scroll_view_offset(env, self);
  CGSize b = bounds_size(env, self);
  CGPoint target{reveal(o.x, b.width, r.origin.x, r.size.width), reveal(o.y, b.height, r.origin.y, r.size.height)};
  target = ui_scroll_clamp(target, ui_scroll_view_limits(env, self));
  if (animated) ui_scroll_view_start_animation(env, self, target, kAnimatedScrollDuration);
  else ui_scroll_view_set_offset(env, self, target.x, target.y);
}

template <class T, T UiScrollViewState::*F>
T get(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_scroll_view(env, self).*F;
}
template <class T, T UiScrollViewState::*F>
void set(Environment& env, GuestAddr self, GuestAddr, T value) {
  ui_ext_scroll_view(env, self).*F = value;
}
template <bool UiScrollViewState::*F>
void set_flag(Environment& env, GuestAddr self, GuestAddr, uint32_t word) {
  ui_ext_scroll_view(env, self).*F = word != 0;
}
template <bool UiScrollViewState::*F>
bool get_flag(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_scroll_view(env, self).*F;
}
void UIScrollView_setZoomScaleAnimated(Environment& env, GuestAddr self, GuestAddr, float scale, uint32_t) {
  ui_ext_scroll_view(env, self).zoom_scale = scale;
}
// No scroll indicators are drawn, so there is nothing to flash.
void UIScrollView_flash(Environment&, GuestAddr, GuestAddr) {}

// The scale that fits the rectangle into the bounds, within the zoom limits; stored as
// setZoomScale: stores it, without a change of geometry.
void UIScrollView_zoomToRect(Environment& env, GuestAddr self, GuestAddr, CGRect r, uint32_t) {
  CGSize b = bounds_size(env, self);
  UiScrollViewState& s = ui_ext_scroll_view(env, self);
  if (!(r.size.width > 0) || !(r.size.height > 0)) return;
  float scale = std::min(b.width / r.size.width, b.height / r.size.height);
  s.zoom_scale = std::clamp(scale, s.minimum_zoom_scale, std::max(s.minimum_zoom_scale, s.maximum_zoom_scale));
}
// Nothing zooms here: no pinch is ever under way.
bool UIScrollView_no(Environment&, GuestAddr, GuestAddr) { return false; }
// Touches always reach the content views.
bool UIScrollView_touchesShouldBegin(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {
  return true;
}
// A drag cancels the touches of a content view unless it is a control.
bool UIScrollView_touchesShouldCancel(Environment& env, GuestAddr, GuestAddr, GuestAddr view) {
  return !view || !objc_is_kind_of_class_named(env, view, "UIControl");
}
GuestAddr recognizer(Environment& env, GuestAddr self, GuestAddr UiScrollViewState::*field, std::string_view cls) {
  if (GuestAddr r = ui_ext_scroll_view(env, self).*field) return r;
  GuestAddr made = objc_send_named(env, objc_send_class_message(env, cls, "alloc", {}).first, "init");
  ui_ext_scroll_view(env, self).*field = made;
  return made;
}
// The scroll view's own pan recognizer, which apps configure (requireGestureRecognizerToFail:,
// minimumNumberOfTouches); the scroll view's dragging does not go through it.
GuestAddr UIScrollView_panGestureRecognizer(Environment& env, GuestAddr self, GuestAddr) {
  return recognizer(env, self, &UiScrollViewState::pan_recognizer, "UIPanGestureRecognizer");
}
// nil while the zoom limits leave no room to zoom, as the platform answers.
GuestAddr UIScrollView_pinchGestureRecognizer(Environment& env, GuestAddr self, GuestAddr) {
  const UiScrollViewState& s = ui_ext_scroll_view(env, self);
  if (!(s.maximum_zoom_scale > s.minimum_zoom_scale)) return 0;
  return recognizer(env, self, &UiScrollViewState::pinch_recognizer, "UIPinchGestureRecognizer");
}

// The touch's viewport point in the scroll view, none without a touch.
std::optional<CGPoint> viewport_point(Environment& env, GuestAddr self, GuestAddr touches) {
  std::optional<CGPoint> p = ui_touches_location_in_view(env, self, touches);
  if (!p) return std::nullopt;
  CGPoint o = ui_scroll_view_offset(env, self);
  return CGPoint{p->x - o.x, p->y - o.y};
}
void UIScrollView_touchesBegan(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  if (std::optional<CGPoint> p = viewport_point(env, self, touches)) ui_scroll_view_touch_began(env, self, *p);
}
void UIScrollView_touchesMoved(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  if (std::optional<CGPoint> p = viewport_point(env, self, touches)) ui_scroll_view_touch_moved(env, self, *p);
}
void UIScrollView_touchesEnded(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  ui_scroll_view_touch_ended(env, self);
}

void UIScrollView_setScrollIndicatorInsets(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets insets) {
  ui_ext_scroll_indicator_insets(env, self).insets = insets;
}
UIEdgeInsets UIScrollView_scrollIndicatorInsets(Environment& env, GuestAddr self, GuestAddr) {
  const UiScrollIndicatorInsetsState* r = objc_record_peek<UiScrollIndicatorInsetsState>(env, self);
  return r ? r->insets : UIEdgeInsets{};
}

constexpr HostMethod kScrollviewMethods[] = {
    {"initWithFrame:", host_fn<&UIScrollView_initWithFrame>},
    {"initWithCoder:", host_fn<&UIScrollView_initWithCoder>},
    {"dealloc", host_fn<&UIScrollView_dealloc>},
    {"contentOffset", host_fn<&UIScrollView_contentOffset>, HostCallKind::leaf},
    {"setContentOffset:", host_fn<&UIScrollView_setContentOffset>},
    {"setContentOffset:animated:", host_fn<&UIScrollView_setContentOffsetAnimated>},
    {"scrollRectToVisible:animated:", host_fn<&UIScrollView_scrollRectToVisible>},
    {"contentSize", host_fn<&get<CGSize, &UiScrollViewState::content_size>>, HostCallKind::leaf},
    {"setContentSize:", host_fn<&set<CGSize, &UiScrollViewState::content_size>>, HostCallKind::leaf},
    {"contentInset", host_fn<&get<UIEdgeInsets, &UiScrollViewState::content_inset>>, HostCallKind::leaf},
    {"setContentInset:", host_fn<&set<UIEdgeInsets, &UiScrollViewState::content_inset>>, HostCallKind::leaf},
    {"isScrollEnabled", host_fn<&get_flag<&UiScrollViewState::scroll_enabled>>, HostCallKind::leaf},
    {"setScrollEnabled:", host_fn<&set_flag<&UiScrollViewState::scroll_enabled>>, HostCallKind::leaf},
    {"isPagingEnabled", host_fn<&get_flag<&UiScrollViewState::paging_enabled>>, HostCallKind::leaf},
    {"setPagingEnabled:", host_fn<&set_flag<&UiScrollViewState::paging_enabled>>, HostCallKind::leaf},
    {"bounces", host_fn<&get_flag<&UiScrollViewState::bounces>>, HostCallKind::leaf},
    {"setBounces:", host_fn<&set_flag<&UiScrollViewState::bounces>>, HostCallKind::leaf},
    {"showsHorizontalScrollIndicator", host_fn<&get_flag<&UiScrollViewState::shows_horizontal_scroll_indicator>>, HostCallKind::leaf},
    {"setShowsHorizontalScrollIndicator:", host_fn<&set_flag<&UiScrollViewState::shows_horizontal_scroll_indicator>>,
     HostCallKind::leaf},
    {"showsVerticalScrollIndicator", host_fn<&get_flag<&UiScrollViewState::shows_vertical_scroll_indicator>>, HostCallKind::leaf},
    {"setShowsVerticalScrollIndicator:", host_fn<&set_flag<&UiScrollViewState::shows_vertical_scroll_indicator>>, HostCallKind::leaf},
    {"indicatorStyle", host_fn<&get<int32_t, &UiScrollViewState::indicator_style>>, HostCallKind::leaf},
    {"setIndicatorStyle:", host_fn<&set<int32_t, &UiScrollViewState::indicator_style>>, HostCallKind::leaf},
    {"isDirectionalLockEnabled", host_fn<&get_flag<&UiScrollViewState::directional_lock_enabled>>, HostCallKind::leaf},
    {"setDirectionalLockEnabled:", host_fn<&set_flag<&UiScrollViewState::directional_lock_enabled>>, HostCallKind::leaf},
    {"scrollsToTop", host_fn<&get_flag<&UiScrollViewState::scrolls_to_top>>, HostCallKind::leaf},
    {"setScrollsToTop:", host_fn<&set_flag<&UiScrollViewState::scrolls_to_top>>, HostCallKind::leaf},
    {"delaysContentTouches", host_fn<&get_flag<&UiScrollViewState::delays_content_touches>>, HostCallKind::leaf},
    {"setDelaysContentTouches:", host_fn<&set_flag<&UiScrollViewState::delays_content_touches>>, HostCallKind::leaf},
    {"canCancelContentTouches", host_fn<&get_flag<&UiScrollViewState::can_cancel_content_touches>>, HostCallKind::leaf},
    {"setCanCancelContentTouches:", host_fn<&set_flag<&UiScrollViewState::can_cancel_content_touches>>, HostCallKind::leaf},
    {"isDragging", host_fn<&get_flag<&UiScrollViewState::dragging>>, HostCallKind::leaf},
    {"isTracking", host_fn<&get_flag<&UiScrollViewState::tracking>>, HostCallKind::leaf},
    {"isDecelerating", host_fn<&get_flag<&UiScrollViewState::decelerating>>, HostCallKind::leaf},
    {"delegate", host_fn<&get<GuestAddr, &UiScrollViewState::delegate>>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&set<GuestAddr, &UiScrollViewState::delegate>>, HostCallKind::leaf},
    {"zoomScale", host_fn<&get<float, &UiScrollViewState::zoom_scale>>, HostCallKind::leaf},
    {"setZoomScale:", host_fn<&set<float, &UiScrollViewState::zoom_scale>>, HostCallKind::leaf},
    {"setZoomScale:animated:", host_fn<&UIScrollView_setZoomScaleAnimated>, HostCallKind::leaf},
    {"minimumZoomScale", host_fn<&get<float, &UiScrollViewState::minimum_zoom_scale>>, HostCallKind::leaf},
    {"setMinimumZoomScale:", host_fn<&set<float, &UiScrollViewState::minimum_zoom_scale>>, HostCallKind::leaf},
    {"maximumZoomScale", host_fn<&get<float, &UiScrollViewState::maximum_zoom_scale>>, HostCallKind::leaf},
    {"setMaximumZoomScale:", host_fn<&set<float, &UiScrollViewState::maximum_zoom_scale>>, HostCallKind::leaf},
    {"alwaysBounceVertical", host_fn<&get_flag<&UiScrollViewState::always_bounce_vertical>>, HostCallKind::leaf},
    {"setAlwaysBounceVertical:", host_fn<&set_flag<&UiScrollViewState::always_bounce_vertical>>, HostCallKind::leaf},
    {"alwaysBounceHorizontal", host_fn<&get_flag<&UiScrollViewState::always_bounce_horizontal>>, HostCallKind::leaf},
    {"setAlwaysBounceHorizontal:", host_fn<&set_flag<&UiScrollViewState::always_bounce_horizontal>>, HostCallKind::leaf},
    {"bouncesZoom", host_fn<&get_flag<&UiScrollViewState::bounces_zoom>>, HostCallKind::leaf},
    {"setBouncesZoom:", host_fn<&set_flag<&UiScrollViewState::bounces_zoom>>, HostCallKind::leaf},
    {"decelerationRate", host_fn<&get<float, &UiScrollViewState::deceleration_rate>>, HostCallKind::leaf},
    {"setDecelerationRate:", host_fn<&set<float, &UiScrollViewState::deceleration_rate>>, HostCallKind::leaf},
    {"zoomToRect:animated:", host_fn<&UIScrollView_zoomToRect>, HostCallKind::leaf},
    {"isZooming", host_fn<&UIScrollView_no>, HostCallKind::leaf},
    {"isZoomBouncing", host_fn<&UIScrollView_no>, HostCallKind::leaf},
    {"touchesShouldBegin:withEvent:inContentView:", host_fn<&UIScrollView_touchesShouldBegin>, HostCallKind::leaf},
    {"touchesShouldCancelInContentView:", host_fn<&UIScrollView_touchesShouldCancel>},
    {"panGestureRecognizer", host_fn<&UIScrollView_panGestureRecognizer>},
    {"pinchGestureRecognizer", host_fn<&UIScrollView_pinchGestureRecognizer>},
    {"flashScrollIndicators", host_fn<&UIScrollView_flash>, HostCallKind::leaf},
    {"touchesBegan:withEvent:", host_fn<&UIScrollView_touchesBegan>},
    {"touchesMoved:withEvent:", host_fn<&UIScrollView_touchesMoved>},
    {"touchesEnded:withEvent:", host_fn<&UIScrollView_touchesEnded>},
    {"touchesCancelled:withEvent:", host_fn<&UIScrollView_touchesEnded>},
    {"setScrollIndicatorInsets:", host_fn<&UIScrollView_setScrollIndicatorInsets>, HostCallKind::leaf},
    {"scrollIndicatorInsets", host_fn<&UIScrollView_scrollIndicatorInsets>, HostCallKind::leaf},
};

constexpr HostClassDescriptor kScrollviewClasses[] = {
    {"UIScrollView", {}, kScrollviewMethods, "UIView"},
};

}  // namespace

// ---- shared functions ----

void ui_scroll_view_drop_state(Environment& env, GuestAddr view) {
  if (std::optional<UiScrollViewState> r = ui_ext_take_scroll_view(env, view)) {
    objc_release(env, r->pan_recognizer);
    objc_release(env, r->pinch_recognizer);
  }
}

CGPoint ui_scroll_view_offset(Environment& env, GuestAddr view) {
  const UiViewState* s = view_record(env, view);
  return s ? s->bounds.origin : CGPoint{};
}

void ui_scroll_view_set_offset(Environment& env, GuestAddr view, float x, float y) {
  const UiViewState* s = view_record(env, view);
  if (!s) return;
  if (s->bounds.origin.x == x && s->bounds.origin.y == y) return;
  CGRect bounds = s->bounds;
  bounds.origin = {x, y};
  ui_view_set_geometry(env, view, bounds, s->center, s->transform);
  ui_scroll_view_notify_delegate(env, view, "scrollViewDidScroll:");
}

void ui_scroll_view_notify_delegate(Environment& env, GuestAddr view, std::string_view selector,
                                    std::initializer_list<uint32_t> extra) {
  const UiScrollViewState* r = objc_record_peek<UiScrollViewState>(env, view);
  GuestAddr delegate = r ? r->delegate : 0;
  if (!delegate) return;
  GuestAddr sel = objc_intern_selector(env, selector);
  if (!objc_cached_method_lookup(objc_runtime(env), env.mem().read_u32(delegate), sel)) return;
  std::vector<uint32_t> words{view};
  if (extra.size() > 0) words.push_back(*extra.begin());
  objc_send_message(env, delegate, sel, words);
}

void ui_scroll_view_start_animation(Environment& env, GuestAddr view, CGPoint to, double duration) {
  start_animation_at(env, view, to, duration, env_monotonic_seconds(env));
}

UiScrollLimits ui_scroll_limits(CGSize b, CGSize c, UIEdgeInsets in) {
  float bw = finite_or_zero(b.width), bh = finite_or_zero(b.height);
  float cw = finite_or_zero(c.width), ch = finite_or_zero(c.height);
  float top = finite_or_zero(in.top), left = finite_or_zero(in.left);
  float bottom = finite_or_zero(in.bottom), right = finite_or_zero(in.right);
  UiScrollLimits l;
  l.min = {-left, -top};
  l.max = {std::max(cw + right - bw, l.min.x), std::max(ch + bottom - bh, l.min.y)};
  return l;
}

UiScrollLimits ui_scroll_view_limits(Environment& env, GuestAddr view) {
  const UiScrollViewState& r = ui_ext_scroll_view(env, view);
  return ui_scroll_limits(bounds_size(env, view), r.content_size, r.content_inset);
}

CGPoint ui_scroll_clamp(CGPoint p, const UiScrollLimits& l) {
  return {std::min(std::max(p.x, l.min.x), l.max.x), std::min(std::max(p.y, l.min.y), l.max.y)};
}

UiScrollRelease ui_scroll_release_target(CGPoint o, CGPoint v, CGSize b, bool paging, const UiScrollLimits& limits) {
  UiScrollRelease out;
  if (paging) {
    auto page = [](float offset, float velocity, float size) {
      return size > 0 ? std::round((offset + 0.1f * velocity) / size) * size : offset;
    };
    out.target = ui_scroll_clamp({page(o.x, v.x, b.width), page(o.y, v.y, b.height)}, limits);
    out.duration = kPageSnapDuration;
    out.decelerates = true;
    return out;
  }
  out.target = ui_scroll_clamp({o.x + 0.35f * v.x, o.y + 0.35f * v.y}, limits);
  out.decelerates = std::fabs(out.target.x - o.x) > 0.5f || std::fabs(out.target.y - o.y) > 0.5f;
  out.duration = out.decelerates ? kDecelerationDuration : 0;
  return out;
}

CGPoint ui_scroll_drag_velocity(CGPoint p, CGPoint last, double now, double last_time) {
  float dt = float(std::max(now - last_time, 0.001));
  return {-(p.x - last.x) / dt, -(p.y - last.y) / dt};
}

float ui_scroll_ease_out(double t) {
  float f = std::isnan(t) ? 1.0f : float(std::clamp(t, 0.0, 1.0));
  float u = 1.0f - f;
  return 1.0f - u * u * u;
}

GuestAddr ui_scroll_view_find_scrolling_ancestor(Environment& env, GuestAddr view) {
  uint32_t depth = 0;
  for (GuestAddr v = view; v; ++depth) {
    if (depth > kUiViewMaxDepth) ui_view_tree_too_deep(env);
    if (objc_is_kind_of_class_named(env, v, "UIScrollView") && ui_ext_scroll_view(env, v).scroll_enabled) return v;
    const UiViewState* s = view_record(env, v);
    if (!s) return 0;
    v = s->superview;
  }
  return 0;
}

void ui_scroll_view_touch_began(Environment& env, GuestAddr view, CGPoint p) {
  ui_scroll_view_touch_began_at(env, view, p, env_monotonic_seconds(env));
}
void ui_scroll_view_touch_began_at(Environment& env, GuestAddr view, CGPoint p, double now) {
  CGPoint offset = ui_scroll_view_offset(env, view);
  UiScrollViewState& r = ui_ext_scroll_view(env, view);
  r.offset_animation.reset();
  r.dragging = false;
  r.tracking = true;
  r.decelerating = false;
  r.touch_down_offset = offset;
  r.touch_start_point = r.last_touch_point = p;
  r.last_touch_time = now;
  r.velocity = {};
}

bool ui_scroll_view_touch_moved(Environment& env, GuestAddr view, CGPoint p) {
  return ui_scroll_view_touch_moved_at(env, view, p, env_monotonic_seconds(env));
}
bool ui_scroll_view_touch_moved_at(Environment& env, GuestAddr view, CGPoint p, double now) {
  if (!ui_ext_scroll_view(env, view).scroll_enabled) return false;
  CGSize b = bounds_size(env, view);
  const UiScrollViewState& r0 = ui_ext_scroll_view(env, view);
  float dx = r0.content_size.width > b.width ? p.x - r0.touch_start_point.x : 0.0f;
  float dy = r0.content_size.height > b.height || r0.bounces ? p.y - r0.touch_start_point.y : 0.0f;
  if (!r0.dragging) {
    if (std::fabs(dx) < kDragThreshold && std::fabs(dy) < kDragThreshold) return false;
    ui_ext_scroll_view(env, view).dragging = true;
    ui_scroll_view_notify_delegate(env, view, "scrollViewWillBeginDragging:");
  }
  UiScrollViewState& r = ui_ext_scroll_view(env, view);
  CGPoint q{r.touch_down_offset.x - dx, r.touch_down_offset.y - dy};
  UiScrollLimits l = ui_scroll_limits(b, r.content_size, r.content_inset);
  auto band = [bounces = r.bounces](float v, float lo, float hi) {
    if (!bounces) return std::min(std::max(v, lo), hi);
    if (v < lo) return lo - 0.5f * (lo - v);
    if (v > hi) return hi + 0.5f * (v - hi);
    return v;
  };
  CGPoint offset{band(q.x, l.min.x, l.max.x), band(q.y, l.min.y, l.max.y)};
  r.velocity = ui_scroll_drag_velocity(p, r.last_touch_point, now, r.last_touch_time);
  r.last_touch_point = p;
  r.last_touch_time = now;
  ui_scroll_view_set_offset(env, view, offset.x, offset.y);
  return true;
}

bool ui_scroll_view_touch_ended(Environment& env, GuestAddr view) {
  return ui_scroll_view_touch_ended_at(env, view, env_monotonic_seconds(env));
}
bool ui_scroll_view_touch_ended_at(Environment& env, GuestAddr view, double now) {
  UiScrollViewState& r = ui_ext_scroll_view(env, view);
  r.tracking = false;
  if (!r.dragging) return false;
  r.dragging = false;
  CGPoint o = ui_scroll_view_offset(env, view);
  UiScrollRelease release =
      ui_scroll_release_target(o, r.velocity, bounds_size(env, view), r.paging_enabled, ui_scroll_view_limits(env, view));
  if (!release.decelerates) {
    ui_scroll_view_notify_delegate(env, view, "scrollViewDidEndDragging:willDecelerate:", {0});
    return true;
  }
  ui_scroll_view_notify_delegate(env, view, "scrollViewDidEndDragging:willDecelerate:", {1});
  UiScrollViewState& after = ui_ext_scroll_view(env, view);
  after.decelerating = true;
  after.offset_animation = UiScrollOffsetAnimation{o, now, release.target, release.duration};
  ui_scroll_view_notify_delegate(env, view, "scrollViewWillBeginDecelerating:");
  add_to_animating(env, view);
  return true;
}

void ui_scroll_views_animation_tick(Environment& env) { ui_scroll_views_animation_tick_at(env, env_monotonic_seconds(env)); }
void ui_scroll_views_animation_tick_at(Environment& env, double now) {
  const std::vector<GuestAddr> views = ui_content_views_state(env).animating_scroll_views;
  for (GuestAddr v : views) {
    const UiScrollViewState* r = objc_record_peek<UiScrollViewState>(env, v);
    if (r && r->offset_animation) {
      const UiScrollOffsetAnimation a = *r->offset_animation;
      double t = (now - a.start_time) / a.duration;
      t = std::isnan(t) ? 1.0 : std::clamp(t, 0.0, 1.0);
      float e = ui_scroll_ease_out(t);
      ui_scroll_view_set_offset(env, v, a.from.x + (a.to.x - a.from.x) * e, a.from.y + (a.to.y - a.from.y) * e);
      if (float(t) < 1.0f) continue;
    }
    bool was_decelerating = false;
    if (UiScrollViewState* after = objc_record_peek_mut<UiScrollViewState>(env, v)) {
      was_decelerating = after->decelerating;
      after->offset_animation.reset();
      after->decelerating = false;
    }
    std::erase(ui_content_views_state(env).animating_scroll_views, v);
    ui_scroll_view_notify_delegate(env, v,
                                   was_decelerating ? "scrollViewDidEndDecelerating:" : "scrollViewDidEndScrollingAnimation:");
    objc_release(env, v);
  }
}

std::optional<CGPoint> ui_touches_location_in_view(Environment& env, GuestAddr view, GuestAddr touches) {
  std::vector<GuestAddr> members = ns_set_to_vec(env, touches);
  if (members.empty()) return std::nullopt;
  const UiTouchState* t = objc_host_object_get_uitouch(objc_runtime(env), members.front());
  if (!t) return std::nullopt;
  return ui_view_convert_point_from_window(env, view, t->location.x, t->location.y);
}

std::span<const HostClassDescriptor> uikit_scroll_view_classes() { return kScrollviewClasses; }

}  // namespace vh
