// UISegmentedControl: a row of titled or pictured segments, at most one selected.
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/objc/lifecycle.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/kept_values.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// Keeps a row of segments in one record per control and derives layout, touch handling and drawing
// from it. The initialisers fill the record, the setters change it, and layout turns it into the
// rectangles that both hit and drawRect: use, so a tap lands on the segment seen there. A touch is
// recorded as a press when it begins and becomes a selection and an action when it ends on the
// same segment. The record owns references to its titles, images and tint, which dealloc gives
// back. A nib's UISegment decodes into a record of its own, which the control's initWithCoder:
// copies.
bool valid(const UiSegmentedControlState& s, uint32_t index) { return index < s.segments.size(); }

// Gives back the references a segment owns. Callers pass a copy already taken out of the record,
// because a release can run a dealloc and the record should not name the dying object by then.
void release_segment(Environment& env, const UiSegment& seg) {
  objc_release(env, seg.title);
  objc_release(env, seg.image);
}

// A segment's own width: its title's (13-point bold) or image's, with 11 points either side, at
// least 44.
float natural_width(Environment& env, const UiSegment& seg) {
  // The padding alone, 11 points on either side; a segment with neither title nor image keeps this
  // 22 and is raised to 44 at the end.
  float w = 22.0f;
  if (seg.title) {
    std::string text = ns_string_to_utf8(env, seg.title);
    std::optional<UiTextExtent> e = ui_text_width(env, text, 13.0f, true);
    // When the text can't be measured the width is estimated at 6.5 points per string unit: 10
    // units give 65 + 22 = 87.
    w = (e ? e->width : float(ns_string_units(env, seg.title)->size()) * 6.5f) + 22.0f;
  } else if (std::optional<UiDrawnImage> im = seg.image ? ui_drawn_image(env, seg.image) : std::nullopt) {
    // Pixels divided by scale are points: 60 pixels at scale 2 give 30 + 22 = 52. The floor of
    // 0.01 keeps a scale of 0 from dividing by zero.
    w = im->pixel_width / std::max(im->scale, 0.01f) + 22.0f;
  }
  return std::max(w, 44.0f);
}

// The width a segment asks of the control's size: its own when set, else its title's natural
// width, else 44 (an image, or neither).
float asked_width(Environment& env, const UiSegment& seg) {
  // A stored width of 0 means automatic, so just a positive one counts as set.
  if (seg.width > 0) return seg.width;
  return seg.title ? natural_width(env, seg) : 44.0f;
}

// The flag is read from the kept values, where it is held as the horizontal part of an offset;
// nonzero means on and the vertical part is not looked at.
bool apportions(Environment& env, GuestAddr self) {
  return kept::offset_at(env, self, kept::key(kKeptSegmentApportionsByContent)).horizontal != 0;
}

// The segments' rectangles: fixed widths as stored, the rest sharing what is left (never below 0),
// in equal parts or, when the control apportions by content, in proportion to their own widths.
std::vector<CGRect> layout(Environment& env, GuestAddr self, const UiSegmentedControlState& s, const CGRect& b) {
  // Automatic segments store a width of 0, so they add nothing to this sum and are counted
  // instead. The setter and the nib reader turn negative and NaN widths into 0, which keeps that
  // mark reliable.
  float fixed = 0;
  size_t automatic = 0;
  for (const UiSegment& seg : s.segments) {
    fixed += seg.width;
    if (seg.width == 0.0f) automatic++;
  }
  // With bounds 320 wide, one segment fixed at 100 and two automatic, each automatic one gets (320
  // - 100) / 2 = 110.
  float share = automatic ? (b.size.width - fixed) / float(automatic) : 0.0f;
  // Written as a negated test so that NaN becomes 0 as well as a negative share, which arises when
  // the fixed widths exceed the bounds: 400 in 320 would give -80.
  if (!(share > 0)) share = 0;
  std::vector<float> natural;
  float natural_sum = 0;
  // Texts are measured just when the result is needed. Otherwise natural stays empty and
  // natural_sum stays 0, and that zero is what keeps the loop below from indexing the empty
  // vector.
  if (automatic && share > 0 && apportions(env, self))
    for (const UiSegment& seg : s.segments) {
      // A fixed segment pushes a 0 so that natural keeps the same indices as s.segments.
      natural.push_back(seg.width > 0 ? 0.0f : natural_width(env, seg));
      natural_sum += natural.back();
    }
  std::vector<CGRect> out;
  out.reserve(s.segments.size());
  float x = b.origin.x;
  for (size_t i = 0; i < s.segments.size(); i++) {
    const UiSegment& seg = s.segments[i];
    float w = seg.width > 0 ? seg.width : share;
    // share times automatic is the whole room left over. With 220 points left and natural widths
    // of 44 and 66, the segments get 220 * 44 / 110 = 88 and 132, which again add up to 220.
    if (seg.width <= 0 && natural_sum > 0) w = share * float(automatic) * natural[i] / natural_sum;
    // The rectangles touch: the next one starts where this one ends. Gaps between segments are
    // made by the drawing, not here.
    out.push_back({{x, b.origin.y}, {w, b.size.height}});
    x += w;
  }
  return out;
}

// Finds the segment under the touch, or nothing when it lies outside them. The rectangles are
// computed afresh from the current record and bounds, so there is no cached layout to invalidate
// when a title or width changes.
std::optional<uint32_t> hit(Environment& env, GuestAddr self, GuestAddr touches) {
  CGPoint p = ui_drawn_touch_location(env, self, touches);
  std::vector<CGRect> rects = layout(env, self, ui_ext_segmented_control(env, self), ui_drawn_bounds(env, self));
  for (size_t i = 0; i < rects.size(); i++) {
    const CGRect& r = rects[i];
    // A rectangle of negative size is read from its other corner: an origin of 50 with a size of
    // -20 covers 30 to 50.
    float x0 = r.size.width < 0 ? r.origin.x + r.size.width : r.origin.x;
    float y0 = r.size.height < 0 ? r.origin.y + r.size.height : r.origin.y;
    // The near edge belongs to the rectangle and the far edge does not. A touch exactly on a
    // shared border at 100 goes to the right-hand segment, and a segment of width 0 can't be hit.
    if (x0 <= p.x && p.x < x0 + std::fabs(r.size.width) && y0 <= p.y && p.y < y0 + std::fabs(r.size.height))
      return uint32_t(i);
  }
  return std::nullopt;
}

// Builds the segments in a local vector first, because the frame handed to the superclass depends
// on their total width and the record belongs to the object that the superclass returns.
GuestAddr UISegmented_initWithItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr items) {
  std::vector<UiSegment> segments;
  float total = 0;
  for (GuestAddr item : ns_array_to_vec(env, items)) {
    UiSegment seg;
    // A string is copied, so later changes to a mutable one don't reach the title. An item that is
    // not a string is taken as an image and retained.
    if (objc_is_kind_of_class_named(env, item, "NSString")) seg.title = objc_copy(env, item);
    else seg.image = objc_retain(env, item);
    total += asked_width(env, seg);
    segments.push_back(seg);
  }
  // Segments asking for 60, 44 and 80 give a frame of 184 by 44; an empty array gives 44 by 44.
  CGRect frame{{0, 0}, {std::max(total, 44.0f), 44.0f}};
  GuestAddr obj = ui_class_super_send(env, "UIControl", "initWithFrame:", self, ui_rect_words(frame)).first;
  // Without an object there is no record to own the references gathered above, so they are given
  // back here.
  if (!obj) {
    for (const UiSegment& seg : segments) release_segment(env, seg);
    return 0;
  }
  // The move hands the references over to the record, so nothing is released on this path. The
  // lookup uses obj, since an initialiser may return an object other than self.
  ui_ext_segmented_control(env, obj).segments = std::move(segments);
  ui_drawn_finish_init(env, obj, &ui_drawn_make_record<UiSegmentedControlState>);
  return obj;
}

GuestAddr UISegmented_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  return ui_drawn_init_with_frame(env, "UIControl", self, frame, &ui_drawn_make_record<UiSegmentedControlState>);
}

// A nib's segmented control: the control's keys, its segments ("UISegments", whose UISegment views
// it draws itself, so they leave its subviews), the selection, style, momentary flag and tint.
GuestAddr UISegmented_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // The superclass reads the view and control keys first; what follows relies on the subviews it
  // has restored.
  GuestAddr obj = ui_class_super_send(env, "UIControl", "initWithCoder:", self, {coder}).first;
  if (!obj) return 0;
  GuestAddr list = ui_nib_object(env, coder, "UISegments");
  std::vector<UiSegment> segments;
  for (GuestAddr element : ns_array_to_vec(env, list))
    if (const UiSegmentArchiveState* archived = objc_record_peek<UiSegmentArchiveState>(env, element)) {
      UiSegment seg = archived->segment;
      // The plain struct copy shares its pointers with the archived view, which releases them in
      // its own dealloc. The control therefore needs references of its own.
      objc_retain(env, seg.title);
      objc_retain(env, seg.image);
      segments.push_back(seg);
    }
  // A missing key reads as -1, no selection.
  const auto selected = int32_t(ui_nib_integer(env, coder, "UISelectedSegmentIndex", -1));
  const auto style = int32_t(ui_nib_integer(env, coder, "UISegmentedControlStyle", 0));
  const bool momentary = ui_nib_flag(env, coder, "UIMomentary", false);
  GuestAddr tint = ui_nib_object(env, coder, "UISegmentedControlTintColor");
  if (!tint) tint = ui_nib_object(env, coder, "UITintColor");
  // The decoded colour is retained here because the record will own it and dealloc releases it.
  objc_retain(env, tint);
  // Walks a copy of the list, because removing a view from its superview changes the list itself.
  const std::vector<GuestAddr> subviews = ui_view_state(env, obj).subviews;
  for (GuestAddr sub : subviews)
    if (objc_is_kind_of_class_named(env, sub, "UISegment")) ui_view_remove_from_superview(env, sub);
  // The record is looked up after the decoding and the view removal, so that this reference is not
  // held across calls that can run other code.
  UiSegmentedControlState& s = ui_ext_segmented_control(env, obj);
  const std::vector<UiSegment> old = std::exchange(s.segments, std::move(segments));
  // Checked against the segments just moved in: with three segments, 2 is kept while 3 becomes -1.
  s.selected_segment_index = selected >= 0 && size_t(selected) < s.segments.size() ? selected : -1;
  s.segmented_control_style = style;
  s.momentary = momentary;
  GuestAddr old_tint = std::exchange(s.tint_color, tint);
  // The previous contents are released last, when the record already holds its new values.
  for (const UiSegment& seg : old) release_segment(env, seg);
  objc_release(env, old_tint);
  return obj;
}

// UISegment, a segment in a nib: a view (the archive gives it the view keys) that keeps its title
// or image ("UISegmentInfo"), width ("UISegmentWidth") and whether it is enabled (a disabled
// segment is archived with "UIUserInteractionDisabled").
GuestAddr UISegment_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr obj = ui_view_super_send(env, self, "initWithCoder:", {coder});
  if (!obj) return 0;
  GuestAddr info = ui_nib_object(env, coder, "UISegmentInfo");
  UiSegment seg;
  // A string is copied as the title and another object is retained as the image, the same split
  // that the control's initWithItems: makes.
  if (info && objc_is_kind_of_class_named(env, info, "NSString")) seg.title = objc_copy(env, info);
  else seg.image = objc_retain(env, info);
  const float width = ui_nib_number(env, coder, "UISegmentWidth", 0.0f);
  // Negative and NaN widths become 0, which layout reads as automatic.
  seg.width = width > 0 ? width : 0.0f;
  // The archive stores the opposite sense, so a missing key leaves the segment enabled.
  seg.enabled = !ui_nib_flag(env, coder, "UIUserInteractionDisabled", false);
  UiSegmentArchiveState& r = ui_ext_segment_archive(env, obj);
  // The record takes over the new references before the old ones are released.
  const UiSegment old = std::exchange(r.segment, seg);
  release_segment(env, old);
  return obj;
}
// The record is taken out before its references are released, and the superclass goes last because
// it disposes of the object. A control that copied this segment keeps its title and image through
// its own retains.
void UISegment_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<UiSegmentArchiveState> r = ui_ext_take_segment_archive(env, self)) release_segment(env, r->segment);
  ui_view_super_send(env, self, "dealloc");
}

uint32_t UISegmented_numberOfSegments(Environment& env, GuestAddr self, GuestAddr) {
  return uint32_t(ui_ext_segmented_control(env, self).segments.size());
}

// Takes ownership of the references in seg; both callers copy or retain before the call, so the
// record is looked up only after that has run.
void insert_segment(Environment& env, GuestAddr self, UiSegment seg, uint32_t index) {
  UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  // An index past the end appends: 9 in a control of three segments becomes 3.
  size_t at = std::min<size_t>(index, s.segments.size());
  s.segments.insert(s.segments.begin() + ptrdiff_t(at), seg);
  // Keeps the same segment selected. With selection 1, inserting at 0 or 1 moves it to 2, while
  // inserting at 2 leaves it alone.
  if (s.selected_segment_index != -1 && size_t(s.selected_segment_index) >= at) s.selected_segment_index++;
  ui_mark_for_display(env, self);
}
// The last argument is the animated flag, which is not used: the segment appears with the next
// drawing. New segments start enabled and with automatic width.
void UISegmented_insertTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title, uint32_t index, uint32_t) {
  insert_segment(env, self, {objc_copy(env, title), 0, 0.0f, true}, index);
}
void UISegmented_insertImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr image, uint32_t index, uint32_t) {
  insert_segment(env, self, {0, objc_retain(env, image), 0.0f, true}, index);
}

// An index out of range removes nothing, though the control is still marked for display. The
// animated flag is not used.
void UISegmented_remove(Environment& env, GuestAddr self, GuestAddr, uint32_t index, uint32_t) {
  UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  if (valid(s, index)) {
    UiSegment seg = s.segments[index];
    s.segments.erase(s.segments.begin() + index);
    // Removing the selected segment clears the selection, and removing one before it shifts the
    // index: with selection 2, removing 0 gives 1, removing 2 gives -1.
    if (s.selected_segment_index == int32_t(index))
      s.selected_segment_index = -1;
    else if (s.selected_segment_index > int32_t(index))
      s.selected_segment_index--;
    // Released after the erase and the index change, so code run by the release finds a consistent
    // record.
    release_segment(env, seg);
  }
  ui_mark_for_display(env, self);
}
void UISegmented_removeAll(Environment& env, GuestAddr self, GuestAddr) {
  // Takes the whole list out first. The record is empty and unselected before the releases start,
  // so it no longer names an object that they may free.
  std::vector<UiSegment> old = std::move(ui_ext_segmented_control(env, self).segments);
  ui_ext_segmented_control(env, self).segments.clear();
  ui_ext_segmented_control(env, self).selected_segment_index = -1;
  for (const UiSegment& seg : old) release_segment(env, seg);
  ui_mark_for_display(env, self);
}

// Replaces the segment's content (title or image, the other cleared), releasing the old one.
void set_content(Environment& env, GuestAddr self, uint32_t index, GuestAddr title, GuestAddr image) {
  UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  UiSegment old = s.segments[index];
  s.segments[index].title = title;
  s.segments[index].image = image;
  // Safe to reach with the same object set again, because the caller took its new reference before
  // this one is dropped.
  release_segment(env, old);
  ui_mark_for_display(env, self);
}
void UISegmented_setTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title, uint32_t index) {
  if (!valid(ui_ext_segmented_control(env, self), index)) return;
  GuestAddr copy = objc_copy(env, title);
  // Copying can run the app's own code, which may remove segments, so the index is checked a
  // second time. The unused copy is released, otherwise it would leak.
  if (!valid(ui_ext_segmented_control(env, self), index)) return objc_release(env, copy);
  set_content(env, self, index, copy, 0);
}
void UISegmented_setImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr image, uint32_t index) {
  if (!valid(ui_ext_segmented_control(env, self), index)) return;
  objc_retain(env, image);
  // The same second check as in setTitle, giving back the retain when the index no longer exists.
  if (!valid(ui_ext_segmented_control(env, self), index)) return objc_release(env, image);
  set_content(env, self, index, 0, image);
}
// Hands out the record's own pointer without a retain; an index out of range gives 0.
GuestAddr UISegmented_title(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  const UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  return valid(s, index) ? s.segments[index].title : 0;
}
GuestAddr UISegmented_image(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  const UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  return valid(s, index) ? s.segments[index].image : 0;
}
void UISegmented_setWidth(Environment& env, GuestAddr self, GuestAddr, float width, uint32_t index) {
  const float w = width > 0 ? width : 0.0f;
  // An unchanged width needs no redraw. The comparison uses the limited w, so setting -5 on an
  // automatic segment counts as no change. When no record is found the ordinary path below runs.
  if (const UiSegmentedControlState* now = objc_record_peek<UiSegmentedControlState>(env, self); now && valid(*now, index) && ui_same_value(now->segments[index].width, w))
    return;
  UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  if (!valid(s, index)) return;
  s.segments[index].width = w;
  ui_mark_for_display(env, self);
}
float UISegmented_width(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  const UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  return valid(s, index) ? s.segments[index].width : 0.0f;
}
// The flag is a one-byte BOOL, so just the low byte counts: 0x100 reads as NO. Disabling a segment
// does not clear its selection; it stops new presses in touchesBegan and dims its content in
// drawRect:.
void UISegmented_setEnabled(Environment& env, GuestAddr self, GuestAddr, uint32_t enabled, uint32_t index) {
  if (const UiSegmentedControlState* now = objc_record_peek<UiSegmentedControlState>(env, self);
      now && valid(*now, index) && now->segments[index].enabled == ((enabled & 0xFF) != 0))
    return;
  UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  if (!valid(s, index)) return;
  s.segments[index].enabled = (enabled & 0xFF) != 0;
  ui_mark_for_display(env, self);
}
bool UISegmented_isEnabled(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  const UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  return valid(s, index) && s.segments[index].enabled;
}
int32_t UISegmented_selected(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_segmented_control(env, self).selected_segment_index;
}
void UISegmented_setSelected(Environment& env, GuestAddr self, GuestAddr, int32_t index) {
  if (const UiSegmentedControlState* now = objc_record_peek<UiSegmentedControlState>(env, self);
      now && now->selected_segment_index == (index >= 0 && size_t(index) < now->segments.size() ? index : -1))
    return;
  UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  // A selection set by code sends no action; in this class actions come from touchesEnded.
  s.selected_segment_index = index >= 0 && size_t(index) < s.segments.size() ? index : -1;
  ui_mark_for_display(env, self);
}
bool UISegmented_isMomentary(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_segmented_control(env, self).momentary; }
void UISegmented_setMomentary(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  // No redraw is asked for, because the flag affects touchesEnded and not the picture.
  ui_ext_segmented_control(env, self).momentary = (v & 0xFF) != 0;
}
int32_t UISegmented_style(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_segmented_control(env, self).segmented_control_style;
}
// Its segments side by side, at least 44 wide; 30 points high in the bar style, 44 in the others.
CGSize UISegmented_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize) {
  const UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  float total = 0;
  for (const UiSegment& seg : s.segments) total += asked_width(env, seg);
  return {std::max(total, 44.0f), s.segmented_control_style == 2 ? 30.0f : 44.0f};
}
void UISegmented_setStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  ui_ext_segmented_control(env, self).segmented_control_style = style;
  // The bar style also changes the frame's height to 30, keeping origin and width. Other styles
  // leave the frame alone, so going back from the bar style does not restore an earlier height.
  if (style == 2) {
    CGRect f = ui_view_frame(env, self);
    f.size.height = 30.0f;
    ui_view_set_frame(env, self, f);
  }
  ui_mark_for_display(env, self);
}

void UISegmented_touchesBegan(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  std::optional<uint32_t> i = hit(env, self, touches);
  UiSegmentedControlState& s = ui_ext_segmented_control(env, self);
  // A touch outside the segments or on a disabled one stores an empty press, so the end of that
  // touch does nothing. The selection does not change yet.
  s.pressed_segment = i && s.segments[*i].enabled ? UiPressedSegment{1, int32_t(*i)} : UiPressedSegment{};
  ui_mark_for_display(env, self);
}
// Does nothing on purpose of the touch's outcome: the pressed segment stays marked while the
// finger slides, and touchesEnded decides from the final position.
void UISegmented_touchesMoved(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {}
void UISegmented_touchesEnded(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr event) {
  // The press is copied and cleared before anything else, so the record shows no pressed segment
  // while an action handler runs.
  UiPressedSegment pressed = ui_ext_segmented_control(env, self).pressed_segment;
  ui_ext_segmented_control(env, self).pressed_segment = {};
  std::optional<uint32_t> i = hit(env, self, touches);
  // The finger must lift over the segment it first touched: pressing 1 and lifting over 2 selects
  // nothing.
  if (pressed.present && i && int32_t(*i) == pressed.segment) {
    int32_t p = pressed.segment;
    bool momentary = ui_ext_segmented_control(env, self).momentary;
    if (p != ui_ext_segmented_control(env, self).selected_segment_index) {
      // The index is stored before the action is sent so that the handler reads the new one. With
      // selection 0 and a tap on 2, the handler sees 2; a momentary control then falls back to -1.
      ui_ext_segmented_control(env, self).selected_segment_index = p;
      ui_control_send_actions(env, self, 0x1000, event);
      if (momentary) ui_ext_segmented_control(env, self).selected_segment_index = -1;
    } else if (momentary) {
      ui_control_send_actions(env, self, 0x1000, event);
      ui_ext_segmented_control(env, self).selected_segment_index = -1;
    }
  }
  ui_mark_for_display(env, self);
}
// Drops the press without an action, leaving the selection as it was.
void UISegmented_touchesCancelled(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  ui_ext_segmented_control(env, self).pressed_segment = {};
  ui_mark_for_display(env, self);
}

void UISegmented_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  // Works on a copy of the record, so rectangles and segments keep matching indices through the
  // calls below.
  const UiSegmentedControlState s = ui_ext_segmented_control(env, self);
  const bool bar = s.segmented_control_style == 2;
  CgColorValue tint = ui_drawn_color(env, s.tint_color, bar ? CgColorValue{0.43f, 0.52f, 0.64f, 1} : CgColorValue{0.16f, 0.45f, 0.88f, 1});
  // A face 15 percent brighter than the tint, used for the unselected segments of the bar style.
  CgColorValue light{1.15f * tint.r, 1.15f * tint.g, 1.15f * tint.b, 1};
  // The message takes its arguments as 32-bit words, so the font size is passed as the float's
  // bits, not converted to an integer.
  const uint32_t size_word[] = {std::bit_cast<uint32_t>(13.0f)};
  GuestAddr font = objc_send_class_message(env, "UIFont", "boldSystemFontOfSize:", size_word).first;
  CGRect b = ui_drawn_bounds(env, self);
  // This grey covers the whole bounds and remains visible where the faces leave gaps, which is how
  // the outline and the dividers appear.
  cg_fill_rect_rgba(env, ctx, b, {0.55f, 0.56f, 0.58f, 1});
  std::vector<CGRect> rects = layout(env, self, s, b);
  for (size_t i = 0; i < rects.size(); i++) {
    const UiSegment& seg = s.segments[i];
    const CGRect& r = rects[i];
    // The first face is inset 1 point on the left, the others 0.5, and each ends 0.5 short of its
    // right edge. Two segments of 100 points get faces from 1 to 99.5 and from 100.5 to 199.5,
    // leaving a divider of 1 point.
    float a = i == 0 ? 1.0f : 0.5f, bw = i == 0 ? 1.5f : 1.0f;
    CGRect f{{r.origin.x + a, r.origin.y + 1}, {std::max(r.size.width - bw, 0.0f), std::max(r.size.height - 2, 0.0f)}};
    const bool selected = int32_t(i) == s.selected_segment_index;
    const bool pressed = s.pressed_segment.present && s.pressed_segment.segment == int32_t(i);
    // The order decides: selection wins, then the bar style, and the pressed shade is used for
    // what remains.
    CgColorValue face = selected ? tint : bar ? light : pressed ? CgColorValue{0.85f, 0.86f, 0.88f, 1} : CgColorValue{0.97f, 0.97f, 0.98f, 1};
    cg_fill_rect_rgba(env, ctx, f, face);
    const bool strong = selected || bar;
    // A translucent white band over the upper half gives the gloss, fainter on the tinted faces
    // than on the pale ones.
    cg_fill_rect_rgba(env, ctx, {f.origin, {f.size.width, f.size.height * 0.5f}}, {1, 1, 1, strong ? 0.15f : 0.35f});
    float alpha = seg.enabled ? 1.0f : 0.4f;
    // The segment's content moved by the offset the app set for it.
    const UiOffset moved = kept::offset_at(env, self, kept::key(kKeptSegmentContentOffset, uint32_t(i)));
    // Moved after the face and gloss are painted, so the offset shifts the title or image and not
    // the segment itself.
    f.origin.x += moved.horizontal;
    f.origin.y += moved.vertical;
    if (seg.image) {
      std::optional<UiDrawnImage> im = ui_drawn_image(env, seg.image);
      // Converts pixels to points as natural_width does. The image is centred at its own size and
      // not scaled to the segment.
      float scale = im ? std::max(im->scale, 0.01f) : 1.0f;
      float iw = im ? im->pixel_width / scale : 0, ih = im ? im->pixel_height / scale : 0;
      CGRect at{{f.origin.x + (f.size.width - iw) / 2, f.origin.y + (f.size.height - ih) / 2}, {iw, ih}};
      ui_drawn_draw_image(env, ctx, at, seg.image, alpha);
    } else if (seg.title) {
      cg_set_fill_rgba(env, ctx, strong ? CgColorValue{1, 1, 1, alpha} : CgColorValue{0.30f, 0.32f, 0.36f, alpha});
      ui_text_draw_in_rect(env, ctx, ns_string_to_utf8(env, seg.title), font, f, 1, 1, true);
    }
  }
}

void UISegmented_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Taking the record out of the store ends its life with the object, and its references are
  // released before the superclass disposes of the control.
  if (std::optional<UiSegmentedControlState> s = ui_ext_take_segmented_control(env, self)) {
    for (const UiSegment& seg : s->segments) release_segment(env, seg);
    objc_release(env, s->tint_color);
  }
  ui_class_super_send(env, "UIControl", "dealloc", self);
}

// Binds selectors to the functions above. The entries marked leaf read or write the record and at
// most ask for a redraw; those that copy, retain, release or send messages carry no mark, which
// matters when a handler gains such a call.
constexpr HostMethod kSegmentedMethods[] = {
    {"initWithItems:", host_fn<&UISegmented_initWithItems>},
    {"initWithFrame:", host_fn<&UISegmented_initWithFrame>},
    {"initWithCoder:", host_fn<&UISegmented_initWithCoder>},
    {"sizeThatFits:", host_fn<&UISegmented_sizeThatFits>},
    {"numberOfSegments", host_fn<&UISegmented_numberOfSegments>, HostCallKind::leaf},
    {"insertSegmentWithTitle:atIndex:animated:", host_fn<&UISegmented_insertTitle>},
    {"insertSegmentWithImage:atIndex:animated:", host_fn<&UISegmented_insertImage>},
    {"removeSegmentAtIndex:animated:", host_fn<&UISegmented_remove>},
    {"removeAllSegments", host_fn<&UISegmented_removeAll>},
    {"setTitle:forSegmentAtIndex:", host_fn<&UISegmented_setTitle>},
    {"titleForSegmentAtIndex:", host_fn<&UISegmented_title>, HostCallKind::leaf},
    {"setImage:forSegmentAtIndex:", host_fn<&UISegmented_setImage>},
    {"imageForSegmentAtIndex:", host_fn<&UISegmented_image>, HostCallKind::leaf},
    {"setWidth:forSegmentAtIndex:", host_fn<&UISegmented_setWidth>, HostCallKind::leaf},
    {"widthForSegmentAtIndex:", host_fn<&UISegmented_width>, HostCallKind::leaf},
    {"setEnabled:forSegmentAtIndex:", host_fn<&UISegmented_setEnabled>, HostCallKind::leaf},
    {"isEnabledForSegmentAtIndex:", host_fn<&UISegmented_isEnabled>, HostCallKind::leaf},
    {"selectedSegmentIndex", host_fn<&UISegmented_selected>, HostCallKind::leaf},
    {"setSelectedSegmentIndex:", host_fn<&UISegmented_setSelected>, HostCallKind::leaf},
    {"isMomentary", host_fn<&UISegmented_isMomentary>, HostCallKind::leaf},
    {"setMomentary:", host_fn<&UISegmented_setMomentary>, HostCallKind::leaf},
    {"segmentedControlStyle", host_fn<&UISegmented_style>, HostCallKind::leaf},
    {"setSegmentedControlStyle:", host_fn<&UISegmented_setStyle>},
    {"tintColor", host_fn<&ui_drawn_get_object<UiSegmentedControlState, &UiSegmentedControlState::tint_color>>, HostCallKind::leaf},
    {"setTintColor:", host_fn<&ui_drawn_set_retained<UiSegmentedControlState, &UiSegmentedControlState::tint_color>>},
    {"touchesBegan:withEvent:", host_fn<&UISegmented_touchesBegan>},
    {"touchesMoved:withEvent:", host_fn<&UISegmented_touchesMoved>},
    {"touchesEnded:withEvent:", host_fn<&UISegmented_touchesEnded>},
    {"touchesCancelled:withEvent:", host_fn<&UISegmented_touchesCancelled>},
    {"drawRect:", host_fn<&UISegmented_drawRect>},
    {"dealloc", host_fn<&UISegmented_dealloc>},
};

// Other messages to a UISegment are left to its superclass, UIView.
constexpr HostMethod kSegmentMethods[] = {
    {"initWithCoder:", host_fn<&UISegment_initWithCoder>},
    {"dealloc", host_fn<&UISegment_dealloc>},
};

// The superclass named here has to agree with the one the functions above send to: UIControl for
// the control, the view's methods for a segment.
constexpr HostClassDescriptor kSegmentedClasses[] = {
    {"UISegmentedControl", {}, kSegmentedMethods, "UIControl"},
    {"UISegment", {}, kSegmentMethods, "UIView"},
};

}  // namespace

// The span points at a constant array with static storage, so it stays valid after the call.
std::span<const HostClassDescriptor> uikit_segmented_classes() { return kSegmentedClasses; }

}  // namespace vh
