// The text inputs' drawing: a field's border or background image, its one line of text (the end of
// a long text kept in view) or placeholder and its blinking caret; a text view's wrapped text with
// a bar at the caret.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/foundation/string_text.h"
#include "runtime/cg/paint.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "common/text.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/input_state.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/textinput.h"
#include "runtime/uikit/textinput_methods.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

constexpr CgColorValue kWhite{1, 1, 1, 1};
constexpr CgColorValue kLineBorder{0, 0, 0, 1};
constexpr CgColorValue kBezelBorder{0.45f, 0.45f, 0.45f, 1};
constexpr CgColorValue kRoundedBorder{0.6f, 0.6f, 0.62f, 1};
constexpr CgColorValue kPlaceholder{0.7f, 0.7f, 0.7f, 1};
constexpr CgColorValue kCaret{0.26f, 0.42f, 0.95f, 1};

CGRect bounds_of(Environment& env, GuestAddr view) {
  const UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), view);
  return v ? v->bounds : CGRect{};
}

// The text colour: black for none, clear for an object that is no UIColor.
CgColorValue text_color(Environment& env, GuestAddr color) {
  if (!color) return {0, 0, 0, 1};
  const CgColorValue* c = objc_host_object_get_uicolor(objc_runtime(env), color);
  return c ? *c : CgColorValue{0, 0, 0, 0};
}

// The caret's blink changes the input's picture only inside `rect` (the input's coordinates).
void note_caret_drawn(Environment& env, GuestAddr input, CGRect rect) {
  UiInputState& st = ui_input_state(env);
  st.caret_drawn_input = input;
  st.caret_drawn_rect = rect;
}

bool caret_shows(Environment& env, GuestAddr input) {
  return ui_ext_text_input(env, input).editing && ui_text_caret_phase_on(env_monotonic_seconds(env));
}

void draw_border(Environment& env, GuestAddr ctx, const CGRect& b, int32_t style) {
  float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  auto fill = [&](float rx, float ry, float rw, float rh, const CgColorValue& c) {
    cg_fill_rect_rgba(env, ctx, {{rx, ry}, {rw, rh}}, c);
  };
  switch (style) {
    case 1:
      fill(x, y, w, h, kLineBorder);
      fill(x + 1, y + 1, w - 2, h - 2, kWhite);
      break;
    case 2:
      fill(x, y, w, h, kBezelBorder);
      fill(x + 2, y + 2, w - 3, h - 3, kWhite);
      break;
    case 3:
      fill(x + 2, y, w - 4, h, kRoundedBorder);
      fill(x, y + 2, w, h - 4, kRoundedBorder);
      fill(x + 3, y + 1, w - 6, h - 2, kWhite);
      fill(x + 1, y + 3, w - 2, h - 6, kWhite);
      break;
    default: break;
  }
}

// Secure entry shows one bullet per Unicode scalar value.
std::string bullets(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); utf8_next(text, i)) out += "\u2022";
  return out;
}

}  // namespace

bool ui_text_caret_phase_on(double t) {
  double twice = std::floor(2 * t);
  int64_t k = std::isnan(twice)             ? 0
              : twice >= 9.2233720368547758e18  ? INT64_MAX
              : twice <= -9.2233720368547758e18 ? INT64_MIN
                                                : int64_t(twice);
  return k % 2 == 0;
}

float ui_text_caret_x(float wd, float wp, float tw, int32_t alignment) {
  float cx = wd > tw ? (tw - 2) - std::min(wd - wp, tw - 2) : std::min(wp, tw - 2);
  float shift = 0;
  if (tw >= wd) shift = alignment == 2 ? tw - wd : alignment == 1 ? (tw - wd) * 0.5f : 0.0f;
  return shift + cx + 1;
}

std::string ui_text_front_cut(std::string_view text, std::span<const float> widths, float limit) {
  const size_t n = widths.size();
  // The width of the characters from k on, summed in text order as measurement does.
  auto width_from = [&](size_t k) {
    float s = 0;
    for (size_t j = k; j < n; j++) s += widths[j];
    return s;
  };
  if (n == 0 || !(width_from(0) > limit)) return std::string(text);
  // The longest end that fits, from the widths summed backwards; then settled on the exact sums.
  size_t k = n;
  double suffix = 0;
  while (k > 0 && suffix + widths[k - 1] <= limit) suffix += widths[--k];
  while (k > 1 && !(width_from(k - 1) > limit)) k--;
  while (k < n && width_from(k) > limit) k++;
  size_t at = 0;
  for (size_t j = 0; j < k && at < text.size(); j++) utf8_next(text, at);
  return std::string(text.substr(at));
}

// ---- a field's rectangles: the border, the text between the side views, the side views ----

namespace {

bool side_view_shows(int32_t mode, bool editing) {
  return mode == 3 || (mode == 1 && editing) || (mode == 2 && !editing);
}
CGSize view_size(Environment& env, GuestAddr view) {
  const UiViewState* v = view ? objc_host_object_get_uiview(objc_runtime(env), view) : nullptr;
  return v ? CGSize{std::fabs(v->bounds.size.width), std::fabs(v->bounds.size.height)} : CGSize{0, 0};
}
// A side view at the left or right end of the bounds, centred vertically; empty without one.
CGRect side_view_rect(Environment& env, GuestAddr view, const CGRect& b, bool right) {
  if (!view) return {};
  const CGSize size = view_size(env, view);
  const float x = right ? b.origin.x + b.size.width - size.width : b.origin.x;
  return {{x, b.origin.y + (b.size.height - size.height) * 0.5f}, size};
}

// The text's rectangle: a bordered field keeps 7 points on either side, and a side view that
// shows takes its place at its end.
CGRect text_rect(Environment& env, GuestAddr self, const CGRect& b) {
  const UiTextInputState r = ui_ext_text_input(env, self);
  const float inset = r.border_style != 0 ? 7.0f : 0.0f;
  float left = b.origin.x + inset, right = b.origin.x + b.size.width - inset;
  if (r.left_view && side_view_shows(r.left_view_mode, r.editing)) {
    const CGRect v = ui_send_rect(env, self, "leftViewRectForBounds:", b);
    left = std::max(left, v.origin.x + v.size.width);
  }
  if (r.right_view && side_view_shows(r.right_view_mode, r.editing)) {
    const CGRect v = ui_send_rect(env, self, "rightViewRectForBounds:", b);
    right = std::min(right, v.origin.x);
  }
  return {{left, b.origin.y}, {std::max(right - left, 0.0f), b.size.height}};
}

void draw_field_text(Environment& env, GuestAddr ctx, GuestAddr self, const std::string& shown, const CGRect& t,
                     const CgColorValue& color) {
  GuestAddr font = ui_text_input_font(env, self);
  cg_set_fill_rgba(env, ctx, color);
  if (ui_text_measure(env, shown, font).width > t.size.width) {
    std::vector<float> widths = ui_text_char_widths(env, shown, font);
    ui_text_draw_in_rect(env, ctx, ui_text_front_cut(shown, widths, t.size.width - 4), font, t, 0, 1, true);
  } else {
    ui_text_draw_in_rect(env, ctx, shown, font, t, ui_ext_text_input(env, self).text_alignment, 1, true);
  }
}

std::string shown_text(Environment& env, GuestAddr self) {
  const UiTextInputState& r = ui_ext_text_input(env, self);
  return r.secure_text_entry ? bullets(r.text) : r.text;
}

// Puts a side view in the field (a subview) or takes the old one out, retained by the record.
void set_side_view(Environment& env, GuestAddr self, GuestAddr UiTextInputState::*field, GuestAddr view) {
  GuestAddr old = ui_ext_text_input(env, self).*field;
  if (old == view) return;
  if (view) objc_retain(env, view);
  ui_ext_text_input(env, self).*field = view;
  if (old) {
    if (objc_send_named(env, old, "superview") == self) objc_send_named(env, old, "removeFromSuperview");
    objc_release(env, old);
  }
  if (view) objc_send_named(env, self, "addSubview:", {view});
  ui_text_field_side_views_changed(env, self);
}

void place_side_view(Environment& env, GuestAddr self, GuestAddr view, int32_t mode, std::string_view rect_selector) {
  if (!view) return;
  const bool shows = side_view_shows(mode, ui_ext_text_input(env, self).editing);
  if (shows) {
    const auto words = ui_rect_words(ui_send_rect(env, self, rect_selector, bounds_of(env, self)));
    objc_send_named(env, view, "setFrame:", words);
  }
  objc_send_named(env, view, "setHidden:", {shows ? 0u : 1u});
}

}  // namespace

CGRect UITextField_borderRectForBounds(Environment&, GuestAddr, GuestAddr, CGRect bounds) { return bounds; }
CGRect UITextField_textRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds) {
  return text_rect(env, self, bounds);
}
CGRect UITextField_placeholderRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds) {
  return ui_send_rect(env, self, "textRectForBounds:", bounds);
}
CGRect UITextField_editingRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds) {
  return ui_send_rect(env, self, "textRectForBounds:", bounds);
}
// The clear button's place at the right end, 19 points square and 6 from the edge; the field
// draws no clear button.
CGRect UITextField_clearButtonRectForBounds(Environment&, GuestAddr, GuestAddr, CGRect b) {
  constexpr float kSide = 19, kMargin = 6;
  return {{b.origin.x + b.size.width - kSide - kMargin, b.origin.y + (b.size.height - kSide) * 0.5f}, {kSide, kSide}};
}
CGRect UITextField_leftViewRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds) {
  return side_view_rect(env, ui_ext_text_input(env, self).left_view, bounds, false);
}
CGRect UITextField_rightViewRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds) {
  return side_view_rect(env, ui_ext_text_input(env, self).right_view, bounds, true);
}

void UITextField_setLeftView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  set_side_view(env, self, &UiTextInputState::left_view, view);
}
void UITextField_setRightView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  set_side_view(env, self, &UiTextInputState::right_view, view);
}
void UITextField_setLeftViewMode(Environment& env, GuestAddr self, GuestAddr, int32_t mode) {
  ui_ext_text_input(env, self).left_view_mode = mode;
  ui_text_field_side_views_changed(env, self);
}
void UITextField_setRightViewMode(Environment& env, GuestAddr self, GuestAddr, int32_t mode) {
  ui_ext_text_input(env, self).right_view_mode = mode;
  ui_text_field_side_views_changed(env, self);
}
void UITextField_layoutSubviews(Environment& env, GuestAddr self, GuestAddr) {
  const UiTextInputState r = ui_ext_text_input(env, self);
  if (r.is_text_view) return;
  place_side_view(env, self, r.left_view, r.left_view_mode, "leftViewRectForBounds:");
  place_side_view(env, self, r.right_view, r.right_view_mode, "rightViewRectForBounds:");
}
void ui_text_field_side_views_changed(Environment& env, GuestAddr field) {
  if (UiViewState* v = ui_view_state_quiet(env, field)) {
    v->needs_layout = true;
    v->needs_display = true;
  }
}
void UITextView_setDataDetectorTypes(Environment& env, GuestAddr self, GuestAddr, uint32_t types) {
  ui_ext_text_input(env, self).data_detector_types = types;
}

// One line of the text (or the placeholder) in the field's font with its border: the 7 points a
// bordered field keeps on either side, the line's 1 and the bezel's 2 points above and below; a
// rounded rectangle is never lower than 31 points.
CGSize UITextField_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize) {
  const UiTextInputState& r = ui_ext_text_input(env, self);
  std::string shown = shown_text(env, self);
  if (shown.empty() && r.placeholder) shown = *r.placeholder;
  const int32_t border = r.border_style;
  const UiTextExtent extent = ui_text_measure(env, shown, ui_text_input_font(env, self));
  const float inset = border != 0 ? 7.0f : 0.0f;
  const float width = std::ceil(extent.width) + 2 * inset;
  const float line = std::ceil(extent.line_height);
  switch (border) {
    case 1: return {width, line + 2};
    case 2: return {width, line + 4};
    case 3: return {width, std::max(line + 6, 31.0f)};
    default: return {width, line};
  }
}

// The text, or the end of a text too wide for the rectangle, in the text colour.
void UITextField_drawTextInRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  const std::string shown = shown_text(env, self);
  if (!ctx || shown.empty()) return;
  draw_field_text(env, ctx, self, shown, rect, text_color(env, ui_ext_text_input(env, self).text_color));
}
void UITextField_drawPlaceholderInRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  std::optional<std::string> placeholder = ui_ext_text_input(env, self).placeholder;
  if (!ctx || !placeholder) return;
  GuestAddr font = ui_text_input_font(env, self);
  cg_set_fill_rgba(env, ctx, kPlaceholder);
  ui_text_draw_in_rect(env, ctx, *placeholder, font, rect, ui_ext_text_input(env, self).text_alignment, 1, true);
}

// The border or background (the disabled background while disabled), then the text or the
// placeholder through the field's own rectangle and drawing methods, so a subclass's overrides
// place and draw them; the caret over the text.
void UITextField_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  CGRect b = bounds_of(env, self);
  const UiTextInputState& r0 = ui_ext_text_input(env, self);
  GuestAddr background = r0.background;
  if (r0.disabled_background && !ui_control_state(env, self).enabled) background = r0.disabled_background;
  if (background) {
    std::array<uint32_t, 4> words = ui_rect_words(b);
    objc_send_message(env, background, objc_intern_selector(env, "drawInRect:"), words);
  } else {
    draw_border(env, ctx, b, ui_ext_text_input(env, self).border_style);
  }
  const bool editing = ui_ext_text_input(env, self).editing;
  const std::string shown = shown_text(env, self);
  const bool placeholder = shown.empty() && ui_ext_text_input(env, self).placeholder;
  const CGRect t = ui_send_rect(env, self,
                                placeholder ? "placeholderRectForBounds:"
                                : editing   ? "editingRectForBounds:"
                                            : "textRectForBounds:",
                                b);
  if (!shown.empty())
    objc_send_named(env, self, "drawTextInRect:", ui_rect_words(t));
  else if (placeholder)
    objc_send_named(env, self, "drawPlaceholderInRect:", ui_rect_words(t));
  if (!caret_shows(env, self)) return;
  const CGRect e = placeholder ? ui_send_rect(env, self, "editingRectForBounds:", b) : t;
  GuestAddr font = ui_text_input_font(env, self);
  const float wd = ui_text_measure(env, shown, font).width;
  uint32_t caret = ui_text_input_clamped_caret(env, self);
  float wp = ui_text_measure(env, ui_text_utf16_prefix(shown, caret), font).width;
  float lh = ui_text_measure(env, "Ag", font).line_height;
  float cx = ui_text_caret_x(wd, wp, e.size.width, ui_ext_text_input(env, self).text_alignment);
  const CGRect caret_rect{{e.origin.x + cx, e.origin.y + (e.size.height - lh) * 0.5f}, {2, lh}};
  cg_fill_rect_rgba(env, ctx, caret_rect, kCaret);
  note_caret_drawn(env, self, caret_rect);
}

void UITextView_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  CGRect b = bounds_of(env, self);
  float tw = std::max(b.size.width - 16, 0.0f), h = b.size.height;
  GuestAddr font = ui_text_input_font(env, self);
  cg_set_fill_rgba(env, ctx, text_color(env, ui_ext_text_input(env, self).text_color));
  float content_h = ui_ext_scroll_view(env, self).content_size.height;
  CGRect t{{8, 8}, {tw, std::max(content_h, h)}};
  std::string text = ui_ext_text_input(env, self).text;
  if (caret_shows(env, self)) {
    uint32_t caret = ui_text_input_clamped_caret(env, self);
    std::u16string u = ns_utf16_units(text);
    u.insert(caret, 1, u'|');
    text = ns_text_from_units(u);
    note_caret_drawn(env, self, b);
  }
  ui_text_draw_in_rect(env, ctx, text, font, t, ui_ext_text_input(env, self).text_alignment, 0, false);
}

}  // namespace vh
