/*
 * Gives UIButton its behaviour: a title, image, background and title colour for each control
 * state, and the layout and drawing of whichever apply now. Setters put an owned object in a
 * per-state list of the control record; readers look the state up there, mostly falling back to
 * the entry for state 0. Drawing, size fitting and the rectangle queries share the lookup and the
 * measuring, and button_layout places image and title for both drawing and queries. Insets, shadow
 * colours and the tab look live in a second record that may not exist, so readers peek at it and
 * use defaults. The title label is made on demand and brought up to date from the lists by
 * follow_title.
 */
#include "runtime/uikit/button.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <bit>
#include <string>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/draw_image.h"
#include "runtime/cg/image.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/font.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/label.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

using StateList = std::vector<UiControlStateValue> UiControlState::*;

// Looks for the exact state first, then for state 0. An entry holding 0 counts as absent in both
// passes, so clearing a state's value uncovers the state 0 one. With A for state 0 and B for state
// 1, state 1 gives B and state 2 gives A; once B is cleared, state 1 gives A too. The result is
// borrowed, not retained.
template <class E, GuestAddr E::*V>
GuestAddr current_of(const std::vector<E>& list, uint32_t state) {
  for (const E& e : list)
    if (e.state == state && e.*V) return e.*V;
  for (const E& e : list)
    if (e.state == 0 && e.*V) return e.*V;
  return 0;
}

// No fallback here: a state with no entry gives 0 even when state 0 has a value. The getters that
// report what was set for one state need this, while drawing uses current_of.
GuestAddr exact_of(const std::vector<UiControlStateValue>& list, uint32_t state) {
  for (const UiControlStateValue& e : list)
    if (e.state == state) return e.value;
  return 0;
}

// Puts an owned value in the entry of exactly that state (releasing the old value) or appends it.
template <class E, GuestAddr E::*V>
void put_for_state(Environment& env, std::vector<E>& list, uint32_t state, GuestAddr owned) {
  for (E& e : list)
    if (e.state == state) {
      // The new value goes in before the old one is released, because a release can run a dealloc
      // that reads this list. Nothing touches the entry after the release.
      GuestAddr old = e.*V;
      e.*V = owned;
      objc_release(env, old);
      return;
    }
  // A value of 0 is appended like any other; the lookups treat such an entry as unset.
  E entry{};
  entry.state = state;
  entry.*V = owned;
  list.push_back(entry);
}

// Takes over the caller's reference to the value, so callers retain or copy first. That work is
// finished before the record is looked up here, so no copy can run between finding the list and
// changing it.
void store_for_state(Environment& env, GuestAddr self, StateList field, uint32_t state, GuestAddr owned) {
  put_for_state<UiControlStateValue, &UiControlStateValue::value>(env, ui_control_state(env, self).*field, state,
                                                                  owned);
}

// ---- UIButton ----

GuestAddr UIButton_buttonWithType(Environment& env, GuestAddr cls, GuestAddr, uint32_t type) {
  // The alloc goes to the class that received the message, so a subclass gets an instance of
  // itself.
  GuestAddr button = objc_send_message(env, cls, objc_intern_selector(env, "alloc")).first;
  button = objc_send_message(env, button, objc_intern_selector(env, "initWithFrame:"), {0, 0, 0, 0}).first;
  if (!button) return 0;
  // The type is set after initWithFrame: has run, so an initialiser does not see it yet. It goes
  // on the object the initialiser returned, which need not be the one alloc gave.
  ui_control_state(env, button).button_type = type;
  // The caller gets no reference of its own, as is the rule for a method that is not alloc, new or
  // copy.
  return objc_autorelease(env, button);
}

// Declared ahead because the setters below call it.
void follow_title(Environment& env, GuestAddr button);

// Shared setter for the values that are kept by reference; F picks the list. The retain comes
// before the old value's release, so setting the same object again does not free it. Of these
// lists only the title colours show in the title label, so only they need follow_title.
template <StateList F>
void set_retained_for_state(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, uint32_t state) {
  store_for_state(env, self, F, state, objc_retain(env, value));
  if (F == &UiControlState::title_colors) follow_title(env, self);
  ui_mark_for_display(env, self);
}
// The title is copied rather than retained, so later changes to a mutable string do not reach the
// button.
void UIButton_setTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title, uint32_t state) {
  store_for_state(env, self, &UiControlState::titles, state, objc_copy(env, title));
  follow_title(env, self);
  ui_mark_for_display(env, self);
}

// Reports what was set for exactly this state. With a title for state 0 alone, titleForState: with
// the highlighted state gives 0, although the button then shows the state 0 title.
template <StateList F>
GuestAddr value_for_state(Environment& env, GuestAddr self, GuestAddr, uint32_t state) {
  return exact_of(ui_control_state(env, self).*F, state);
}
// The value for the state the control is in now, with the fallback to state 0, so it agrees with
// what drawRect: picks.
template <StateList F>
GuestAddr current_value(Environment& env, GuestAddr self, GuestAddr) {
  uint32_t state = ui_control_current_state(env, self);
  return ui_button_current_value(ui_control_state(env, self).*F, state);
}

// Type 1 is the type drawRect: gives a frame and face: dark blue text on its white face, white
// text on its blue highlighted face. Any other type gets white. The state must equal the
// highlighted value exactly; highlighted combined with another state keeps the blue.
CgColorValue default_title_color(uint32_t type, uint32_t state) {
  if (type == 1 && state != kUiControlStateHighlighted) return {0.196f, 0.31f, 0.522f, 1.0f};
  return {1, 1, 1, 1};
}

// Unlike titleColorForState:, this does not give 0 when no colour was set: it makes a colour
// object from the default for the button's type and state.
GuestAddr UIButton_currentTitleColor(Environment& env, GuestAddr self, GuestAddr) {
  uint32_t state = ui_control_current_state(env, self);
  const UiControlState& s = ui_control_state(env, self);
  if (GuestAddr color = ui_button_current_value(s.title_colors, state)) return color;
  return ui_color_new_autoreleased(env, default_title_color(s.button_type, state));
}

// Exact comparison. A near miss counts as different, which costs follow_title a new colour object
// but does not change what is shown.
bool same_rgba(const CgColorValue& a, const CgColorValue& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The title label's text and text colour follow the current title and title colour (its font
// stays what the app or the nib set); the button still draws its own title.
void follow_title(Environment& env, GuestAddr button) {
  // Until something asks for the title label there is nothing to update, and this does not make
  // one.
  const GuestAddr label = ui_control_state(env, button).title_label;
  if (!label) return;
  const uint32_t state = ui_control_current_state(env, button);
  const UiControlState& s = ui_control_state(env, button);
  const GuestAddr title = ui_button_current_value(s.titles, state);
  GuestAddr color = ui_button_current_value(s.title_colors, state);
  const CgColorValue fallback = default_title_color(s.button_type, state);
  // A copy, so the tests below compare with what the label held on entry, whatever happens while
  // the new values are made.
  const UiLabelState shown = ui_label_record(env, label);
  // From here color is either a reference owned by this function, ready for the label, or 0 for
  // leaving the label's colour alone.
  if (color) {
    color = shown.text_color == color ? 0 : objc_retain(env, color);
  } else if (shown.text_color && same_rgba(ui_color_rgba_or_clear(env, shown.text_color), fallback)) {
    color = 0;  // the default colour it shows already
  } else {
    color = ui_color_new(env, objc_class_by_name(env, "UIColor"), fallback);
  }
  // Here 0 can mean that the text is unchanged or that there is no title. The store below
  // therefore compares the titles again instead of testing text, so that removing the title also
  // empties the label.
  const GuestAddr text = shown.text == title ? 0 : objc_copy(env, title);
  // The record is looked up for writing only after the copy and the colour are made, so the
  // reference is not held across those calls.
  UiLabelState& l = ui_label_record(env, label);
  // The old objects are released after both fields are replaced, so a dealloc that looks at the
  // label finds the new text and colour together. Slots left at 0 mean nothing was replaced.
  GuestAddr replaced[2] = {};
  if (shown.text != title) replaced[0] = std::exchange(l.text, text);
  if (color) replaced[1] = std::exchange(l.text_color, color);
  for (GuestAddr old : replaced) objc_release(env, old);
}

GuestAddr UIButton_titleLabel(Environment& env, GuestAddr self, GuestAddr) {
  // The control state may have changed since the label was last updated, so it is refreshed before
  // being handed out.
  if (ui_control_state(env, self).title_label) {
    follow_title(env, self);
    return ui_control_state(env, self).title_label;
  }
  GuestAddr label = objc_send_message(env, objc_class_by_name(env, "UILabel"), objc_intern_selector(env, "alloc")).first;
  label = objc_send_message(env, label, objc_intern_selector(env, "initWithFrame:"), {0, 0, 0, 0}).first;
  // The record is looked up after alloc and initWithFrame:, because those messages can run other
  // code that changes it.
  UiControlState& s = ui_control_state(env, self);
  if (s.title_label) {  // the label's own code made one meanwhile
    objc_release(env, label);
    return s.title_label;
  }
  // The reference from alloc becomes the button's own; the caller gets the label without one.
  s.title_label = label;
  follow_title(env, self);
  return label;
}

// A BOOL argument is one byte in a 32-bit word, so only the low byte counts: 0x100 reads as false.
// The other flag setters here mask in the same way.
void UIButton_setShowsTouchWhenHighlighted(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_control_state(env, self).shows_touch_when_highlighted = (v & 0xFF) != 0;
}

// Sends drawInRect:blendMode:alpha: (normal blending), so image subclasses draw their own way.
void draw_image(Environment& env, GuestAddr image, const CGRect& rect, float alpha) {
  auto r = ui_rect_words(rect);
  // The argument words carry raw bits, so alpha is bit-cast rather than converted to an integer:
  // 1.0f travels as 0x3F800000. The 0 before it is the normal blend mode.
  objc_send_message(env, image, objc_intern_selector(env, "drawInRect:blendMode:alpha:"),
                    {r[0], r[1], r[2], r[3], 0, std::bit_cast<uint32_t>(alpha)});
}

// The size in points is the pixel size divided by the image's scale: 64 by 32 pixels at scale 2
// give 32 by 16. No image, or one without pixel data behind it, gives zero, which button_layout
// relies on when there is no image.
CGSize image_points(Environment& env, GuestAddr image) {
  ObjcRuntime& rt = objc_runtime(env);
  const UiImageState* ui = image ? objc_host_object_get_uiimage(rt, image) : nullptr;
  const CgImageState* cg = ui ? objc_host_object_get_cgimage(rt, ui->cg_image) : nullptr;
  if (!cg) return {0, 0};
  // The lower bound keeps a zero or negative scale from dividing by zero or giving a negative
  // size.
  float scale = std::max(ui->scale, 0.01f);
  return {float(cg->width) / scale, float(cg->height) / scale};
}

// The colour's components with its alpha times a; all zero when it has no plain colour.
CgColorValue faded(Environment& env, GuestAddr color, float a) {
  CgColorValue v = ui_color_rgba_or_clear(env, color);
  v.a *= a;
  return v;
}

// The image's coverage painted in one colour per row: the tab's mask, grey, or for the selected
// tab a blue that deepens downwards with a brighter top half.
void draw_tab_mask(Environment& env, GuestAddr context, GuestAddr image, const CGRect& rect, bool selected,
                   float alpha) {
  ObjcRuntime& rt = objc_runtime(env);
  const UiImageState* ui = objc_host_object_get_uiimage(rt, image);
  const CgImageState* cg = ui ? objc_host_object_get_cgimage(rt, ui->cg_image) : nullptr;
  // The loop below reads four bytes for every pixel, so a buffer shorter than that is not drawn.
  // The product is taken in size_t, so large dimensions do not wrap at 32 bits.
  if (!cg || !cg->width || !cg->height || cg->pixels.size() < size_t(cg->width) * cg->height * 4) return;
  CgImageState mask;
  mask.width = cg->width;
  mask.height = cg->height;
  mask.has_alpha = true;
  mask.pixels.resize(cg->pixels.size());
  for (uint32_t y = 0; y < cg->height; ++y) {
    // The middle of the row as a fraction of the height, so it stays strictly between 0 and 1:
    // with 30 rows, row 0 gives about 0.017 and row 29 about 0.983.
    const float t = (float(y) + 0.5f) / float(cg->height);
    CgColorValue c{0.6f, 0.6f, 0.6f, 1};
    // Two ramps that do not meet. The top half runs from (0.62, 0.86, 1) to about (0.52, 0.76, 1),
    // then the colour drops to (0.3, 0.62, 0.98) at the middle and ends near (0.15, 0.47, 0.93).
    // That jump makes the bright upper half.
    if (selected)
      c = t < 0.5f ? CgColorValue{0.62f - 0.2f * t, 0.86f - 0.2f * t, 1.0f, 1}
                   : CgColorValue{0.3f - 0.3f * (t - 0.5f), 0.62f - 0.3f * (t - 0.5f), 0.98f - 0.1f * (t - 0.5f), 1};
    for (uint32_t x = 0; x < cg->width; ++x) {
      const size_t at = (size_t(y) * cg->width + x) * 4;
      // Adding 0.5 rounds to the nearest byte, since the cast cuts off the fraction: 0.6 becomes
      // 153.
      mask.pixels[at] = uint8_t(c.r * 255 + 0.5f);
      mask.pixels[at + 1] = uint8_t(c.g * 255 + 0.5f);
      mask.pixels[at + 2] = uint8_t(c.b * 255 + 0.5f);
      // Only the alpha of the source image matters; its colours are dropped. An image without
      // alpha covers its whole rectangle.
      mask.pixels[at + 3] = cg->has_alpha ? cg->pixels[at + 3] : 255;
    }
  }
  GuestAddr drawn = cg_image_new(env, std::move(mask));
  cg_draw_image_with_alpha(env, context, rect, drawn, alpha);
  // The temporary image is owned here and is needed only for the one draw.
  objc_release(env, drawn);
}

// A tab: the image as a mask (shrunk into 30 points when larger) centred above a small title
// along the bottom, centred and truncated to the tab's width.
void draw_tab(Environment& env, GuestAddr context, const CGRect& b, GuestAddr image, CGSize isize,
              const std::string& text, GuestAddr font, const CgColorValue& title_rgba, bool selected, float a) {
  constexpr float kIconBox = 30, kIconTop = 3, kTitleHeight = 12, kTitleBottom = 2;
  if (image) {
    // Both sides shrink by the same factor: 60 by 40 gives min(0.5, 0.75) = 0.5, so 30 by 20. A
    // smaller image is not enlarged.
    if (isize.width > kIconBox || isize.height > kIconBox) {
      const float k = std::min(kIconBox / isize.width, kIconBox / isize.height);
      isize = {isize.width * k, isize.height * k};
    }
    // Centred across the tab and within the 30-point box that starts 3 points down: an image 20
    // high starts at 3 + 5 = 8 points from the top.
    const CGPoint at{b.origin.x + (b.size.width - isize.width) * 0.5f,
                     b.origin.y + kIconTop + (kIconBox - isize.height) * 0.5f};
    draw_tab_mask(env, context, image, {at, isize}, selected, a);
  }
  if (text.empty()) return;
  cg_set_fill_rgba(env, context, title_rgba);
  // Measured up from the bottom edge: in a tab 49 points high the title runs from 35 to 47. It
  // keeps 2 points free at either side, and the width stops at zero in a very narrow tab.
  const CGRect r{{b.origin.x + 2, b.origin.y + b.size.height - kTitleBottom - kTitleHeight},
                 {std::max(b.size.width - 4, 0.0f), kTitleHeight}};
  ui_text_draw_in_rect(env, context, text, font, r, 1, 1, true);
}

// Alignment 1 is the start, 2 the end, and any other value centres. With origin 10, room 100 and
// size 40 the results are 10, 70 and 40. When the size exceeds the room, centring lets it stick
// out equally at both ends.
float place(int32_t alignment, float origin, float room, float size) {
  if (alignment == 1) return origin;
  if (alignment == 2) return origin + room - size;
  return origin + (room - size) * 0.5f;
}

// Where the image and the title of a button go: side by side, image first, placed in the content
// box by the content alignments, each then moved by its own edge insets.
struct ButtonLayout {
  CGRect image{};
  CGRect title{};
  bool title_shown = false;
};

// An inset moves its element by the side it is aligned to, or by half the difference when centred.
float inset_shift(int32_t alignment, float lead, float trail) {
  if (alignment == 1) return lead;
  if (alignment == 2) return -trail;
  // When centred, a lead of 10 and a trail of 4 move the element by 3.
  return (lead - trail) * 0.5f;
}

// The image and title are aligned across as one block but each on its own vertically. In a box 100
// wide, an image 30 and a title 40 wide, centred, start the block at 15 and the title at 45. A
// title 90 wide is cut to the 70 left, and the block fills the box. The size passed in must be
// zero when there is no image, because the title's position adds its width regardless.
ButtonLayout button_layout(const CGRect& content, CGSize isize, bool has_image, const UiTextExtent& tsize,
                           bool has_text, const UiButtonExtrasState& x) {
  const float x0 = content.origin.x, y0 = content.origin.y;
  // Negative sizes count as zero, so the factor below cannot turn negative.
  const float cw = std::max(content.size.width, 0.0f), ch = std::max(content.size.height, 0.0f);
  // An image larger than the content box shrinks to fit it, keeping its aspect; a smaller one
  // keeps its own size.
  if (isize.width > cw || isize.height > ch) {
    // The zero checks avoid a division by zero when one side is too large and the other is empty.
    // An image of 80 by 40 in a box of 40 by 40 gives k = 0.5 and becomes 40 by 20.
    const float k = std::min(isize.width > 0 ? cw / isize.width : 1.0f, isize.height > 0 ? ch / isize.height : 1.0f);
    isize = {isize.width * k, isize.height * k};
  }
  // Beside an image, the image takes its width first; the title gets the width left, truncated to
  // it, and is left out when none is left. A title alone keeps its own width (a back button's is
  // truncated to the content box).
  const float room = has_image ? cw - isize.width : x.truncates_title ? cw : std::max(tsize.width, 1.0f);
  const bool truncated = tsize.width > room;
  ButtonLayout out;
  out.title_shown = has_text && room > 0;
  // A title that is not shown takes no width, so the image is then aligned by itself.
  const float title_width = out.title_shown ? std::min(tsize.width, room) : 0.0f;
  // The insets are not part of the block's width: each one shifts its own element afterwards and
  // does not move the other.
  const float px = place(x.content_horizontal_alignment, x0, cw, isize.width + title_width);
  const int32_t h = x.content_horizontal_alignment, v = x.content_vertical_alignment;
  const UIEdgeInsets& ii = x.image_edge_insets;
  const UIEdgeInsets& ti = x.title_edge_insets;
  if (has_image)
    out.image = {{px + inset_shift(h, ii.left, ii.right), place(v, y0, ch, isize.height) + inset_shift(v, ii.top, ii.bottom)},
                 isize};
  // A title that fits gets one point more than its measured width; the alignment above does not
  // count that point. A truncated one gets exactly the room that was left.
  if (out.title_shown)
    out.title = {{px + isize.width + inset_shift(h, ti.left, ti.right),
                  place(v, y0, ch, tsize.line_height) + inset_shift(v, ti.top, ti.bottom)},
                 {truncated ? room : tsize.width + 1, tsize.line_height}};
  return out;
}

// Returns a copy, with the defaults when the button has no such record. Changes to the copy do not
// reach the button; writers go through ui_ext_button instead.
UiButtonExtrasState button_extras(Environment& env, GuestAddr self) {
  const UiButtonExtrasState* xp = objc_record_peek<UiButtonExtrasState>(env, self);
  return xp ? *xp : UiButtonExtrasState{};
}

// Insets larger than the bounds give an empty rectangle, not a negative one. Bounds 100 wide with
// left 10 and right 20 give x 10 and width 70.
CGRect content_rect(const CGRect& bounds, const UIEdgeInsets& in) {
  return {{bounds.origin.x + in.left, bounds.origin.y + in.top},
          {std::max(bounds.size.width - in.left - in.right, 0.0f), std::max(bounds.size.height - in.top - in.bottom, 0.0f)}};
}

// The font the title is drawn in: the title label's, else the standard bold 15 points.
GuestAddr title_font(Environment& env, GuestAddr self) {
  // Reads the label's record directly, so measuring or drawing a title does not create a label.
  const GuestAddr label = ui_control_state(env, self).title_label;
  GuestAddr font = label ? ui_label_record(env, label).font : 0;
  return font ? font : ui_font_new_autoreleased(env, "Helvetica-Bold", 15, true);
}

// The layout of the button's current image and title within a content rectangle.
ButtonLayout current_layout(Environment& env, GuestAddr self, const CGRect& content) {
  // Picks and measures the current values afresh on every call, like drawRect:, so the rectangle
  // queries follow the button's present state and font.
  const uint32_t state = ui_control_current_state(env, self);
  const UiControlState& s = ui_control_state(env, self);
  const GuestAddr image = ui_button_current_value(s.images, state);
  const GuestAddr title = ui_button_current_value(s.titles, state);
  const std::string text = title ? ns_string_to_utf8(env, title) : std::string();
  UiTextExtent tsize;
  if (!text.empty()) tsize = ui_text_measure(env, text, title_font(env, self));
  return button_layout(content, image_points(env, image), image != 0, tsize, !text.empty(), button_extras(env, self));
}

// The current image beside one line of the current title in its font, with the content edge
// insets around them; never smaller than the current background image.
CGSize UIButton_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize) {
  // The size offered by the caller is ignored, and so are the image and title insets; only the
  // content insets count.
  const uint32_t state = ui_control_current_state(env, self);
  const UiControlState& s = ui_control_state(env, self);
  const GuestAddr title = ui_button_current_value(s.titles, state);
  const std::string text = title ? ns_string_to_utf8(env, title) : std::string();
  const CGSize image = image_points(env, ui_button_current_value(s.images, state));
  const CGSize background = image_points(env, ui_button_current_value(s.background_images, state));
  UiTextExtent tsize;
  if (!text.empty()) tsize = ui_text_measure(env, text, title_font(env, self));
  const UIEdgeInsets in = button_extras(env, self).content_edge_insets;
  const float w = image.width + std::ceil(tsize.width) + in.left + in.right;
  const float h = std::max(image.height, std::ceil(tsize.line_height)) + in.top + in.bottom;
  return {std::max(w, background.width), std::max(h, background.height)};
}

// First gathers everything for the current state, then paints from back to front: background,
// image, title shadow, title. A button with a tab look leaves this path early.
void UIButton_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr context = ui_graphics_current_context(env);
  if (!context) return;
  const UiViewState* view = objc_host_object_get_uiview(objc_runtime(env), self);
  const CGRect bounds = view ? view->bounds : CGRect{};
  follow_title(env, self);  // a state change reaches the label the app holds at the latest here
  const uint32_t state = ui_control_current_state(env, self);
  // Taken by value because the image drawing below sends messages, and code they run could change
  // the record. The whole draw then works from one set of values.
  const UiControlState s = ui_control_state(env, self);
  const GuestAddr background = ui_button_current_value(s.background_images, state);
  const GuestAddr image = ui_button_current_value(s.images, state);
  const GuestAddr title = ui_button_current_value(s.titles, state);
  const GuestAddr title_color = ui_button_current_value(s.title_colors, state);
  // A disabled button's background image, image, shadow and title are drawn at half strength; the
  // frame and face filled below do not use this factor.
  const float a = s.enabled ? 1.0f : 0.5f;
  CGSize isize = image_points(env, image);
  const std::string text = title ? ns_string_to_utf8(env, title) : std::string();
  GuestAddr font = title_font(env, self);
  UiTextExtent tsize;
  if (!text.empty()) tsize = ui_text_measure(env, text, font);
  const UiButtonExtrasState x = button_extras(env, self);
  CGSize shadow_offset =
      s.title_label ? ui_label_record(env, s.title_label).shadow_offset : CGSize{0, 0};
  // A highlighted button may throw its title's shadow the other way.
  if (x.reverses_title_shadow_when_highlighted && state == kUiControlStateHighlighted)
    shadow_offset = {-shadow_offset.width, -shadow_offset.height};
  const GuestAddr shadow = current_of<UiTitleShadowColor, &UiTitleShadowColor::color>(x.title_shadow_colors, state);
  const CgColorValue shadow_rgba = faded(env, shadow, a);
  // The fallback colour takes the dimming as its alpha, while a colour that was set has its own
  // alpha multiplied: 0.8 becomes 0.4 when disabled.
  CgColorValue title_rgba = default_title_color(s.button_type, state);
  title_rgba.a = a;
  if (title_color) title_rgba = faded(env, title_color, a);

  // Any value but 0 replaces the normal drawing altogether, including the background and the
  // insets; 2 is the selected tab.
  if (x.tab_look) {
    draw_tab(env, context, bounds, image, isize, text, font, title_rgba, x.tab_look == 2, a);
    return;
  }

  // Background: the image, or the rounded-rect frame and face (opaque, square corners).
  if (background || s.button_type != 1) {
    if (background) draw_image(env, background, bounds, a);
  } else {
    // The frame is not stroked: the whole rectangle is filled grey and the face, one point smaller
    // on every side, goes on top. Bounds of 100 by 40 leave a face of 98 by 38.
    cg_fill_rect_rgba(env, context, bounds, {0.55f, 0.55f, 0.55f, 1.0f});
    CGRect face{{bounds.origin.x + 1, bounds.origin.y + 1},
                {std::max(bounds.size.width - 2, 0.0f), std::max(bounds.size.height - 2, 0.0f)}};
    CgColorValue face_rgba = state == kUiControlStateHighlighted ? CgColorValue{0.11f, 0.42f, 0.93f, 1.0f}
                                                                 : CgColorValue{1, 1, 1, 1};
    cg_fill_rect_rgba(env, context, face, face_rgba);
  }

  const ButtonLayout l =
      button_layout(content_rect(bounds, x.content_edge_insets), isize, image != 0, tsize, !text.empty(), x);
  // A disabled image is drawn dimmed unless the app turned that off.
  const UiButtonAdjustsImageState* adjusts = objc_record_peek<UiButtonAdjustsImageState>(env, self);
  // Full strength needs all three: the button is disabled, the record exists and its flag is 0.
  // Without the record a disabled image is dimmed, which matches the default
  // adjustsImageWhenDisabled reports.
  const float image_alpha = !s.enabled && adjusts && adjusts->adjusts_image_when_disabled == 0 ? 1.0f : a;
  if (image) draw_image(env, image, l.image, image_alpha);
  if (!l.title_shown) return;
  // The shadow is the same text in the same font and size, moved by the offset. It has to come
  // before the title, which would otherwise be covered by it.
  if (shadow) {
    cg_set_fill_rgba(env, context, shadow_rgba);
    CGRect moved{{l.title.origin.x + shadow_offset.width, l.title.origin.y + shadow_offset.height}, l.title.size};
    ui_text_draw_in_rect(env, context, text, font, moved, 0, 1, true);
  }
  // The fill colour belongs to the context and the shadow may have changed it, so it is set right
  // before the title.
  cg_set_fill_rgba(env, context, title_rgba);
  ui_text_draw_in_rect(env, context, text, font, l.title, 0, 1, true);
}

// ---- the layout rectangles, as the drawing places things ----

CGRect UIButton_backgroundRectForBounds(Environment&, GuestAddr, GuestAddr, CGRect bounds) { return bounds; }
CGRect UIButton_contentRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds) {
  return content_rect(bounds, button_extras(env, self).content_edge_insets);
}
// Lays out within the rectangle the caller passes, which need not be the button's own content
// rectangle. The result is all zero when there is no title or no room beside the image.
CGRect UIButton_titleRectForContentRect(Environment& env, GuestAddr self, GuestAddr, CGRect content) {
  return current_layout(env, self, content).title;
}
// All zero when the current state has no image.
CGRect UIButton_imageRectForContentRect(Environment& env, GuestAddr self, GuestAddr, CGRect content) {
  return current_layout(env, self, content).image;
}

template <UIEdgeInsets UiButtonExtrasState::*F>
UIEdgeInsets get_insets(Environment& env, GuestAddr self, GuestAddr) {
  return button_extras(env, self).*F;
}
// Goes through ui_ext_button, which gives a record that can be written, where the getter only
// peeks.
template <UIEdgeInsets UiButtonExtrasState::*F>
void set_insets(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets insets) {
  ui_ext_button(env, self).*F = insets;
  ui_mark_for_display(env, self);
}

uint32_t UIButton_buttonType(Environment& env, GuestAddr self, GuestAddr) {
  return ui_control_state(env, self).button_type;
}
bool UIButton_showsTouchWhenHighlighted(Environment& env, GuestAddr self, GuestAddr) {
  return ui_control_state(env, self).shows_touch_when_highlighted;
}
bool UIButton_reversesTitleShadowWhenHighlighted(Environment& env, GuestAddr self, GuestAddr) {
  return button_extras(env, self).reverses_title_shadow_when_highlighted;
}
void UIButton_setReversesTitleShadowWhenHighlighted(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_button(env, self).reverses_title_shadow_when_highlighted = (v & 0xFF) != 0;
  ui_mark_for_display(env, self);
}

// Falls back to the state 0 colour, unlike titleForState: and imageForState:, and gives 0 when
// neither is set.
GuestAddr UIButton_titleColorForState(Environment& env, GuestAddr self, GuestAddr, uint32_t state) {
  return ui_button_current_value(ui_control_state(env, self).title_colors, state);
}
// A button without the extras record has no shadow colours, so the answer is 0; no default colour
// stands in.
GuestAddr UIButton_currentTitleShadowColor(Environment& env, GuestAddr self, GuestAddr) {
  const uint32_t state = ui_control_current_state(env, self);
  const UiButtonExtrasState* x = objc_record_peek<UiButtonExtrasState>(env, self);
  return x ? current_of<UiTitleShadowColor, &UiTitleShadowColor::color>(x->title_shadow_colors, state) : 0;
}

// The old font, line break and shadow offset members speak for the title label.
GuestAddr title_label_of(Environment& env, GuestAddr self) { return objc_send_named(env, self, "titleLabel"); }
// Answers from title_font, so asking for the font does not create the label, while setFont: does
// through the titleLabel message.
GuestAddr UIButton_font(Environment& env, GuestAddr self, GuestAddr) { return title_font(env, self); }
void UIButton_setFont(Environment& env, GuestAddr self, GuestAddr, GuestAddr font) {
  objc_send_named(env, title_label_of(env, self), "setFont:", {font});
  ui_mark_for_display(env, self);
}
uint32_t UIButton_lineBreakMode(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_named(env, title_label_of(env, self), "lineBreakMode");
}
void UIButton_setLineBreakMode(Environment& env, GuestAddr self, GuestAddr, uint32_t mode) {
  objc_send_named(env, title_label_of(env, self), "setLineBreakMode:", {mode});
}
// Without a label the offset is zero, the same value drawRect: uses, and no label is made just to
// answer.
CGSize UIButton_titleShadowOffset(Environment& env, GuestAddr self, GuestAddr) {
  const GuestAddr label = ui_control_state(env, self).title_label;
  return label ? ui_label_record(env, label).shadow_offset : CGSize{0, 0};
}
void UIButton_setTitleShadowOffset(Environment& env, GuestAddr self, GuestAddr, CGSize offset) {
  // Goes through the titleLabel message, so a label is made if there was none; the offset has no
  // other place to be kept.
  const GuestAddr label = title_label_of(env, self);
  if (label) ui_label_record(env, label).shadow_offset = offset;
  ui_mark_for_display(env, self);
}

// An image view made on first request, kept by the button and showing its current image; like
// the title label it is not a subview: the button draws its own image.
GuestAddr UIButton_imageView(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr view = button_extras(env, self).image_view;
  if (!view) {
    view = objc_send_named(env, objc_class_by_name(env, "UIImageView"), "alloc");
    view = objc_send_named(env, view, "initWithFrame:", {0, 0, 0, 0});
    // Checked after alloc and initWithFrame:, since code they run may have asked for the image
    // view too. The view already kept wins and the new one is released, so the button holds one.
    if (GuestAddr made = ui_ext_button(env, self).image_view) {
      objc_release(env, view);
      view = made;
    } else {
      // The button keeps the reference that alloc gave.
      ui_ext_button(env, self).image_view = view;
    }
  }
  const uint32_t state = ui_control_current_state(env, self);
  GuestAddr image = ui_button_current_value(ui_control_state(env, self).images, state);
  // The view is brought up to date when asked for, and setImage: is sent only when the image
  // differs, so repeated calls do not set it again.
  if (objc_send_named(env, view, "image") != image) objc_send_named(env, view, "setImage:", {image});
  return view;
}

// With no record the answer is true; only a stored 0 turns it off.
bool UIButton_adjustsImageWhenDisabled(Environment& env, GuestAddr self, GuestAddr) {
  const UiButtonAdjustsImageState* s = objc_record_peek<UiButtonAdjustsImageState>(env, self);
  return !s || s->adjusts_image_when_disabled != 0;
}
void UIButton_setAdjustsImageWhenDisabled(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  ui_ext_button_adjusts_image(env, self).adjusts_image_when_disabled = (flag & 0xff) != 0 ? 1 : 0;
  // drawRect: reads this flag for the image of a disabled button, so a change has to be redrawn.
  ui_mark_for_display(env, self);
}

bool UIButton_adjustsImageWhenHighlighted(Environment& env, GuestAddr self, GuestAddr) {
  const UiButtonAdjustsImageState* s = objc_record_peek<UiButtonAdjustsImageState>(env, self);
  return !s || s->adjusts_image_when_highlighted != 0;
}
void UIButton_setAdjustsImageWhenHighlighted(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  ui_ext_button_adjusts_image(env, self).adjusts_image_when_highlighted = (flag & 0xff) != 0 ? 1 : 0;
}

// ---- the insets and shadow colours category ----

void UIButton_setContentEdgeInsets(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets insets) {
  ui_ext_button(env, self).content_edge_insets = insets;
}
UIEdgeInsets UIButton_contentEdgeInsets(Environment& env, GuestAddr self, GuestAddr) {
  const UiButtonExtrasState* x = objc_record_peek<UiButtonExtrasState>(env, self);
  return x ? x->content_edge_insets : UIEdgeInsets{};
}
void UIButton_setTitleShadowColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr color, uint32_t state) {
  // Retained before put_for_state releases the entry's old colour, so setting the same colour
  // again keeps it alive. The entry then owns this reference.
  GuestAddr kept = objc_retain(env, color);
  put_for_state<UiTitleShadowColor, &UiTitleShadowColor::color>(env, ui_ext_button(env, self).title_shadow_colors,
                                                                state, kept);
}
// Falls back to the state 0 colour, as the drawing does.
GuestAddr UIButton_titleShadowColorForState(Environment& env, GuestAddr self, GuestAddr, uint32_t state) {
  const UiButtonExtrasState* x = objc_record_peek<UiButtonExtrasState>(env, self);
  return x ? current_of<UiTitleShadowColor, &UiTitleShadowColor::color>(x->title_shadow_colors, state) : 0;
}

constexpr HostMethod kButtonClassMethods[] = {
    {"buttonWithType:", host_fn<&UIButton_buttonWithType>},
};

// Selectors that differ only in the field they touch share a template, and the member pointer
// picks the field. The forState: getters bound to value_for_state look up the exact state, while
// those bound to current_value fall back to state 0; swapping them would compile but change what
// the app sees.
constexpr HostMethod kButtonMethods[] = {
    {"setImage:forState:", host_fn<&set_retained_for_state<&UiControlState::images>>},
    {"setBackgroundImage:forState:", host_fn<&set_retained_for_state<&UiControlState::background_images>>},
    {"imageForState:", host_fn<&value_for_state<&UiControlState::images>>, HostCallKind::leaf},
    {"backgroundImageForState:", host_fn<&value_for_state<&UiControlState::background_images>>, HostCallKind::leaf},
    {"titleForState:", host_fn<&value_for_state<&UiControlState::titles>>, HostCallKind::leaf},
    {"currentTitle", host_fn<&current_value<&UiControlState::titles>>, HostCallKind::leaf},
    {"currentImage", host_fn<&current_value<&UiControlState::images>>, HostCallKind::leaf},
    {"currentTitleColor", host_fn<&UIButton_currentTitleColor>},
    {"currentBackgroundImage", host_fn<&current_value<&UiControlState::background_images>>, HostCallKind::leaf},
    {"drawRect:", host_fn<&UIButton_drawRect>},
    {"sizeThatFits:", host_fn<&UIButton_sizeThatFits>},
    {"setTitle:forState:", host_fn<&UIButton_setTitle>},
    {"setTitleColor:forState:", host_fn<&set_retained_for_state<&UiControlState::title_colors>>},
    {"titleLabel", host_fn<&UIButton_titleLabel>},
    {"setShowsTouchWhenHighlighted:", host_fn<&UIButton_setShowsTouchWhenHighlighted>, HostCallKind::leaf},
    {"adjustsImageWhenHighlighted", host_fn<&UIButton_adjustsImageWhenHighlighted>, HostCallKind::leaf},
    {"setAdjustsImageWhenHighlighted:", host_fn<&UIButton_setAdjustsImageWhenHighlighted>, HostCallKind::leaf},
    {"adjustsImageWhenDisabled", host_fn<&UIButton_adjustsImageWhenDisabled>, HostCallKind::leaf},
    {"setAdjustsImageWhenDisabled:", host_fn<&UIButton_setAdjustsImageWhenDisabled>, HostCallKind::leaf},
    {"buttonType", host_fn<&UIButton_buttonType>, HostCallKind::leaf},
    {"showsTouchWhenHighlighted", host_fn<&UIButton_showsTouchWhenHighlighted>, HostCallKind::leaf},
    {"reversesTitleShadowWhenHighlighted", host_fn<&UIButton_reversesTitleShadowWhenHighlighted>, HostCallKind::leaf},
    {"setReversesTitleShadowWhenHighlighted:", host_fn<&UIButton_setReversesTitleShadowWhenHighlighted>,
     HostCallKind::leaf},
    {"titleColorForState:", host_fn<&UIButton_titleColorForState>, HostCallKind::leaf},
    {"currentTitleShadowColor", host_fn<&UIButton_currentTitleShadowColor>, HostCallKind::leaf},
    {"font", host_fn<&UIButton_font>},
    {"setFont:", host_fn<&UIButton_setFont>},
    {"lineBreakMode", host_fn<&UIButton_lineBreakMode>},
    {"setLineBreakMode:", host_fn<&UIButton_setLineBreakMode>},
    {"titleShadowOffset", host_fn<&UIButton_titleShadowOffset>, HostCallKind::leaf},
    {"setTitleShadowOffset:", host_fn<&UIButton_setTitleShadowOffset>},
    {"imageView", host_fn<&UIButton_imageView>},
    {"backgroundRectForBounds:", host_fn<&UIButton_backgroundRectForBounds>, HostCallKind::leaf},
    {"contentRectForBounds:", host_fn<&UIButton_contentRectForBounds>, HostCallKind::leaf},
    {"titleRectForContentRect:", host_fn<&UIButton_titleRectForContentRect>},
    {"imageRectForContentRect:", host_fn<&UIButton_imageRectForContentRect>},
    {"titleEdgeInsets", host_fn<&get_insets<&UiButtonExtrasState::title_edge_insets>>, HostCallKind::leaf},
    {"setTitleEdgeInsets:", host_fn<&set_insets<&UiButtonExtrasState::title_edge_insets>>, HostCallKind::leaf},
    {"imageEdgeInsets", host_fn<&get_insets<&UiButtonExtrasState::image_edge_insets>>, HostCallKind::leaf},
    {"setImageEdgeInsets:", host_fn<&set_insets<&UiButtonExtrasState::image_edge_insets>>, HostCallKind::leaf},
};

constexpr HostMethod kInsetsMethods[] = {
    {"setContentEdgeInsets:", host_fn<&UIButton_setContentEdgeInsets>, HostCallKind::leaf},
    {"contentEdgeInsets", host_fn<&UIButton_contentEdgeInsets>, HostCallKind::leaf},
    {"setTitleShadowColor:forState:", host_fn<&UIButton_setTitleShadowColor>},
    {"titleShadowColorForState:", host_fn<&UIButton_titleShadowColorForState>, HostCallKind::leaf},
};

// UIRoundedRectButton adds no methods of its own. The rounded-rect look depends on button_type and
// not on the class.
constexpr HostClassDescriptor kButtonClasses[] = {
    {"UIButton", kButtonClassMethods, kButtonMethods, "UIControl"},
    {"UIRoundedRectButton", {}, {}, "UIButton"},
};
// Adds the inset and shadow colour methods to UIButton as a category, apart from the class's own
// table.
constexpr HostCategoryDescriptor kButtonCategories[] = {
    {"UIButton", {}, kInsetsMethods},
};

}  // namespace

// Makes the lookup available outside this file. The result is borrowed from the list, so a caller
// that keeps it must retain it.
GuestAddr ui_button_current_value(const std::vector<UiControlStateValue>& list, uint32_t state) {
  return current_of<UiControlStateValue, &UiControlStateValue::value>(list, state);
}

// Fills in a button directly from a list of contents, without sending the setter messages. Values
// that are 0 are skipped, so what the button already has for that state stays. Titles are copied
// and the rest retained, as in the setters, and the caller keeps its own references.
void ui_button_state(Environment& env, GuestAddr button, uint32_t button_type,
                     std::span<const UiButtonContent> contents, GuestAddr font) {
  ui_control_state(env, button).button_type = button_type;
  for (const UiButtonContent& c : contents) {
    if (c.title) store_for_state(env, button, &UiControlState::titles, c.state, objc_copy(env, c.title));
    if (c.image) store_for_state(env, button, &UiControlState::images, c.state, objc_retain(env, c.image));
    if (c.background_image)
      store_for_state(env, button, &UiControlState::background_images, c.state, objc_retain(env, c.background_image));
    if (c.title_color)
      store_for_state(env, button, &UiControlState::title_colors, c.state, objc_retain(env, c.title_color));
  }
  if (font) {
    // The font is kept by the title label, so setting one makes the label. With no font given, no
    // label is made here.
    GuestAddr label = objc_send_message(env, button, objc_intern_selector(env, "titleLabel")).first;
    objc_send_message(env, label, objc_intern_selector(env, "setFont:"), {font});
  }
  // Done once after all the contents are stored, so a label that exists shows the final title and
  // colour.
  follow_title(env, button);
  ui_mark_for_display(env, button);
}

// The spans point at constant arrays that last as long as the program, so callers may keep them.
std::span<const HostClassDescriptor> uikit_button_classes() { return kButtonClasses; }
std::span<const HostCategoryDescriptor> uikit_button_categories() { return kButtonCategories; }

}  // namespace vh
