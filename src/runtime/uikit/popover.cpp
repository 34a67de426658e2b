// UIPopoverController: on an iPad a popover shows its content view controller's view in a box
// beside the rectangle or bar button item it points at, above a clear view that covers the rest of
// the window: a touch there dismisses the popover (when its delegate agrees) unless it lands on one
// of the passthrough views. On an iPhone the controller refuses to exist, as the platform's does.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/geometry_values.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/records.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/records/bars.h"
#include "runtime/ca/view_source.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// Keeps one host record per popover controller and moves it between hidden and shown, with a
// nonzero box as the mark of being shown. Both ways of presenting boil down to an anchor rectangle
// and a window for present(), which builds the cover and the box, while lay_out() asks place() for
// a frame and applies it. Setters that change size, margins or content run lay_out() again.
// Touches reach the cover view, which finds its controller through a map held per environment and
// may end in dismiss(), the path that undoes a presentation. Messages can run guest code, so
// records are copied or looked up again around them.
constexpr uint32_t kArrowUp = 1, kArrowDown = 2, kArrowLeft = 4, kArrowRight = 8, kArrowAny = 15;
// What the arrow direction reads as before the first presentation and after a dismissal. All its
// bits are set, so it must not be tested as a mask of sides.
constexpr uint32_t kArrowUnknown = 0xFFFFFFFFu;
constexpr float kMargin = 10.0f;     // the popover keeps this far from the window's edges by default
constexpr float kStatusBar = 20.0f;  // and below the status bar

// The record holds one reference each to content, passthrough, box and cover; dismiss() gives up
// the last two and dealloc the others. box, cover and window are set together in present() and
// cleared together in dismiss(), so testing box alone is enough.
struct UiPopoverState {
  GuestAddr content = 0;      // retained
  GuestAddr delegate = 0;     // not retained
  GuestAddr passthrough = 0;  // retained copy of the array
  GuestAddr background_class = 0;
  UIEdgeInsets margins{kMargin, kMargin, kMargin, kMargin};
  // While false, the content is asked for its size at each layout. Once a size is set it wins,
  // also over the content of a later controller.
  bool size_set = false;
  CGSize size;
  uint32_t arrow = kArrowUnknown;
  // While shown: the box holding the content's view and the view covering the window (both
  // retained), and where the popover points, to place it again when its size changes.
  GuestAddr box = 0;
  GuestAddr cover = 0;
  // Not retained. lay_out() reads its frame each time to know the space available.
  GuestAddr window = 0;
  CGRect anchor;
  // Holds just the four side bits and is never empty: present() masks with 15 and turns an empty
  // result into 15, so 0x10 becomes 15.
  uint32_t permitted = kArrowAny;
};

// The popover controller each covering view on screen belongs to (not retained).
struct UiPopoverCovers {
  // Keyed by the cover's address, with the controller as the value. An entry lives from present()
  // to dismiss(), which erases it before releasing the cover, so a later object at the same
  // address cannot find the old controller.
  std::map<GuestAddr, GuestAddr> popover_of;
};
// Answers 0 for a cover whose popover is already dismissed; the touch handler then does nothing.
GuestAddr cover_owner(Environment& env, GuestAddr cover) {
  const auto& m = env_state<UiPopoverCovers>(env).popover_of;
  const auto it = m.find(cover);
  return it == m.end() ? 0 : it->second;
}

// Null when the controller has no record yet. The getters use this so that reading a property
// makes no record, and answer the defaults themselves.
UiPopoverState* popover_peek(Environment& env, GuestAddr self) {
  return objc_host_object_get<UiPopoverState>(objc_runtime(env), self);
}
// Makes a record with the defaults on first use. Take the reference afresh after sending a message
// rather than holding it across one.
UiPopoverState& popover_rec(Environment& env, GuestAddr self) {
  if (UiPopoverState* s = popover_peek(env, self)) return *s;
  return objc_host_object_insert(objc_runtime(env), self, UiPopoverState{});
}

// Float arguments travel as their raw 32 bits, so 1.0f is sent as 0x3F800000, not as the integer
// 1.
uint32_t word(float f) { return std::bit_cast<uint32_t>(f); }

// A CGSize or CGRect answer comes back through a buffer.
template <size_t N>
std::array<float, N> send_floats(Environment& env, GuestAddr receiver, std::string_view selector,
                                 std::span<const uint32_t> args) {
  // A receiver of 0 answers zeros, as a message to nil does, without touching the heap.
  std::array<float, N> out{};
  if (!receiver) return out;
  const GuestAddr buffer = env_heap(env).alloc(N * 4);
  const GuestMemory& mem = env_cpu(env).memory();
  // Cleared first, so a method that leaves the buffer unwritten reads as zeros and not as old heap
  // contents.
  mem.fill(buffer, 0, N * 4);
  objc_send_message_stret(env, buffer, receiver, objc_intern_selector(env, selector), args);
  for (size_t i = 0; i < N; ++i) out[i] = mem.read_f32(buffer + 4 * i);
  env_heap(env).free(buffer);
  return out;
}

// Works on a copy of the record because asking the content runs guest code that may change it.
// Without content the height of 1100 is deliberately left to place() to cut: in a window 768 high
// with the default margins it becomes 728.
CGSize content_size(Environment& env, GuestAddr self) {
  const UiPopoverState s = popover_rec(env, self);
  if (s.size_set) return s.size;
  const auto v = send_floats<2>(env, s.content, "contentSizeForViewInPopover", {});
  return s.content ? CGSize{v[0], v[1]} : CGSize{320, 1100};
}

// Goes through the message and not the host's own record, so a guest class that overrides
// setFrame: sees the change. The rectangle is passed as four words: x, y, width, height.
void set_frame(Environment& env, GuestAddr view, CGRect r) {
  const uint32_t words[] = {word(r.origin.x), word(r.origin.y), word(r.size.width), word(r.size.height)};
  objc_send_message(env, view, objc_intern_selector(env, "setFrame:"), words);
}

// The arrow names the way it points, toward the anchor, so a popover below its anchor has the
// arrow up.
struct Placement {
  CGRect frame;
  uint32_t arrow = kArrowUp;
};

// Beside the anchor on the first permitted side (below, above, right, left) where the whole
// popover fits; when none has room, on the first permitted side, shrunk to what that side holds.
Placement place(CGSize want, CGRect a, uint32_t permitted, float width, float height, UIEdgeInsets m) {
  // The usable area. A window of 1024 by 768 with margins of 10 gives top 30, bottom 758, left 10
  // and right 1014.
  const float top = kStatusBar + m.top, bottom = height - m.bottom, left = m.left, right = width - m.right;
  // The inner max keeps the upper bound at 1 or more when the margins eat up the window;
  // std::clamp is undefined when its upper bound is below its lower one.
  const float w = std::clamp(want.width, 1.0f, std::max(right - left, 1.0f));
  const float h = std::clamp(want.height, 1.0f, std::max(bottom - top, 1.0f));
  const float ax0 = a.origin.x, ay0 = a.origin.y, ax1 = ax0 + a.size.width, ay1 = ay0 + a.size.height;
  // Centred on the anchor, then pushed back inside the usable area. An anchor at x 980, 40 wide,
  // with w 320 would start at 840, but right - w is 694, so cx is 694.
  const float cx = std::clamp(ax0 + a.size.width / 2 - w / 2, left, std::max(left, right - w));
  const float cy = std::clamp(ay0 + a.size.height / 2 - h / 2, top, std::max(top, bottom - h));
  // With shrink false it answers nothing when the side is too small. With shrink true it always
  // answers, which the callers below rely on when they dereference the result unchecked.
  auto on_side = [&](uint32_t arrow, bool shrink) -> std::optional<Placement> {
    const float room = arrow == kArrowUp ? bottom - ay1
                       : arrow == kArrowDown ? ay0 - top
                       : arrow == kArrowLeft ? right - ax1
                                             : ax0 - left;
    // Only the size along the arrow's axis competes with the anchor for room; the other one was
    // already limited to the usable area.
    const bool vertical = arrow == kArrowUp || arrow == kArrowDown;
    const float need = vertical ? h : w;
    if (!shrink && room < need) return std::nullopt;
    // Room is negative when the anchor reaches past the margin, so the size is held at 1 or more.
    const float got = std::max(std::min(need, room), 1.0f);
    switch (arrow) {
      case kArrowUp: return Placement{{{cx, ay1}, {w, got}}, arrow};
      // Subtracts the size actually got, not h, so a shrunk popover still touches the anchor's
      // edge.
      case kArrowDown: return Placement{{{cx, ay0 - got}, {w, got}}, arrow};
      case kArrowLeft: return Placement{{{ax1, cy}, {got, h}}, arrow};
      default: return Placement{{{ax0 - got, cy}, {got, h}}, arrow};
    }
  };
  // The order is the preference among sides. For an anchor at y 500, 44 high, in the 768 window,
  // there are 214 points below and 470 above; a popover 400 high fails below and goes above, at y
  // 100.
  const uint32_t order[] = {kArrowUp, kArrowDown, kArrowLeft, kArrowRight};
  for (uint32_t arrow : order)
    if (permitted & arrow)
      if (auto p = on_side(arrow, false)) return *p;
  // No side fits whole, so preference alone decides. In the same example a height of 600 with
  // every side permitted except left and right ends up below, 214 high.
  for (uint32_t arrow : order)
    if (permitted & arrow) return *on_side(arrow, true);
  // Reached only when permitted holds none of the four bits.
  return *on_side(kArrowUp, true);
}

// Does nothing while hidden, so the setters can call it without checking. The record is copied
// because the size and view queries below send messages.
void lay_out(Environment& env, GuestAddr self) {
  const UiPopoverState s = popover_rec(env, self);
  if (!s.box) return;
  const CGRect bounds = ui_view_frame(env, s.window);
  const Placement p =
      place(content_size(env, self), s.anchor, s.permitted, bounds.size.width, bounds.size.height, s.margins);
  set_frame(env, s.box, p.frame);
  // The view lives inside the box, so its frame starts at 0,0 and takes over just the size.
  if (GuestAddr view = s.content ? objc_send_named(env, s.content, "view") : 0)
    set_frame(env, view, {{0, 0}, p.frame.size});
  // Written through a fresh lookup: s is a copy, and the messages above may have changed the
  // record.
  popover_rec(env, self).arrow = p.arrow;
}

// The content controller hears of its appearance only through these direct messages. Any nonzero
// flag is sent as 1.
void send_appearance(Environment& env, GuestAddr content, std::string_view selector, uint32_t animated) {
  if (content) objc_send_named(env, content, selector, {animated ? 1u : 0u});
}

void present(Environment& env, GuestAddr self, CGRect anchor, GuestAddr window, uint32_t permitted, uint32_t animated) {
  if (!window)
    objc_raise_exception(env, "NSInternalInconsistencyException",
                         "Popovers cannot be presented from a view which does not have a window.");
  // Keeps the controller alive while the content's callbacks run, since they may release it. It
  // comes after the window check, so raising leaves no extra reference behind.
  objc_retain(env, self);
  if (popover_rec(env, self).box) {
    // Shown already: it moves to point at the new place.
    UiPopoverState& s = popover_rec(env, self);
    // Only the target changes: no new views are made and the content gets no second round of
    // appearance messages.
    s.anchor = anchor;
    s.permitted = permitted & kArrowAny ? permitted & kArrowAny : kArrowAny;
    lay_out(env, self);
    objc_release(env, self);
    return;
  }
  // Only the size is used: the cover starts at 0,0 of the window and fills it.
  const CGRect bounds = ui_view_frame(env, window);
  const uint32_t full[] = {0, 0, word(bounds.size.width), word(bounds.size.height)};
  GuestAddr cover = objc_send_class_message(env, "_UIPopoverCoverView", "alloc", {}).first;
  cover = objc_send_message(env, cover, objc_intern_selector(env, "initWithFrame:"), full).first;
  // Registered before the cover enters the window, so its first touch already finds the
  // controller. The reference from alloc passes to the record and is held until dismiss().
  env_state<UiPopoverCovers>(env).popover_of[cover] = self;
  // The full window size is provisional; lay_out() sets the real frame before the box is added to
  // the window.
  GuestAddr box = objc_send_class_message(env, "UIView", "alloc", {}).first;
  box = objc_send_message(env, box, objc_intern_selector(env, "initWithFrame:"), full).first;
  // Content that draws outside its own bounds would otherwise spill over the window around the
  // popover.
  objc_send_named(env, box, "setClipsToBounds:", {1});
  {
    // The scope ends the reference before further messages are sent. The box must be stored here,
    // as lay_out() returns early without one.
    UiPopoverState& s = popover_rec(env, self);
    s.box = box;
    s.cover = cover;
    s.window = window;
    s.anchor = anchor;
    s.permitted = permitted & kArrowAny ? permitted & kArrowAny : kArrowAny;
  }
  const GuestAddr content = popover_rec(env, self).content;
  // Asking for the view makes the controller load it, ahead of the size query and of
  // viewWillAppear:.
  const GuestAddr view = content ? objc_send_named(env, content, "view") : 0;
  lay_out(env, self);
  // Sent before the view is in the window; viewDidAppear: follows once it is.
  send_appearance(env, content, "viewWillAppear:", animated);
  if (view) objc_send_named(env, box, "addSubview:", {view});
  // The cover goes in before the box. Later subviews lie in front, so touches in the box reach the
  // content and the rest fall on the cover.
  objc_send_named(env, window, "addSubview:", {cover});
  objc_send_named(env, window, "addSubview:", {box});
  send_appearance(env, content, "viewDidAppear:", animated);
  objc_release(env, self);
}

// Takes the popover off the screen; the delegate hears nothing of it.
void dismiss(Environment& env, GuestAddr self, uint32_t animated) {
  // A hidden popover, or one without a record, is left alone, so dealloc can call this
  // unconditionally.
  UiPopoverState* s = popover_peek(env, self);
  if (!s || !s->box) return;
  // The fields are cleared before any message goes out. If the content dismisses the popover again
  // from viewWillDisappear:, that call finds no box and returns, and the two references, now held
  // by the locals, are released once.
  const GuestAddr box = std::exchange(s->box, 0), cover = std::exchange(s->cover, 0), content = s->content;
  s->window = 0;
  s->arrow = kArrowUnknown;
  send_appearance(env, content, "viewWillDisappear:", animated);
  // The guest may have moved the content's view elsewhere in the meantime; it is removed only if
  // it is still in this box.
  if (GuestAddr view = content ? objc_send_named(env, content, "view") : 0)
    if (ui_view_superview(env, view) == box) objc_send_named(env, view, "removeFromSuperview");
  objc_send_named(env, box, "removeFromSuperview");
  objc_send_named(env, cover, "removeFromSuperview");
  env_state<UiPopoverCovers>(env).popover_of.erase(cover);
  objc_release(env, box);
  objc_release(env, cover);
  send_appearance(env, content, "viewDidDisappear:", animated);
}

GuestAddr Popover_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr content) {
  if (!env.ipad)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[UIPopoverController initWithContentViewController:] called when not running under "
                         "UIUserInterfaceIdiomPad.");
  // Retained before the old content is released, so passing the same object again cannot free it.
  objc_retain(env, content);
  objc_release(env, std::exchange(popover_rec(env, self).content, content));
  return self;
}
GuestAddr Popover_contentViewController(Environment& env, GuestAddr self, GuestAddr) {
  const UiPopoverState* s = popover_peek(env, self);
  return s ? s->content : 0;
}
void Popover_setContentViewController_animated(Environment& env, GuestAddr self, GuestAddr, GuestAddr content,
                                               uint32_t animated) {
  // The copy keeps the old content and the box at hand after the record changes.
  const UiPopoverState before = popover_rec(env, self);
  if (before.content == content) return;
  objc_retain(env, content);
  // Stored before lay_out(), which must measure and size the new content. The old one is released
  // last, because its view is still needed for the removal.
  popover_rec(env, self).content = content;
  if (before.box) {
    // Shown: the new content's view takes the old one's place in the box.
    if (GuestAddr old = before.content ? objc_send_named(env, before.content, "view") : 0)
      if (ui_view_superview(env, old) == before.box) objc_send_named(env, old, "removeFromSuperview");
    if (GuestAddr view = content ? objc_send_named(env, content, "view") : 0)
      objc_send_named(env, before.box, "addSubview:", {view});
    lay_out(env, self);
  }
  (void)animated;
  objc_release(env, before.content);
}
void Popover_setContentViewController(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr content) {
  Popover_setContentViewController_animated(env, self, cmd, content, 0);
}
GuestAddr Popover_delegate(Environment& env, GuestAddr self, GuestAddr) {
  const UiPopoverState* s = popover_peek(env, self);
  return s ? s->delegate : 0;
}
void Popover_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  popover_rec(env, self).delegate = delegate;
}
GuestAddr Popover_passthroughViews(Environment& env, GuestAddr self, GuestAddr) {
  const UiPopoverState* s = popover_peek(env, self);
  return s ? s->passthrough : 0;
}
void Popover_setPassthroughViews(Environment& env, GuestAddr self, GuestAddr, GuestAddr views) {
  // A copy, so later changes to a mutable array by the guest do not alter which views let touches
  // through. It comes with a reference that the record keeps; 0 clears the list.
  const GuestAddr copy = views ? objc_send_named(env, views, "copy") : 0;
  objc_release(env, std::exchange(popover_rec(env, self).passthrough, copy));
}
GuestAddr Popover_backgroundViewClass(Environment& env, GuestAddr self, GuestAddr) {
  const UiPopoverState* s = popover_peek(env, self);
  return s ? s->background_class : 0;
}
void Popover_setBackgroundViewClass(Environment& env, GuestAddr self, GuestAddr, GuestAddr cls) {
  popover_rec(env, self).background_class = cls;
}
uint32_t Popover_arrowDirection(Environment& env, GuestAddr self, GuestAddr) {
  const UiPopoverState* s = popover_peek(env, self);
  return s ? s->arrow : kArrowUnknown;
}
UIEdgeInsets Popover_layoutMargins(Environment& env, GuestAddr self, GuestAddr) {
  const UiPopoverState* s = popover_peek(env, self);
  return s ? s->margins : UIEdgeInsets{kMargin, kMargin, kMargin, kMargin};
}
// Margins that are not numbers or negative count as none.
void Popover_setLayoutMargins(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets m) {
  // A NaN fails the comparison too and so becomes 0.
  auto sane = [](float v) { return v > 0 ? v : 0.0f; };
  popover_rec(env, self).margins = {sane(m.top), sane(m.left), sane(m.bottom), sane(m.right)};
  lay_out(env, self);
}
bool Popover_isVisible(Environment& env, GuestAddr self, GuestAddr) {
  const UiPopoverState* s = popover_peek(env, self);
  return s && s->box;
}
CGSize Popover_contentSize(Environment& env, GuestAddr self, GuestAddr) { return content_size(env, self); }
void Popover_setContentSize_animated(Environment& env, GuestAddr self, GuestAddr, CGSize size, uint32_t) {
  UiPopoverState& s = popover_rec(env, self);
  s.size_set = true;
  // Kept as asked, without limits, and read back the same way; place() cuts it to the window at
  // layout.
  s.size = size;
  lay_out(env, self);
}
void Popover_setContentSize(Environment& env, GuestAddr self, GuestAddr cmd, CGSize size) {
  Popover_setContentSize_animated(env, self, cmd, size, 0);
}
void Popover_presentFromRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect, GuestAddr view,
                             uint32_t permitted, uint32_t animated) {
  // A view outside any window gives 0 here, and present() then raises.
  const GuestAddr window = view ? objc_send_named(env, view, "window") : 0;
  CGRect anchor = rect;
  if (window) {
    // The last word is a nil target view, which asks for the rectangle in window coordinates.
    const uint32_t args[] = {word(rect.origin.x), word(rect.origin.y), word(rect.size.width), word(rect.size.height), 0};
    const auto r = send_floats<4>(env, view, "convertRect:toView:", args);
    anchor = {{r[0], r[1]}, {r[2], r[3]}};
  }
  present(env, self, anchor, window, permitted, animated);
}
// Points at the item's own view when it has one on screen, else at the bar that holds it.
void Popover_presentFromBarButtonItem(Environment& env, GuestAddr self, GuestAddr, GuestAddr item, uint32_t permitted,
                                      uint32_t animated) {
  const UiBarItemState* b = item ? objc_record_peek<UiBarItemState>(env, item) : nullptr;
  GuestAddr anchor_view = 0;
  // Both addresses are copied into the list before the loop starts, so the item's record is not
  // read after a message has been sent.
  for (GuestAddr candidate : {b ? b->custom_view : 0u, b ? b->owner : 0u})
    if (candidate && objc_send_named(env, candidate, "window")) {
      anchor_view = candidate;
      break;
    }
  // With neither view on screen the popover goes to the key window, anchored to an empty rectangle
  // at its top left corner.
  const GuestAddr app = objc_send_class_message(env, "UIApplication", "sharedApplication", {}).first;
  const GuestAddr window = anchor_view ? objc_send_named(env, anchor_view, "window")
                           : app       ? objc_send_named(env, app, "keyWindow")
                                       : 0;
  const CGRect anchor = anchor_view ? ui_view_screen_rect(env, anchor_view) : CGRect{{0, 0}, {0, 0}};
  present(env, self, anchor, window, permitted, animated);
}
void Popover_dismiss(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) { dismiss(env, self, animated); }
void Popover_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Comes first because dismiss() still needs the content in the record to send its messages and
  // detach its view.
  dismiss(env, self, 0);
  if (UiPopoverState* s = popover_peek(env, self)) {
    const GuestAddr content = s->content, passthrough = s->passthrough;
    // Cleared before the releases, so guest code they set off finds no dying objects in the
    // record.
    s->content = s->passthrough = 0;
    objc_release(env, content);
    objc_release(env, passthrough);
  }
  objc_free_object(env, self);
}

// ---- the view that covers the window while a popover shows ----

// Touches on a passthrough view go through to it; every other touch is the cover's.
GuestAddr Cover_hitTest(Environment& env, GuestAddr self, GuestAddr, CGPoint point, GuestAddr) {
  // Answering 0 makes the search go on to the views behind the cover. Without a controller or a
  // passthrough list the loop is empty and the cover takes the touch.
  const GuestAddr popover = cover_owner(env, self);
  const UiPopoverState* s = popover ? popover_peek(env, popover) : nullptr;
  const GuestAddr passthrough = s ? s->passthrough : 0;
  for (GuestAddr view : passthrough ? ns_array_to_vec(env, passthrough) : std::vector<GuestAddr>{}) {
    // The guest's array can hold anything; entries without a host view record have no rectangle to
    // test.
    if (!objc_host_object_get_uiview(objc_runtime(env), view)) continue;
    const CGRect r = ui_view_screen_rect(env, view);
    // The right and bottom edges are outside: a view at x 10, 20 wide, takes 10 up to but not
    // including 30.
    if (point.x >= r.origin.x && point.y >= r.origin.y && point.x < r.origin.x + r.size.width &&
        point.y < r.origin.y + r.size.height)
      return 0;
  }
  return self;
}
// A touch outside the popover dismisses it when the delegate does not refuse, and then tells it.
void Cover_touchesBegan(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  const GuestAddr popover = cover_owner(env, self);
  if (!popover) return;
  // The delegate may drop its last reference to the popover while answering, yet the popover is
  // used until the end.
  objc_retain(env, popover);
  const GuestAddr delegate = popover_rec(env, popover).delegate;
  // Stays true when there is no delegate or it lacks the method. The answer is a BOOL, so only its
  // low byte counts.
  bool dismissing = true;
  if (delegate && objc_responds_to_selector_named(env, delegate, "popoverControllerShouldDismissPopover:"))
    dismissing = (objc_send_named(env, delegate, "popoverControllerShouldDismissPopover:", {popover}) & 0xFF) != 0;
  if (dismissing) {
    dismiss(env, popover, 0);
    // Read again because the messages sent since may have replaced or cleared the delegate.
    const GuestAddr told = popover_rec(env, popover).delegate;
    if (told && objc_responds_to_selector_named(env, told, "popoverControllerDidDismissPopover:"))
      objc_send_named(env, told, "popoverControllerDidDismissPopover:", {popover});
  }
  objc_release(env, popover);
}
// Overridden to swallow the rest of the touch, which UIView would otherwise pass up the responder
// chain.
void Cover_touchesIgnored(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {}

// Entries marked leaf just read or write the record. Those that can send messages, retain, release
// or lay out are unmarked, among them the popoverContentSize getter, which may ask the content.
constexpr HostMethod kPopoverMethods[] = {
    {"initWithContentViewController:", host_fn<&Popover_init>},
    {"contentViewController", host_fn<&Popover_contentViewController>, HostCallKind::leaf},
    {"setContentViewController:", host_fn<&Popover_setContentViewController>},
    {"setContentViewController:animated:", host_fn<&Popover_setContentViewController_animated>},
    {"delegate", host_fn<&Popover_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&Popover_setDelegate>, HostCallKind::leaf},
    {"passthroughViews", host_fn<&Popover_passthroughViews>, HostCallKind::leaf},
    {"setPassthroughViews:", host_fn<&Popover_setPassthroughViews>},
    {"popoverBackgroundViewClass", host_fn<&Popover_backgroundViewClass>, HostCallKind::leaf},
    {"setPopoverBackgroundViewClass:", host_fn<&Popover_setBackgroundViewClass>, HostCallKind::leaf},
    {"popoverArrowDirection", host_fn<&Popover_arrowDirection>, HostCallKind::leaf},
    {"isPopoverVisible", host_fn<&Popover_isVisible>, HostCallKind::leaf},
    {"popoverLayoutMargins", host_fn<&Popover_layoutMargins>, HostCallKind::leaf},
    {"setPopoverLayoutMargins:", host_fn<&Popover_setLayoutMargins>},
    {"popoverContentSize", host_fn<&Popover_contentSize>},
    {"setPopoverContentSize:", host_fn<&Popover_setContentSize>},
    {"setPopoverContentSize:animated:", host_fn<&Popover_setContentSize_animated>},
    {"presentPopoverFromRect:inView:permittedArrowDirections:animated:", host_fn<&Popover_presentFromRect>},
    {"presentPopoverFromBarButtonItem:permittedArrowDirections:animated:",
     host_fn<&Popover_presentFromBarButtonItem>},
    {"dismissPopoverAnimated:", host_fn<&Popover_dismiss>},
    {"dealloc", host_fn<&Popover_dealloc>},
};
// The cover keeps no state of its own, so it needs neither an initializer nor a dealloc here.
constexpr HostMethod kCoverMethods[] = {
    {"hitTest:withEvent:", host_fn<&Cover_hitTest>},
    {"touchesBegan:withEvent:", host_fn<&Cover_touchesBegan>},
    {"touchesMoved:withEvent:", host_fn<&Cover_touchesIgnored>, HostCallKind::leaf},
    {"touchesEnded:withEvent:", host_fn<&Cover_touchesIgnored>, HostCallKind::leaf},
    {"touchesCancelled:withEvent:", host_fn<&Cover_touchesIgnored>, HostCallKind::leaf},
};
// The cover is registered like any class because present() creates it by name.
constexpr HostClassDescriptor kPopoverClasses[] = {
    {"UIPopoverController", {}, kPopoverMethods, "NSObject"},
    {"_UIPopoverCoverView", {}, kCoverMethods, "UIView"},
};

}  // namespace

// The table has static storage, so the span stays valid.
std::span<const HostClassDescriptor> uikit_popover_classes() { return kPopoverClasses; }

}  // namespace vh
