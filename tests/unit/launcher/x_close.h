// Asks a top-level window to close the way a window manager does (WM_DELETE_WINDOW), apart from
// the tests so that Xlib's macros stay out of them.
#pragma once
#include <string>

namespace vh {
// False when no window of that title is on the display named by DISPLAY.
bool launcher_test_close_window(const std::string& title);
}  // namespace vh
