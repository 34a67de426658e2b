#include "x_close.h"

#include <X11/Xlib.h>
#include <functional>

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
  if (found) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = found;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, found, False, NoEventMask, &e);
    XFlush(d);
  }
  XCloseDisplay(d);
  return found != 0;
}

}  // namespace vh
