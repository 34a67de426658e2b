// The on-screen keyboard's part of the modal overlay's model, and one key of its layout.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/cg/geometry.h"

namespace vh {

enum class KeyboardKeyKind : uint8_t { Character, Shift, Backspace, ModeChange, Space, Return };

struct KeyboardKey {
  std::string label;  // what the key shows; a Character key also types it
  KeyboardKeyKind kind = KeyboardKeyKind::Character;
  CGRect rect;  // points of the current interface orientation, origin top-left of the screen
};

// The keyboard's part of the modal overlay. Focus sets and clears `visible`; touches press keys
// and switch the modes, which survive hiding and showing.
struct KeyboardState {
  bool key_pressed = false;
  uint32_t pressed_key = 0;  // index into ui_keyboard_layout, while key_pressed
  bool visible = false;
  bool shift = false;
  bool symbols = false;
};

}  // namespace vh
