/*
 * Drives another program's window over X11 from outside: finds it by title, asks it to close,
 * drops files on it, resizes it, types keys, and reads back its pixels and the clipboard. Each
 * entry point opens its own display connection and closes it before returning, so only window ids
 * pass from one call to the next. The drag keeps one connection for the whole exchange, with
 * send() writing the messages and await() collecting replies while serving the file list. Both
 * pixel readers share grab_errors and swap in its error handler, which is process-wide, so they
 * reset the count first and restore the old handler afterwards.
 */
#include "x_close.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <thread>

#include "host/x_input.h"

namespace vh {
namespace {

// Set while a grab runs: X errors of that display are counted instead of ending the test program.
int grab_errors = 0;
// Xlib ignores the value returned here. Returning at all is what matters, as the default handler
// would exit the process.
int count_grab_error(Display*, XErrorEvent*) {
  ++grab_errors;
  return 0;
}

// Walks the whole tree depth first from the root, because a window manager may have reparented the
// window under a frame of its own. The title must match exactly; with duplicates the first one met
// wins, and 0 means none.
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
      // Testing found at every level unwinds the whole recursion after the first match, so a later
      // window cannot replace it.
      for (unsigned i = 0; i < n && !found; ++i) walk(children[i]);
      if (children) XFree(children);
    }
  };
  walk(DefaultRootWindow(d));
  return found;
}

// Sends one client message with five data items. Format 32 still takes them as C longs in Xlib,
// whatever the size of long.
void send(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  long data[5] = {l0, l1, l2, l3, l4};
  for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client selected.
  XSendEvent(d, to, False, NoEventMask, &e);
  XFlush(d);
}

// Handles events until one ClientMessage of that type reaches the source; answers selection
// requests with the list meanwhile.
bool await(Display* d, Atom type, const std::string& list, Atom uri_list, int ms = 30000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    // XPending does not block, so a silent target cannot hold the loop past its deadline. Messages
    // of other types are read and dropped here; events behind the awaited one stay queued for the
    // next call.
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ClientMessage && e.xclient.message_type == type) return true;
      if (e.type == SelectionRequest) {
        XSelectionRequestEvent& r = e.xselectionrequest;
        // The property has to be written before the notification below goes out, as the requestor
        // reads it as soon as it is notified.
        XChangeProperty(d, r.requestor, r.property, uri_list, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        // The reply repeats the request's selection, target, property and time, by which the
        // requestor matches it to what it asked.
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

// The id stays valid after this connection closes, since the window belongs to another client.
// True says that a window was found and asked, not that it has closed.
bool launcher_test_close_window(const std::string& title) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  Window found = find_window(d, title);
  XCloseDisplay(d);
  if (found) test::x_close(found);
  return found != 0;
}

bool launcher_test_drag_files(const std::string& title, const std::vector<std::string>& paths, int x, int y,
                              const std::function<bool(std::array<int, 3>)>& hovering) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  Window target = find_window(d, title);
  bool ok = target != 0;
  if (ok) {
    // This window is never mapped. It owns the selection and is the address the target sends its
    // status and finished messages to, so it must live until the drop is over.
    Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(d, "XdndSelection", False), uri_list = XInternAtom(d, "text/uri-list", False);
    // Ownership is taken before the enter message, so the target can ask for the list at any time
    // from then on.
    XSetSelectionOwner(d, selection, source, CurrentTime);
    std::string list;
    for (const std::string& p : paths) list += "file://" + p + "\r\n";
    int root_x = 0, root_y = 0;
    Window child;
    // The position message carries root coordinates, x in the high 16 bits and y in the low ones.
    // For a window at (100, 50), the point (10, 20) becomes (110, 70) and is packed as 0x6E0046.
    XTranslateCoordinates(d, target, DefaultRootWindow(d), x, y, &root_x, &root_y, &child);
    // The top byte of the second item is the protocol version, 5. Its low bit is clear, which says
    // that the types are listed in the message itself, here just the URI list.
    send(d, target, XInternAtom(d, "XdndEnter", False), long(source), 5L << 24, long(uri_list), 0, 0);
    send(d, target, XInternAtom(d, "XdndPosition", False), long(source), 0, (long(root_x) << 16) | root_y, CurrentTime,
         long(XInternAtom(d, "XdndActionCopy", False)));
    ok = await(d, XInternAtom(d, "XdndStatus", False), list, uri_list);
    if (ok) {
      // Frames with the overlay follow the position message: the pixel is read until it shows.
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      for (bool shown = false; !shown && std::chrono::steady_clock::now() < until;) {
        // A read the server refuses (the window not shown yet) counts as not shown.
        grab_errors = 0;
        // The handler is replaced for this one read only, so that errors elsewhere in the drag are
        // not swallowed.
        auto old_handler = XSetErrorHandler(count_grab_error);
        XImage* image = XGetImage(d, target, x, y, 1, 1, AllPlanes, ZPixmap);
        XSync(d, False);
        XSetErrorHandler(old_handler);
        if (image) {
          // The shifts take red from bits 16 to 23, green from 8 to 15 and blue from the lowest
          // eight: 0x336699 is passed as {51, 102, 153}.
          unsigned long p = XGetPixel(image, 0, 0);
          shown = !grab_errors && hovering({int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)});
          XDestroyImage(image);
        }
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // The drop goes out even when hovering never answered true within its time, so the caller
      // must note for itself whether the overlay was seen.
      send(d, target, XInternAtom(d, "XdndDrop", False), long(source), 0, CurrentTime, 0, 0);
      // Selection requests are answered only inside await(), so this wait also delivers the list
      // to a target that fetches it after the drop.
      ok = await(d, XInternAtom(d, "XdndFinished", False), list, uri_list);
    }
    XDestroyWindow(d, source);
  }
  XCloseDisplay(d);
  return ok;
}

}  // namespace vh

namespace vh {

unsigned long launcher_test_find_window(const std::string& title) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  Window w = find_window(d, title);
  XCloseDisplay(d);
  return w;
}

// An empty grab when the window cannot be read yet: the launcher opens its window hidden and shows
// it once placed, and a resize can land between the size query and the read; either makes the
// server refuse the read (BadMatch), and the callers grab again until what they wait for shows.
std::vector<uint32_t> launcher_test_grab(unsigned long window, int& width, int& height) {
  std::vector<uint32_t> pixels;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return pixels;
  grab_errors = 0;
  auto old_handler = XSetErrorHandler(count_grab_error);
  XWindowAttributes a{};
  // A window that is not viewable leaves the result empty without attempting a read.
  if (XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable) {
    XImage* image = XGetImage(d, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    XSync(d, False);
    if (image && grab_errors) {
      XDestroyImage(image);
      image = nullptr;
    }
    if (image) {
      // The sizes are written only together with pixels; after a failed grab the caller's width
      // and height keep their old values.
      width = a.width, height = a.height;
      // Pixel (x, y) lands at y * width + x, so in a window 3 wide, (1, 1) is element 4.
      pixels.resize(size_t(width) * size_t(height));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(XGetPixel(image, x, y) & 0xffffff);
      XDestroyImage(image);
    }
  }
  // Flushes out any late error while the counting handler is still installed.
  XSync(d, False);
  XSetErrorHandler(old_handler);
  XCloseDisplay(d);
  return pixels;
}

void launcher_test_resize(unsigned long window, int width, int height) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  XResizeWindow(d, window, unsigned(width), unsigned(height));
  // Waits until the server has processed the request, though the window's owner may handle its new
  // size later.
  XSync(d, False);
  XCloseDisplay(d);
}

void launcher_test_type(const std::string& text) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  // X keycodes start at 8, so 0 in last matches no key and the first press gets no delay.
  KeyCode shift = XKeysymToKeycode(d, XK_Shift_L), last = 0;
  for (char c : text) {
    // Keysyms of printable ASCII equal the character codes, so only the control characters need a
    // mapping.
    KeySym sym = c == '\n' ? XK_Return : c == '\b' ? XK_BackSpace : c == '\x1b' ? XK_Escape
                                                                  : KeySym(static_cast<unsigned char>(c));
    KeyCode code = XKeysymToKeycode(d, sym);
    // Compares with the key's unshifted symbol: on a US layout 'A' shares its key with 'a', so it
    // differs and Shift is held; Return matches and goes without.
    bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    // A press of the key just released, within 2 ms of server time, reaches the toolkit as the
    // key's own repeat: the server makes this press 5 ms after it has taken the request.
    XTestFakeKeyEvent(d, code, True, code == last ? 5 : CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    last = code;
    if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XSync(d, False);
  }
  XCloseDisplay(d);
}

std::optional<std::string> launcher_test_clipboard() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return std::nullopt;
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False), utf8 = XInternAtom(d, "UTF8_STRING", False),
       prop = XInternAtom(d, "VH_TEST_CLIP", False);
  std::optional<std::string> text;
  // A selection without an owner would never be converted, so it gives nullopt at once.
  if (XGetSelectionOwner(d, clipboard) != None) {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(d, clipboard, utf8, prop, w, CurrentTime);
    XFlush(d);
    // Polls for about two seconds (200 times 10 ms). An owner that stays silent that long also
    // yields nullopt.
    for (int i = 0; i < 200 && !text; ++i) {
      XEvent e;
      while (XPending(d)) {
        XNextEvent(d, &e);
        if (e.type == SelectionNotify && e.xselection.property != None) {
          Atom type;
          int format;
          unsigned long n = 0, after = 0;
          unsigned char* data = nullptr;
          // Reads from the start of the property and deletes it afterwards. The length limit
          // counts 32-bit units, not bytes.
          XGetWindowProperty(d, w, prop, 0, 1 << 24, True, AnyPropertyType, &type, &format, &n, &after, &data);
          text = std::string(reinterpret_cast<char*>(data), n);
          if (data) XFree(data);
        } else if (e.type == SelectionNotify) {
          // The owner refused the conversion. An empty text ends the loop and stays distinct from
          // nullopt.
          text = std::string();
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XDestroyWindow(d, w);
  }
  XCloseDisplay(d);
  return text;
}

}  // namespace vh
