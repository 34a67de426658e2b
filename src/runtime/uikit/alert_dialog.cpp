// The modal overlay's picture and its touches: the keyboard, the dimming, the front alert or sheet
// drawn with plain fills and host-font text, the button rectangles it leaves for the hit test,
// and the press-and-release that answers the front dialog.
#include "runtime/uikit/alert_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/alert_view.h"
#include "runtime/uikit/picker_sheet.h"
#include "runtime/uikit/records/overlay.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/text.h"

namespace vh {

// One overlay state per environment ties the drawing to the touches. Building the picture lays out
// the front dialog in framebuffer pixels and leaves its button rectangles in points; the touch
// handler scales its fractions to points and tests them against those rectangles, whose order is
// that of the button titles. Presenting queues a dialog at the back, while removing or answering
// one takes it off and empties the rectangles. These changes to the queue also raise the redraw
// flag, so the next build makes a new picture and new rectangles.
ModalOverlayState& ui_modal_overlay_state(Environment& env) { return env_state<UiDialogsState>(env).overlay; }

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

constexpr Rgba kKeyboardBack{172, 179, 190, 255};
constexpr Rgba kKeyPressed{120, 130, 150, 255};
constexpr Rgba kKeyFunction{138, 147, 162, 255};
constexpr Rgba kKeyCharacter{252, 252, 252, 255};
constexpr Rgba kDim{0, 0, 0, 110};
constexpr Rgba kAlertBox{242, 242, 242, 250};
constexpr Rgba kLine{200, 200, 200, 255};
constexpr Rgba kSheetPanel{40, 45, 55, 235};
constexpr Rgba kSheetDestructive{190, 30, 30, 255};
constexpr Rgba kSheetCancel{70, 70, 75, 255};
constexpr Rgba kSheetButton{235, 235, 238, 255};
constexpr OverlayRgb kWhite{255, 255, 255};
constexpr OverlayRgb kBlack{0, 0, 0};
constexpr OverlayRgb kAlertLabel{0, 122, 255};
constexpr OverlayRgb kKeyLabel{20, 20, 20};
constexpr OverlayRgb kSheetTitle{220, 220, 225};
constexpr OverlayRgb kSheetLabel{20, 20, 25};

// Truncation toward zero into 32 bits, saturating (NaN gives 0).
int64_t trunc_sat(double v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it, so it is
  // tested first.
  if (std::isnan(v)) return 0;
  if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int64_t(v);
}

uint32_t pack(Rgba c) {
  // Copying the bytes as they lie keeps the order r, g, b, a in memory on a host of either
  // endianness.
  const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
  uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

// Pixels (x, y, w, h): columns trunc(max(x, 0)) up to min(trunc(x + w), W), rows likewise.
void fill(OverlayImage& img, double x, double y, double w, double h, Rgba c) {
  // The right edge comes from the unclamped x, so a rectangle starting off the left loses its
  // hidden part instead of shifting: x -10 and w 30 fill columns 0 to 19.
  int64_t x0 = trunc_sat(std::max(x, 0.0)), x1 = std::min<int64_t>(trunc_sat(x + w), img.width);
  int64_t y0 = trunc_sat(std::max(y, 0.0)), y1 = std::min<int64_t>(trunc_sat(y + h), img.height);
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t v = pack(c);
  for (int64_t row = y0; row < y1; ++row) {
    uint8_t* p = img.pixels.data() + (size_t(row) * img.width + size_t(x0)) * 4;
    // The colour replaces the pixel, alpha included, with no blending here; a translucent fill
    // shows the app only when the finished picture is laid over the frame.
    for (int64_t col = x0; col < x1; ++col, p += 4) std::memcpy(p, &v, 4);
  }
}

bool single_scalar(std::string_view s) {
  if (s.empty()) return false;
  auto lead = uint8_t(s[0]);
  // The length is read from the lead byte alone: 0xC3 announces two bytes, so a two-byte "é"
  // passes, while a letter followed by a combining mark is too long and fails. Any other lead byte
  // counts as one.
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  return s.size() == n;
}

void draw_keyboard(Environment& env, OverlayImage& img, const KeyboardState& kb, float f, float ws, float hs,
                   bool landscape, std::span<const KeyboardKey> keys) {
  // Keyboard height in points. At 480 points high and f 2, the upright keyboard covers pixel rows
  // 528 to 959.
  float k = landscape ? 162 : 216;
  fill(img, 0, double(hs - k) * f, double(ws) * f, double(k) * f, kKeyboardBack);
  for (size_t i = 0; i < keys.size(); ++i) {
    const KeyboardKey& key = keys[i];
    const CGRect& r = key.rect;
    bool function = key.kind == KeyboardKeyKind::Shift || key.kind == KeyboardKeyKind::Backspace ||
                    key.kind == KeyboardKeyKind::ModeChange || key.kind == KeyboardKeyKind::Return;
    // The pressed colour wins over the key's kind, so a held function key also changes its face.
    Rgba face = kb.key_pressed && kb.pressed_key == i ? kKeyPressed : function ? kKeyFunction : kKeyCharacter;
    // The face is inset 3 points at the sides and 5 above and below, which leaves the gaps between
    // keys.
    fill(img, double(r.origin.x + 3) * f, double(r.origin.y + 5) * f, double(r.size.width - 6) * f,
         double(r.size.height - 10) * f, face);
    float size = (single_scalar(key.label) ? 20.0f : 13.0f) * f;
    std::optional<UiTextExtent> ext = ui_text_width(env, key.label, size, false);
    // The label is placed by its top, so half its line height is taken off the key's centre;
    // without a measurement, half the font size stands in.
    float half = ext ? ext->line_height / 2 : size / 2;
    ui_overlay_blend_text(env, img, key.label, size, false, (r.origin.x + r.size.width / 2) * f,
                          (r.origin.y + r.size.height / 2) * f - half, function ? kWhite : kKeyLabel, f);
  }
}

std::vector<OverlayRect> draw_alert(Environment& env, OverlayImage& img, const DialogRecord& d, float f) {
  const float W = float(img.width), H = float(img.height);
  std::vector<std::string> title = ui_overlay_wrap_text(env, d.title, 17 * f, true, 238 * f, f);
  std::vector<std::string> message;
  if (!d.message.empty()) message = ui_overlay_wrap_text(env, d.message, 14 * f, false, 238 * f, f);
  size_t n = d.button_titles.size();
  // Height above the buttons in points: one title line and two message lines give 20 + 22 + 36 +
  // 16 = 94. Two buttons share one 44-point row, for a box of 138; an alert with no buttons still
  // keeps one row.
  float c = 20 + 22 * float(title.size()) + 18 * float(message.size()) + 16;
  float a = n == 2 ? 44 : 44 * float(std::max<size_t>(n, 1));
  float b = c + a;
  float x0 = (W - 270 * f) / 2, y0 = (H - b * f) / 2;
  fill(img, x0, y0, 270 * f, b * f, kAlertBox);
  float cx = x0 + 135 * f, y = y0 + 20 * f;
  for (const std::string& line : title) {
    ui_overlay_blend_text(env, img, line, 17 * f, true, cx, y, kBlack, f);
    y += 22 * f;
  }
  for (const std::string& line : message) {
    ui_overlay_blend_text(env, img, line, 14 * f, false, cx, y, kBlack, f);
    y += 18 * f;
  }
  float yb = y0 + c * f;
  fill(img, x0, double(yb) - 1, 270 * f, f, kLine);
  std::vector<OverlayRect> rects;
  for (size_t i = 0; i < n; ++i) {
    // Buttons stack in full-width rows, except that exactly two stand side by side with a divider
    // between them.
    float cell_x = x0, cell_y = yb + 44 * f * float(i), cell_w = 270 * f;
    if (n == 2) {
      cell_x = x0 + 135 * f * float(i);
      cell_y = yb;
      cell_w = 135 * f;
      if (i == 1) fill(img, x0 + 135 * f, yb, f, 44 * f, kLine);
    } else if (i >= 1) {
      // The first row needs no line of its own, as the one under the text already separates it.
      fill(img, x0, cell_y, 270 * f, f, kLine);
    }
    ui_overlay_blend_text(env, img, d.button_titles[i], 17 * f, i == 0 && n >= 2, cell_x + cell_w / 2,
                          cell_y + 11 * f, kAlertLabel, f);
    // Back to points, the unit of the hit test. With the 138-point box on 640 x 960 pixels at f 2,
    // the second of two buttons becomes {160, 265, 135, 44}.
    rects.push_back({cell_x / f, cell_y / f, cell_w / f, 44});
  }
  return rects;
}

std::vector<OverlayRect> draw_sheet(Environment& env, OverlayImage& img, const DialogRecord& d, float f) {
  const float W = float(img.width), H = float(img.height);
  size_t n = d.button_titles.size();
  // An index that names no button counts as none (-1).
  auto named = [&](const std::optional<uint32_t>& i) { return i && *i < n ? int64_t(*i) : int64_t(-1); };
  // Signed 64-bit values let -1 stand for none: a 32-bit button index widens without change and
  // can never equal it.
  const int64_t cancel = named(d.cancel_button_index), destructive = named(d.destructive_button_index);
  std::vector<std::string> title;
  if (!d.title.empty()) title = ui_overlay_wrap_text(env, d.title, 13 * f, false, W - 40 * f, f);
  float t = title.empty() ? 0 : 14 + 18 * float(title.size());
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < n; ++i)
    if (i != cancel) order.push_back(i);
  // Cancel is drawn last, at the bottom, whatever its index.
  if (cancel >= 0) order.push_back(uint32_t(cancel));
  // Each button takes 54 points, 46 of face and 8 of gap. Three buttons with a cancel and no title
  // need 14 + 162 + 6 + 6 = 188.
  float p = 14 + t + 54 * float(n) + (cancel >= 0 ? 6 : 0) + 6;
  fill(img, 0, H - p * f, W, p * f, kSheetPanel);
  float y = H - p * f + 14 * f;
  for (const std::string& line : title) {
    ui_overlay_blend_text(env, img, line, 13 * f, false, W / 2, y, kSheetTitle, f);
    y += 18 * f;
  }
  if (!title.empty()) y += 14 * f;
  std::vector<OverlayRect> rects(n);
  for (size_t k = 0; k < order.size(); ++k) {
    uint32_t b = order[k];
    // A button that is both takes the destructive colour, which is tested first.
    bool is_cancel = b == cancel, is_destructive = b == destructive;
    if (is_cancel && k > 0) y += 6 * f;
    fill(img, 20 * f, y, W - 40 * f, 46 * f, is_destructive ? kSheetDestructive : is_cancel ? kSheetCancel : kSheetButton);
    ui_overlay_blend_text(env, img, d.button_titles[b], 18 * f, true, W / 2, y + 12 * f,
                          is_destructive || is_cancel ? kWhite : kSheetLabel, f);
    // Stored under the button's own index, not its drawing position: with three buttons and cancel
    // 1 the order is 0, 2, 1, and the second one drawn fills rects[2]. The touch handler reports
    // this index to the sheet.
    rects[b] = {20, y / f, (W - 40 * f) / f, 46};
    y += 54 * f;
  }
  return rects;
}

}  // namespace

OverlayImage ui_overlay_build_image(Environment& env, ModalOverlayState& state, bool ipad, uint32_t orientation,
                                    uint32_t width, uint32_t height, std::span<const KeyboardKey> keys) {
  OverlayImage img;
  img.width = width;
  img.height = height;
  // Starts fully transparent, so the app shows through wherever nothing is drawn.
  img.pixels.assign(size_t(width) * height * 4, 0);
  UiScreenGeometry g = ui_screen_geometry(ipad, orientation);
  // Pixels per point: layout is reckoned in points and multiplied by this.
  float f = ipad ? 1.0f : 2.0f;
  if (state.keyboard.visible)
    draw_keyboard(env, img, state.keyboard, f, g.width, g.height, orientation == 3 || orientation == 4, keys);
  if (state.dialog_queue.empty()) return img;
  fill(img, 0, 0, width, height, kDim);
  const DialogRecord& front = state.dialog_queue.front();
  state.button_rects = front.is_action_sheet ? draw_sheet(env, img, front, f) : draw_alert(env, img, front, f);
  return img;
}

std::vector<std::string> ui_overlay_wrap_text(Environment& env, std::string_view text, float size, bool bold,
                                              float max_width, float scale) {
  return ui_text_wrap_sized(env, text, size, bold, max_width, kUiTabInterval * scale);
}

void ui_overlay_blend_text(Environment& env, OverlayImage& image, std::string_view text, float size, bool bold,
                           float centre_x, float top_y, OverlayRgb colour, float scale) {
  std::optional<UiTextImage> r = ui_text_rasterise(env, text, size, bold, kUiTabInterval * scale);
  if (!r) return;
  // Signed coordinates let a line begin left of or above the picture; the loops skip the pixels
  // outside.
  int64_t x0 = trunc_sat(double(centre_x) - double(r->width) / 2), y0 = trunc_sat(top_y);
  for (uint32_t row = 0; row < r->height; ++row) {
    int64_t y = y0 + row;
    if (y < 0 || y >= int64_t(image.height)) continue;
    for (uint32_t col = 0; col < r->width; ++col) {
      int64_t x = x0 + col;
      uint32_t t = r->coverage[size_t(row) * r->width + col];
      if (t == 0 || x < 0 || x >= int64_t(image.width)) continue;
      uint8_t* p = image.pixels.data() + (size_t(y) * image.width + size_t(x)) * 4;
      // Coverage t weighs the colour against what is there: black at t 128 over 242 gives 242 *
      // 127 / 255 = 120.
      p[0] = uint8_t((colour.r * t + p[0] * (255 - t)) / 255);
      p[1] = uint8_t((colour.g * t + p[1] * (255 - t)) / 255);
      p[2] = uint8_t((colour.b * t + p[2] * (255 - t)) / 255);
      // Alpha only rises, so text never makes a hole in the box beneath it: half-covered pixels on
      // the alert box stay at 250.
      p[3] = uint8_t(std::max<uint32_t>(p[3], t));
    }
  }
}

bool ui_dialog_overlay_remove_owner(Environment& env, GuestAddr owner) {
  ModalOverlayState& s = ui_modal_overlay_state(env);
  if (std::erase_if(s.dialog_queue, [&](const DialogRecord& d) { return d.owner == owner; }) == 0) return false;
  s.redraw = true;
  // Until the next build lays out the new front dialog, a touch must not hit a button of one that
  // is gone.
  s.button_rects.clear();
  return true;
}

void ui_dialog_tell_delegate(Environment& env, GuestAddr delegate, GuestAddr dialog, std::string_view selector,
                             std::optional<int32_t> index) {
  if (!delegate || !objc_responds_to_selector_named(env, delegate, selector)) return;
  GuestAddr sel = objc_intern_selector(env, selector);
  // The cast keeps the bits of a negative index, so -1 arrives as 0xFFFFFFFF in the argument word.
  if (index) objc_send_message(env, delegate, sel, {dialog, uint32_t(*index)});
  else objc_send_message(env, delegate, sel, {dialog});
}

std::string ui_dialog_text(Environment& env, GuestAddr text) {
  return text && objc_is_kind_of_class_named(env, text, "NSString") ? ns_string_to_utf8(env, text) : std::string();
}

void ui_action_sheet_present(Environment& env, GuestAddr sheet, std::string title, std::vector<std::string> titles,
                             std::optional<uint32_t> cancel_index, std::optional<uint32_t> destructive_index) {
  ModalOverlayState& s = ui_modal_overlay_state(env);
  DialogRecord d;
  d.cancel_button_index = cancel_index;
  d.destructive_button_index = destructive_index;
  d.title = std::move(title);
  d.button_titles = std::move(titles);
  d.owner = sheet;
  d.is_action_sheet = true;
  // A dialog already in front stays there with its rectangles; this one gets its own when a build
  // finds it at the front.
  s.dialog_queue.push_back(std::move(d));
  s.redraw = true;
}

bool ui_dialog_overlay_touch(Environment& env, uint8_t phase, float x, float y) {
  UiScreenGeometry g = ui_screen_geometry(env);
  float px = x * g.width, py = y * g.height;
  ModalOverlayState& s = ui_modal_overlay_state(env);
  std::optional<uint32_t> hit;
  for (size_t i = 0; i < s.button_rects.size(); ++i) {
    const OverlayRect& r = s.button_rects[i];
    // Right and bottom edges are excluded, so neighbours never both match: at x 160, buttons
    // spanning 25 to 160 and 160 to 295 give the second.
    if (r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height) {
      hit = uint32_t(i);
      break;
    }
  }
  if (phase == 0) {
    s.pressed = hit.has_value();
    // A press that misses stores the count of rectangles, an index that names no button.
    s.pressed_button_index = hit.value_or(uint32_t(s.button_rects.size()));
    return hit.has_value();
  }
  if (phase == 1) return hit.has_value();
  bool was_pressed = s.pressed;
  uint32_t pressed = s.pressed_button_index;
  s.pressed = false;
  // Only a release on the button where the press began answers the dialog; sliding off and back
  // still counts, as moves change nothing.
  if (!was_pressed || !hit || *hit != pressed || s.dialog_queue.empty()) return hit.has_value();
  // The dialog leaves the queue before any delegate runs, since a delegate may itself queue or
  // remove dialogs.
  DialogRecord front = std::move(s.dialog_queue.front());
  s.dialog_queue.pop_front();
  s.redraw = true;
  s.button_rects.clear();
  uint32_t index = *hit;
  if (front.is_action_sheet) {
    ui_action_sheet_button_clicked(env, front.owner, index);
    return true;
  }
  GuestAddr alert = front.owner;
  if (!ui_alert_state(env, alert).visible) return true;
  ui_alert_tell_delegate(env, alert, "alertView:clickedButtonAtIndex:", int32_t(index));
  // The delegate may have dismissed the alert while handling the click; the remaining messages and
  // the release are then not made here.
  if (!ui_alert_state(env, alert).visible) return true;
  ui_alert_tell_delegate(env, alert, "alertView:willDismissWithButtonIndex:", int32_t(index));
  // The state is looked up afresh after each message instead of holding a reference across guest
  // code. The alert already counts as hidden when the last message goes out.
  ui_alert_state(env, alert).visible = false;
  ui_alert_tell_delegate(env, alert, "alertView:didDismissWithButtonIndex:", int32_t(index));
  // Comes last because the message above still passes the alert, which this release may destroy.
  objc_release(env, alert);
  return true;
}

}  // namespace vh
