// The text inputs' drawing: a field's border or background image, its one line of text (the end of
// a long text kept in view) or placeholder and its blinking caret; a text view's wrapped text with
// a bar at the caret.
#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/foundation/string_text.h"
#include "runtime/cg/paint.h"
#include "runtime/libc/libc_env.h"
#include "common/text.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/exports.h"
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

void UITextField_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  CGRect b = bounds_of(env, self);
  float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  const UiTextInputState& r0 = ui_ext_text_input(env, self);
  int32_t style = r0.border_style;
  if (GuestAddr background = r0.background) {
    std::array<uint32_t, 4> words = ui_rect_words(b);
    objc_send_message(env, background, objc_intern_selector(env, "drawInRect:"), words);
  } else {
    draw_border(env, ctx, b, style);
  }
  GuestAddr font = ui_text_input_font(env, self);
  const UiTextInputState& r = ui_ext_text_input(env, self);
  std::string shown = r.secure_text_entry ? bullets(r.text) : r.text;
  std::optional<std::string> placeholder = r.placeholder;
  int32_t alignment = r.text_alignment;
  float inset = style != 0 ? 7.0f : 0.0f;
  float tw = std::max(w - 2 * inset, 0.0f);
  CGRect t{{x + inset, y}, {tw, h}};
  float wd = ui_text_measure(env, shown, font).width;
  if (!shown.empty()) {
    cg_set_fill_rgba(env, ctx, text_color(env, r.text_color));
    if (wd > tw) {
      std::vector<float> widths = ui_text_char_widths(env, shown, font);
      ui_text_draw_in_rect(env, ctx, ui_text_front_cut(shown, widths, tw - 4), font, t, 0, 1, true);
    } else {
      ui_text_draw_in_rect(env, ctx, shown, font, t, alignment, 1, true);
    }
  } else if (placeholder) {
    cg_set_fill_rgba(env, ctx, kPlaceholder);
    ui_text_draw_in_rect(env, ctx, *placeholder, font, t, alignment, 1, true);
  }
  if (!caret_shows(env, self)) return;
  uint32_t caret = ui_text_input_clamped_caret(env, self);
  float wp = ui_text_measure(env, ui_text_utf16_prefix(shown, caret), font).width;
  float lh = ui_text_measure(env, "Ag", font).line_height;
  float cx = ui_text_caret_x(wd, wp, tw, alignment);
  cg_fill_rect_rgba(env, ctx, {{x + inset + cx, y + (h - lh) * 0.5f}, {2, lh}}, kCaret);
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
  }
  ui_text_draw_in_rect(env, ctx, text, font, t, ui_ext_text_input(env, self).text_alignment, 0, false);
}

}  // namespace vh
