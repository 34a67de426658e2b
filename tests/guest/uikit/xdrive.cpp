// Drives a guest app's host window from outside, as a user would, through the X server's test
// extension on the tests' private display. The script is a list of steps separated by "|":
//
//   title TEXT        wait until a top-level window has exactly this title; it becomes the window
//   size W H          wait until the window's inner size is W × H pixels
//   centred           wait until the window is centred on the screen (to a pixel): the private
//                     server has no window manager, so no frame is reported and the window itself
//                     is placed
//   at X Y            wait until the window's inner area has its top-left corner at (X, Y) on the screen
//   file PATH TEXT    wait until the file (relative to the current folder) holds exactly TEXT
//                     (\n in TEXT for a line end)
//   exists PATH       wait until the file (relative to the current folder) exists
//   key NAME          press and release the key of this X keysym name (F2, Return, a ...)
//   move X Y          move the pointer to (X, Y) pixels in the window
//   down / up         press / release the left mouse button
//   close             ask the window to close, as a window manager's close button does
//   unfocus           take the keyboard focus away from every window
//   pause MS          wait MS milliseconds (for input that must last, such as a long press)
//
// Every wait gives up after a minute (a bound for a machine under heavy load, never a pace) with a
// message on standard error and status 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

Display* dpy = nullptr;
Window current = 0;

std::string title_of(Window w) {
  Atom net_name = XInternAtom(dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(dpy, w, net_name, 0, 4096, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data && type == utf8) {
    title.assign(reinterpret_cast<char*>(data), count);
  } else {
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) title = name;
    if (name) XFree(name);
  }
  if (data) XFree(data);
  return title;
}

std::optional<Window> window_titled(const std::string& text) {
  Window root_ret, parent;
  Window* children = nullptr;
  unsigned int n = 0;
  std::optional<Window> found;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root_ret, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !found; ++i)
      if (title_of(children[i]) == text) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

bool wait_for(const std::string& what, const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      std::fprintf(stderr, "xdrive: gave up waiting for %s\n", what.c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::string rest_of(std::istringstream& in) {
  std::string rest;
  std::getline(in >> std::ws, rest);
  return rest;
}

bool step(const std::string& text) {
  std::istringstream in(text);
  std::string verb;
  in >> verb;
  if (verb.empty()) return true;
  if (verb == "title") {
    std::string want = rest_of(in);
    return wait_for("the title \"" + want + "\"", [&] {
      if (auto w = window_titled(want)) current = *w;
      return current != 0 && title_of(current) == want;
    });
  }
  if (verb == "file") {
    std::string path;
    in >> path;
    std::string want = rest_of(in);
    for (size_t at; (at = want.find("\\n")) != std::string::npos;) want.replace(at, 2, "\n");
    return wait_for(path + " holding \"" + want + "\"", [&] {
      std::ifstream f(path, std::ios::binary);
      std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      return f.is_open() && got == want;
    });
  }
  if (verb == "exists") {
    std::string path = rest_of(in);
    return wait_for(path, [&] { return std::ifstream(path).is_open(); });
  }
  if (verb == "pause") {
    int ms = 0;
    in >> ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return true;
  }
  if (current == 0) {
    std::fprintf(stderr, "xdrive: \"%s\" before any window was found\n", text.c_str());
    return false;
  }
  if (verb == "size") {
    int w = 0, h = 0;
    in >> w >> h;
    return wait_for("the size " + std::to_string(w) + " x " + std::to_string(h), [&] {
      XWindowAttributes a;
      return XGetWindowAttributes(dpy, current, &a) && a.width == w && a.height == h;
    });
  }
  if (verb == "centred") {
    return wait_for("the window centred on the screen", [&] {
      XWindowAttributes a;
      int x = 0, y = 0;
      Window child;
      if (!XGetWindowAttributes(dpy, current, &a) ||
          !XTranslateCoordinates(dpy, current, a.root, 0, 0, &x, &y, &child))
        return false;
      Screen* screen = a.screen;
      auto near = [](int got, int want) { return got - want <= 1 && want - got <= 1; };
      return near(x, (WidthOfScreen(screen) - a.width) / 2) && near(y, (HeightOfScreen(screen) - a.height) / 2);
    });
  }
  if (verb == "at") {
    int want_x = 0, want_y = 0;
    in >> want_x >> want_y;
    return wait_for("the window at " + std::to_string(want_x) + "," + std::to_string(want_y), [&] {
      XWindowAttributes a;
      int x = 0, y = 0;
      Window child;
      return XGetWindowAttributes(dpy, current, &a) && XTranslateCoordinates(dpy, current, a.root, 0, 0, &x, &y, &child) &&
             x == want_x && y == want_y;
    });
  }
  if (verb == "key") {
    std::string name;
    in >> name;
    KeySym sym = XStringToKeysym(name.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    if (!code) {
      std::fprintf(stderr, "xdrive: no key %s\n", name.c_str());
      return false;
    }
    XSetInputFocus(dpy, current, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  } else if (verb == "move") {
    int x = 0, y = 0, rx = 0, ry = 0;
    in >> x >> y;
    Window child;
    XTranslateCoordinates(dpy, current, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
  } else if (verb == "down" || verb == "up") {
    XTestFakeButtonEvent(dpy, 1, verb == "down", CurrentTime);
  } else if (verb == "unfocus") {
    XSetInputFocus(dpy, None, RevertToNone, CurrentTime);
  } else if (verb == "close") {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = current;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, current, False, NoEventMask, &e);
  } else {
    std::fprintf(stderr, "xdrive: unknown step \"%s\"\n", text.c_str());
    return false;
  }
  XSync(dpy, False);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xdrive SCRIPT\n");
    return 2;
  }
  dpy = XOpenDisplay(nullptr);
  // A window that goes away between a lookup and a request is waited for again, not fatal.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  if (!dpy) {
    std::fprintf(stderr, "xdrive: cannot open the display\n");
    return 1;
  }
  std::string script = argv[1];
  size_t start = 0;
  while (start <= script.size()) {
    size_t end = script.find('|', start);
    if (end == std::string::npos) end = script.size();
    if (!step(script.substr(start, end - start))) return 1;
    start = end + 1;
  }
  XCloseDisplay(dpy);
  return 0;
}
