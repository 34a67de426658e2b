#include "runtime/uikit/keyboard.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "runtime/core/env.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/foundation/value.h"
#include "common/text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/textinput.h"

namespace vh {

namespace {

// Adds one Character key per character of the row, each `width` wide, the row centred.
void add_row(std::vector<KeyboardKey>& keys, std::string_view chars, float sw, float y, float width, float r,
             bool upper) {
  std::vector<std::string> labels;
  for (size_t i = 0; i < chars.size();) {
    size_t start = i;
    utf8_next(chars, i);
    std::string c(chars.substr(start, i - start));
    labels.push_back(upper ? ns_text_uppercase(c) : c);
  }
  float n = float(labels.size());
  for (size_t j = 0; j < labels.size(); j++)
    keys.push_back({labels[j], KeyboardKeyKind::Character, {{(sw - n * width) / 2 + float(j) * width, y}, {width, r}}});
}

void post(Environment& env, std::string_view name, GuestAddr user_info) {
  ns_notification_center_post(env, ns_notification_new_autoreleased(env, ns_string_intern(env, name), 0, user_info));
}

GuestAddr new_value(Environment& env, std::initializer_list<float> floats, const char* encoding) {
  std::vector<uint8_t> bytes(floats.size() * 4);
  size_t at = 0;
  for (float f : floats) {
    std::memcpy(bytes.data() + at, &f, 4);
    at += 4;
  }
  return ns_value_new_autoreleased(env, objc_class_by_name(env, "NSValue"), std::move(bytes), encoding);
}
GuestAddr rect_value(Environment& env, const CGRect& r) {
  return new_value(env, {r.origin.x, r.origin.y, r.size.width, r.size.height}, "{CGRect={CGPoint=ff}{CGSize=ff}}");
}
GuestAddr centre_value(Environment& env, const CGRect& r) {
  return new_value(env, {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}, "{CGPoint=ff}");
}

// Whether the point lies in the rectangle (left and top edges inside, right and bottom outside).
bool contains(const CGRect& r, float x, float y) {
  return x >= r.origin.x && x < r.origin.x + r.size.width && y >= r.origin.y && y < r.origin.y + r.size.height;
}

}  // namespace

float ui_keyboard_height(uint32_t orientation) { return orientation == 3 || orientation == 4 ? 162.0f : 216.0f; }

std::string_view ui_keyboard_return_label(int32_t return_key_type) {
  static constexpr std::string_view kLabels[] = {"return", "Go",   "Google", "Join", "Next",          "Route",
                                                 "Search", "Send", "Yahoo",  "Done", "Emergency Call"};
  return return_key_type >= 0 && size_t(return_key_type) < std::size(kLabels) ? kLabels[return_key_type] : kLabels[0];
}

bool ui_keyboard_wants_shift(int32_t autocapitalization_type, std::string_view before_caret) {
  auto space = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
  std::string_view t = before_caret;
  if (autocapitalization_type == 1) return t.empty() || space(t.back());
  if (autocapitalization_type != 2) return false;
  size_t end = t.size();
  bool broke_line = false;
  while (end > 0 && space(t[end - 1])) broke_line |= t[--end] == '\n';
  if (end == 0 || broke_line) return true;
  return end < t.size() && (t[end - 1] == '.' || t[end - 1] == '!' || t[end - 1] == '?');
}

void ui_keyboard_update_shift(Environment& env) {
  GuestAddr input = ui_text_input_focused(env);
  const UiTextInputState* r = input ? objc_record_peek<UiTextInputState>(env, input) : nullptr;
  if (!r || (r->autocapitalization_type != 1 && r->autocapitalization_type != 2)) return;
  const bool shift = ui_keyboard_wants_shift(r->autocapitalization_type,
                                             ui_text_utf16_prefix(r->text, ui_text_input_clamped_caret(env, input)));
  ModalOverlayState& o = ui_modal_overlay_state(env);
  if (o.keyboard.shift == shift) return;
  o.keyboard.shift = shift;
  o.redraw = true;
}

std::vector<KeyboardKey> ui_keyboard_layout_for(float sw, float sh, float kh, const KeyboardState& state,
                                                int32_t return_key_type) {
  float top = sh - kh, k = sw / 10, r = kh * 0.25f;
  bool upper = !state.symbols && state.shift;
  std::string_view rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  if (state.symbols) {
    rows[0] = "1234567890";
    rows[1] = "-/:;()$&@\"";
    rows[2] = ".,?!'";
  }
  std::vector<KeyboardKey> keys;
  keys.reserve(31);
  add_row(keys, rows[0], sw, top, k, r, upper);
  add_row(keys, rows[1], sw, top + r, k, r, upper);
  float y2 = top + 2 * r, side = 1.4f * k;
  keys.push_back({state.symbols ? "#" : "\u21E7", KeyboardKeyKind::Shift, {{0, y2}, {side, r}}});
  size_t n = 0;
  for (size_t i = 0; i < rows[2].size(); utf8_next(rows[2], i)) n++;
  add_row(keys, rows[2], sw, y2, (sw - 3 * k) / float(n), r, upper);
  keys.push_back({"\u232B", KeyboardKeyKind::Backspace, {{sw - side, y2}, {side, r}}});
  float y3 = top + 3 * r;
  keys.push_back({state.symbols ? "ABC" : "123", KeyboardKeyKind::ModeChange, {{0, y3}, {2 * k, r}}});
  keys.push_back({"space", KeyboardKeyKind::Space, {{2 * k, y3}, {5.5f * k, r}}});
  keys.push_back({std::string(ui_keyboard_return_label(return_key_type)), KeyboardKeyKind::Return,
                  {{7.5f * k, y3}, {2.5f * k, r}}});
  return keys;
}

std::vector<KeyboardKey> ui_keyboard_layout(Environment& env) {
  UiScreenGeometry g = ui_screen_geometry(env);
  GuestAddr input = ui_text_input_focused(env);
  const UiTextInputState* r = input ? objc_record_peek<UiTextInputState>(env, input) : nullptr;
  return ui_keyboard_layout_for(g.width, g.height, ui_keyboard_height(ui_interface_orientation(env)),
                                ui_modal_overlay_state(env).keyboard, r ? r->return_key_type : 0);
}

KeyboardFrames ui_keyboard_frames(float w, float h, uint32_t orientation, bool showing) {
  float kh = ui_keyboard_height(orientation);
  CGRect f, g;
  switch (orientation) {
    case 3: f = {{0, 0}, {kh, h}}, g = {{-kh, 0}, {kh, h}}; break;
    case 4: f = {{w - kh, 0}, {kh, h}}, g = {{w, 0}, {kh, h}}; break;
    case 2: f = {{0, 0}, {w, kh}}, g = {{0, kh}, {w, kh}}; break;
    default: f = {{0, h - kh}, {w, kh}}, g = {{0, h}, {w, kh}}; break;
  }
  return showing ? KeyboardFrames{g, f} : KeyboardFrames{f, g};
}

GuestAddr ui_keyboard_user_info(Environment& env, bool showing) {
  UiScreenGeometry g = ui_screen_geometry(env);
  KeyboardFrames fr = ui_keyboard_frames(g.portrait_width, g.portrait_height, ui_interface_orientation(env), showing);
  const CGRect& shown = showing ? fr.to : fr.from;
  const NsPair pairs[] = {
      {ns_string_intern(env, "UIKeyboardFrameBeginUserInfoKey"), rect_value(env, fr.from)},
      {ns_string_intern(env, "UIKeyboardFrameEndUserInfoKey"), rect_value(env, fr.to)},
      {ns_string_intern(env, "UIKeyboardBoundsUserInfoKey"), rect_value(env, {{0, 0}, shown.size})},
      {ns_string_intern(env, "UIKeyboardCenterBeginUserInfoKey"), centre_value(env, fr.from)},
      {ns_string_intern(env, "UIKeyboardCenterEndUserInfoKey"), centre_value(env, fr.to)},
      {ns_string_intern(env, "UIKeyboardAnimationDurationUserInfoKey"),
       ns_number_new_autoreleased(env, NumberValue::of_double(0.25))},
      {ns_string_intern(env, "UIKeyboardAnimationCurveUserInfoKey"),
       ns_number_new_autoreleased(env, NumberValue::of_int(0))},
  };
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}

void ui_keyboard_show(Environment& env) {
  if (ui_modal_overlay_state(env).keyboard.visible) return;
  GuestAddr info = ui_keyboard_user_info(env, true);
  post(env, "UIKeyboardWillShowNotification", info);
  ModalOverlayState& o = ui_modal_overlay_state(env);
  o.keyboard.visible = true;
  o.redraw = true;
  post(env, "UIKeyboardDidShowNotification", info);
}

void ui_keyboard_hide(Environment& env) {
  if (!ui_modal_overlay_state(env).keyboard.visible) return;
  GuestAddr info = ui_keyboard_user_info(env, false);
  post(env, "UIKeyboardWillHideNotification", info);
  ModalOverlayState& o = ui_modal_overlay_state(env);
  o.keyboard.visible = false;
  o.keyboard.key_pressed = false;
  o.redraw = true;
  post(env, "UIKeyboardDidHideNotification", info);
}

bool ui_keyboard_touch(Environment& env, uint8_t phase, float x, float y) {
  ModalOverlayState& o = ui_modal_overlay_state(env);
  KeyboardState& k = o.keyboard;
  if (!k.visible) return false;
  UiScreenGeometry g = ui_screen_geometry(env);
  float kh = ui_keyboard_height(ui_interface_orientation(env)), top = g.height - kh;
  bool inside = x >= 0 && y >= top && x < g.width && y < top + kh;
  if (!inside && !k.key_pressed) return false;
  std::vector<KeyboardKey> keys = ui_keyboard_layout_for(g.width, g.height, kh, k);
  std::optional<uint32_t> hit;
  for (uint32_t i = 0; i < keys.size() && !hit; i++)
    if (contains(keys[i].rect, x, y)) hit = i;
  switch (phase) {
    case 0:
      k.key_pressed = hit.has_value();
      k.pressed_key = hit.value_or(0);
      o.redraw = true;
      return true;
    case 1:
      if (k.key_pressed ? hit != k.pressed_key : hit.has_value()) {
        k.key_pressed = hit.has_value();
        k.pressed_key = hit.value_or(0);
        o.redraw = true;
      }
      return true;
    default: break;
  }
  bool was_pressed = k.key_pressed;
  uint32_t pressed = k.pressed_key;
  k.key_pressed = false;
  o.redraw = true;
  if (!was_pressed || hit != pressed) return true;
  const KeyboardKey& key = keys[pressed];
  switch (key.kind) {
    case KeyboardKeyKind::Character:
      // A typed character ends shift; the input's autocapitalization may turn it on again.
      k.shift = false;
      ui_text_input_insert_text(env, key.label);
      break;
    case KeyboardKeyKind::Shift:
      if (k.symbols) k.symbols = false;
      else k.shift = !k.shift;
      break;
    case KeyboardKeyKind::Backspace: ui_text_input_key_command(env, kHostKeyBackspace); break;
    case KeyboardKeyKind::ModeChange: k.symbols = !k.symbols; break;
    case KeyboardKeyKind::Space: ui_text_input_insert_text(env, " "); break;
    case KeyboardKeyKind::Return: ui_text_input_key_command(env, kHostKeyEnter); break;
  }
  ui_modal_overlay_state(env).redraw = true;
  return true;
}

}  // namespace vh
