/*
 * Holds the view tree of the guest's UIKit: geometry, subviews, layout, hit testing, touch
 * forwarding, the first responder, and the question whether a view can be seen at all. Guest
 * messages reach the functions through the method tables at the end of the first anonymous
 * namespace, and the functions work on one UiViewState record for each view, keyed by its guest
 * address. ui_view_create_layer, called from initWithFrame:, makes that record; before it, getters
 * answer defaults and setters that use ui_view_state crash the guest. Size changes mark a view for
 * layout and resize its subviews at once, while layoutSubviews waits for a layout pass. Messages
 * may run app code that changes the tree, so much of the code looks a record up again after
 * sending.
 */
#include "runtime/uikit/view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/alloc/heap.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/cg/color.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/compositor.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/gesture.h"
#include "runtime/uikit/kept_values.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/records/layer.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/records/view.h"
#include "runtime/uikit/records/view_controller.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view_anim.h"
#include "runtime/uikit/view_controller_present.h"
#include "runtime/uikit/view_controller_state.h"
#include "runtime/uikit/window.h"

namespace vh {

namespace {

// The record for a caller that may write to it, or null when the view has none. Use look for plain
// reads, since the setters rely on it to leave the screen uncounted when a value does not change.
UiViewState* peek(Environment& env, GuestAddr view) { return objc_host_object_get_uiview(objc_runtime(env), view); }
// The record for reading: counts no change of the screen.
const UiViewState* look(Environment& env, GuestAddr view) { return objc_host_object_read_uiview(objc_runtime(env), view); }

// Sends by selector name and drops the answer. The receiver may run any app code, which is why
// layout_pass takes the view's record afresh after layoutSubviews.
void send(Environment& env, GuestAddr obj, std::string_view sel, std::initializer_list<uint32_t> args = {}) {
  objc_send_message(env, obj, objc_intern_selector(env, sel), args);
}

// The classes the view walks test for, found by name once (the plain engine finds them each time).
struct ViewClasses {
  // Zero stands for a class not found yet, so a failed lookup is tried again at the next call.
  GuestAddr view = 0, window = 0;
};
// The member pointer picks the slot, so one function serves both cached classes; the caller has to
// pass the name that belongs to the slot.
GuestAddr known_class(Environment& env, GuestAddr ViewClasses::*which, std::string_view name) {
  if (env_plain_engine(env)) return objc_class_by_name(env, name);
  GuestAddr& cls = env_state<ViewClasses>(env).*which;
  if (!cls) cls = objc_class_by_name(env, name);
  return cls;
}

// The hooks that tell a view and its superview of its moves (willMoveToSuperview:, didAddSubview:
// ...). UIView's own host methods do nothing, so a receiver whose method for the hook is UIView's
// host method is not sent it; an app's override is, and so is an app's category or swizzle that
// replaced UIView's. The plain engine sends every hook.
void send_move_hook(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args = {}) {
  const GuestAddr sel = objc_intern_selector(env, selector);
  // A null receiver skips the comparison, because reading its class word would read guest address
  // 0, and goes straight to the ordinary send.
  if (obj && !env_plain_engine(env)) {
    ObjcRuntime& rt = objc_runtime(env);
    const std::optional<GuestAddr> imp = objc_cached_method_lookup(rt, env_cpu(env).memory().read_u32(obj), sel);
    const std::optional<GuestAddr> own = objc_cached_method_lookup(rt, known_class(env, &ViewClasses::view, "UIView"), sel);
    // The hook is skipped when both lookups succeed, agree, and end in host code. An override
    // makes the two differ; a swizzle of UIView itself makes both the app's code, which the last
    // test catches. When either lookup finds nothing, the message is sent as usual.
    if (imp && own && *imp == *own && objc_imp_is_host(*imp)) return;
  }
  objc_send_message(env, obj, sel, args);
}

// An exact comparison: a transform that is off by a rounding error, or holds a NaN, fails it and
// takes the general path in ui_view_frame.
bool is_identity(const CGAffineTransform& t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

// A NaN on either side counts as a difference, so such a size leads to a new layout instead of
// being taken as unchanged.
bool size_differs(float ow, float oh, float w, float h) { return !(ow == w) || !(oh == h); }

// Reports a property change to the animation code. The kinds in use here are 0 for the centre (x,
// y), 1 for the bounds size, 2 for alpha, 3 for the six numbers of the transform and 4 for the
// background colour as r, g, b, a. The setters call it before they return early for an equal
// value, so a set that changes nothing is reported too. The values are copied without a bound
// check and must fit in the change's value array.
void record(Environment& env, GuestAddr view, uint32_t kind, std::initializer_list<float> values) {
  UiViewAnimatedChange c;
  c.kind = kind;
  std::copy(values.begin(), values.end(), c.value);
  ui_view_animation_add_property(env, view, c);
}
void record_center(Environment& env, GuestAddr view, CGPoint p) { record(env, view, 0, {p.x, p.y}); }
void record_size(Environment& env, GuestAddr view, CGSize s) { record(env, view, 1, {s.width, s.height}); }

[[noreturn]] void too_deep(Environment& env) { ui_view_tree_too_deep(env); }

// Applied before the clamp in autoresize_axis, because std::max(NaN, 0.0f) compares false and
// hands back the NaN.
float nan_as_zero(float v) { return std::isnan(v) ? 0.0f : v; }

// One axis of autoresizing: the movement and the size change from the three flexible bits.
void autoresize_axis(uint32_t mask, uint32_t low, uint32_t mid, uint32_t high, float pos, float size, float old_extent,
                     float delta, float& move, float& grow) {
  // The old extent is split into leading margin, size and trailing margin, and delta is shared
  // among the flexible parts in proportion to their lengths. With extent 100, position 10 and size
  // 60 the parts are 10, 60 and 30. If all three are flexible and delta is 20, the view moves by 2
  // and grows by 12, and the remaining 6 fall to the trailing margin. If the trailing margin is
  // fixed, s is 70, so move is about 2.86 and grow about 17.14.
  float l = std::max(nan_as_zero(pos), 0.0f);
  float m = std::max(nan_as_zero(size), 0.0f);
  float r = std::max(nan_as_zero(old_extent - pos - size), 0.0f);
  float s = ((mask & low) ? l : 0) + ((mask & mid) ? m : 0) + ((mask & high) ? r : 0);
  move = 0;
  grow = 0;
  if (s > 0) {
    if (mask & low) move = l * delta / s;
    if (mask & mid) grow = m * delta / s;
    return;
  }
  // Reached when the flexible parts have no length to share by, so delta is split evenly. A view
  // that fills its parent with both margins flexible has l and r of 0; n is 2 and it moves by half
  // of delta, which keeps it centred. With no flexible part, both results stay 0.
  int n = ((mask & low) ? 1 : 0) + ((mask & mid) ? 1 : 0) + ((mask & high) ? 1 : 0);
  if (n == 0) return;
  float share = delta / float(n);
  if (mask & low) move = share;
  if (mask & mid) grow = share;
}

// Declared ahead because set_frame and autoresize call each other down the tree.
void autoresize(Environment& env, GuestAddr view, float old_w, float old_h, uint32_t depth);

// Stores a frame as centre and bounds size: {10, 20, 100, 40} becomes centre (60, 40) and size 100
// by 40. The bounds origin and the transform stay as they are. depth counts the levels of
// autoresizing above this call.
void set_frame(Environment& env, GuestAddr view, CGRect f, uint32_t depth) {
  CGPoint center{f.origin.x + 0.5f * f.size.width, f.origin.y + 0.5f * f.size.height};
  record_center(env, view, center);
  record_size(env, view, f.size);
  // The test reads through look, so setting the same frame again neither marks the view for layout
  // nor counts as a change of the screen.
  if (const UiViewState* now = look(env, view);
      now && ui_same_value(now->bounds.size, f.size) && ui_same_value(now->center, center))
    return;
  // old and s name the same record, so the old size has to be copied out before the new one is
  // written; autoresize needs both.
  UiViewState* old = peek(env, view);
  float ow = old ? old->bounds.size.width : 0, oh = old ? old->bounds.size.height : 0;
  UiViewState& s = ui_view_state(env, view);
  s.bounds.size = f.size;
  s.center = center;
  if (size_differs(ow, oh, f.size.width, f.size.height)) {
    s.needs_layout = true;
    autoresize(env, view, ow, oh, depth);
  }
}

// Expects the new size to be in the record already and gets the old one as arguments. Each resized
// subview goes through set_frame, which comes back here for that subview's own children when its
// size changed.
void autoresize(Environment& env, GuestAddr view, float old_w, float old_h, uint32_t depth) {
  if (depth > kUiViewMaxDepth) too_deep(env);
  UiViewState* s = peek(env, view);
  if (!s || s->subviews.empty() || !s->autoresizes_subviews) return;
  float dw = s->bounds.size.width - old_w, dh = s->bounds.size.height - old_h;
  // The walk goes over a copy, so that nothing the nested calls do to the list can upset the
  // iteration.
  std::vector<GuestAddr> subs = s->subviews;
  for (GuestAddr sub : subs) {
    UiViewState* c = peek(env, sub);
    // A mask of 0 means fixed to the top left corner: position and size stay, whatever the parent
    // does.
    if (!c || c->autoresizing_mask == 0) continue;
    uint32_t mask = c->autoresizing_mask;
    CGRect f = ui_view_frame(env, sub);
    float dx, dW, dy, dH;
    // The bits follow UIViewAutoresizing: 1 left margin, 2 width, 4 right margin, then 8 top
    // margin, 16 height, 32 bottom margin. The two axes are worked out apart from each other from
    // the subview's frame before the change.
    autoresize_axis(mask, 1, 2, 4, f.origin.x, f.size.width, old_w, dw, dx, dW);
    autoresize_axis(mask, 8, 16, 32, f.origin.y, f.size.height, old_h, dh, dy, dH);
    set_frame(env, sub, CGRect{{f.origin.x + dx, f.origin.y + dy}, {f.size.width + dW, f.size.height + dH}}, depth + 1);
  }
}

// Depth first, the view itself before its subviews and those from back to front, so with a
// duplicate tag the first in that order is the answer.
GuestAddr find_by_tag(Environment& env, GuestAddr view, uint32_t tag, uint32_t depth) {
  if (depth > kUiViewMaxDepth) too_deep(env);
  const UiViewState* s = look(env, view);
  if (!s) return 0;
  if (s->tag == tag) return view;
  std::vector<GuestAddr> subs = s->subviews;
  for (GuestAddr sub : subs)
    if (GuestAddr hit = find_by_tag(env, sub, tag, depth + 1)) return hit;
  return 0;
}

// Whether the controller's class answers the layout hook with the app's own code. The system's
// controllers are not sent it: UIViewController's hooks do nothing, and the containers lay
// themselves out as their bars and children change.
bool app_layout_hook(Environment& env, GuestAddr controller, std::string_view selector) {
  // Without a controller there is no class word to read, and nothing to tell.
  if (!controller) return false;
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), env_cpu(env).memory().read_u32(controller),
                                                           objc_intern_selector(env, selector));
  return imp && !objc_imp_is_host(*imp);
}

// Goes from the top down, parents first: a layoutSubviews that changes a child's size marks the
// child, and the same pass then reaches it. A view that needs no layout itself is still walked
// through, since a view below it may.
void layout_pass(Environment& env, GuestAddr view, uint32_t depth) {
  if (depth > kUiViewMaxDepth) too_deep(env);
  const UiViewState* s = look(env, view);
  if (!s) return;
  if (s->needs_layout) {
    // Cleared before any hook runs, so that a setNeedsLayout sent from within the layout survives
    // for the next pass.
    peek(env, view)->needs_layout = false;
    // Constraints are updated ahead of layoutSubviews. This test lies inside the needs_layout
    // branch, which is why setNeedsUpdateConstraints raises both flags.
    if (UiViewExtrasState* x = objc_record_peek_mut<UiViewExtrasState>(env, view); x && x->needs_update_constraints) {
      x->needs_update_constraints = false;
      send(env, view, "updateConstraints");
    }
    // A controller's view tells its controller before and after it lays out its subviews.
    const GuestAddr controller = s->view_controller;
    if (app_layout_hook(env, controller, "viewWillLayoutSubviews")) send(env, controller, "viewWillLayoutSubviews");
    send(env, view, "layoutSubviews");
    s = look(env, view);
    if (!s) return;
    // layoutSubviews may have given the view to another controller; the second hook then goes to
    // neither, as the new one never had the first.
    if (s->view_controller == controller && app_layout_hook(env, controller, "viewDidLayoutSubviews")) {
      send(env, controller, "viewDidLayoutSubviews");
      s = look(env, view);
      if (!s) return;
    }
  }
  // Taken after the hooks, so subviews added in layoutSubviews are laid out in this pass. It is a
  // copy because the children's own hooks may change the list; a subview that has lost its record
  // by then returns at once.
  std::vector<GuestAddr> subs = s->subviews;
  for (GuestAddr sub : subs) layout_pass(env, sub, depth + 1);
}

// ---- UIView methods ----

GuestAddr UIView_class_layerClass(Environment& env, GuestAddr, GuestAddr) { return objc_class_by_name(env, "CALayer"); }

GuestAddr UIView_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  ui_view_create_layer(env, self, frame);
  return self;
}
// Sent as a message and not called directly, so that a subclass which overrides initWithFrame: is
// set up by init too. The four zero words are the floats of an empty CGRect.
GuestAddr UIView_init(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_message(env, self, objc_intern_selector(env, "initWithFrame:"), {0, 0, 0, 0}).first;
}
GuestAddr UIView_layer(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  return s ? s->layer : 0;
}
CGRect UIView_frame(Environment& env, GuestAddr self, GuestAddr) { return ui_view_frame(env, self); }
void UIView_setFrame(Environment& env, GuestAddr self, GuestAddr, CGRect f) { ui_view_set_frame(env, self, f); }
CGRect UIView_bounds(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  return s ? s->bounds : CGRect{};
}
// Unlike a frame change this leaves the centre alone, so the view grows about its middle: at
// centre (60, 40), going from width 100 to 120 moves its left edge from 10 to 0. A change of the
// origin alone, as in scrolling, is stored without a new layout or any autoresizing.
void UIView_setBounds(Environment& env, GuestAddr self, GuestAddr, CGRect b) {
  record_size(env, self, b.size);
  if (const UiViewState* now = look(env, self); now && ui_same_value(now->bounds, b)) return;
  UiViewState* old = peek(env, self);
  float ow = old ? old->bounds.size.width : 0, oh = old ? old->bounds.size.height : 0;
  UiViewState& s = ui_view_state(env, self);
  s.bounds = b;
  if (size_differs(ow, oh, b.size.width, b.size.height)) {
    s.needs_layout = true;
    ui_view_autoresize_subviews(env, self, ow, oh);
  }
}
CGPoint UIView_center(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  return s ? s->center : CGPoint{};
}
void UIView_setCenter(Environment& env, GuestAddr self, GuestAddr, CGPoint c) {
  record_center(env, self, c);
  if (const UiViewState* now = look(env, self); now && ui_same_value(now->center, c)) return;
  ui_view_state(env, self).center = c;
}
CGAffineTransform UIView_transform(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  return s ? s->transform : CGAffineTransform{};
}
// Bounds and centre keep their values; the frame is worked out from all three whenever it is asked
// for, so nothing else has to be updated here.
void UIView_setTransform(Environment& env, GuestAddr self, GuestAddr, CGAffineTransform t) {
  record(env, self, 3, {t.a, t.b, t.c, t.d, t.tx, t.ty});
  if (const UiViewState* now = look(env, self); now && ui_same_value(now->transform, t)) return;
  ui_view_state(env, self).transform = t;
}
float UIView_alpha(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  return s ? s->alpha : 1.0f;
}
void UIView_setAlpha(Environment& env, GuestAddr self, GuestAddr, float a) {
  record(env, self, 2, {a});
  if (const UiViewState* now = look(env, self); now && ui_same_value(now->alpha, a)) return;
  ui_view_state(env, self).alpha = a;
}
GuestAddr UIView_backgroundColor(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  return s ? s->background_color : 0;
}
void UIView_setBackgroundColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr color) {
  // No colour, or an object without a colour value, is reported to the animation as a default
  // CgColorValue, while the record keeps the object that was passed.
  const CgColorValue* v = color ? cg_color_value(env, color) : nullptr;
  CgColorValue rgba = v ? *v : CgColorValue{};
  record(env, self, 4, {rgba.r, rgba.g, rgba.b, rgba.a});
  if (const UiViewState* now = look(env, self); now && now->background_color == color) return;
  // Called for its check alone: a view without a record crashes here, before the new colour is
  // retained.
  ui_view_state(env, self);
  if (color) objc_retain(env, color);
  UiViewState& s = ui_view_state(env, self);
  // The old colour is released only after the record points to the new one, so code that runs
  // during the release cannot find a reference to a colour that is going away.
  GuestAddr old = s.background_color;
  s.background_color = color;
  if (old) objc_release(env, old);
}

// The flag and word properties: a getter answering a default without a record, a setter through
// ui_view_state when the value changes.
template <bool UiViewState::*F, bool Default>
bool flag_get(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  return s ? s->*F : Default;
}
template <bool UiViewState::*F>
void flag_set(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  // A BOOL argument fills just the low byte of its word, so the upper bits are masked off: 0x100
  // counts as false, 0x101 as true.
  if (const UiViewState* now = look(env, self); now && now->*F == ((v & 0xFF) != 0)) return;
  ui_view_state(env, self).*F = (v & 0xFF) != 0;
}
template <uint32_t UiViewState::*F>
uint32_t word_get(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  return s ? s->*F : 0;
}
template <uint32_t UiViewState::*F>
void word_set(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  if (const UiViewState* now = look(env, self); now && now->*F == v) return;
  ui_view_state(env, self).*F = v;
}

// The rarely set flags, kept in the view's extras record.
bool flag(uint32_t word) { return (word & 0xFF) != 0; }

template <bool UiViewExtrasState::*F>
void extras_flag_set(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_view_misc(env, self).*F = flag(v);
}
template <bool UiViewExtrasState::*F>
bool extras_flag_get(Environment& env, GuestAddr self, GuestAddr) {
  // A getter creates no extras record; without one it answers the default that a freshly built
  // UiViewExtrasState carries.
  const UiViewExtrasState* r = objc_record_peek<UiViewExtrasState>(env, self);
  return r ? r->*F : UiViewExtrasState{}.*F;
}

// The scale lives in the layer's record and not in the view's, so view and layer cannot disagree.
// Without a layer the answer is 1.
float UIView_contentScaleFactor(Environment& env, GuestAddr self, GuestAddr) {
  UiViewState* s = peek(env, self);
  CaLayerState* l = s ? objc_host_object_get_calayer(objc_runtime(env), s->layer) : nullptr;
  return l ? l->contents_scale : 1.0f;
}
void UIView_setContentScaleFactor(Environment& env, GuestAddr self, GuestAddr, float v) {
  // The present value is compared through the reading lookups first, and the writable records are
  // fetched only for a real change. A view without a layer record ignores the set.
  const UiViewState* now = look(env, self);
  const CaLayerState* shown = now ? objc_host_object_read_calayer(objc_runtime(env), now->layer) : nullptr;
  if (shown && ui_same_value(shown->contents_scale, v)) return;
  UiViewState* s = peek(env, self);
  if (CaLayerState* l = s ? objc_host_object_get_calayer(objc_runtime(env), s->layer) : nullptr) l->contents_scale = v;
}

// The controller of a view that an app adds straight to a window, which the window then shows as
// its own controller's view: a window without a root view controller, the view linked to a
// controller without a parent, and no other subview of the window linked to a controller.
GuestAddr window_controller_of_added_view(Environment& env, GuestAddr window, GuestAddr child) {
  if (!child || child == window || !objc_is_kind_of_class_named(env, window, "UIWindow")) return 0;
  if (ui_window_root_controller(env, window)) return 0;
  const UiViewState* c = peek(env, child);
  const GuestAddr controller = c ? c->view_controller : 0;
  if (!controller) return 0;
  if (const UiViewControllerState* e = objc_record_peek<UiViewControllerState>(env, controller);
      e && e->parent_view_controller)
    return 0;
  const UiViewState* w = peek(env, window);
  if (!w) return 0;
  // One subview already linked to a controller is enough to rule the new one out, so at most the
  // first such view is placed as the window's own.
  for (GuestAddr sub : w->subviews)
    if (const UiViewState* sv = peek(env, sub); sub != child && sv && sv->view_controller) return 0;
  return controller;
}

// The controller whose view the app adds straight to a window it is not yet in: it hears that its
// view appears, before the view joins the window and after didMoveToWindow.
GuestAddr controller_entering_window(Environment& env, GuestAddr window, GuestAddr child) {
  // ui_is_window answers the nearest window at or above a view, so equality with the receiver
  // means that the receiver itself is a window. A plain view inside a window gets the window back,
  // differs from it, and no controller is told.
  if (!child || child == window || ui_is_window(env, window) != window) return 0;
  if (ui_is_window(env, child) == window) return 0;
  return ui_view_controller_of_view(env, child);
}

void UIView_addSubview(Environment& env, GuestAddr self, GuestAddr, GuestAddr child) {
  // Decided before the view is added, because afterwards it would already count as being in the
  // window and no appearance would be reported. The view is also placed for the window's
  // orientation before it joins, and laid out straight after joining if that placement turned it.
  const GuestAddr appearing = controller_entering_window(env, self, child);
  ui_controller_appearance(env, appearing, "viewWillAppear:", false);
  bool turned = false;
  if (GuestAddr controller = window_controller_of_added_view(env, self, child))
    turned = ui_view_controller_layout_in_window(env, controller, self, UiPlacementTurn::device);
  ui_view_add_subview(env, self, child);
  if (turned) ui_view_layout_pass(env, child);
  ui_controller_appearance(env, appearing, "viewDidAppear:", false);
}
// The view is first appended, with all the hooks that go with it, and then moved to its index. The
// index counts the list without the view: inserting C at 1 into [A, B] gives [A, B, C], then [A,
// B], then [A, C, B]. An index past the end is cut to the end.
void UIView_insertSubview_atIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr child, uint32_t index) {
  const GuestAddr appearing = controller_entering_window(env, self, child);
  ui_controller_appearance(env, appearing, "viewWillAppear:", false);
  ui_view_add_subview(env, self, child);
  // Fetched after the add, since the hooks it sends may have changed the list or even taken the
  // view out again; in that case there is nothing to move.
  std::vector<GuestAddr>& list = ui_view_state(env, self).subviews;
  if (auto it = std::find(list.begin(), list.end(), child); it != list.end()) {
    list.erase(it);
    list.insert(list.begin() + std::min<size_t>(index, list.size()), child);
  }
  ui_controller_appearance(env, appearing, "viewDidAppear:", false);
}

// Inserts the view next to the sibling (above: after it) by the receiver's own messages; a
// sibling that is not a subview of the receiver appends the view.
void insert_next_to(Environment& env, GuestAddr self, GuestAddr view, GuestAddr sibling, bool above) {
  // Next to itself is where a view already stands, and removing it first would lose the sibling's
  // position.
  if (view == sibling) return;
  bool own = view && objc_send_named(env, view, "superview") == self;
  // A view that already belongs to the receiver is taken out before the sibling's index is looked
  // up, so that the index fits the shorter list. Moving A above C in [A, B, C] leaves [B, C],
  // finds C at 1 and inserts at 2, which gives [B, C, A]. The retain keeps the view alive while no
  // superview holds it, and the release at the end balances it.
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

// The end of the list is the front: hitTest:withEvent: asks the last subview first, and seen
// treats later entries as drawn over earlier ones. A view that is not a subview changes nothing,
// and no hook is sent, as the superview stays the same.
void move_first(Environment& env, GuestAddr self, GuestAddr child, bool to_front) {
  std::vector<GuestAddr>& list = ui_view_state(env, self).subviews;
  auto it = std::find(list.begin(), list.end(), child);
  if (it == list.end()) return;
  list.erase(it);
  if (to_front)
    list.push_back(child);
  else
    list.insert(list.begin(), child);
}
void UIView_bringSubviewToFront(Environment& env, GuestAddr self, GuestAddr, GuestAddr child) {
  move_first(env, self, child, true);
}
void UIView_sendSubviewToBack(Environment& env, GuestAddr self, GuestAddr, GuestAddr child) {
  move_first(env, self, child, false);
}
// A controller's view that leaves the window it stood in tells its controller around the removal.
void UIView_removeFromSuperview(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  const GuestAddr parent = s ? s->superview : 0;
  // Only a view directly under a window has its controller told; it is found before the removal,
  // which cuts the link to the parent.
  const GuestAddr leaving = parent && ui_is_window(env, parent) == parent ? ui_view_controller_of_view(env, self) : 0;
  ui_controller_appearance(env, leaving, "viewWillDisappear:", false);
  ui_view_remove_from_superview(env, self);
  ui_controller_appearance(env, leaving, "viewDidDisappear:", false);
}
// Each call builds a new array from a copy of the list, so the guest can add or remove subviews
// while it goes through the answer.
GuestAddr UIView_subviews(Environment& env, GuestAddr self, GuestAddr) {
  UiViewState* s = peek(env, self);
  std::vector<GuestAddr> ids = s ? s->subviews : std::vector<GuestAddr>{};
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids);
  return objc_autorelease(env, array);
}
GuestAddr UIView_superview(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewState* s = look(env, self);
  return s ? s->superview : 0;
}
GuestAddr UIView_window(Environment& env, GuestAddr self, GuestAddr) { return ui_is_window(env, self); }
GuestAddr UIView_viewWithTag(Environment& env, GuestAddr self, GuestAddr, uint32_t tag) {
  return ui_view_find_by_tag(env, self, tag);
}
void UIView_nothing(Environment&, GuestAddr, GuestAddr) {}
void UIView_drawRect(Environment&, GuestAddr, GuestAddr, CGRect) {}

// A view counts as its own descendant. The way up goes by superview messages, so an app's override
// is respected, and since such an override may loop, the walk gives up with false after
// kUiViewMaxDepth steps.
bool UIView_isDescendantOfView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  GuestAddr c = self;
  for (uint32_t steps = 0; c && steps < kUiViewMaxDepth; ++steps) {
    if (c == view) return true;
    c = objc_send_named(env, c, "superview");
  }
  return false;
}

void UIView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (UiViewState* s = peek(env, self)) {
    // Each subview's link up is cleared before the release that gives back the retain of
    // ui_view_add_subview, so a subview the app still holds does not point to freed memory. The
    // list is copied because a release can run an app's dealloc; the record is looked up again
    // afterwards for the same reason.
    std::vector<GuestAddr> subs = s->subviews;
    for (GuestAddr sub : subs) {
      if (UiViewState* c = peek(env, sub)) c->superview = 0;
      objc_release(env, sub);
    }
    if ((s = peek(env, self))) {
      GuestAddr layer = s->layer, color = s->background_color;
      if (layer) {
        // A layer the app keeps must never reach the freed view.
        if (CaLayerState* l = objc_host_object_get_calayer(objc_runtime(env), layer)) l->owner_view = 0;
        objc_release(env, layer);
      }
      if (color) objc_release(env, color);
    }
  }
  // From here on the other tables keyed by this view are emptied. The records that hold retained
  // objects are taken out one by one so that those objects can be released, and after that
  // objc_records_remove_object clears the view's records. The guest memory is freed last, because
  // all the calls before it still name the view by its address.
  ca_invalidate(env, self);
  if (std::optional<UiViewExtrasState> x = ui_ext_take_view_misc(env, self); x && x->accessibility_identifier)
    objc_release(env, x->accessibility_identifier);
  ui_view_animations_forget_view(env, self);
  ui_view_detach_gesture_recognizers(env, self);
  if (std::optional<UiAccessibilityState> a = ui_ext_take_view_accessibility(env, self)) {
    for (GuestAddr o : {a->accessibility_label, a->accessibility_hint, a->accessibility_value})
      if (o) objc_release(env, o);
  }
  if (std::optional<UiButtonExtrasState> b = ui_ext_take_button(env, self)) {
    for (const UiTitleShadowColor& c : b->title_shadow_colors)
      if (c.color) objc_release(env, c.color);
    if (b->image_view) objc_release(env, b->image_view);
  }
  ui_kept_values_drop(env, self);
  objc_records_remove_object(env, self);
  // The first responder is not retained: a dying one must not be sent resignFirstResponder later.
  if (uikit_state(env).first_responder == self) uikit_state(env).first_responder = 0;
  objc_free_object(env, self);
}

// Only marks the view; layoutSubviews is sent when a layout pass next reaches it, so several marks
// in a row cost one layout.
void UIView_setNeedsLayout(Environment& env, GuestAddr self, GuestAddr) { ui_view_state(env, self).needs_layout = true; }
void UIView_layoutIfNeeded(Environment& env, GuestAddr self, GuestAddr) { ui_view_layout_pass(env, self); }
// Both flags are needed: layout_pass looks at the constraint flag only for views that need layout.
void UIView_setNeedsUpdateConstraints(Environment& env, GuestAddr self, GuestAddr) {
  ui_ext_view_misc(env, self).needs_update_constraints = true;
  ui_view_state(env, self).needs_layout = true;
}
void UIView_updateConstraints(Environment&, GuestAddr, GuestAddr) {}
void UIView_invalidateIntrinsicContentSize(Environment& env, GuestAddr self, GuestAddr) {
  ui_view_state(env, self).needs_layout = true;
}

// The offered size is ignored and the present one answered, so sizeToFit leaves the size of a
// plain unturned view as it is unless a subclass answers otherwise.
CGSize UIView_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize) {
  const UiViewState* s = look(env, self);
  return s ? s->bounds.size : CGSize{};
}
// The request is counted for the compositor even when the view has no record to mark.
void UIView_setNeedsDisplay(Environment& env, GuestAddr self, GuestAddr) {
  if (UiViewState* s = peek(env, self)) s->needs_display = true;
  ++compositor_state(env).display_requests;
}
// The rectangle is dropped: the whole view is marked, as there is one flag for each view and no
// record of dirty parts.
void UIView_setNeedsDisplayInRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  UIView_setNeedsDisplay(env, self, 0);
}

// Left and top edges belong to the view, right and bottom edges do not, so views side by side
// never both claim a point. A negative size is turned round first: origin 100 with width -40
// covers 60 up to but not including 100. A NaN coordinate is outside, since its comparisons are
// false.
bool UIView_pointInside(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr) {
  UiViewState* s = peek(env, self);
  CGRect b = s ? s->bounds : CGRect{};
  float min_x = b.size.width < 0 ? b.origin.x + b.size.width : b.origin.x;
  float min_y = b.size.height < 0 ? b.origin.y + b.size.height : b.origin.y;
  return p.x >= min_x && p.y >= min_y && p.x < min_x + std::fabs(b.size.width) &&
         p.y < min_y + std::fabs(b.size.height);
}

// A point in the superview's coordinates to the view's bounds coordinates.
CGPoint inward_step(const UiViewState& s, CGPoint p) {
  // The inverse of outward_step: the centre is taken off, the transform undone, and the middle of
  // the bounds added. For bounds {0, 0, 100, 40} at centre (60, 40) without a transform, the point
  // (10, 20) becomes (-50, -20) and then (0, 0), the view's top left corner.
  const CGAffineTransform& t = s.transform;
  float hx = s.bounds.origin.x + s.bounds.size.width / 2, hy = s.bounds.origin.y + s.bounds.size.height / 2;
  float det = t.a * t.d - t.c * t.b;
  // A transform that flattens the view, such as a scale of 0, has no inverse; the point is
  // converted as if there were no transform, which avoids a division by zero.
  if (std::fabs(det) < 1e-12f) return {p.x - s.center.x + hx, p.y - s.center.y + hy};
  float x = p.x - s.center.x, y = p.y - s.center.y;
  // The first fraction applies the inverse of the 2 by 2 part to the point, the second applies it
  // to the translation that outward_step had added.
  return {(t.d * x - t.c * y) / det + (t.c * t.ty - t.d * t.tx) / det + hx,
          (t.a * y - t.b * x) / det + (t.b * t.tx - t.a * t.ty) / det + hy};
}

// Finds the deepest view under a point given in this view's own coordinates. A view that is
// hidden, nearly transparent or closed to interaction answers 0 and so hides its whole subtree
// from touches. Subviews are asked only if the point lies inside this view, so parts of them that
// stick out of it are not hit.
GuestAddr UIView_hitTest(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr event) {
  UiViewState* s = peek(env, self);
  if (!s || s->alpha < 0.01f || s->hidden || !s->user_interaction_enabled) return 0;
  auto inside = objc_send_message(env, self, objc_intern_selector(env, "pointInside:withEvent:"),
                                  {std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y), event});
  if ((inside.first & 0xFF) == 0) return 0;
  // pointInside:withEvent: may be the app's own method and may have changed the tree, so the
  // record and the list are taken after it.
  s = peek(env, self);
  if (!s) return self;
  std::vector<GuestAddr> subs = s->subviews;
  // From the last subview to the first, which is front to back, so that of two overlapping
  // subviews the one on top gets the touch. The recursion goes by message, with the point
  // converted to each subview's coordinates, so overrides take part at each level.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    UiViewState* c = peek(env, *it);
    if (!c) continue;
    CGPoint q = inward_step(*c, p);
    GuestAddr hit = objc_send_message(env, *it, objc_intern_selector(env, "hitTest:withEvent:"),
                                      {std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y), event})
                        .first;
    if (hit) return hit;
  }
  return self;
}

// The chain ends here for a plain responder; UIView has its own version that leads on to
// controller, superview and application.
GuestAddr UIResponder_nextResponder(Environment&, GuestAddr, GuestAddr) { return 0; }
bool UIResponder_canBecomeFirstResponder(Environment&, GuestAddr, GuestAddr) { return false; }
// The receiver is asked first, so that a refusal leaves the present first responder untouched.
// Then the present one must agree to resign; if it answers NO, nothing changes. Both answers are
// BOOLs, hence the test of the low byte. The new first responder is stored without a retain, and
// UIView_dealloc clears the entry when that view dies.
bool UIResponder_becomeFirstResponder(Environment& env, GuestAddr self, GuestAddr) {
  if (uikit_state(env).first_responder == self) return true;
  if ((objc_send_message(env, self, objc_intern_selector(env, "canBecomeFirstResponder")).first & 0xFF) == 0)
    return false;
  if (GuestAddr current = uikit_state(env).first_responder) {
    if ((objc_send_message(env, current, objc_intern_selector(env, "resignFirstResponder")).first & 0xFF) == 0)
      return false;
  }
  uikit_state(env).first_responder = self;
  return true;
}
// Answers YES also for a receiver that was not the first responder; then the stored one stays.
bool UIResponder_resignFirstResponder(Environment& env, GuestAddr self, GuestAddr) {
  if (uikit_state(env).first_responder == self) uikit_state(env).first_responder = 0;
  return true;
}
// The touch messages a responder does not handle go up the chain unchanged.
void UIResponder_touches(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr touches, GuestAddr event) {
  // One function serves all four touch messages, because it passes on the selector it was called
  // with. When there is no next responder the touch is dropped.
  GuestAddr next = objc_send_message(env, self, objc_intern_selector(env, "nextResponder")).first;
  if (next) objc_send_message(env, next, cmd, {touches, event});
}
// A controller's view leads to its controller before its superview, so the controller gets a say
// in unhandled touches. With neither, a window leads to the application and any other view ends
// the chain.
GuestAddr UIView_nextResponder(Environment& env, GuestAddr self, GuestAddr) {
  UiViewState* s = peek(env, self);
  if (!s) return 0;
  if (s->view_controller) return s->view_controller;
  if (s->superview) return s->superview;
  return objc_is_kind_of_class_named(env, self, "UIWindow") ? uikit_state(env).app.application : 0;
}

// ---- conversions ----

// A point in the view's bounds coordinates to its superview's coordinates.
CGPoint outward_step(const UiViewState& s, CGPoint p) {
  // The point is measured from the middle of the bounds, transformed, and set down at the centre.
  // With bounds {0, 0, 100, 40}, centre (60, 40) and a scale of 2, the point (0, 0) becomes (-50,
  // -20), then (-100, -40), and lands at (-40, 0).
  const CGAffineTransform& t = s.transform;
  float qx = p.x - (s.bounds.origin.x + s.bounds.size.width / 2);
  float qy = p.y - (s.bounds.origin.y + s.bounds.size.height / 2);
  return {t.a * qx + t.c * qy + t.tx + s.center.x, t.b * qx + t.d * qy + t.ty + s.center.y};
}

// From the view's bounds coordinates up to its root's space (window coordinates).
CGPoint to_window(Environment& env, GuestAddr view, CGPoint p) {
  // The root's own step is applied as well, so the result lies in the space around the root. For a
  // window with bounds origin 0 and its centre at half its size, that step changes nothing.
  uint32_t depth = 0;
  for (GuestAddr v = view; v; ++depth) {
    if (depth > kUiViewMaxDepth) too_deep(env);
    UiViewState* s = peek(env, v);
    if (!s) break;
    p = outward_step(*s, p);
    v = s->superview;
  }
  return p;
}

// All conversions go by way of the root's space: up from the one view, then down to the other,
// without a search for a common ancestor. A target of 0 leaves the point in window coordinates.
CGPoint convert_point_to(Environment& env, GuestAddr self, CGPoint p, GuestAddr target) {
  p = to_window(env, self, p);
  return target ? ui_view_convert_point_from_window(env, target, p.x, p.y) : p;
}

CGPoint UIView_convertPoint_toView(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr target) {
  return convert_point_to(env, self, p, target);
}
CGPoint UIView_convertPoint_fromView(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr source) {
  // A source of 0 means that the point is given in window coordinates already.
  if (source) p = to_window(env, source, p);
  return ui_view_convert_point_from_window(env, self, p.x, p.y);
}
CGRect UIView_convertRect_toView(Environment& env, GuestAddr self, GuestAddr, CGRect r, GuestAddr target) {
  // Two opposite corners are converted and then put in order, so a mirroring transform, which
  // swaps them, still gives a size that is not negative.
  CGPoint a = convert_point_to(env, self, r.origin, target);
  CGPoint b = convert_point_to(env, self, {r.origin.x + r.size.width, r.origin.y + r.size.height}, target);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
}

// The point that the receiver's convertPoint:fromView: answers, through a guest heap buffer.
CGPoint convert_point_from(Environment& env, GuestAddr self, CGPoint p, GuestAddr other) {
  // The message returns its CGPoint through memory, so it needs 8 bytes the guest can address.
  // They are zeroed first, which makes (0, 0) the answer if the receiver writes nothing, and freed
  // once the result has been read out.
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
  // A class without the method gives an empty rectangle, and no buffer has been allocated yet at
  // this point.
  if (!imp) return {};
  GuestAddr buffer = env_heap(env).alloc(16);
  for (uint32_t i = 0; i < 16; i += 4) mem.write_u32(buffer + i, 0);
  // A method that returns a large struct takes the result's address as a hidden first argument,
  // ahead of self and the selector. The rectangle follows as the bit patterns of its four floats,
  // in the order x, y, width, height.
  objc_call_imp(env, *imp,
                {buffer, self, sel, std::bit_cast<uint32_t>(r.origin.x), std::bit_cast<uint32_t>(r.origin.y),
                 std::bit_cast<uint32_t>(r.size.width), std::bit_cast<uint32_t>(r.size.height), window});
  CGRect out{{mem.read_f32(buffer), mem.read_f32(buffer + 4)}, {mem.read_f32(buffer + 8), mem.read_f32(buffer + 12)}};
  env_heap(env).free(buffer);
  return out;
}

// ---- sizing ----

void UIView_sizeToFit(Environment& env, GuestAddr self, GuestAddr) {
  // Asks sizeThatFits: by message, so that a subclass decides, and offers it the present size. The
  // answer replaces the size of the frame while the frame's origin stays, so the view keeps its
  // top left corner and not its centre.
  UiViewState* s = peek(env, self);
  CGSize size = s ? s->bounds.size : CGSize{};
  GuestAddr block = env_heap(env).alloc(8);
  const uint32_t args[2] = {std::bit_cast<uint32_t>(size.width), std::bit_cast<uint32_t>(size.height)};
  objc_send_message_stret(env, block, self, objc_intern_selector(env, "sizeThatFits:"), args);
  GuestMemory& mem = env_cpu(env).memory();
  CGSize fit{std::bit_cast<float>(mem.read_u32(block)), std::bit_cast<float>(mem.read_u32(block + 4))};
  env_heap(env).free(block);
  CGRect f = ui_view_frame(env, self);
  f.size = fit;
  ui_view_set_frame(env, self, f);
}

constexpr HostMethod kResponderMethods[] = {
    {"nextResponder", host_fn<&UIResponder_nextResponder>},
    {"canBecomeFirstResponder", host_fn<&UIResponder_canBecomeFirstResponder>, HostCallKind::leaf},
    {"becomeFirstResponder", host_fn<&UIResponder_becomeFirstResponder>},
    {"resignFirstResponder", host_fn<&UIResponder_resignFirstResponder>, HostCallKind::leaf},
    {"isFirstResponder", host_fn<&UIResponder_isFirstResponder>, HostCallKind::leaf},
    {"touchesBegan:withEvent:", host_fn<&UIResponder_touches>},
    {"touchesMoved:withEvent:", host_fn<&UIResponder_touches>},
    {"touchesEnded:withEvent:", host_fn<&UIResponder_touches>},
    {"touchesCancelled:withEvent:", host_fn<&UIResponder_touches>},
};

constexpr HostMethod kViewClassMethods[] = {
    {"layerClass", host_fn<&UIView_class_layerClass>},
};

// The functions marked leaf contain no message send of their own, while those that send, such as
// hitTest:withEvent: and sizeToFit, carry no mark; keep to this when adding an entry.
constexpr HostMethod kViewMethods[] = {
    {"init", host_fn<&UIView_init>},
    {"initWithFrame:", host_fn<&UIView_initWithFrame>},
    {"layer", host_fn<&UIView_layer>, HostCallKind::leaf},
    {"frame", host_fn<&UIView_frame>, HostCallKind::leaf},
    {"setFrame:", host_fn<&UIView_setFrame>},
    {"bounds", host_fn<&UIView_bounds>, HostCallKind::leaf},
    {"setBounds:", host_fn<&UIView_setBounds>},
    {"center", host_fn<&UIView_center>, HostCallKind::leaf},
    {"setCenter:", host_fn<&UIView_setCenter>},
    {"transform", host_fn<&UIView_transform>, HostCallKind::leaf},
    {"setTransform:", host_fn<&UIView_setTransform>},
    {"alpha", host_fn<&UIView_alpha>, HostCallKind::leaf},
    {"setAlpha:", host_fn<&UIView_setAlpha>},
    {"backgroundColor", host_fn<&UIView_backgroundColor>, HostCallKind::leaf},
    {"setBackgroundColor:", host_fn<&UIView_setBackgroundColor>},
    {"isHidden", host_fn<&flag_get<&UiViewState::hidden, false>>, HostCallKind::leaf},
    {"setHidden:", host_fn<&flag_set<&UiViewState::hidden>>},
    {"isOpaque", host_fn<&flag_get<&UiViewState::opaque, false>>, HostCallKind::leaf},
    {"setOpaque:", host_fn<&flag_set<&UiViewState::opaque>>},
    {"isUserInteractionEnabled", host_fn<&flag_get<&UiViewState::user_interaction_enabled, false>>, HostCallKind::leaf},
    {"setUserInteractionEnabled:", host_fn<&flag_set<&UiViewState::user_interaction_enabled>>},
    {"isMultipleTouchEnabled", host_fn<&flag_get<&UiViewState::multiple_touch_enabled, false>>, HostCallKind::leaf},
    {"setMultipleTouchEnabled:", host_fn<&flag_set<&UiViewState::multiple_touch_enabled>>},
    {"autoresizesSubviews", host_fn<&flag_get<&UiViewState::autoresizes_subviews, false>>, HostCallKind::leaf},
    {"setAutoresizesSubviews:", host_fn<&flag_set<&UiViewState::autoresizes_subviews>>},
    {"clipsToBounds", host_fn<&flag_get<&UiViewState::clips_to_bounds, false>>, HostCallKind::leaf},
    {"setClipsToBounds:", host_fn<&flag_set<&UiViewState::clips_to_bounds>>},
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
    {"tag", host_fn<&word_get<&UiViewState::tag>>, HostCallKind::leaf},
    {"setTag:", host_fn<&word_set<&UiViewState::tag>>},
    {"autoresizingMask", host_fn<&word_get<&UiViewState::autoresizing_mask>>, HostCallKind::leaf},
    {"setAutoresizingMask:", host_fn<&word_set<&UiViewState::autoresizing_mask>>},
    {"contentMode", host_fn<&word_get<&UiViewState::content_mode>>, HostCallKind::leaf},
    {"setContentMode:", host_fn<&word_set<&UiViewState::content_mode>>},
    {"contentScaleFactor", host_fn<&UIView_contentScaleFactor>, HostCallKind::leaf},
    {"setContentScaleFactor:", host_fn<&UIView_setContentScaleFactor>},
    {"addSubview:", host_fn<&UIView_addSubview>},
    {"insertSubview:atIndex:", host_fn<&UIView_insertSubview_atIndex>},
    {"insertSubview:aboveSubview:", host_fn<&UIView_insertSubview_aboveSubview>},
    {"insertSubview:belowSubview:", host_fn<&UIView_insertSubview_belowSubview>},
    {"bringSubviewToFront:", host_fn<&UIView_bringSubviewToFront>},
    {"sendSubviewToBack:", host_fn<&UIView_sendSubviewToBack>},
    {"removeFromSuperview", host_fn<&UIView_removeFromSuperview>},
    {"subviews", host_fn<&UIView_subviews>},
    {"superview", host_fn<&UIView_superview>, HostCallKind::leaf},
    {"window", host_fn<&UIView_window>},
    {"viewWithTag:", host_fn<&UIView_viewWithTag>},
    {"isDescendantOfView:", host_fn<&UIView_isDescendantOfView>},
    {"didMoveToWindow", host_fn<&UIView_nothing>},
    {"didMoveToSuperview", host_fn<&UIView_nothing>},
    {"layoutSubviews", host_fn<&UIView_nothing>},
    {"setNeedsLayout", host_fn<&UIView_setNeedsLayout>},
    {"layoutIfNeeded", host_fn<&UIView_layoutIfNeeded>},
    {"setNeedsUpdateConstraints", host_fn<&UIView_setNeedsUpdateConstraints>},
    {"updateConstraints", host_fn<&UIView_updateConstraints>, HostCallKind::leaf},
    {"invalidateIntrinsicContentSize", host_fn<&UIView_invalidateIntrinsicContentSize>},
    {"sizeThatFits:", host_fn<&UIView_sizeThatFits>, HostCallKind::leaf},
    {"sizeToFit", host_fn<&UIView_sizeToFit>},
    {"convertPoint:toView:", host_fn<&UIView_convertPoint_toView>, HostCallKind::leaf},
    {"convertPoint:fromView:", host_fn<&UIView_convertPoint_fromView>, HostCallKind::leaf},
    {"convertRect:toView:", host_fn<&UIView_convertRect_toView>, HostCallKind::leaf},
    {"convertRect:fromView:", host_fn<&UIView_convertRect_fromView>},
    {"convertRect:toWindow:", host_fn<&UIView_convertRect_toWindow>},
    {"setNeedsDisplay", host_fn<&UIView_setNeedsDisplay>, HostCallKind::leaf},
    {"setNeedsDisplayInRect:", host_fn<&UIView_setNeedsDisplayInRect>, HostCallKind::leaf},
    {"drawRect:", host_fn<&UIView_drawRect>, HostCallKind::leaf},
    {"pointInside:withEvent:", host_fn<&UIView_pointInside>, HostCallKind::leaf},
    {"hitTest:withEvent:", host_fn<&UIView_hitTest>},
    {"nextResponder", host_fn<&UIView_nextResponder>, HostCallKind::leaf},
    {"dealloc", host_fn<&UIView_dealloc>},
};

// UIView inherits the touch and first responder methods from UIResponder and replaces
// nextResponder.
constexpr HostClassDescriptor kViewClasses[] = {
    {"UIResponder", {}, kResponderMethods, "NSObject"},
    {"UIView", kViewClassMethods, kViewMethods, "UIResponder"},
};

}  // namespace

bool UIResponder_isFirstResponder(Environment& env, GuestAddr self, GuestAddr) {
  return uikit_state(env).first_responder == self;
}

void ui_view_tree_too_deep(Environment& env) {
  env_guest_crash(env, "UIView tree deeper than " + std::to_string(kUiViewMaxDepth) + " levels");
}

void ui_note_screen_change(Environment& env) { objc_host_objects(objc_runtime(env)).note_screen_change(); }
uint64_t ui_screen_version(Environment& env) { return objc_host_objects(objc_runtime(env)).screen_version(); }
UiViewState* ui_view_state_quiet(Environment& env, GuestAddr view) {
  return objc_host_objects(objc_runtime(env)).get_quiet<UiViewState>(view);
}

// For callers that cannot go on without a record: where peek answers null, this stops the guest
// with a message that names the view. An app reaches that by using a view whose initWithFrame: has
// not run.
UiViewState& ui_view_state(Environment& env, GuestAddr view) {
  if (UiViewState* s = peek(env, view)) return *s;
  env_guest_crash(env, "UIView method on uninitialised view " + hex_text(view));
}

// layerClass is sent to the view's class, so a subclass can choose its kind of layer; an answer of
// 0 falls back to CALayer. The view owns the new layer and releases it in dealloc. The layer's
// owner_view is a plain address, which dealloc clears in case the layer outlives the view. The
// view's record goes in last, so a layerClass override runs before the view has one.
void ui_view_create_layer(Environment& env, GuestAddr view, CGRect frame) {
  GuestAddr cls = env_cpu(env).memory().read_u32(view);
  GuestAddr layer_cls = objc_send_message(env, cls, objc_intern_selector(env, "layerClass")).first;
  if (!layer_cls) layer_cls = objc_class_by_name(env, "CALayer");
  GuestAddr layer = objc_alloc_instance(env, layer_cls);
  objc_host_object_insert_calayer(objc_runtime(env), layer, CaLayerState{.owner_view = view});
  UiViewState s;
  s.bounds = CGRect{{0, 0}, frame.size};
  s.center = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
  s.layer = layer;
  objc_host_object_insert_uiview(objc_runtime(env), view, std::move(s));
}

CGRect ui_view_frame(Environment& env, GuestAddr view) {
  UiViewState* s = peek(env, view);
  if (!s) return {};
  float w = s->bounds.size.width, h = s->bounds.size.height, cx = s->center.x, cy = s->center.y;
  const CGAffineTransform& t = s->transform;
  if (is_identity(t)) return {{cx - w / 2, cy - h / 2}, {w, h}};
  // For a transformed view the frame is the box around its four transformed corners. A view of 100
  // by 40 at centre (60, 40), turned by 90 degrees, has corner offsets of 20 across and 50 down
  // either way, so its frame is {40, -10, 40, 100}. Coordinates that come out as NaN are left out
  // of the box.
  float min_x = std::numeric_limits<float>::max(), min_y = min_x, max_x = -min_x, max_y = -min_x;
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f}) {
      float x = sx * w, y = sy * h;
      float mx = t.a * x + t.c * y + t.tx, my = t.b * x + t.d * y + t.ty;
      if (!std::isnan(mx)) min_x = std::min(min_x, mx), max_x = std::max(max_x, mx);
      if (!std::isnan(my)) min_y = std::min(min_y, my), max_y = std::max(max_y, my);
    }
  return {{cx + min_x, cy + min_y}, {max_x - min_x, max_y - min_y}};
}

void ui_view_set_frame(Environment& env, GuestAddr view, CGRect frame) { set_frame(env, view, frame, 0); }

// Sets all the geometry in one step, without telling the animation code as the separate setters
// do. Layout is marked even if nothing changed; the subviews are resized only when the size did.
void ui_view_set_geometry(Environment& env, GuestAddr view, CGRect bounds, CGPoint center, CGAffineTransform t) {
  UiViewState* old = peek(env, view);
  float ow = old ? old->bounds.size.width : 0, oh = old ? old->bounds.size.height : 0;
  UiViewState& s = ui_view_state(env, view);
  s.bounds = bounds;
  s.center = center;
  s.transform = t;
  s.needs_layout = true;
  if (size_differs(ow, oh, bounds.size.width, bounds.size.height)) ui_view_autoresize_subviews(env, view, ow, oh);
}

void ui_view_autoresize_subviews(Environment& env, GuestAddr view, float old_w, float old_h) {
  autoresize(env, view, old_w, old_h, 0);
}

void ui_view_add_subview(Environment& env, GuestAddr parent, GuestAddr child) {
  if (!child || child == parent) return;
  // An ancestor added below its descendant would close a cycle that every walk follows for ever.
  uint32_t depth = 0;
  for (GuestAddr v = parent; v; ++depth) {
    if (depth > kUiViewMaxDepth) too_deep(env);
    UiViewState* s = peek(env, v);
    if (!s) break;
    // The test is made at each level from the parent upwards, before anything is retained or sent,
    // so a refused add leaves the tree as it was.
    if (s->superview == child)
      env_guest_crash(env, "UIView addSubview: " + hex_text(child) + " is an ancestor of " + hex_text(parent));
    v = s->superview;
  }
  // This is the reference the new parent holds. Taking it first also keeps the child alive further
  // down, where the old parent's reference is released.
  objc_retain(env, child);
  // The hooks an app's view overrides to follow its moves, in the platform's order.
  send_move_hook(env, child, "willMoveToSuperview:", {parent});
  if (ui_is_window(env, parent)) send_move_hook(env, child, "willMoveToWindow:", {parent});
  // A child that already has a superview is detached from it here, including from this same
  // parent: adding a subview again moves it to the front. Superview and list are read after the
  // hooks, which may have changed them.
  if (UiViewState* c = peek(env, child); c && c->superview) {
    GuestAddr old = c->superview;
    send_move_hook(env, old, "willRemoveSubview:", {child});
    if (UiViewState* o = peek(env, old)) std::erase(o->subviews, child);
    ui_view_state(env, child).superview = 0;
    objc_release(env, child);
  }
  UiViewState& c = ui_view_state(env, child);
  // Called for its check: a parent without a record crashes before either side of the link is
  // written, so no child is left pointing to a parent that does not list it.
  ui_view_state(env, parent);
  c.superview = parent;
  c.needs_layout = true;
  UiViewState& p = ui_view_state(env, parent);
  p.subviews.push_back(child);
  p.needs_layout = true;
  // The remaining hooks come after both ends of the link are in place, so an override that asks
  // for superview or subviews sees the finished tree.
  if (ui_is_window(env, parent)) send_move_hook(env, child, "didMoveToWindow");
  send_move_hook(env, child, "didMoveToSuperview");
  send_move_hook(env, parent, "didAddSubview:", {child});
}

void ui_view_remove_from_superview(Environment& env, GuestAddr view) {
  UiViewState* found = peek(env, view);
  if (!found || !found->superview) return;
  send_move_hook(env, found->superview, "willRemoveSubview:", {view});
  send_move_hook(env, view, "willMoveToSuperview:", {0});
  // The hooks may already have removed the view. Looking again keeps it from being released twice
  // for the single reference its parent held.
  UiViewState* s = peek(env, view);
  if (!s || !s->superview) return;
  if (UiViewState* p = peek(env, s->superview)) std::erase(p->subviews, view);
  s->superview = 0;
  // The last step, as it may free the view.
  objc_release(env, view);
}

GuestAddr ui_view_superview(Environment& env, GuestAddr view) {
  const UiViewState* s = look(env, view);
  return s ? s->superview : 0;
}

// Moves the child back to just behind the rearmost of the given views and leaves the order of the
// others alone. With [A, B, C], child C and in_front holding A and B, the result is [C, A, B].
// Nothing happens if none of them is a subview here, or if the child is already behind them all.
void ui_view_move_behind(Environment& env, GuestAddr parent, GuestAddr child, std::span<const GuestAddr> in_front) {
  UiViewState* p = peek(env, parent);
  if (!p) return;
  std::vector<GuestAddr>& list = p->subviews;
  auto at = std::find(list.begin(), list.end(), child);
  if (at == list.end()) return;
  auto first = std::find_if(list.begin(), list.end(), [&](GuestAddr v) {
    return v != child && std::find(in_front.begin(), in_front.end(), v) != in_front.end();
  });
  if (first == list.end() || first > at) return;
  // first lies before at, by the test above, and erasing from a vector leaves iterators before the
  // erased place valid, so first can still be used for the insert.
  list.erase(at);
  list.insert(first, child);
}

CGRect ui_view_screen_rect(Environment& env, GuestAddr view) {
  const UiViewState* s = peek(env, view);
  if (!s) return {};
  const CGRect b = s->bounds;
  // Goes by two opposite corners, like the rectangle conversions; ui_view_rect_on_screen carries
  // all four.
  const CGPoint a = to_window(env, view, b.origin);
  const CGPoint c = to_window(env, view, {b.origin.x + b.size.width, b.origin.y + b.size.height});
  return {{std::min(a.x, c.x), std::min(a.y, c.y)}, {std::fabs(c.x - a.x), std::fabs(c.y - a.y)}};
}

// Answers the window itself and not a yes or no: the nearest one at or above the view, which may
// be the view itself, or 0 when the chain ends or meets a view without a record first.
GuestAddr ui_is_window(Environment& env, GuestAddr view) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestAddr window_class = known_class(env, &ViewClasses::window, "UIWindow");
  uint32_t depth = 0;
  for (GuestAddr v = view; v; ++depth) {
    if (depth > kUiViewMaxDepth) too_deep(env);
    const UiViewState* s = look(env, v);
    if (!s) return 0;
    if (objc_class_inherits(rt, env_cpu(env).memory().read_u32(v), window_class)) return v;
    v = s->superview;
  }
  return 0;
}

CGRect ui_view_rect_on_screen(Environment& env, GuestAddr view, CGRect rect) {
  // All four corners are carried up, because under a rotation any of them can become the leftmost
  // or the topmost; the result is the box around them.
  CGPoint corners[4] = {rect.origin,
                        {rect.origin.x + rect.size.width, rect.origin.y},
                        {rect.origin.x, rect.origin.y + rect.size.height},
                        {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}};
  uint32_t depth = 0;
  // A chain that is too deep ends the walk here with the corners as far as they have come, where
  // to_window would crash the guest.
  for (GuestAddr v = view; v && depth <= kUiViewMaxDepth; ++depth) {
    const UiViewState* step = look(env, v);
    if (!step) break;
    for (CGPoint& p : corners) p = outward_step(*step, p);
    v = step->superview;
  }
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const CGPoint& p : corners) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

namespace {

// The view's bounds on the screen (as ui_view_screen_rect), read quietly.
CGRect screen_rect_of(Environment& env, GuestAddr view) {
  const UiViewState* s = look(env, view);
  if (!s) return {};
  CGPoint a = s->bounds.origin, c = {a.x + s->bounds.size.width, a.y + s->bounds.size.height};
  uint32_t depth = 0;
  for (GuestAddr v = view; v && depth <= kUiViewMaxDepth; ++depth) {
    const UiViewState* step = look(env, v);
    if (!step) break;
    a = outward_step(*step, a);
    c = outward_step(*step, c);
    v = step->superview;
  }
  return {{std::min(a.x, c.x), std::min(a.y, c.y)}, {std::fabs(c.x - a.x), std::fabs(c.y - a.y)}};
}

// Equal edges count as contained. A NaN makes the answer false, so a rectangle that cannot be
// judged never hides a view.
bool contains(const CGRect& outer, const CGRect& inner) {
  return outer.origin.x <= inner.origin.x && outer.origin.y <= inner.origin.y &&
         outer.origin.x + outer.size.width >= inner.origin.x + inner.size.width &&
         outer.origin.y + outer.size.height >= inner.origin.y + inner.size.height;
}

// Whether the view, drawn over `covered` (the screen rectangle of a view drawn before it under
// the same views, each fully opaque and unturned), hides all of it: shown, unturned, fully
// opaque with an opaque plain background, its layer unrounded, unmasked and flat, and its screen
// rectangle around the other's.
bool covers(Environment& env, GuestAddr view, const CGRect& covered) {
  const UiViewState* s = look(env, view);
  if (!s || s->hidden || s->alpha < 1 || s->transform.b != 0 || s->transform.c != 0 || !s->background_color) return false;
  if (ui_color_rgba_or_clear(env, s->background_color).a < 1) return false;
  // A layer without a properties record has none of these set and so does not speak against
  // covering.
  if (const CaLayerProperties* p = s->layer ? objc_record_peek<CaLayerProperties>(env, s->layer) : nullptr;
      p && (p->hidden || p->opacity < 1 || p->corner_radius != 0 || p->mask || p->z_position != 0))
    return false;
  return contains(screen_rect_of(env, view), covered);
}

// ui_view_seen, and for a view whose own animation runs (ui_view_animation_seen) without the
// tests its animation may undo: its own opacity (an animation shows it fading out from an alpha
// already 0) and, for an animation that moves it (`moves`), the views that cover where it stands.
bool seen(Environment& env, GuestAddr view, bool animated, bool moves) {
  // First the way up: any hidden or fully transparent view on it settles the question. Then the
  // views drawn later are tested one at a time, so a view hidden by two neighbours together still
  // counts as seen. Where the code cannot tell, it answers true.
  std::vector<GuestAddr> chain;  // the view, then each view above it
  bool turned = false;            // a view on the chain is rotated or skewed
  for (GuestAddr v = view; v;) {
    if (chain.size() > kUiViewMaxDepth) return true;
    const UiViewState* s = look(env, v);
    if (!s || s->hidden || (s->alpha <= 0 && !(animated && v == view))) return false;
    turned |= s->transform.b != 0 || s->transform.c != 0;
    chain.push_back(v);
    v = s->superview;
  }
  const std::vector<GuestAddr>& windows = uikit_state(env).windows;
  // The last entry of the chain is the root. Unless it is one of the application's windows,
  // nothing of the view reaches the screen.
  auto window = chain.empty() ? windows.end() : std::find(windows.begin(), windows.end(), chain.back());
  if (window == windows.end()) return false;
  // A turned view's screen rectangle is not its outline: it is taken as seen.
  if (turned || moves) return true;
  const CGRect rect = screen_rect_of(env, view);
  // Windows later in the list are drawn over earlier ones, so each of them may cover the view.
  for (auto later = window + 1; later != windows.end(); ++later)
    if (covers(env, *later, rect)) return false;
  // From the window down, the views drawn after each step of the chain; a step under a view that
  // is not fully opaque shows through whatever its later subviews draw.
  for (size_t i = chain.size() - 1; i > 0; --i) {
    // For a chain of label, panel and window, i is 2 first, which tests the window's subviews
    // after the panel, and then 1, which tests the panel's subviews after the label. Each entry
    // had a record in the walk above, so the pointer needs no test.
    const UiViewState* parent = look(env, chain[i]);
    if (parent->alpha < 1) return true;
    auto at = std::find(parent->subviews.begin(), parent->subviews.end(), chain[i - 1]);
    // The parent does not list the view that names it as superview, so the drawing order is
    // unknown.
    if (at == parent->subviews.end()) return true;
    for (++at; at != parent->subviews.end(); ++at)
      if (covers(env, *at, rect)) return false;
  }
  return true;
}

}  // namespace

bool ui_view_seen(Environment& env, GuestAddr view) { return seen(env, view, false, false); }

bool ui_view_animation_seen(Environment& env, GuestAddr view, bool moves) { return seen(env, view, true, moves); }

GuestAddr ui_view_find_by_tag(Environment& env, GuestAddr view, uint32_t tag) { return find_by_tag(env, view, tag, 0); }

CGPoint ui_view_convert_point_from_window(Environment& env, GuestAddr view, float x, float y) {
  // The superview links lead upwards but the point has to travel downwards, so the chain is
  // gathered first and then applied from the root to the view.
  std::vector<GuestAddr> chain;
  for (GuestAddr v = view; v;) {
    if (chain.size() > kUiViewMaxDepth) too_deep(env);
    UiViewState* s = peek(env, v);
    if (!s) break;
    chain.push_back(v);
    v = s->superview;
  }
  CGPoint p{x, y};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const UiViewState& s = *peek(env, *it);
    // For a window that stands at its own size, such as 320 by 480 with centre (160, 240), the
    // centre and the middle of the bounds cancel out. Adding the bounds origin directly skips the
    // float rounding of taking one off and adding the other.
    bool placed_window = s.superview == 0 && s.center.x == s.bounds.size.width / 2 &&
                         s.center.y == s.bounds.size.height / 2 && is_identity(s.transform) &&
                         objc_is_kind_of_class_named(env, *it, "UIWindow");
    if (placed_window)
      p = {p.x + s.bounds.origin.x, p.y + s.bounds.origin.y};
    else
      p = inward_step(s, p);
  }
  return p;
}

void ui_view_controller_set_view(Environment& env, GuestAddr controller, GuestAddr view) {
  // Retained before the previous view is released, so setting the same view again cannot free it
  // in between.
  if (view) objc_retain(env, view);
  ObjcRuntime& rt = objc_runtime(env);
  UiViewControllerCoreState* c = objc_host_object_get_uiviewcontroller(rt, controller);
  // A controller may be given its view before it has a record, so one is made on demand.
  if (!c) c = &objc_host_object_insert_uiviewcontroller(rt, controller, UiViewControllerCoreState{});
  GuestAddr previous = c->view;
  c->view = view;
  if (!view) c->view_did_load_owed = 0;  // the next `view` loads it again and says so itself
  if (previous) {
    // The old link is cleared before the new one is set below; when both are the same view it ends
    // up linked to the controller, as it should.
    if (UiViewState* p = peek(env, previous)) p->view_controller = 0;
    objc_release(env, previous);
  }
  if (view) ui_view_state(env, view).view_controller = controller;
}

void ui_view_layout_pass(Environment& env, GuestAddr view) { layout_pass(env, view, 0); }

std::span<const HostClassDescriptor> uikit_view_classes() { return kViewClasses; }

GuestAddr ui_responder_action_receiver(Environment& env, GuestAddr action, GuestAddr sender, bool any_delegate) {
  // The null test comes first, as the class word is read from the object's address.
  auto implements = [&](GuestAddr obj, GuestAddr sel) {
    return obj && objc_cached_method_lookup(objc_runtime(env), env_cpu(env).memory().read_u32(obj), sel).has_value();
  };
  const GuestAddr next = objc_intern_selector(env, "nextResponder");
  const UiAppState& app = uikit_state(env).app;
  const GuestAddr application = app.application, delegate = app.delegate;
  // The search begins at the first responder or, without one, at the sender, and then climbs by
  // nextResponder messages. The application follows, and its delegate comes last.
  GuestAddr r = uikit_state(env).first_responder ? uikit_state(env).first_responder : sender;
  bool met_application = false;
  // A chain longer than any view tree counts as ended (an app's nextResponder may loop).
  for (uint32_t steps = 0; r && steps < kUiViewMaxDepth; ++steps) {
    if (implements(r, action)) return r;
    met_application |= r == application;
    // An object that is no responder (a sender of any kind) ends the chain.
    r = implements(r, next) ? objc_send_message(env, r, next).first : 0;
  }
  // The application is asked here only if the chain did not pass through it, since it would have
  // been returned there already if it had the method.
  if (!met_application && implements(application, action)) return application;
  // The delegate has to be a responder unless the caller passes any_delegate. It is skipped when
  // it is the application object itself, which has had its turn.
  if (delegate && delegate != application && implements(delegate, action) &&
      (any_delegate || objc_is_kind_of_class_named(env, delegate, "UIResponder")))
    return delegate;
  return 0;
}

}  // namespace vh
