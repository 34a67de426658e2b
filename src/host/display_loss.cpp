#include "host/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/panic.h"

namespace vh {

namespace {

// Xlib ends the process after this handler returns, so it never does: the connection is gone
// and no further X call can succeed.
int lost_display(Display* display) {
  std::fflush(stdout);
  if (!panic_raised()) {
    const char* name = display ? DisplayString(display) : nullptr;
    std::string line = "error: lost the connection to the X display " + std::string(name ? name : "") + "\n";
    std::fputs(line.c_str(), stderr);
  }
  std::fflush(stderr);
  _exit(panic_raised() ? 101 : 1);
}

}  // namespace

std::optional<std::string> host_check_display() {
  constexpr const char* kHint = " (set DISPLAY to a running X server, or run under xvfb-run)";
  const char* name = std::getenv("DISPLAY");
  // Built by appending: GCC 12 draws a false array-bounds warning from operator+ over a literal.
  if (name == nullptr || *name == '\0') return std::string("no X display").append(kHint);
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return std::string("cannot open the X display ").append(name).append(kHint);
  XCloseDisplay(display);
  return std::nullopt;
}

void host_report_lost_display() { XSetIOErrorHandler(&lost_display); }

}  // namespace vh
