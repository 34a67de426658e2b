/*
 * Gives guest code its UILabel: the tables near the end bind selectors to the host functions here,
 * and a record per label, kept in a map in the controls state, holds the attributes. Most
 * attribute setters compare the new value with the stored one and mark the view for display on a
 * change. Drawing starts at drawRect:, which messages drawTextInRect:, and that reads the record
 * and paints the shadow, then the text. The five object fields own a reference each; setters
 * release what they replace and dealloc releases what is left. Line break mode and baseline
 * adjustment live in small records of their own, which drawing here does not read.
 */
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/label.h"

#include <cmath>
#include <algorithm>
#include <string>
#include <vector>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/font.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// Stores an owned value into the field, releases the one it replaces and marks for display unless
// the value is the one it replaces.
void store_owned(Environment& env, GuestAddr self, GuestAddr UiLabelState::*field, GuestAddr owned, bool same) {
  UiLabelState& s = ui_label_record(env, self);
  // The field takes its new value before the old one is released, because a release can run a
  // guest dealloc that reads this label. With the order reversed it could find a dead address in
  // the field. The record reference is not used after the release.
  GuestAddr old = s.*field;
  s.*field = owned;
  objc_release(env, old);
  if (!same) ui_mark_for_display(env, self);
}

// Stores a plain value and marks for display when it differs from the stored one.
template <class T>
void store_value(Environment& env, GuestAddr self, T UiLabelState::*field, T value) {
  // For fields that hold no reference: nothing is retained or released here, so an object field
  // must go through store_owned instead.
  UiLabelState& s = ui_label_record(env, self);
  if (ui_same_value(s.*field, value)) return;
  s.*field = value;
  ui_mark_for_display(env, self);
}

// Hands out the stored reference without retaining it, so the record stays the owner. It is
// instantiated once per object field through the member pointer.
template <GuestAddr UiLabelState::*F>
GuestAddr get_object(Environment& env, GuestAddr self, GuestAddr) {
  return ui_label_record(env, self).*F;
}
template <GuestAddr UiLabelState::*F>
void set_retained(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  // Objects are compared by address, so a different colour object with equal components still
  // causes a redraw. When the same object is set again, it is retained first and released as the
  // old value afterwards, which leaves its count unchanged and never lets it drop to zero in
  // between.
  bool same = ui_label_record(env, self).*F == value;
  store_owned(env, self, F, objc_retain(env, value), same);
}
// The same text again (equal characters) marks nothing.
void UILabel_setText(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  GuestAddr old = ui_label_record(env, self).text;
  // The comparison has to come before the store, which may free the old string. Two nulls count as
  // the same text, while null against an empty string does not and marks the label for display.
  bool same = old == text || (old && text && ns_string_to_utf8(env, old) == ns_string_to_utf8(env, text));
  // The copy keeps the label's text fixed if the caller passed a mutable string and edits it
  // later. It is stored even when the characters are equal, and the former copy is released.
  store_owned(env, self, &UiLabelState::text, objc_copy(env, text), same);
}

uint32_t UILabel_textAlignment(Environment& env, GuestAddr self, GuestAddr) {
  return ui_label_record(env, self).text_alignment;
}
void UILabel_setTextAlignment(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  store_value(env, self, &UiLabelState::text_alignment, v);
}
int32_t UILabel_numberOfLines(Environment& env, GuestAddr self, GuestAddr) {
  return ui_label_record(env, self).number_of_lines;
}
void UILabel_setNumberOfLines(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  store_value(env, self, &UiLabelState::number_of_lines, v);
}
void UILabel_setShadowOffset(Environment& env, GuestAddr self, GuestAddr, CGSize offset) {
  store_value(env, self, &UiLabelState::shadow_offset, offset);
}
bool UILabel_isHighlighted(Environment& env, GuestAddr self, GuestAddr) {
  return ui_label_record(env, self).highlighted;
}
void UILabel_setHighlighted(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  // The flag arrives in a full word of which the low byte counts: 0x100 reads as false and 0x101
  // as true. The other flag setters here mask in the same way.
  store_value(env, self, &UiLabelState::highlighted, (v & 0xFF) != 0);
}
// Accepts a word and drops it. It is bound to setMinimumScaleFactor:, so that call neither changes
// the record nor causes a redraw.
void UILabel_nothing(Environment&, GuestAddr, GuestAddr, uint32_t) {}
// The two fitting values change the drawing only when they change.
void UILabel_setAdjustsFontSizeToFitWidth(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  const bool adjusts = (v & 0xFF) != 0;
  // The exchange stores the new value and returns the former one, so a single lookup serves both
  // the write and the comparison.
  if (std::exchange(ui_label_record(env, self).adjusts_font_size_to_fit_width, adjusts) != adjusts)
    ui_mark_for_display(env, self);
}
void UILabel_setMinimumFontSize(Environment& env, GuestAddr self, GuestAddr, float size) {
  // Setting 10 over 12 marks the label, and setting 10 again does not. A NaN never equals itself,
  // so it marks the label each time.
  if (std::exchange(ui_label_record(env, self).minimum_font_size, size) != size) ui_mark_for_display(env, self);
}

bool UILabel_adjustsFontSizeToFitWidth(Environment& env, GuestAddr self, GuestAddr) {
  return ui_label_record(env, self).adjusts_font_size_to_fit_width;
}
float UILabel_minimumFontSize(Environment& env, GuestAddr self, GuestAddr) {
  return ui_label_record(env, self).minimum_font_size;
}
CGSize UILabel_shadowOffset(Environment& env, GuestAddr self, GuestAddr) {
  return ui_label_record(env, self).shadow_offset;
}
bool UILabel_isEnabled(Environment& env, GuestAddr self, GuestAddr) { return ui_label_record(env, self).enabled; }
void UILabel_setEnabled(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  store_value(env, self, &UiLabelState::enabled, (v & 0xFF) != 0);
}

// The rectangle the text takes at the top left of the bounds: one line cut to the width, or the
// lines it wraps into at the width, no more than the limit (0 for none) nor than fit the height
// (at least one), each side rounded up.
CGRect UILabel_textRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds, int32_t limit) {
  // Works on a copy of the record, since a reference must be fetched again after any message and
  // the string and font calls come in between.
  const UiLabelState s = ui_label_record(env, self);
  const std::string text = s.text ? ns_string_to_utf8(env, s.text) : std::string();
  // A label without a font is measured in Helvetica 17. The fallback is autoreleased, so no path
  // below has to release it.
  const GuestAddr font = s.font ? s.font : ui_font_new_autoreleased(env, "Helvetica", 17, false);
  // A CGRect may carry a negative size, so the magnitudes are used for fitting, while the origin
  // is passed back as given.
  const float width = std::fabs(bounds.size.width), height = std::fabs(bounds.size.height);
  // Measures the whole text as a single line. Its width serves the one-line case and its line
  // height serves for each wrapped row as well.
  const UiTextExtent one = ui_text_measure(env, text, font);
  if (text.empty()) return {bounds.origin, {0, 0}};
  // No wrapping is needed for one line. With a width of 100.5, a text 130 wide gives 101 and a
  // text 80.3 wide gives 81. The height of the bounds is not consulted here.
  if (limit == 1) return {bounds.origin, {std::ceil(std::min(one.width, width)), std::ceil(one.line_height)}};
  std::vector<std::string> lines = ui_text_wrap(env, text, font, width);
  // Three caps apply in turn. With 5 wrapped lines, a limit of 3, a height of 50 and a line height
  // of 20, the count goes from 5 to 3 and then to 2, as 2.5 is cut down to 2, and the result is 40
  // high. A negative limit acts like 0.
  size_t keep = lines.size();
  if (limit > 0) keep = std::min(keep, size_t(limit));
  // The test for a positive line height guards the division. The inner maximum keeps one line even
  // if the bounds are lower than a line.
  if (one.line_height > 0) keep = std::min(keep, std::max(size_t(1), size_t(height / one.line_height)));
  float widest = 0;
  // Lines that were cut off do not count towards the width, so a long line past the limit cannot
  // widen the result.
  for (size_t i = 0; i < keep; ++i) widest = std::max(widest, ui_text_measure(env, lines[i], font).width);
  return {bounds.origin, {std::ceil(std::min(widest, width)), std::ceil(one.line_height * float(keep))}};
}

GuestAddr UILabel_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  // The superclass initialiser may fail or return another object, so everything below uses its
  // result and not self.
  GuestAddr label = ui_view_super_send(env, self, "initWithFrame:", ui_rect_words(frame));
  if (!label) return 0;
  // Called for its side effect: the lookup makes the record with its defaults.
  ui_label_record(env, label);
  // The colour is made before the view state reference is taken, so no object is created while
  // that reference is in use. The field takes over the new colour's reference, hence no retain.
  GuestAddr white = ui_color_new(env, objc_class_by_name(env, "UIColor"), {1, 1, 1, 1});
  UiViewState& v = ui_view_state(env, label);
  GuestAddr old = v.background_color;
  v.background_color = white;
  v.content_mode = 3;
  v.user_interaction_enabled = false;
  // Released last, once the view state is fully written and its reference is no longer needed.
  objc_release(env, old);
  return label;
}

void UILabel_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect) {
  // Goes through a message and not a direct call, so a guest subclass that overrides
  // drawTextInRect: does its own drawing.
  objc_send_message(env, self, objc_intern_selector(env, "drawTextInRect:"), ui_rect_words(rect));
}

void UILabel_drawTextInRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect) {
  GuestAddr context = ui_graphics_current_context(env);
  // Without a current context there is nowhere to draw, and without text there is nothing to draw,
  // not even a shadow.
  if (!context || !ui_label_record(env, self).text) return;
  std::string text = ns_string_to_utf8(env, ui_label_record(env, self).text);
  // Copied after the text conversion, so the font, colour and drawing calls below cannot leave it
  // dangling.
  const UiLabelState s = ui_label_record(env, self);
  // One line that asks to fit shrinks its font first; what still does not fit is cut short.
  const UiTextFont font = s.adjusts_font_size_to_fit_width && s.number_of_lines == 1
                              ? ui_text_font_to_fit(env, text, s.font, rect.size.width, s.minimum_font_size)
                              : ui_text_font(env, s.font, 17);
  // Both passes share the text, font, alignment and line limit, so the shadow breaks its lines
  // exactly as the text does. They differ in colour and origin alone.
  auto draw = [&](const CGRect& r) {
    ui_text_draw_in_rect(env, context, text, font, r, int32_t(s.text_alignment), s.number_of_lines, true);
  };
  // The shadow goes first so that the text covers it. An origin of (10, 10) with an offset of (0,
  // -1) puts it at (10, 9) in a rectangle of unchanged size. A disabled label halves its alpha, so
  // 0.8 becomes 0.4.
  if (s.shadow_color) {
    CgColorValue shadow = ui_color_rgba_or_clear(env, s.shadow_color);
    if (!s.enabled) shadow.a *= 0.5f;
    cg_set_fill_rgba(env, context, shadow);
    draw({{rect.origin.x + s.shadow_offset.width, rect.origin.y + s.shadow_offset.height}, rect.size});
  }
  // The highlighted colour needs both the flag and a colour; otherwise the normal text colour
  // applies, and with neither the text is opaque black. The disabled state then halves the alpha
  // of whichever was chosen.
  GuestAddr color = s.highlighted && s.highlighted_text_color ? s.highlighted_text_color : s.text_color;
  CgColorValue rgba = color ? ui_color_rgba_or_clear(env, color) : CgColorValue{0, 0, 0, 1};
  if (!s.enabled) rgba.a *= 0.5f;
  cg_set_fill_rgba(env, context, rgba);
  draw(rect);
}

// One line of the whole text in the label's font, both sides rounded up.
CGSize UILabel_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize) {
  // The proposed size is ignored and number_of_lines is not read, so the answer does not wrap. The
  // record is looked up again for the font because the text conversion comes in between.
  GuestAddr text = ui_label_record(env, self).text;
  std::string utf8 = text ? ns_string_to_utf8(env, text) : std::string();
  UiTextExtent extent = ui_text_measure(env, utf8, ui_label_record(env, self).font);
  return {std::ceil(extent.width), std::ceil(extent.line_height)};
}

void UILabel_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  auto& labels = ui_controls_state(env).labels;
  // Uses find and not ui_label_record, which would make a record for a label that never had one.
  if (auto it = labels.find(self); it != labels.end()) {
    // The values are copied out and the entry erased before any release, because a release can run
    // guest code that touches the map. Erasing also means that a later label at the same address
    // starts from the defaults.
    UiLabelState s = it->second;
    labels.erase(it);
    for (GuestAddr o : {s.text, s.font, s.text_color, s.highlighted_text_color, s.shadow_color}) objc_release(env, o);
  }
  // Comes last, because the superclass dealloc ends the object's life.
  ui_view_super_send(env, self, "dealloc");
}

// ---- categories: the one-word records, never made by a getter ----

void UILabel_setLineBreakMode(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  // The setter makes the record when it is missing. The label is not marked for display, unlike
  // with the attributes above.
  ui_ext_line_break_mode(env, self).line_break_mode = v;
}
int32_t UILabel_lineBreakMode(Environment& env, GuestAddr self, GuestAddr) {
  // Peeks, so asking a label that was never given a mode adds no record and answers 4.
  const UiLabelLineBreakState* r = objc_record_peek<UiLabelLineBreakState>(env, self);
  return r ? r->line_break_mode : 4;
}
void UILabel_setBaselineAdjustment(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  ui_ext_label_baseline_adjustment(env, self).baseline_adjustment = v;
}
int32_t UILabel_baselineAdjustment(Environment& env, GuestAddr self, GuestAddr) {
  // Works like lineBreakMode, with 0 as the answer when there is no record.
  const UiLabelBaselineState* r = objc_record_peek<UiLabelBaselineState>(env, self);
  return r ? r->baseline_adjustment : 0;
}

// The entries marked leaf are plain reads and plain value stores. Those whose functions retain,
// release, copy or send messages are left unmarked, and a new entry should follow the same split.
constexpr HostMethod kLabelMethods[] = {
    {"text", host_fn<&get_object<&UiLabelState::text>>, HostCallKind::leaf},
    {"font", host_fn<&get_object<&UiLabelState::font>>, HostCallKind::leaf},
    {"textColor", host_fn<&get_object<&UiLabelState::text_color>>, HostCallKind::leaf},
    {"setText:", host_fn<&UILabel_setText>},
    {"setFont:", host_fn<&set_retained<&UiLabelState::font>>},
    {"setTextColor:", host_fn<&set_retained<&UiLabelState::text_color>>},
    {"initWithFrame:", host_fn<&UILabel_initWithFrame>},
    {"setTextAlignment:", host_fn<&UILabel_setTextAlignment>, HostCallKind::leaf},
    {"setNumberOfLines:", host_fn<&UILabel_setNumberOfLines>, HostCallKind::leaf},
    {"textAlignment", host_fn<&UILabel_textAlignment>, HostCallKind::leaf},
    {"numberOfLines", host_fn<&UILabel_numberOfLines>, HostCallKind::leaf},
    {"drawRect:", host_fn<&UILabel_drawRect>},
    {"drawTextInRect:", host_fn<&UILabel_drawTextInRect>},
    {"sizeThatFits:", host_fn<&UILabel_sizeThatFits>},
    {"setAdjustsFontSizeToFitWidth:", host_fn<&UILabel_setAdjustsFontSizeToFitWidth>, HostCallKind::leaf},
    {"setMinimumFontSize:", host_fn<&UILabel_setMinimumFontSize>, HostCallKind::leaf},
    {"setShadowColor:", host_fn<&set_retained<&UiLabelState::shadow_color>>},
    {"shadowColor", host_fn<&get_object<&UiLabelState::shadow_color>>, HostCallKind::leaf},
    {"setShadowOffset:", host_fn<&UILabel_setShadowOffset>, HostCallKind::leaf},
    {"setHighlighted:", host_fn<&UILabel_setHighlighted>, HostCallKind::leaf},
    {"isHighlighted", host_fn<&UILabel_isHighlighted>, HostCallKind::leaf},
    {"setHighlightedTextColor:", host_fn<&set_retained<&UiLabelState::highlighted_text_color>>},
    {"highlightedTextColor", host_fn<&get_object<&UiLabelState::highlighted_text_color>>, HostCallKind::leaf},
    {"dealloc", host_fn<&UILabel_dealloc>},
    {"adjustsFontSizeToFitWidth", host_fn<&UILabel_adjustsFontSizeToFitWidth>, HostCallKind::leaf},
    {"minimumFontSize", host_fn<&UILabel_minimumFontSize>, HostCallKind::leaf},
    {"shadowOffset", host_fn<&UILabel_shadowOffset>, HostCallKind::leaf},
    {"isEnabled", host_fn<&UILabel_isEnabled>, HostCallKind::leaf},
    {"setEnabled:", host_fn<&UILabel_setEnabled>, HostCallKind::leaf},
    {"textRectForBounds:limitedToNumberOfLines:", host_fn<&UILabel_textRectForBounds>},
};

constexpr HostMethod kLineBreakMethods[] = {
    {"setLineBreakMode:", host_fn<&UILabel_setLineBreakMode>, HostCallKind::leaf},
    {"lineBreakMode", host_fn<&UILabel_lineBreakMode>, HostCallKind::leaf},
    {"setMinimumScaleFactor:", host_fn<&UILabel_nothing>, HostCallKind::leaf},
    {"setBaselineAdjustment:", host_fn<&UILabel_setBaselineAdjustment>, HostCallKind::leaf},
    {"baselineAdjustment", host_fn<&UILabel_baselineAdjustment>, HostCallKind::leaf},
};

// The superclass named here has to agree with the ui_view_super_send calls in initWithFrame: and
// dealloc.
constexpr HostClassDescriptor kLabelClasses[] = {
    {"UILabel", {}, kLabelMethods, "UIView"},
};
constexpr HostCategoryDescriptor kLabelCategories[] = {
    {"UILabel", {}, kLineBreakMethods},
};

}  // namespace

// The subscript inserts a default record for an unknown address, so even a getter called through
// here leaves an entry that dealloc has to remove.
UiLabelState& ui_label_record(Environment& env, GuestAddr label) { return ui_controls_state(env).labels[label]; }

void ui_label_state(Environment& env, GuestAddr label, GuestAddr text, GuestAddr font, GuestAddr text_color,
                    uint32_t text_alignment, int32_t number_of_lines) {
  UiLabelState& s = ui_label_record(env, label);
  // The replaced values are collected first and released after all five fields are written, so
  // guest code run by a release finds the label complete. The shadow, highlight, enabled and
  // fitting fields keep their values, and nothing is compared, so the label is marked even when
  // nothing changed.
  GuestAddr old[] = {s.text, s.font, s.text_color};
  s.text = text;
  s.font = font;
  s.text_color = text_color;
  s.text_alignment = text_alignment;
  s.number_of_lines = number_of_lines;
  for (GuestAddr o : old) objc_release(env, o);
  ui_mark_for_display(env, label);
}

std::span<const HostClassDescriptor> uikit_label_classes() { return kLabelClasses; }
std::span<const HostCategoryDescriptor> uikit_label_categories() { return kLabelCategories; }

}  // namespace vh
