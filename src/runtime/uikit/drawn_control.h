// What the system's drawn controls (sliders, switches, segmented and page controls, progress
// views) share: the call of a superclass's own implementation, their records' retained fields,
// bounds, colours, image sizes, the touch location, and the frame initialiser and dealloc every
// one of them ends in. Each control's own module holds only what is particular to it.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/cg/color.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/uikit/control.h"
#include "runtime/objc/records.h"

namespace vh {

struct Environment;

// Calls the implementation of the selector that the named class has (its own or inherited),
// never the receiver's override, with the receiver, the selector and the argument words;
// answers (r0, r1). A class without one is the fatal "<class> does not implement <selector>".
std::pair<uint32_t, uint32_t> ui_class_super_send(Environment& env, std::string_view class_name,
                                                  std::string_view selector, GuestAddr self,
                                                  std::span<const uint32_t> args);
inline std::pair<uint32_t, uint32_t> ui_class_super_send(Environment& env, std::string_view class_name,
                                                         std::string_view selector, GuestAddr self,
                                                         std::initializer_list<uint32_t> args = {}) {
  return ui_class_super_send(env, class_name, selector, self, std::span<const uint32_t>(args.begin(), args.size()));
}

// The implementation the class UIView itself has for the selector, called with the receiver;
// answers r0. UIView's host subclasses run UIView's own initialisers and dealloc through it.
inline GuestAddr ui_view_super_send(Environment& env, GuestAddr self, std::string_view selector,
                                    std::span<const uint32_t> args) {
  return ui_class_super_send(env, "UIView", selector, self, args).first;
}
inline GuestAddr ui_view_super_send(Environment& env, GuestAddr self, std::string_view selector,
                                    std::initializer_list<uint32_t> args = {}) {
  return ui_class_super_send(env, "UIView", selector, self, args).first;
}

// The view's bounds, zero without a view state.
CGRect ui_drawn_bounds(Environment& env, GuestAddr view);
// The colour's components, or the fallback for nil.
CgColorValue ui_drawn_color(Environment& env, GuestAddr color, const CgColorValue& fallback);
// A UIImage's CGImage pixel size and its scale as stored; none without both states.
struct UiDrawnImage {
  float pixel_width = 0, pixel_height = 0, scale = 1;
};
std::optional<UiDrawnImage> ui_drawn_image(Environment& env, GuestAddr image);
// Draws a UIImage's CGImage stretched into the rectangle with the alpha factor; nothing for an
// object without one.
void ui_drawn_draw_image(Environment& env, GuestAddr ctx, const CGRect& rect, GuestAddr image, float alpha);
// The location of the set's anyObject in the view; (0, 0) without one.
CGPoint ui_drawn_touch_location(Environment& env, GuestAddr view, GuestAddr touches);

// initWithFrame: through the superclass (by name), then the record (make), then
// setBackgroundColor: with UIColor's clearColor, as messages. Answers the object or nil.
GuestAddr ui_drawn_init_with_frame(Environment& env, std::string_view super_class, GuestAddr self, CGRect frame,
                                   void (*make)(Environment&, GuestAddr));
// Ends a drawn control's init: the record made, a clear background sent as a message.
void ui_drawn_finish_init(Environment& env, GuestAddr obj, void (*make)(Environment&, GuestAddr));

// The record of type R with its defaults (get or make).
template <class R>
void ui_drawn_make_record(Environment& env, GuestAddr obj) {
  objc_record<R>(env, obj);
}

// Getter and retained setter of one object field of the record (the setter marks for display,
// unless the object is the one stored).
template <class R, GuestAddr R::*F>
GuestAddr ui_drawn_get_object(Environment& env, GuestAddr self, GuestAddr) {
  return objc_record<R>(env, self).*F;
}
template <class R, GuestAddr R::*F>
void ui_drawn_set_retained(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  if (const R* now = objc_record_peek<R>(env, self); now && now->*F == value) return;
  objc_retain(env, value);
  R& r = objc_record<R>(env, self);
  GuestAddr old = r.*F;
  r.*F = value;
  objc_release(env, old);
  ui_mark_for_display(env, self);
}

// dealloc: the record taken out, its retained fields released in the order given, then the
// superclass's dealloc.
template <class R, GuestAddr R::*... Fields>
void ui_drawn_dealloc(Environment& env, GuestAddr self, std::string_view super_class) {
  if (std::optional<R> r = objc_record_take<R>(env, self)) (objc_release(env, (*r).*Fields), ...);
  ui_class_super_send(env, super_class, "dealloc", self);
}

// The class tables of the drawn controls, one module each.
std::span<const HostClassDescriptor> uikit_slider_classes();
std::span<const HostClassDescriptor> uikit_switch_classes();
std::span<const HostClassDescriptor> uikit_segmented_classes();
std::span<const HostClassDescriptor> uikit_page_control_classes();
std::span<const HostClassDescriptor> uikit_progress_classes();

}  // namespace vh
