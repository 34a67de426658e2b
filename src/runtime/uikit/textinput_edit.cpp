// The one edit path of the text inputs, what feeds it (host text, the editing keys, insertText:,
// deleteBackward), setText:, the caret's per-frame redraw, a text view's content size, its
// selected range and scrolling to a range.
#include <algorithm>

#include "runtime/core/env.h"
#include "runtime/ca/compositor.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/runtime.h"
#include "runtime/libc/libc_env.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/input_state.h"
#include "runtime/uikit/keyboard.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/textinput.h"
#include "runtime/uikit/textinput_methods.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// Marks the second half of a UTF-16 pair. Backspace tests the unit before the caret with it,
// delete tests the unit at the caret with the high-half check below, and so each removes a pair
// whole.
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// The text view's bounds; zeros without a view state.
CGRect bounds_of(Environment& env, GuestAddr view) {
  const UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), view);
  return v ? v->bounds : CGRect{};
}

}  // namespace

// Offsets count UTF-16 units, not bytes, so both strings are widened first. Replacing units 1 to 3
// of "hello" with "X" gives "hXlo".
std::string ui_text_splice_utf16(std::string_view utf8, uint32_t a, uint32_t b, std::string_view replacement) {
  std::u16string u = ns_utf16_units(utf8);
  size_t n = u.size();
  // lo is limited first because std::clamp needs its lower bound no larger than its upper one. An
  // end before the start becomes the start, which turns the splice into a plain insertion.
  size_t lo = std::min<size_t>(a, n), hi = std::clamp<size_t>(b, lo, n);
  std::u16string out = u.substr(0, lo);
  out += ns_utf16_units(replacement);
  out.append(u, hi, std::u16string::npos);
  return ns_text_from_units(out);
}

// A count beyond the text gives back the whole text.
std::string ui_text_utf16_prefix(std::string_view utf8, uint32_t units) {
  std::u16string u = ns_utf16_units(utf8);
  return ns_text_from_units(std::u16string_view(u).substr(0, std::min<size_t>(units, u.size())));
}

// Typing, the deleting keys and insertText: all end here. The delegate is asked first and a
// refusal leaves text and caret as they were; on consent the text, caret, shift state and content
// size are updated before anyone is told of the change.
void ui_text_input_replace(Environment& env, GuestAddr input, uint32_t location, uint32_t length,
                           std::string_view replacement) {
  GuestAddr s = objc_autorelease(env, ns_string_from_utf8(env, replacement));
  bool view = ui_ext_text_input(env, input).is_text_view;
  const char* question = view ? "textView:shouldChangeTextInRange:replacementText:"
                              : "textField:shouldChangeCharactersInRange:replacementString:";
  if (!ui_text_input_ask_delegate(env, input, question, {location, length, s})) return;
  // The record is read and the range clamped only after the delegate has answered, since its code
  // may have set another text meanwhile.
  UiTextInputState& r = ui_ext_text_input(env, input);
  uint32_t n = ns_utf16_length(r.text);
  uint32_t a = std::min(location, n);
  // The sum is made in 64 bits so that a huge length cannot wrap: location 3 with length
  // 0xFFFFFFFF would come to 2 in 32 bits, but here it stops at the end of the text.
  uint32_t b = uint32_t(std::min<uint64_t>(uint64_t(a) + length, n));
  r.text = ui_text_splice_utf16(r.text, a, b, replacement);
  // The caret lands behind the new text: three units put in at 4 leave it at 7, whatever length
  // they replaced.
  r.caret_position = int32_t(a + ns_utf16_length(replacement));
  ui_mark_for_display(env, input);
  if (input == ui_text_input_focused(env)) ui_keyboard_update_shift(env);
  if (ui_ext_text_input(env, input).is_text_view) {
    // Done before textViewDidChange: so that a delegate reading the content size there gets the
    // one for the new text.
    ui_text_view_update_content_size(env, input);
    ui_text_input_tell_delegate(env, input, "textViewDidChange:");
  }
  ui_text_input_report(env, input, kUiControlEventEditingChanged, "TextDidChangeNotification");
}

void ui_text_input_insert_text(Environment& env, const std::string& text) {
  GuestAddr input = ui_text_input_focused(env);
  if (!input) return;
  uint32_t caret = ui_text_input_clamped_caret(env, input);
  ui_text_input_replace(env, input, caret, 0, text);
}

void ui_text_input_key_command(Environment& env, uint8_t key) {
  GuestAddr input = ui_text_input_focused(env);
  if (!input) return;
  UiTextInputState& r = ui_ext_text_input(env, input);
  std::u16string u = ns_utf16_units(r.text);
  uint32_t len = uint32_t(u.size());
  // A caret past the end counts as the end. A negative one becomes a huge unsigned number in the
  // cast and ends up there too.
  uint32_t c = std::min(uint32_t(r.caret_position), len);
  // Caret moves change no text, so they skip the delegate and the change reports and only refresh
  // the drawing and the shift state.
  auto move_caret = [&](uint32_t to) {
    ui_ext_text_input(env, input).caret_position = int32_t(to);
    ui_mark_for_display(env, input);
    ui_keyboard_update_shift(env);
  };
  switch (key) {
    case kHostKeyBackspace: {
      // The clamped caret is stored before the edit, so the record holds a valid position even if
      // nothing is deleted or the delegate refuses.
      r.caret_position = int32_t(c);
      if (c == 0) return;
      // With one plain letter followed by a surrogate pair and the caret at 3, u[2] is a low half,
      // so units 1 and 2 go together and the letter stays.
      uint32_t n = c >= 2 && is_low_surrogate(u[c - 1]) ? 2 : 1;
      ui_text_input_replace(env, input, c - n, n, "");
      return;
    }
    case kHostKeyDelete: {
      r.caret_position = int32_t(c);
      if (c >= len) return;
      uint32_t n = c + 1 < len && is_high_surrogate(u[c]) ? 2 : 1;
      ui_text_input_replace(env, input, c, n, "");
      return;
    }
    case kHostKeyEnter:
      // A text view takes Enter as a line break. A field inserts nothing: it asks its delegate and
      // sends the on-exit action only after a yes.
      if (r.is_text_view) {
        ui_text_input_insert_text(env, "\n");
      } else if (ui_text_input_ask_delegate(env, input, "textFieldShouldReturn:")) {
        ui_control_send_actions(env, input, kUiControlEventEditingDidEndOnExit, 0);
      }
      return;
    case kHostKeyEscape: ui_text_input_end_editing(env, input, false); return;
    case kHostKeyTab:
      if (r.is_text_view) ui_text_input_insert_text(env, "\t");
      return;
    case kHostKeyLeft: move_caret(c == 0 ? 0 : c - 1); return;
    case kHostKeyRight: move_caret(std::min(c + 1, len)); return;
    case kHostKeyHome: move_caret(0); return;
    case kHostKeyEnd: move_caret(len); return;
    default: return;
  }
}

void ui_text_input_caret_redraw(Environment& env) {
  GuestAddr input = ui_text_input_focused(env);
  UiInputState& st = ui_input_state(env);
  if (!input) {
    // Forgetting the input makes the next focus count as a new caret, even when the same input
    // gets it back.
    st.caret_counted_input = 0;
    return;
  }
  // The redraw every tick is the tick's own mark; the picture changes only when the blink phase
  // flips or another input takes the caret (edits count through the input's own record).
  if (UiViewState* s = ui_view_state_quiet(env, input)) s->needs_display = true;
  // A caret that cannot show (its input hidden, out of every window or covered) asks for no frame.
  if (!ui_view_seen(env, input)) return;
  bool on = ui_text_caret_phase_on(env_monotonic_seconds(env));
  if (input == st.caret_counted_input && on == st.caret_counted_on) return;
  // Must be worked out before the next line overwrites the remembered input, or each change would
  // look like a blink.
  const bool blink = input == st.caret_counted_input;
  st.caret_counted_input = input;
  st.caret_counted_on = on;
  if (!blink) {
    ui_note_screen_change(env);
    return;
  }
  // A blink changes the picture where the input last drew its caret (anywhere in the input when
  // its own drawing drew none).
  const UiViewState* view = ui_view_state_quiet(env, input);
  const CGRect where = st.caret_drawn_input == input ? st.caret_drawn_rect : view ? view->bounds : CGRect{};
  ca_note_confined_change(env, ui_view_rect_on_screen(env, input, where));
}

// Wraps the text at the view's width less 16 points, at least 1. A 320 wide view wraps at 304, and
// three lines of height 20 give a content height of 76.
void ui_text_view_update_content_size(Environment& env, GuestAddr view) {
  float w = bounds_of(env, view).size.width;
  GuestAddr font = ui_text_input_font(env, view);
  std::string text = ui_ext_text_input(env, view).text;
  size_t lines = ui_text_wrap(env, text, font, std::max(w - 16, 1.0f)).size();
  float h = ui_text_measure(env, "Ag", font).line_height;
  ui_ext_scroll_view(env, view).content_size = {w, h * float(lines) + 16};
}

// ---- guest methods ----

void UITextInput_setText(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  // Unlike an edit, this asks and tells the delegate nothing, and it puts the caret at the end of
  // the new text.
  std::string t = ns_string_to_utf8(env, text);
  UiTextInputState& r = ui_ext_text_input(env, self);
  // Counted before the next line moves t away.
  r.caret_position = int32_t(ns_utf16_length(t));
  r.text = std::move(t);
  if (r.is_text_view) ui_text_view_update_content_size(env, self);
  ui_mark_for_display(env, self);
}

void UITextInput_insertText(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  if (!ui_ext_text_input(env, self).editing) return;
  std::string t = ns_string_to_utf8(env, text);
  // The location is the text's full length, so the new text is appended whatever the caret's
  // position.
  ui_text_input_replace(env, self, ns_utf16_length(ui_ext_text_input(env, self).text), 0, t);
}

void UITextInput_deleteBackward(Environment& env, GuestAddr self, GuestAddr) {
  // The key command acts on the focused input rather than on self, so the call is dropped unless
  // self is the first responder.
  if (uikit_state(env).first_responder == self) ui_text_input_key_command(env, kHostKeyBackspace);
}

NsRange UITextView_selectedRange(Environment& env, GuestAddr self, GuestAddr) {
  return {ui_text_input_clamped_caret(env, self), 0};
}

void UITextView_setSelectedRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  UiTextInputState& r = ui_ext_text_input(env, self);
  // Only the start of the range is kept. In a text of ten units, setting {2, 5} reads back as {2,
  // 0}.
  r.caret_position = int32_t(std::min(range.location, ns_utf16_length(r.text)));
  ui_mark_for_display(env, self);
}

void UITextView_scrollRangeToVisible(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  CGRect b = bounds_of(env, self);
  float x0 = b.origin.x, y0 = b.origin.y, ht = b.size.height;
  float wrap = std::max(b.size.width - 16, 1.0f);
  GuestAddr font = ui_text_input_font(env, self);
  // The text before the range is wrapped like the content, so its last line is the one where the
  // range starts. The range's length plays no part.
  std::string prefix = ui_text_utf16_prefix(ui_ext_text_input(env, self).text, range.location);
  size_t n = ui_text_wrap(env, prefix, font, wrap).size();
  float h = ui_text_measure(env, "Ag", font).line_height;
  float top = float(n == 0 ? 0 : n - 1) * h + 8;
  // Scrolls no further than needed: up to a line above the view, down until a lower line touches
  // the bottom edge. With lines of 20, a view 100 high at offset 0 and the eighth line, top is 148
  // and y becomes 68.
  float y = y0 > top ? top : top + h > y0 + ht ? top + h - ht : y0;
  float content_h = ui_ext_scroll_view(env, self).content_size.height;
  // Keeps the offset within the content. The inner maximum makes the limit 0 when the content is
  // shorter than the view.
  y = std::min(std::max(content_h - ht, 0.0f), std::max(y, 0.0f));
  ui_scroll_view_set_offset(env, self, x0, y);
}

}  // namespace vh
