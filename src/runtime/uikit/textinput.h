// Text fields and text views: their shared record (UiTextInputState, records/content_views.h),
// focus with the delegate's questions and the keyboard, the one edit path every change of the
// user's goes through, the editing keys and drawing. A text view is told from a text field by
// its record's is-text-view flag, not by its class. Positions and lengths exchanged with the app
// count UTF-16 units; the record holds UTF-8.
//
// Delegates, control targets and observers run guest code inside most of these calls and may
// begin or end editing, change the text or free the input: fetch the record again after each.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct UiTextInputState;

// The editing keys, as the host window delivers them.
inline constexpr uint8_t kHostKeyBackspace = 0, kHostKeyDelete = 1, kHostKeyEnter = 2, kHostKeyEscape = 3,
                         kHostKeyTab = 4, kHostKeyLeft = 5, kHostKeyRight = 6, kHostKeyHome = 7, kHostKeyEnd = 8;

// The control events of editing.
inline constexpr uint32_t kUiControlEventEditingDidBegin = 0x10000, kUiControlEventEditingChanged = 0x20000,
                          kUiControlEventEditingDidEnd = 0x40000, kUiControlEventEditingDidEndOnExit = 0x80000;

// (UTF-16 lengths of UTF-8 text: ns_utf16_length, foundation/string_text.h.)
// The units [0, a), the replacement, then [b, n) of the text, as UTF-8 (a lone surrogate left
// behind becomes U+FFFD); a and b are clamped to the text.
std::string ui_text_splice_utf16(std::string_view utf8, uint32_t a, uint32_t b, std::string_view replacement);
// The first `units` UTF-16 units of the text as UTF-8 (a split pair's half becomes U+FFFD).
std::string ui_text_utf16_prefix(std::string_view utf8, uint32_t units);

// True when the object has a text-input record (never makes one).
bool ui_view_is_text_input(Environment& env, GuestAddr obj);
// The focused input: the first responder when it has a record and is editing; 0 otherwise.
GuestAddr ui_text_input_focused(Environment& env);
// The record's caret clamped to the text's UTF-16 length and stored back.
uint32_t ui_text_input_clamped_caret(Environment& env, GuestAddr input);

// The delegate's answer to a yes-or-no question (words after the input); YES without a delegate
// or a method for it.
bool ui_text_input_ask_delegate(Environment& env, GuestAddr input, std::string_view selector,
                                std::initializer_list<uint32_t> words = {});
// Tells the delegate (the input as the one argument) when it implements the selector.
void ui_text_input_tell_delegate(Environment& env, GuestAddr input, std::string_view selector);
// "textField" or "textView" followed by the suffix.
std::string ui_text_input_selector(Environment& env, GuestAddr input, std::string_view suffix);
// Reports a change of the input: a text field sends the control events, then either class posts
// "UITextField" or "UITextView" + suffix with the input as object.
void ui_text_input_report(Environment& env, GuestAddr input, uint32_t field_events, std::string_view suffix);
// The font the input draws with: its own, else the system font of 17 points (field) or 12 (view).
GuestAddr ui_text_input_font(Environment& env, GuestAddr input);

// Focus: answers whether the input is now edited / no longer edited.
bool ui_text_input_begin_editing(Environment& env, GuestAddr input);
bool ui_text_input_end_editing(Environment& env, GuestAddr input, bool force);

// The edit path: the delegate asked, the UTF-16 range replaced, the caret behind the replacement,
// the change reported.
void ui_text_input_replace(Environment& env, GuestAddr input, uint32_t location, uint32_t length,
                           std::string_view replacement);
// Host text and editing keys for the focused input; nothing without one.
void ui_text_input_insert_text(Environment& env, const std::string& text);
void ui_text_input_key_command(Environment& env, uint8_t key);
// Once per frame: the focused input redrawn, so its caret blinks.
void ui_text_input_caret_redraw(Environment& env);
// A text view's content size from its wrapped text.
void ui_text_view_update_content_size(Environment& env, GuestAddr view);

// Whether the caret shows t seconds after start: during the first half of every second.
bool ui_text_caret_phase_on(double t);
// Where a field's caret bar starts, from the left of its text rectangle (tw wide), for a text of
// width wd whose units before the caret are wp wide, drawn with the alignment (0 left, 1 centre,
// 2 right; a text wider than the rectangle is drawn left-aligned, its end in view).
float ui_text_caret_x(float wd, float wp, float tw, int32_t alignment);

// The part of `text` drawn in a field too narrow for it: its end, the first characters dropped
// while the rest is wider than `limit`. One pass over the characters' widths (`widths`, one per
// Unicode scalar value, summed in text order as measurement does).
std::string ui_text_front_cut(std::string_view text, std::span<const float> widths, float limit);

// Reads a text input's nib keys.
void ui_text_input_decode(Environment& env, GuestAddr input, GuestAddr coder);
// The text-input part of dealloc: focus dropped without messages, the record's objects released.
void ui_text_input_drop(Environment& env, GuestAddr input);

std::span<const HostClassDescriptor> uikit_textinput_classes();
std::span<const HostCategoryDescriptor> uikit_textinput_categories();

}  // namespace vh
