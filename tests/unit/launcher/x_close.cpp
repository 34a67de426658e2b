#include "x_close.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <thread>

#include "host/x_input.h"

namespace vh {
namespace {

Window find_window(Display* d, const std::string& title) {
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
  return found;
}

void send(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  long data[5] = {l0, l1, l2, l3, l4};
  for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
  XSendEvent(d, to, False, NoEventMask, &e);
  XFlush(d);
}

// Handles events until one ClientMessage of that type reaches the source; answers selection
// requests with the list meanwhile.
bool await(Display* d, Atom type, const std::string& list, Atom uri_list, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ClientMessage && e.xclient.message_type == type) return true;
      if (e.type == SelectionRequest) {
        XSelectionRequestEvent& r = e.xselectionrequest;
        XChangeProperty(d, r.requestor, r.property, uri_list, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        XEvent n{};
        n.xselection.type = SelectionNotify;
        n.xselection.requestor = r.requestor;
        n.xselection.selection = r.selection;
        n.xselection.target = r.target;
        n.xselection.property = r.property;
        n.xselection.time = r.time;
        XSendEvent(d, r.requestor, False, NoEventMask, &n);
        XFlush(d);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

bool launcher_test_close_window(const std::string& title) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  Window found = find_window(d, title);
  XCloseDisplay(d);
  if (found) test::x_close(found);
  return found != 0;
}

bool launcher_test_drag_files(const std::string& title, const std::vector<std::string>& paths, int x, int y,
                              const std::function<void(std::array<int, 3>)>& hovering) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  Window target = find_window(d, title);
  bool ok = target != 0;
  if (ok) {
    Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(d, "XdndSelection", False), uri_list = XInternAtom(d, "text/uri-list", False);
    XSetSelectionOwner(d, selection, source, CurrentTime);
    std::string list;
    for (const std::string& p : paths) list += "file://" + p + "\r\n";
    int root_x = 0, root_y = 0;
    Window child;
    XTranslateCoordinates(d, target, DefaultRootWindow(d), x, y, &root_x, &root_y, &child);
    send(d, target, XInternAtom(d, "XdndEnter", False), long(source), 5L << 24, long(uri_list), 0, 0);
    send(d, target, XInternAtom(d, "XdndPosition", False), long(source), 0, (long(root_x) << 16) | root_y, CurrentTime,
         long(XInternAtom(d, "XdndActionCopy", False)));
    ok = await(d, XInternAtom(d, "XdndStatus", False), list, uri_list);
    if (ok) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a few frames with the overlay
      XImage* image = XGetImage(d, target, x, y, 1, 1, AllPlanes, ZPixmap);
      if (image) {
        unsigned long p = XGetPixel(image, 0, 0);
        hovering({int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)});
        XDestroyImage(image);
      }
      send(d, target, XInternAtom(d, "XdndDrop", False), long(source), 0, CurrentTime, 0, 0);
      ok = await(d, XInternAtom(d, "XdndFinished", False), list, uri_list);
    }
    XDestroyWindow(d, source);
  }
  XCloseDisplay(d);
  return ok;
}

}  // namespace vh
