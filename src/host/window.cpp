// The host window over SDL's window shell and its GL ES 3.0 context over EGL. SDL makes the window and
// delivers its events; EGL is driven directly so that the configuration is chosen here and each step of
// creating the context fails with its own text. On X11 the window is made with the chosen
// configuration's visual, so the EGL window surface matches it.
#include "host/window.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <SDL_syswm.h>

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

HostWindow::HostWindow(std::string t, uint32_t w, uint32_t h)
    : title(std::move(t)), width(w), height(h), gl(std::make_unique<HostGlFunctions>()) {}
HostWindow::HostWindow(HostWindow&&) noexcept = default;
HostWindow& HostWindow::operator=(HostWindow&&) noexcept = default;
HostWindow::~HostWindow() = default;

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
  for (size_t i = 0; i < configs.size(); ++i)
    eglGetConfigAttrib(s->display, configs[i], EGL_SAMPLES, &offered[i].samples);
  s->config = configs[host_choose_gl_config(offered)];
  EGLint visual = 0;
  eglGetConfigAttrib(s->display, s->config, EGL_NATIVE_VISUAL_ID, &visual);

  // Fixed inner size in physical pixels (the device's, or half of it), not resizable by the user,
  // centred on the screen, otherwise the shell's defaults.
  SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
  s->sdl = SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            to_sdl_size(w.width / w.divisor), to_sdl_size(w.height / w.divisor), SDL_WINDOW_SHOWN);
  if (s->sdl == nullptr)
    return fail(std::string("display: ") + SDL_GetError());

  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(s->sdl, &info))
    return fail(std::string("window handle: ") + SDL_GetError());
  if (info.subsystem != SDL_SYSWM_X11)
    return fail("window handle: the window is not an X11 window");
  unsigned long native_window = info.info.x11.window;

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
  eglSwapInterval(s->display, 1);  // wait for one vertical blank per frame; refusal is harmless
  w.window = std::move(s);
}

}  // namespace

size_t host_choose_gl_config(std::span<const HostGlConfig> configs) {
  if (configs.empty())
    panic("no OpenGL configuration available");
  size_t best = 0;
  for (size_t i = 1; i < configs.size(); ++i)
    if (configs[i].samples < configs[best].samples)
      best = i;
  return best;
}

void* host_gl_proc_address(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

namespace {

// The software renderer draws into blue-green-red-alpha targets without depth or stencil (the
// drawables of host_store_window_order_renderbuffer) with a rasterizer of its own that rounds
// colours unlike its general one; asked before the renderer starts to keep to the general one, so
// a drawable's pixels do not depend on its byte order. Other renderers ignore the variable.
void keep_general_rasterizer() {
  constexpr std::string_view kFlag = "no_rast_linear";
  const char* set = std::getenv("LP_PERF");
  std::string flags = set ? set : "";
  if (flags.find(kFlag) != std::string::npos)
    return;
  flags += flags.empty() ? kFlag : "," + std::string(kFlag);
  setenv("LP_PERF", flags.c_str(), 1);
}

}  // namespace

uint32_t host_window_divisor(uint32_t width, uint32_t height, int usable_width, int usable_height) {
  if (usable_width <= 0 || usable_height <= 0) return 1;
  return width > uint32_t(usable_width) || height > uint32_t(usable_height) ? 2 : 1;
}

HostWindowOpen host_open_window(std::string title, uint32_t width, uint32_t height, bool full_size) {
  // The window and its GL display are X11's: without a display that answers there is nothing to
  // open, and SDL is not started at all (it would try other window systems and print about them).
  if (std::optional<std::string> error = host_check_display()) return {nullptr, *error, true};
  if (event_loop_created.exchange(true))
    return {nullptr, "event loop: an event loop was already created in this process"};
  keep_general_rasterizer();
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
  SDL_Rect usable{};
  if (!full_size && SDL_GetDisplayUsableBounds(0, &usable) == 0)
    w->divisor = host_window_divisor(width, height, usable.w, usable.h);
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
  SDL_SetWindowSize(w.window->sdl, to_sdl_size(width / w.divisor), to_sdl_size(height / w.divisor));
  int screen = std::max(SDL_GetWindowDisplayIndex(w.window->sdl), 0);
  SDL_SetWindowPosition(w.window->sdl, SDL_WINDOWPOS_CENTERED_DISPLAY(screen), SDL_WINDOWPOS_CENTERED_DISPLAY(screen));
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

bool host_store_window_order_renderbuffer(HostWindow& w, int32_t width, int32_t height) {
  if (!host_window_takes_row_copies(w) || width <= 0 || height <= 0)
    return false;
  auto create = reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
  auto destroy = reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR"));
  using TargetStorage = void (*)(GLenum, void*);
  auto storage = reinterpret_cast<TargetStorage>(eglGetProcAddress("glEGLImageTargetRenderbufferStorageOES"));
  HostGlFunctions& gl = *w.gl;
  // The texture lends its storage to the renderbuffer and goes; the renderbuffer keeps it.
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
  gl.DeleteTextures(1, &texture);
  GLint stored_width = 0, stored_height = 0;
  gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &stored_width);
  gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &stored_height);
  return image != EGL_NO_IMAGE_KHR && stored_width == width && stored_height == height;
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
