// The system's on-screen keyboard: its state inside the modal overlay, the key list laid out for
// the screen (computed anew on every call, for the overlay's drawing and for touches), the touch
// handling that turns a press and release on one key into text or an editing key, and the
// keyboard notifications with their userInfo.
//
//   std::vector<KeyboardKey> keys = ui_keyboard_layout(env);   // what the overlay draws
//   const KeyboardState& k = ui_modal_overlay_state(env).keyboard;
//   bool pressed = k.key_pressed && k.pressed_key == i;        // key i drawn pressed
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/uikit/records/keyboard.h"
#include "runtime/uikit/records/overlay.h"

namespace vh {

struct Environment;

// The keyboard's height in an interface orientation: 162 points in landscape (3, 4), else 216.
float ui_keyboard_height(uint32_t orientation);
// The key list for a screen of sw × sh points (current orientation) and the keyboard's height;
// shift and symbols from the state, the return key's label from a return key type.
std::vector<KeyboardKey> ui_keyboard_layout_for(float sw, float sh, float kh, const KeyboardState& state,
                                                int32_t return_key_type = 0);
// The key list for the current screen and keyboard state, its return key named by the edited
// input's return key type.
std::vector<KeyboardKey> ui_keyboard_layout(Environment& env);
// What the return key shows for a return key type: "return" for the default and unknown types.
std::string_view ui_keyboard_return_label(int32_t return_key_type);
// Whether an autocapitalization type wants shift on after the text before the caret: words (1)
// at each word's start, sentences (2) at the text's start, after a line break and after a
// sentence's end and a space; other types never decide.
bool ui_keyboard_wants_shift(int32_t autocapitalization_type, std::string_view before_caret);
// Turns shift on or off for the edited input by its autocapitalization type (types that do not
// decide leave shift as it is).
void ui_keyboard_update_shift(Environment& env);

// The keyboard's frames in portrait window coordinates for a device of w × h portrait points:
// `from` is where the keyboard starts, `to` where it ends for a showing or a hiding keyboard.
struct KeyboardFrames {
  CGRect from, to;
};
KeyboardFrames ui_keyboard_frames(float w, float h, uint32_t orientation, bool showing);
// The autoreleased userInfo of the four keyboard notifications.
GuestAddr ui_keyboard_user_info(Environment& env, bool showing);
// Shows the keyboard with its will-show and did-show notifications; nothing when it is visible.
void ui_keyboard_show(Environment& env);
// Hides the keyboard with its will-hide and did-hide notifications; nothing when it is hidden.
void ui_keyboard_hide(Environment& env);
// A host touch (phase 0 began, 1 moved, 2 ended) at (x, y) points of the current orientation;
// true when the keyboard took it.
bool ui_keyboard_touch(Environment& env, uint8_t phase, float x, float y);

}  // namespace vh
