// Window-manager and drag-source actions on a top-level window of the display named by DISPLAY,
// apart from the tests so that Xlib's macros stay out of them.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace vh {
// Asks the window to close (WM_DELETE_WINDOW); false when no window has that title.
bool launcher_test_close_window(const std::string& title);

// Drags the files onto the window the way a file manager does (Xdnd: enter, position, then drop,
// serving text/uri-list from our own XdndSelection). While hovering, before the drop, `hovering`
// gets the window's pixel at (x, y) as RGB. False when a step got no answer.
bool launcher_test_drag_files(const std::string& title, const std::vector<std::string>& paths, int x, int y,
                              const std::function<void(std::array<int, 3>)>& hovering);
}  // namespace vh
