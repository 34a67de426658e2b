#include "host/x_input.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vh::test {

namespace {

// A connection of the test's own, next to the window shell's.
Display* display() {
  static Display* d = XOpenDisplay(nullptr);
  return d;
}

void sync() { XSync(display(), False); }

}  // namespace

unsigned long x_window_of(void* sdl_window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) || info.subsystem != SDL_SYSWM_X11)
    return 0;
  return info.info.x11.window;
}

void x_move(unsigned long window, int x, int y) {
  Display* d = display();
  int root_x = 0, root_y = 0;
  Window child;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(d, -1, root_x, root_y, CurrentTime);
  sync();
}

void x_button(int button, bool down) {
  XTestFakeButtonEvent(display(), static_cast<unsigned>(button), down, CurrentTime);
  sync();
}

void x_key(unsigned long keysym, bool control) {
  Display* d = display();
  KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
  KeyCode code = XKeysymToKeycode(d, keysym);
  if (control)
    XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (control)
    XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
  sync();
}

void x_close(unsigned long window) {
  Display* d = display();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  sync();
}

}  // namespace vh::test
