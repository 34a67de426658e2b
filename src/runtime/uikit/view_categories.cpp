// Methods that UIKit's views gain as host categories: accessibility, view flags, subview
// insertion, rectangle conversion and the descendant test of UIView; window levels and the screen
// check of UIWindow; the scroll indicator insets of UIScrollView, the accessory action of
// UITableViewCell and the highlighted-image flag of UIButton. The values are kept in the
// per-object store and answered; only the window level (the drawing order of the window list)
// and setNeedsUpdateConstraints (the layout pass) reach anything else.
#include "runtime/uikit/view_categories.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/records/view.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/window.h"

namespace vh {

namespace {

bool flag(uint32_t word) { return (word & 0xFF) != 0; }

// ---- accessibility and view flags ----

// A string property of a record: the setter stores a copy and releases what it replaces; the
// getter answers the stored string (neither retained nor autoreleased), nil without a record.
template <class R, GuestAddr R::*F>
void string_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  GuestAddr copy = text ? objc_send_named(env, text, "copy") : 0;
  R& r = objc_record<R>(env, self);
  GuestAddr old = r.*F;
  r.*F = copy;
  if (old) objc_release(env, old);
}
template <class R, GuestAddr R::*F>
GuestAddr string_get(Environment& env, GuestAddr self, GuestAddr) {
  const R* r = objc_record_peek<R>(env, self);
  return r ? r->*F : 0;
}

template <bool UiViewExtrasState::*F>
void extras_flag_set(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_view_misc(env, self).*F = flag(v);
}
template <bool UiViewExtrasState::*F>
bool extras_flag_get(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewExtrasState* r = objc_record_peek<UiViewExtrasState>(env, self);
  return r ? r->*F : UiViewExtrasState{}.*F;
}

void UIView_setAccessibilityTraits(Environment& env, GuestAddr self, GuestAddr, uint64_t traits) {
  ui_ext_view_accessibility(env, self).accessibility_traits = traits;
}
uint64_t UIView_accessibilityTraits(Environment& env, GuestAddr self, GuestAddr) {
  const UiAccessibilityState* r = objc_record_peek<UiAccessibilityState>(env, self);
  return r ? r->accessibility_traits : 0;
}
void UIView_setIsAccessibilityElement(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_view_accessibility(env, self).is_accessibility_element = flag(v) ? 1 : 0;
}
// Unset: controls and labels are elements, other views are not.
bool UIView_isAccessibilityElement(Environment& env, GuestAddr self, GuestAddr) {
  const UiAccessibilityState* r = objc_record_peek<UiAccessibilityState>(env, self);
  if (r && r->is_accessibility_element != 2) return r->is_accessibility_element == 1;
  return objc_is_kind_of_class_named(env, self, "UIControl") || objc_is_kind_of_class_named(env, self, "UILabel");
}

void UIView_setNeedsUpdateConstraints(Environment& env, GuestAddr self, GuestAddr) {
  ui_ext_view_misc(env, self).needs_update_constraints = true;
  ui_view_state(env, self).needs_layout = true;
}
void UIView_updateConstraints(Environment&, GuestAddr, GuestAddr) {}
void UIView_invalidateIntrinsicContentSize(Environment& env, GuestAddr self, GuestAddr) {
  ui_view_state(env, self).needs_layout = true;
}

// ---- subview insertion ----

// Inserts the view next to the sibling (above: after it) by the receiver's own messages; a
// sibling that is not a subview of the receiver appends the view.
void insert_next_to(Environment& env, GuestAddr self, GuestAddr view, GuestAddr sibling, bool above) {
  if (view == sibling) return;
  bool own = view && objc_send_named(env, view, "superview") == self;
  if (own) {
    objc_retain(env, view);
    objc_send_named(env, view, "removeFromSuperview");
  }
  std::vector<GuestAddr> subs = ns_array_to_vec(env, objc_send_named(env, self, "subviews"));
  auto it = std::find(subs.begin(), subs.end(), sibling);
  if (it == subs.end()) {
    objc_send_named(env, self, "addSubview:", {view});
  } else {
    uint32_t i = uint32_t(it - subs.begin());
    objc_send_named(env, self, "insertSubview:atIndex:", {view, above ? i + 1 : i});
  }
  if (own) objc_release(env, view);
}
void UIView_insertSubview_aboveSubview(Environment& env, GuestAddr self, GuestAddr, GuestAddr view, GuestAddr sibling) {
  insert_next_to(env, self, view, sibling, true);
}
void UIView_insertSubview_belowSubview(Environment& env, GuestAddr self, GuestAddr, GuestAddr view, GuestAddr sibling) {
  insert_next_to(env, self, view, sibling, false);
}

// ---- rectangle conversion ----

// The point that the receiver's convertPoint:fromView: answers, through a guest heap buffer.
CGPoint convert_point_from(Environment& env, GuestAddr self, CGPoint p, GuestAddr other) {
  GuestAddr buffer = env_heap(env).alloc(8);
  const GuestMemory& mem = env_cpu(env).memory();
  mem.write_u32(buffer, 0);
  mem.write_u32(buffer + 4, 0);
  const uint32_t args[] = {std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y), other};
  objc_send_message_stret(env, buffer, self, objc_intern_selector(env, "convertPoint:fromView:"), args);
  CGPoint out{mem.read_f32(buffer), mem.read_f32(buffer + 4)};
  env_heap(env).free(buffer);
  return out;
}

// The rectangle spanned by the two converted corners; a NaN second corner leaves the first's value.
CGRect UIView_convertRect_fromView(Environment& env, GuestAddr self, GuestAddr, CGRect r, GuestAddr other) {
  CGPoint a = convert_point_from(env, self, r.origin, other);
  CGPoint b = convert_point_from(env, self, {r.origin.x + r.size.width, r.origin.y + r.size.height}, other);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
}

// What the receiver's class answers for convertRect:toView: with the window, called without a send.
CGRect UIView_convertRect_toWindow(Environment& env, GuestAddr self, GuestAddr, CGRect r, GuestAddr window) {
  GuestAddr sel = objc_intern_selector(env, "convertRect:toView:");
  const GuestMemory& mem = env_cpu(env).memory();
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), mem.read_u32(self), sel);
  if (!imp) return {};
  GuestAddr buffer = env_heap(env).alloc(16);
  for (uint32_t i = 0; i < 16; i += 4) mem.write_u32(buffer + i, 0);
  objc_call_imp(env, *imp,
                {buffer, self, sel, std::bit_cast<uint32_t>(r.origin.x), std::bit_cast<uint32_t>(r.origin.y),
                 std::bit_cast<uint32_t>(r.size.width), std::bit_cast<uint32_t>(r.size.height), window});
  CGRect out{{mem.read_f32(buffer), mem.read_f32(buffer + 4)}, {mem.read_f32(buffer + 8), mem.read_f32(buffer + 12)}};
  env_heap(env).free(buffer);
  return out;
}

// ---- the descendant test ----

bool UIView_isDescendantOfView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  GuestAddr c = self;
  for (uint32_t steps = 0; c && steps < kUiViewMaxDepth; ++steps) {
    if (c == view) return true;
    c = objc_send_named(env, c, "superview");
  }
  return false;
}

// ---- UIWindow ----

GuestAddr main_screen(Environment& env) { return objc_send_class_message(env, "UIScreen", "mainScreen", {}).first; }

void UIWindow_setScreen(Environment& env, GuestAddr, GuestAddr, GuestAddr screen) {
  if (screen != main_screen(env))
    env_guest_crash(env, "-[UIWindow setScreen:] with a screen other than the main screen (external displays) is not "
                         "implemented yet");
}
bool UIWindow_isKeyWindow(Environment& env, GuestAddr self, GuestAddr) { return ui_key_window(env) == self; }

float window_level(Environment& env, GuestAddr window) {
  const UiWindowLevelState* r = objc_record_peek<UiWindowLevelState>(env, window);
  return r ? r->window_level : 0.0f;
}
float UIWindow_windowLevel(Environment& env, GuestAddr self, GuestAddr) { return window_level(env, self); }
// Stores the level and re-sorts the window list by level, equal levels keeping their order, so
// the compositor draws higher levels later.
void UIWindow_setWindowLevel(Environment& env, GuestAddr self, GuestAddr, float level) {
  ui_ext_window_level(env, self).window_level = level;
  std::vector<GuestAddr>& windows = uikit_state(env).windows;
  std::vector<std::pair<float, GuestAddr>> keyed;
  keyed.reserve(windows.size());
  for (GuestAddr w : windows) keyed.emplace_back(window_level(env, w), w);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); i++) windows[i] = keyed[i].second;
}

// ---- UIScrollView, UITableViewCell and UIButton ----

void UIScrollView_setScrollIndicatorInsets(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets insets) {
  ui_ext_scroll_indicator_insets(env, self).insets = insets;
}
UIEdgeInsets UIScrollView_scrollIndicatorInsets(Environment& env, GuestAddr self, GuestAddr) {
  const UiScrollIndicatorInsetsState* r = objc_record_peek<UiScrollIndicatorInsetsState>(env, self);
  return r ? r->insets : UIEdgeInsets{};
}
void UITableViewCell_setAccessoryAction(Environment& env, GuestAddr self, GuestAddr, GuestAddr action) {
  ui_ext_cell_accessory_action(env, self).accessory_action = action;
}
GuestAddr UITableViewCell_accessoryAction(Environment& env, GuestAddr self, GuestAddr) {
  const UiCellAccessoryActionState* r = objc_record_peek<UiCellAccessoryActionState>(env, self);
  return r ? r->accessory_action : 0;
}
bool UIButton_adjustsImageWhenHighlighted(Environment& env, GuestAddr self, GuestAddr) {
  const UiButtonAdjustsImageState* s = objc_record_peek<UiButtonAdjustsImageState>(env, self);
  return !s || s->adjusts_image_when_highlighted != 0;
}
void UIButton_setAdjustsImageWhenHighlighted(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  ui_ext_button_adjusts_image(env, self).adjusts_image_when_highlighted = (flag & 0xff) != 0 ? 1 : 0;
}

constexpr HostMethod kViewMethods[] = {
    {"setAccessibilityLabel:", host_fn<&string_set<UiAccessibilityState, &UiAccessibilityState::accessibility_label>>},
    {"accessibilityLabel",
     host_fn<&string_get<UiAccessibilityState, &UiAccessibilityState::accessibility_label>>, HostCallKind::leaf},
    {"setAccessibilityHint:", host_fn<&string_set<UiAccessibilityState, &UiAccessibilityState::accessibility_hint>>},
    {"accessibilityHint",
     host_fn<&string_get<UiAccessibilityState, &UiAccessibilityState::accessibility_hint>>, HostCallKind::leaf},
    {"setAccessibilityValue:", host_fn<&string_set<UiAccessibilityState, &UiAccessibilityState::accessibility_value>>},
    {"accessibilityValue",
     host_fn<&string_get<UiAccessibilityState, &UiAccessibilityState::accessibility_value>>, HostCallKind::leaf},
    {"setAccessibilityTraits:", host_fn<&UIView_setAccessibilityTraits>, HostCallKind::leaf},
    {"accessibilityTraits", host_fn<&UIView_accessibilityTraits>, HostCallKind::leaf},
    {"setIsAccessibilityElement:", host_fn<&UIView_setIsAccessibilityElement>, HostCallKind::leaf},
    {"isAccessibilityElement", host_fn<&UIView_isAccessibilityElement>},
    {"setAccessibilityIdentifier:",
     host_fn<&string_set<UiViewExtrasState, &UiViewExtrasState::accessibility_identifier>>},
    {"accessibilityIdentifier",
     host_fn<&string_get<UiViewExtrasState, &UiViewExtrasState::accessibility_identifier>>, HostCallKind::leaf},
    {"setClearsContextBeforeDrawing:",
     host_fn<&extras_flag_set<&UiViewExtrasState::clears_context_before_drawing>>, HostCallKind::leaf},
    {"clearsContextBeforeDrawing",
     host_fn<&extras_flag_get<&UiViewExtrasState::clears_context_before_drawing>>, HostCallKind::leaf},
    {"setExclusiveTouch:", host_fn<&extras_flag_set<&UiViewExtrasState::exclusive_touch>>, HostCallKind::leaf},
    {"isExclusiveTouch", host_fn<&extras_flag_get<&UiViewExtrasState::exclusive_touch>>, HostCallKind::leaf},
    {"setTranslatesAutoresizingMaskIntoConstraints:",
     host_fn<&extras_flag_set<&UiViewExtrasState::translates_autoresizing_mask_into_constraints>>, HostCallKind::leaf},
    {"translatesAutoresizingMaskIntoConstraints",
     host_fn<&extras_flag_get<&UiViewExtrasState::translates_autoresizing_mask_into_constraints>>, HostCallKind::leaf},
    {"setNeedsUpdateConstraints", host_fn<&UIView_setNeedsUpdateConstraints>},
    {"updateConstraints", host_fn<&UIView_updateConstraints>, HostCallKind::leaf},
    {"invalidateIntrinsicContentSize", host_fn<&UIView_invalidateIntrinsicContentSize>},
    {"insertSubview:aboveSubview:", host_fn<&UIView_insertSubview_aboveSubview>},
    {"insertSubview:belowSubview:", host_fn<&UIView_insertSubview_belowSubview>},
    {"convertRect:fromView:", host_fn<&UIView_convertRect_fromView>},
    {"convertRect:toWindow:", host_fn<&UIView_convertRect_toWindow>},
    {"isDescendantOfView:", host_fn<&UIView_isDescendantOfView>},
};

constexpr HostMethod kWindowMethods[] = {
    {"setScreen:", host_fn<&UIWindow_setScreen>},
    {"isKeyWindow", host_fn<&UIWindow_isKeyWindow>, HostCallKind::leaf},
    {"windowLevel", host_fn<&UIWindow_windowLevel>, HostCallKind::leaf},
    {"setWindowLevel:", host_fn<&UIWindow_setWindowLevel>},
};

constexpr HostMethod kScrollViewMethods[] = {
    {"setScrollIndicatorInsets:", host_fn<&UIScrollView_setScrollIndicatorInsets>, HostCallKind::leaf},
    {"scrollIndicatorInsets", host_fn<&UIScrollView_scrollIndicatorInsets>, HostCallKind::leaf},
};

constexpr HostMethod kCellMethods[] = {
    {"setAccessoryAction:", host_fn<&UITableViewCell_setAccessoryAction>, HostCallKind::leaf},
    {"accessoryAction", host_fn<&UITableViewCell_accessoryAction>, HostCallKind::leaf},
};

constexpr HostMethod kButtonMethods[] = {
    {"adjustsImageWhenHighlighted", host_fn<&UIButton_adjustsImageWhenHighlighted>, HostCallKind::leaf},
    {"setAdjustsImageWhenHighlighted:", host_fn<&UIButton_setAdjustsImageWhenHighlighted>, HostCallKind::leaf},
};

constexpr HostCategoryDescriptor kViewCategories[] = {
    {"UIView", {}, kViewMethods},
    {"UIWindow", {}, kWindowMethods},
    {"UIScrollView", {}, kScrollViewMethods},
    {"UITableViewCell", {}, kCellMethods},
    {"UIButton", {}, kButtonMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_view_categories() { return kViewCategories; }

}  // namespace vh
