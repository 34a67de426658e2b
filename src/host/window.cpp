// The host window over SDL's window shell and its GL ES 3.0 context over EGL. SDL makes the window and
// delivers its events; EGL is driven directly so that the configuration is chosen here and each step of
// creating the context fails with its own text. On X11 the window is made with the chosen
// configuration's visual, so the EGL window surface matches it.
#include "host/window.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#if defined(__x86_64__)
#include <linux/audit.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include "common/panic.h"
#include "host/display_loss.h"
#include "host/gl_functions.h"

namespace vh {

struct HostWindowSurface {
  SDL_Window* sdl = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  bool keeps_frame = false;  // the surface preserves its back buffer across swaps

  HostWindowSurface() = default;
  HostWindowSurface(const HostWindowSurface&) = delete;
  HostWindowSurface& operator=(const HostWindowSurface&) = delete;
  // Drops whatever was created, in reverse order.
  ~HostWindowSurface() {
    if (display != EGL_NO_DISPLAY) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
      if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
      eglTerminate(display);
    }
    if (sdl != nullptr)
      SDL_DestroyWindow(sdl);
  }
};

namespace {

// SDL allows one video subsystem per process; it is the window's event loop and is never shut down.
std::atomic<bool> event_loop_created{false};

std::string egl_error_text() {
  EGLint code = eglGetError();
  switch (code) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return "EGL error " + std::to_string(code);
  }
}

int to_sdl_size(uint32_t v) { return static_cast<int>(std::min<uint32_t>(v, INT_MAX)); }

// Delivers every pending window-system event to host_window_event. With a timeout it first waits that
// long for an event to arrive.
void pump_events(HostWindow& w, int timeout_ms) {
  if (timeout_ms > 0)
    SDL_WaitEventTimeout(nullptr, timeout_ms);
  SDL_PumpEvents();
  SDL_Event batch[64];
  int n;
  while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
    for (int i = 0; i < n; ++i)
      host_window_event(w, batch[i]);
}

// The GL configuration request: 8-bit colour and alpha, 24-bit depth, 8-bit stencil, window surfaces,
// nothing asked of multisampling. Only configurations with a native visual can back a window.
std::vector<EGLConfig> window_configs(EGLDisplay display) {
  const EGLint request[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                            EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                            EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, request, nullptr, 0, &count) || count <= 0)
    return {};
  std::vector<EGLConfig> all(static_cast<size_t>(count));
  if (!eglChooseConfig(display, request, all.data(), count, &count))
    return {};
  all.resize(static_cast<size_t>(std::max(count, 0)));
  std::erase_if(all, [&](EGLConfig c) {
    EGLint visual = 0;
    return !eglGetConfigAttrib(display, c, EGL_NATIVE_VISUAL_ID, &visual) || visual == 0;
  });
  return all;
}

// The frame the window manager will put around the window, asked before the window shows: when
// the manager says it answers _NET_REQUEST_FRAME_EXTENTS, the request is sent and the window's
// _NET_FRAME_EXTENTS read for up to 200 ms; otherwise, or without an answer, the default frame.
HostFrame window_frame(Display* display, Window window) {
  HostFrame frame;
  Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", True);
  if (supported == None || request == None)
    return frame;
  Window root = DefaultRootWindow(display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool answers = false;
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success && data && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    answers = std::find(atoms, atoms + count, request) != atoms + count;
  }
  if (data)
    XFree(data);
  if (!answers)
    return frame;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = request;
  e.xclient.format = 32;
  XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XFlush(display);
  Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  for (int i = 0; i < 40; ++i) {
    data = nullptr;
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success && data && format == 32 && count == 4) {
      const long* v = reinterpret_cast<const long*>(data);
      auto side = [](long x) { return static_cast<int>(std::clamp<long>(x, 0, 4096)); };
      frame = {side(v[0]), side(v[1]), side(v[2]), side(v[3]), true};
      XFree(data);
      return frame;
    }
    if (data)
      XFree(data);
    SDL_Delay(5);
  }
  return frame;
}

// The usable area of the screen the window opens on: the one under the launcher's window when
// the launcher started the run, else the first.
HostRect usable_area(const HostWindow& w) {
  int screen = 0;
  if (w.launcher) {
    int cx = w.launcher->x + w.launcher->w / 2, cy = w.launcher->y + w.launcher->h / 2;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect b{};
      if (SDL_GetDisplayBounds(i, &b) == 0 && cx >= b.x && cx < b.x + b.w && cy >= b.y && cy < b.y + b.h)
        screen = i;
    }
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(screen, &usable) != 0)
    return {};
  return {usable.x, usable.y, usable.w, usable.h};
}

// Chooses the divisor for the requested size with the window's frame, sizes the window and puts
// its frame where host_place_window says. A window manager takes a window's place as its frame's
// (the frame's corner goes where the window is asked to go); where it reported no frame, the
// window is placed by itself, so its inner area is where the rule says.
void fit_and_place(HostWindow& w, SDL_Window* sdl) {
  HostRect usable = usable_area(w);
  w.divisor = w.full_size ? 1 : host_window_divisor(w.width, w.height, w.frame, usable);
  int inner_w = to_sdl_size(w.width / w.divisor), inner_h = to_sdl_size(w.height / w.divisor);
  SDL_SetWindowSize(sdl, inner_w, inner_h);
  if (usable.w <= 0 || usable.h <= 0) {
    SDL_SetWindowPosition(sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return;
  }
  const HostFrame placed = w.frame.reported ? w.frame : HostFrame{0, 0, 0, 0, false};
  HostRect outer = host_place_window(inner_w + placed.left + placed.right, inner_h + placed.top + placed.bottom,
                                     usable, w.launcher);
  // The shell moves a window to the place it is given less the frame it knows of (none before it
  // has read the manager's frame itself).
  int known_top = 0, known_left = 0, known_bottom = 0, known_right = 0;
  if (SDL_GetWindowBordersSize(sdl, &known_top, &known_left, &known_bottom, &known_right) != 0) known_top = known_left = 0;
  SDL_SetWindowPosition(sdl, outer.x + known_left, outer.y + known_top);
}

// Creates the window and its context once the event loop runs. Each failure is recorded in open_error
// and drops what was made so far.
void host_resumed(HostWindow& w) {
  if (w.window || w.open_error)
    return;
  auto fail = [&](std::string text) { w.open_error = std::move(text); };
  auto s = std::make_unique<HostWindowSurface>();

  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0)
    return fail(std::string("display: the GL display needs an X11 session, the window system is ") +
                (driver ? driver : "none"));
  s->display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, EGL_DEFAULT_DISPLAY, nullptr);
  if (s->display == EGL_NO_DISPLAY)
    return fail("display: " + egl_error_text());
  if (!eglInitialize(s->display, nullptr, nullptr)) {
    std::string text = egl_error_text();
    s->display = EGL_NO_DISPLAY;
    return fail("display: " + text);
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API))
    return fail("display: " + egl_error_text());

  std::vector<EGLConfig> configs = window_configs(s->display);
  std::vector<HostGlConfig> offered(configs.size());
  for (size_t i = 0; i < configs.size(); ++i) {
    EGLint surface_type = 0;
    eglGetConfigAttrib(s->display, configs[i], EGL_SAMPLES, &offered[i].samples);
    eglGetConfigAttrib(s->display, configs[i], EGL_SURFACE_TYPE, &surface_type);
    offered[i].keeps_frame = (surface_type & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0;
  }
  s->config = configs[host_choose_gl_config(offered)];
  EGLint visual = 0;
  eglGetConfigAttrib(s->display, s->config, EGL_NATIVE_VISUAL_ID, &visual);

  // Fixed inner size in physical pixels (the device's, or half of it), not resizable by the user,
  // otherwise the shell's defaults. It is made hidden: its size and place are chosen once the
  // window manager has said how large its frame is, and it shows there.
  SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
  s->sdl = SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            to_sdl_size(w.width / w.divisor), to_sdl_size(w.height / w.divisor), SDL_WINDOW_HIDDEN);
  if (s->sdl == nullptr)
    return fail(std::string("display: ") + SDL_GetError());

  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(s->sdl, &info))
    return fail(std::string("window handle: ") + SDL_GetError());
  if (info.subsystem != SDL_SYSWM_X11)
    return fail("window handle: the window is not an X11 window");
  unsigned long native_window = info.info.x11.window;
  w.frame = window_frame(info.info.x11.display, native_window);
  fit_and_place(w, s->sdl);
  SDL_ShowWindow(s->sdl);

  const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  s->context = eglCreateContext(s->display, s->config, EGL_NO_CONTEXT, context_attributes);
  if (s->context == EGL_NO_CONTEXT)
    return fail("OpenGL ES 3.0 context unavailable on this GPU driver: " + egl_error_text());

  // The surface follows the window's client size by itself.
  s->surface = eglCreatePlatformWindowSurface(s->display, s->config, &native_window, nullptr);
  if (s->surface == EGL_NO_SURFACE)
    return fail("surface: " + egl_error_text());
  if (!eglMakeCurrent(s->display, s->surface, s->surface, s->context))
    return fail("make current: " + egl_error_text());
  // A back buffer kept across swaps lets a frame redraw only what changed; a refusal only means
  // every frame is drawn whole.
  EGLint behaviour = 0;
  s->keeps_frame = eglSurfaceAttrib(s->display, s->surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
                   eglQuerySurface(s->display, s->surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
                   behaviour == EGL_BUFFER_PRESERVED;
  eglGetError();
  eglSwapInterval(s->display, 1);  // wait for one vertical blank per frame; refusal is harmless
  w.window = {s.release(), {[](HostWindowSurface* done) { delete done; }}};
}

}  // namespace

size_t host_choose_gl_config(std::span<const HostGlConfig> configs) {
  if (configs.empty())
    panic("no OpenGL configuration available");
  size_t best = 0;
  for (size_t i = 1; i < configs.size(); ++i)
    if (configs[i].samples < configs[best].samples ||
        (configs[i].samples == configs[best].samples && configs[i].keeps_frame && !configs[best].keeps_frame))
      best = i;
  return best;
}

void* host_gl_proc_address(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }


uint32_t host_window_divisor(uint32_t width, uint32_t height, const HostFrame& frame, const HostRect& usable) {
  if (usable.w <= 0 || usable.h <= 0) return 1;
  uint64_t outer_w = uint64_t{width} + uint64_t(std::max(frame.left, 0)) + uint64_t(std::max(frame.right, 0));
  uint64_t outer_h = uint64_t{height} + uint64_t(std::max(frame.top, 0)) + uint64_t(std::max(frame.bottom, 0));
  return outer_w > uint64_t(usable.w) || outer_h > uint64_t(usable.h) ? 2 : 1;
}

HostRect host_place_window(int outer_w, int outer_h, const HostRect& usable, const std::optional<HostRect>& launcher) {
  const HostRect& u = usable;
  auto clamp_y = [&](int y) { return std::max(u.y, std::min(y, u.y + u.h - outer_h)); };
  HostRect centred{u.x + (u.w - outer_w) / 2, u.y + (u.h - outer_h) / 2, outer_w, outer_h};
  if (!launcher) return centred;
  const HostRect& l = *launcher;
  auto inside = [&](const HostRect& r) {
    return r.x >= u.x && r.y >= u.y && r.x + r.w <= u.x + u.w && r.y + r.h <= u.y + u.h;
  };
  auto meets = [](const HostRect& a, const HostRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  const HostRect beside[] = {{l.x + l.w, clamp_y(l.y), outer_w, outer_h}, {l.x - outer_w, clamp_y(l.y), outer_w, outer_h}};
  for (const HostRect& r : beside)
    if (inside(r) && !meets(r, l)) return r;
  // Where the two do not fit side by side the window covers part of the launcher, but from the
  // screen's right edge, away from the left end of the launcher's footer where Stop is.
  return {std::max(u.x, u.x + u.w - outer_w), u.y, outer_w, outer_h};
}

std::optional<HostRect> host_launcher_window(const char* text) {
  if (!text) return std::nullopt;
  int v[4];
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(p, &end, 10);
    if (end == p || errno || n < INT_MIN / 2 || n > INT_MAX / 2) return std::nullopt;
    v[i] = static_cast<int>(n);
    p = end;
    if (i < 3 && *p++ != ',') return std::nullopt;
  }
  if (*p != '\0' || v[2] <= 0 || v[3] <= 0) return std::nullopt;
  return HostRect{v[0], v[1], v[2], v[3]};
}

HostWindowOpen host_open_window(std::string title, uint32_t width, uint32_t height, bool full_size) {
  // The window and its GL display are X11's: without a display that answers there is nothing to
  // open, and SDL is not started at all (it would try other window systems and print about them).
  if (std::optional<std::string> error = host_check_display()) return {nullptr, *error, true};
  if (event_loop_created.exchange(true))
    return {nullptr, "event loop: an event loop was already created in this process"};
  host_keep_general_rasterizer();
  // The GL display is X11's: SDL is asked for its X11 driver (SDL_VIDEODRIVER still overrides).
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // Closing the window only asks to quit; the event loop ends on its own quit (a signal, a session end).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Every left press is a touch, also the one that gives the window the focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    event_loop_created = false;
    return {nullptr, std::string("event loop: ") + SDL_GetError()};
  }
  host_report_lost_display();
  auto w = std::make_unique<HostWindow>(std::move(title), width, height);
  w->full_size = full_size;
  w->launcher = host_launcher_window(std::getenv("VORNHAVEN_LAUNCHER_WINDOW"));
  // At most 200 passes of at most 5 ms; the first one creates the window.
  for (int pass = 0; pass < 200; ++pass) {
    pump_events(*w, pass == 0 ? 0 : 5);
    if (pass == 0)
      host_resumed(*w);
    if (w->window || w->open_error || w->loop_ended)
      break;
  }
  if (w->open_error)
    return {nullptr, *w->open_error};
  if (!w->window)
    return {nullptr, "window did not open"};
  host_load_gl_functions(*w->gl, [](const char* name, void*) { return host_gl_proc_address(name); }, nullptr);
  return {std::move(w), {}};
}

void host_present(HostWindow& w) {
  if (!w.window)
    return;
  eglSwapBuffers(w.window->display, w.window->surface);  // a failed swap only loses this frame
}

void host_resize_window(HostWindow& w, uint32_t width, uint32_t height) {
  if (width == w.width && height == w.height)
    return;
  w.width = width;
  w.height = height;
  if (!w.window)
    return;
  fit_and_place(w, w.window->sdl);
}

void host_set_window_title(HostWindow& w, std::string_view title) {
  if (w.window)
    SDL_SetWindowTitle(w.window->sdl, std::string(title).c_str());
}

std::optional<std::string> host_set_window_icon(HostWindow& w, std::span<const uint8_t> rgba, uint32_t width,
                                                uint32_t height) {
  if (rgba.size() % 4 != 0)
    return "icon: " + std::to_string(rgba.size()) + " bytes are not a whole number of RGBA pixels";
  uint64_t pixels = rgba.size() / 4;
  if (pixels != uint64_t{width} * height)
    return "icon: " + std::to_string(pixels) + " pixels do not form a " + std::to_string(width) + "x" +
           std::to_string(height) + " image, which has " + std::to_string(uint64_t{width} * height);
  if (width > INT_MAX / 4 || height > INT_MAX)
    return "icon: " + std::to_string(width) + "x" + std::to_string(height) + " is too large";
  if (!w.window)
    return std::nullopt;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), static_cast<int>(width),
                                                         static_cast<int>(height), 32, static_cast<int>(width * 4),
                                                         SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr)
    return std::string("icon: ") + SDL_GetError();
  SDL_SetWindowIcon(w.window->sdl, icon);
  SDL_FreeSurface(icon);
  return std::nullopt;
}

HostDrawableSize host_drawable_size(const HostWindow& w) {
  if (!w.window)
    return {};
  EGLint width = 0, height = 0;
  eglQuerySurface(w.window->display, w.window->surface, EGL_WIDTH, &width);
  eglQuerySurface(w.window->display, w.window->surface, EGL_HEIGHT, &height);
  if (width <= 0 || height <= 0)
    return {};
  return {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

std::vector<uint8_t> host_read_pixels(HostWindow& w) {
  HostDrawableSize size = host_drawable_size(w);
  if (size.width == 0 || size.height == 0 || size.width > INT_MAX || size.height > INT_MAX)
    return {};
  GLsizei width = static_cast<GLsizei>(size.width), height = static_cast<GLsizei>(size.height);
  HostGlFunctions& gl = *w.gl;
  // Read the default framebuffer whatever the app has bound, and leave its bindings as they were.
  GLint read_framebuffer = 0, pack_alignment = 4;
  gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
  gl.GetIntegerv(GL_PACK_ALIGNMENT, &pack_alignment);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  // Every draw ends before the read: with the software renderer's drawing threads busy on a
  // loaded machine, the read-back otherwise took some tiles without the frame's last draw (an
  // alert over an OpenGL ES picture came out missing in parts, about once in fifty runs).
  gl.Finish();
  size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottom_up(row * static_cast<size_t>(height));
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  gl.PixelStorei(GL_PACK_ALIGNMENT, pack_alignment);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_framebuffer));
  std::vector<uint8_t> top_down(bottom_up.size());
  for (GLsizei y = 0; y < height; ++y)
    std::memcpy(&top_down[static_cast<size_t>(y) * row], &bottom_up[static_cast<size_t>(height - 1 - y) * row], row);
  return top_down;
}

namespace {

// The software renderer's driver, on AMD's processors, reads which processors share a cache when
// it starts by pinning the starting thread to every processor of the machine in turn, those the
// process is kept off included; on a loaded machine each pin waits until that processor takes the
// thread, seconds in all before the display is ready, all of them on the way to the first frame.
// It skips a processor it cannot pin to, and without any it takes the default of one shared cache,
// which its drawing threads do not use. The calling thread, and threads it starts, cannot change
// their processor set from here on: for a thread of its own that ends after the display's start.
void refuse_processor_pinning() {
#if defined(__x86_64__)
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_sched_setaffinity, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
  // A filter needs the thread to gain no privileges by running programs; where either is refused
  // the driver pins as before.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
#endif
}

}  // namespace

void host_prepare_display() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0')
    return;
  refuse_processor_pinning();
  // The display the window's own initialization asks for: the same one, found made.
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, EGL_DEFAULT_DISPLAY, nullptr);
  if (display != EGL_NO_DISPLAY)
    eglInitialize(display, nullptr, nullptr);
  eglGetError();
}

bool host_window_keeps_frame(HostWindow& w) { return w.window && w.window->keeps_frame; }

bool host_window_takes_row_copies(HostWindow& w) {
  if (!w.window)
    return false;
  if (!w.row_copies) {
    HostGlFunctions& gl = *w.gl;
    auto text = [&](GLenum name) {
      const char* t = reinterpret_cast<const char*>(gl.GetString(name));
      return std::string_view(t ? t : "");
    };
    bool software = text(GL_RENDERER).starts_with("llvmpipe");
    bool bgra = text(GL_EXTENSIONS).find("GL_EXT_texture_format_BGRA8888") != std::string_view::npos;
    bool images = eglGetProcAddress("eglCreateImageKHR") && eglGetProcAddress("eglDestroyImageKHR") &&
                  eglGetProcAddress("glEGLImageTargetRenderbufferStorageOES");
    GLint read_framebuffer = 0, format = 0;
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_framebuffer));
    w.row_copies = software && bgra && images && static_cast<GLenum>(format) == kHostGlBgra;
  }
  return *w.row_copies;
}

bool host_store_window_order_renderbuffer(HostWindow& w, int32_t width, int32_t height, uint32_t* kept) {
  if (kept)
    *kept = 0;
  if (!host_window_takes_row_copies(w) || width <= 0 || height <= 0)
    return false;
  auto create = reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
  auto destroy = reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR"));
  using TargetStorage = void (*)(GLenum, void*);
  auto storage = reinterpret_cast<TargetStorage>(eglGetProcAddress("glEGLImageTargetRenderbufferStorageOES"));
  HostGlFunctions& gl = *w.gl;
  // The texture lends its storage to the renderbuffer and goes unless it is kept; the renderbuffer
  // keeps the storage either way.
  GLint bound = 0;
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);  // complete without mipmaps
  gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(kHostGlBgra), width, height, 0, kHostGlBgra, GL_UNSIGNED_BYTE,
                nullptr);
  EGLImageKHR image = create(w.window->display, w.window->context, EGL_GL_TEXTURE_2D_KHR,
                             reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(texture)), nullptr);
  if (image != EGL_NO_IMAGE_KHR) {
    storage(GL_RENDERBUFFER, image);
    destroy(w.window->display, image);
  }
  gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  GLint stored_width = 0, stored_height = 0;
  gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &stored_width);
  gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &stored_height);
  const bool stored = image != EGL_NO_IMAGE_KHR && stored_width == width && stored_height == height;
  if (kept && stored)
    *kept = texture;
  else
    gl.DeleteTextures(1, &texture);
  return stored;
}

std::vector<HostEvent> host_poll_events(HostWindow& w) {
  if (w.window)
    pump_events(w, 0);
  if (w.loop_ended)
    w.events.push_back(HostEvent::quit());
  return std::exchange(w.events, {});
}

SDL_Window* host_sdl_window(const HostWindow& w) { return w.window ? w.window->sdl : nullptr; }

}  // namespace vh
