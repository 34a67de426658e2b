#include "x_close.h"

#include <X11/Xlib.h>
#include <functional>

#include "host/x_input.h"

namespace vh {

bool launcher_test_close_window(const std::string& title) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  Window found = 0;
  std::function<void(Window)> walk = [&](Window w) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      if (title == name) found = w;
      XFree(name);
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n && !found; ++i) walk(children[i]);
      if (children) XFree(children);
    }
  };
  walk(DefaultRootWindow(d));
  XCloseDisplay(d);
  if (found) test::x_close(found);
  return found != 0;
}

}  // namespace vh
