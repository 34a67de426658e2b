// Window-manager and drag-source actions on a top-level window of the display named by DISPLAY,
// apart from the tests so that Xlib's macros stay out of them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vh {
// Asks the window to close (WM_DELETE_WINDOW); false when no window has that title.
bool launcher_test_close_window(const std::string& title);

// Drags the files onto the window the way a file manager does (Xdnd: enter, position, then drop,
// serving text/uri-list from our own XdndSelection). While hovering, before the drop, `hovering`
// gets the window's pixel at (x, y) as RGB, again and again until it answers true (for ten seconds
// at most). False when a step got no answer.
bool launcher_test_drag_files(const std::string& title, const std::vector<std::string>& paths, int x, int y,
                              const std::function<bool(std::array<int, 3>)>& hovering);
}  // namespace vh

namespace vh {
// The top-level window with that title, or 0.
unsigned long launcher_test_find_window(const std::string& title);
// The window's pixels as 0xRRGGBB, rows from the top; empty when the grab fails.
std::vector<uint32_t> launcher_test_grab(unsigned long window, int& width, int& height);
// Resizes the window through the X server.
void launcher_test_resize(unsigned long window, int width, int height);
// Types ASCII text with the test extension (Shift held for the characters that need it); "\n",
// "\b" and "\x1b" are Return, BackSpace and Escape. The keys go at once: the launcher takes each
// press and release in a frame of its own.
void launcher_test_type(const std::string& text);
// The CLIPBOARD selection as UTF-8 text, read back through the X server; nullopt without an owner.
std::optional<std::string> launcher_test_clipboard();
}  // namespace vh
