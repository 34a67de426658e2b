// UIPageControl: a centred row of dots, one a page; a tap left of the centre goes back a page,
// on or right of it forward.
#include <algorithm>
#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/records/controls.h"

namespace vh {

namespace {

int32_t last_page(const UiPageControlState& s) { return std::max(s.number_of_pages - 1, 0); }

void send_hidden(Environment& env, GuestAddr self, bool hidden) {
  objc_send_message(env, self, objc_intern_selector(env, "setHidden:"), {hidden ? 1u : 0u});
}

GuestAddr UIPageControl_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  return ui_drawn_init_with_frame(env, "UIControl", self, frame, &ui_drawn_make_record<UiPageControlState>);
}

int32_t UIPageControl_numberOfPages(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_page_control(env, self).number_of_pages;
}
void UIPageControl_setNumberOfPages(Environment& env, GuestAddr self, GuestAddr, int32_t n) {
  UiPageControlState& s = ui_ext_page_control(env, self);
  s.number_of_pages = n >= 1 ? n : 0;
  s.current_page = std::clamp(s.current_page, 0, last_page(s));
  s.displayed_page = s.current_page;
  bool hides = s.hides_for_single_page, single = s.number_of_pages < 2;
  if (hides) send_hidden(env, self, single);
  ui_mark_for_display(env, self);
}
int32_t UIPageControl_currentPage(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_page_control(env, self).current_page; }
void UIPageControl_setCurrentPage(Environment& env, GuestAddr self, GuestAddr, int32_t page) {
  if (const UiPageControlState* now = objc_record_peek<UiPageControlState>(env, self); now && now->current_page == std::clamp(page, 0, last_page(*now)) &&
                                                 now->displayed_page == now->current_page)
    return;
  UiPageControlState& s = ui_ext_page_control(env, self);
  s.current_page = std::clamp(page, 0, last_page(s));
  s.displayed_page = s.current_page;
  ui_mark_for_display(env, self);
}
bool UIPageControl_hidesForSinglePage(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_page_control(env, self).hides_for_single_page;
}
void UIPageControl_setHidesForSinglePage(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  UiPageControlState& s = ui_ext_page_control(env, self);
  s.hides_for_single_page = (v & 0xFF) != 0;
  if (s.hides_for_single_page) send_hidden(env, self, s.number_of_pages < 2);
}
bool UIPageControl_defers(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_page_control(env, self).defers_current_page_display;
}
void UIPageControl_setDefers(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_page_control(env, self).defers_current_page_display = (v & 0xFF) != 0;
}
void UIPageControl_updateCurrentPageDisplay(Environment& env, GuestAddr self, GuestAddr) {
  UiPageControlState& s = ui_ext_page_control(env, self);
  s.displayed_page = s.current_page;
  ui_mark_for_display(env, self);
}
// Width 7 n + 9 (n - 1) for n >= 1, in 64-bit arithmetic.
CGSize UIPageControl_sizeForNumberOfPages(Environment&, GuestAddr, GuestAddr, int32_t n) {
  return {n >= 1 ? float(16 * int64_t(n) - 9) : 0.0f, 36.0f};
}
// The dots of its pages, as sizeForNumberOfPages: gives them.
CGSize UIPageControl_sizeThatFits(Environment& env, GuestAddr self, GuestAddr sel, CGSize) {
  const UiPageControlState* s = objc_record_peek<UiPageControlState>(env, self);
  return UIPageControl_sizeForNumberOfPages(env, self, sel, s ? s->number_of_pages : 0);
}

void UIPageControl_touchesNothing(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {}
void UIPageControl_touchesEnded(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr event) {
  float px = ui_drawn_touch_location(env, self, touches).x;
  CGRect b = ui_drawn_bounds(env, self);
  float mid_x = b.origin.x + b.size.width / 2;
  UiPageControlState& s = ui_ext_page_control(env, self);
  if (s.number_of_pages <= 0) return;
  int64_t t = int64_t(s.current_page) + (mid_x > px ? -1 : 1);
  if (t < 0 || t >= s.number_of_pages) return;
  s.current_page = int32_t(t);
  if (!s.defers_current_page_display) s.displayed_page = int32_t(t);
  ui_mark_for_display(env, self);
  ui_control_send_actions(env, self, 0x1000, event);
}

// Only the dots whose rectangle meets the bounds are filled: the same pixels, bounded work.
void UIPageControl_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const UiPageControlState s = ui_ext_page_control(env, self);
  const int64_t n = s.number_of_pages;
  if (n <= 0) return;
  CGRect b = ui_drawn_bounds(env, self);
  const double x = b.origin.x, w = b.size.width;
  const double start = x + (w - double(16 * n - 9)) / 2;
  double lo = std::ceil((x - 7 - start) / 16), hi = std::floor((x + w - start) / 16);
  if (!(lo <= hi)) return;
  int64_t first = int64_t(std::max(lo, 0.0)), last = int64_t(std::min(hi, double(n - 1)));
  const CgColorValue other = ui_drawn_color(env, s.page_indicator_tint_color, {1, 1, 1, 0.35f});
  const CgColorValue current = ui_drawn_color(env, s.current_page_indicator_tint_color, {1, 1, 1, 1});
  const float y = b.origin.y + (b.size.height - 7) / 2;
  for (int64_t i = first; i <= last; i++)
    cg_fill_ellipse_rgba(env, ctx, {{float(start + 16.0 * double(i)), y}, {7, 7}},
                         i == s.displayed_page ? current : other);
}

void UIPageControl_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  ui_drawn_dealloc<UiPageControlState, &UiPageControlState::page_indicator_tint_color, &UiPageControlState::current_page_indicator_tint_color>(env, self, "UIControl");
}

constexpr HostMethod kPageControlMethods[] = {
    {"initWithFrame:", host_fn<&UIPageControl_initWithFrame>},
    {"numberOfPages", host_fn<&UIPageControl_numberOfPages>, HostCallKind::leaf},
    {"setNumberOfPages:", host_fn<&UIPageControl_setNumberOfPages>},
    {"currentPage", host_fn<&UIPageControl_currentPage>, HostCallKind::leaf},
    {"setCurrentPage:", host_fn<&UIPageControl_setCurrentPage>, HostCallKind::leaf},
    {"hidesForSinglePage", host_fn<&UIPageControl_hidesForSinglePage>, HostCallKind::leaf},
    {"setHidesForSinglePage:", host_fn<&UIPageControl_setHidesForSinglePage>},
    {"defersCurrentPageDisplay", host_fn<&UIPageControl_defers>, HostCallKind::leaf},
    {"setDefersCurrentPageDisplay:", host_fn<&UIPageControl_setDefers>, HostCallKind::leaf},
    {"updateCurrentPageDisplay", host_fn<&UIPageControl_updateCurrentPageDisplay>, HostCallKind::leaf},
    {"sizeForNumberOfPages:", host_fn<&UIPageControl_sizeForNumberOfPages>, HostCallKind::leaf},
    {"sizeThatFits:", host_fn<&UIPageControl_sizeThatFits>, HostCallKind::leaf},
    {"pageIndicatorTintColor", host_fn<&ui_drawn_get_object<UiPageControlState, &UiPageControlState::page_indicator_tint_color>>, HostCallKind::leaf},
    {"setPageIndicatorTintColor:", host_fn<&ui_drawn_set_retained<UiPageControlState, &UiPageControlState::page_indicator_tint_color>>},
    {"currentPageIndicatorTintColor", host_fn<&ui_drawn_get_object<UiPageControlState, &UiPageControlState::current_page_indicator_tint_color>>,
     HostCallKind::leaf},
    {"setCurrentPageIndicatorTintColor:", host_fn<&ui_drawn_set_retained<UiPageControlState, &UiPageControlState::current_page_indicator_tint_color>>},
    {"drawRect:", host_fn<&UIPageControl_drawRect>},
    {"touchesBegan:withEvent:", host_fn<&UIPageControl_touchesNothing>},
    {"touchesMoved:withEvent:", host_fn<&UIPageControl_touchesNothing>},
    {"touchesCancelled:withEvent:", host_fn<&UIPageControl_touchesNothing>},
    {"touchesEnded:withEvent:", host_fn<&UIPageControl_touchesEnded>},
    {"dealloc", host_fn<&UIPageControl_dealloc>},
};

constexpr HostClassDescriptor kPageControlClasses[] = {
    {"UIPageControl", {}, kPageControlMethods, "UIControl"},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_page_control_classes() { return kPageControlClasses; }

}  // namespace vh
