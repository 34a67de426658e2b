// Real input for the window tests, made by the X server's test extension on the private display, so
// the whole way from the server through the window shell to HostEvents is exercised.
#pragma once
#include <cstdint>

namespace vh::test {

// The X11 window id of an SDL window, or 0.
unsigned long x_window_of(void* sdl_window);
// Moves the pointer to (x, y) in the window's client area.
void x_move(unsigned long window, int x, int y);
// Presses (down) or releases a mouse button: 1 left, 2 middle, 3 right.
void x_button(int button, bool down);
// Presses and releases the key with this X keysym, Control held when asked.
void x_key(unsigned long keysym, bool control = false);
// Asks the window to close, as a window manager's close button does.
void x_close(unsigned long window);

}  // namespace vh::test
