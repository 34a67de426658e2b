// The on-screen keyboard's state inside the modal overlay's model, and one key of its layout.
#pragma once
#include <cstdint>
#include <string>

namespace vh {

// The on-screen keyboard as the overlay draws it.
struct KeyboardState {
  bool key_pressed = false;
  uint32_t pressed_key = 0;  // index into ui_keyboard_layout's list while key_pressed
  bool visible = false;
  bool shift = false;
  bool symbols = false;
};

// One key of the keyboard's current layout; the rectangle in points of the screen as displayed,
// origin top-left.
enum class KeyboardKeyKind : uint8_t { Character, Shift, Backspace, Mode, Space, Return };
struct KeyboardKey {
  std::string label;  // UTF-8
  KeyboardKeyKind kind = KeyboardKeyKind::Character;
  float x = 0, y = 0, width = 0, height = 0;
};

}  // namespace vh
