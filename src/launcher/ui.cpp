// The window shell: one SDL2 window with a GL ES 3.0 context (EGL under X11) and ImGui's SDL2 and
// GL ES 3 backends. The loop sleeps in SDL_WaitEventTimeout until input, a worker's wake-up event
// or the requested delay, and draws two frames after input, since ImGui shows hover one frame late.
// ImGui reads keys and buttons as states once a frame, so a key or button changes at most once per
// frame: its next change waits for the next frame, with the events after it (a quick key press or
// a double click on a slow frame is not lost). The buttons the frame takes come from its events,
// not from the present state the backend reads, which may already hold a later press.
// SDL2 tells of dropped files but not of files hovering, so hovering comes from the X11 drag and
// drop protocol's client messages, seen as window-manager events (from XdndEnter until XdndLeave
// or XdndDrop).
#include "launcher/ui.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <optional>
#include <string>

#include "app/bundle.h"
#include "common/png.h"
#include "host/display_loss.h"
#include "launcher/launcher.h"
#include "launcher/look.h"
#include "launcher/window.h"

namespace vh {
namespace fs = std::filesystem;

namespace {

struct XdndAtoms {
  Atom enter = 0, leave = 0, drop = 0;
};

// The key or mouse button an event presses or releases (mouse buttons apart from the scancodes),
// or -1 for any other event.
int input_changed(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) return int(e.key.keysym.scancode);
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) return SDL_NUM_SCANCODES + e.button.button;
  return -1;
}

// Writes the error line; false, for the set-up to return.
bool fail(const char* what) {
  std::fprintf(stderr, "Error: %s\n", what);
  return false;
}

// The window's pixels, rows from the top.
std::vector<uint8_t> read_window(int width, int height) {
  size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottom_up(row * static_cast<size_t>(height)), top_down(bottom_up.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  for (int y = 0; y < height; ++y)
    std::memcpy(&top_down[static_cast<size_t>(y) * row], &bottom_up[static_cast<size_t>(height - 1 - y) * row], row);
  for (size_t i = 3; i < top_down.size(); i += 4) top_down[i] = 255;  // the window itself is opaque
  return top_down;
}

void draw_drop_overlay() {
  ImDrawList* layer = ImGui::GetForegroundDrawList();
  ImVec2 size = ImGui::GetIO().DisplaySize;
  layer->AddRectFilled(ImVec2(0, 0), size, IM_COL32(3, 3, 8, 225));
  // The stroke lies inside the rectangle 18 points in: its centre line is one half width further in.
  layer->AddRect(ImVec2(18 + 1, 18 + 1), ImVec2(size.x - 18 - 1, size.y - 18 - 1), IM_COL32(169, 127, 245, 255),
                 24.0f, 0, 2.0f);
  const char* text = "DROP TO ADD";
  ImFont* font = ImGui::GetFont();
  ImVec2 extent = font->CalcTextSizeA(30.0f, FLT_MAX, 0.0f, text);
  layer->AddText(font, 30.0f, ImVec2((size.x - extent.x) / 2, (size.y - extent.y) / 2), IM_COL32_WHITE, text);
}

}  // namespace

std::vector<uint8_t> launcher_square_icon(std::span<const uint8_t> png, uint32_t& side) {
  auto decoded = png_decode(png);
  auto* image = std::get_if<CgImageState>(&decoded);
  side = 0;
  if (!image) return {};
  side = std::max(image->width, image->height);
  std::vector<uint8_t> square(size_t(side) * side * 4, 0);
  uint32_t top = (side - image->height) / 2;
  for (uint32_t y = 0; y < image->height; ++y)
    std::memcpy(&square[(size_t(top + y) * side) * 4], &image->pixels[size_t(y) * image->width * 4],
                size_t(image->width) * 4);
  return square;
}

bool launcher_screenshot_step(uint32_t& counter, bool idle, bool late) {
  constexpr uint32_t kRequested = UINT32_MAX;
  if (counter == kRequested) return false;
  uint32_t before = counter++;
  if (before >= 29 && (late || (before <= 998 && idle))) {
    counter = kRequested;
    return true;
  }
  return false;
}

namespace {

// The launcher's window and what its loop reads of it.
struct ShellWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  XdndAtoms xdnd;
  Uint32 wake_event = 0;
};

// The window's icon: the logo on a square of transparent pixels.
void set_window_icon(SDL_Window* window) {
  uint32_t side = 0;
  std::vector<uint8_t> icon = launcher_square_icon(launcher_logo_png(), side);
  if (!icon.empty()) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), int(side), int(side), 32, int(side * 4),
                                                              SDL_PIXELFORMAT_RGBA32);
    if (surface) {
      SDL_SetWindowIcon(window, surface);
      SDL_FreeSurface(surface);
    }
  }
}

// The window's inner size at the start, and the frame assumed around it before the window manager
// has said how large its frame is (a title bar and borders 40 pixels high and 8 wide in all).
constexpr int kStartWidth = 960, kStartHeight = 660, kAssumedFrameW = 8, kAssumedFrameH = 40;

// Where the window's frame opens: where it last was when that fits a screen, else at the left of
// the first screen's usable area, so that an app launched from it opens beside it.
LauncherRect start_place(const fs::path& data_folder) {
  std::vector<LauncherRect> usable;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) usable.push_back({r.x, r.y, r.w, r.h});
  }
  return launcher_window_place(launcher_read_window_place(launcher_window_place_file(data_folder)),
                               kStartWidth + kAssumedFrameW, kStartHeight + kAssumedFrameH, usable);
}

// SDL with a GL ES 3.0 context in a new window, its icon, the X11 drag and drop atoms and the
// workers' wake-up event; false after the error line when SDL cannot make them.
bool set_up_window(ShellWindow& shell, const fs::path& data_folder) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window*& window = shell.window;
  // A window's place on X is its frame's (the manager puts its frame's corner there).
  LauncherRect place = start_place(data_folder);
  window = SDL_CreateWindow("Vornhaven", place.x, place.y, kStartWidth, kStartHeight,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window) return fail(SDL_GetError());
  SDL_SetWindowMinimumSize(window, 640, 440);
  set_window_icon(window);
  shell.context = SDL_GL_CreateContext(window);
  if (!shell.context) return fail(SDL_GetError());
  SDL_GL_MakeCurrent(window, shell.context);
  SDL_GL_SetSwapInterval(1);

  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
    shell.xdnd = {XInternAtom(wm.info.x11.display, "XdndEnter", False),
                  XInternAtom(wm.info.x11.display, "XdndLeave", False),
                  XInternAtom(wm.info.x11.display, "XdndDrop", False)};
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  shell.wake_event = SDL_RegisterEvents(1);
  return true;
}

// The window's outer frame on the screen as "x,y,width,height" (without a window manager the
// frame is the window itself), asked of the X server: where the window is now and the frame its
// manager reports (_NET_FRAME_EXTENTS), which the shell learns of only later.
std::string window_geometry(SDL_Window* window) {
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
    Display* d = wm.info.x11.display;
    Window self = wm.info.x11.window, child = 0;
    int rx = 0, ry = 0;
    if (XTranslateCoordinates(d, self, DefaultRootWindow(d), 0, 0, &rx, &ry, &child)) x = rx, y = ry;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, self, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success && data && format == 32 && count == 4) {
      const long* v = reinterpret_cast<const long*>(data);
      auto side = [](long n) { return static_cast<int>(std::clamp<long>(n, 0, 4096)); };
      left = side(v[0]), right = side(v[1]), top = side(v[2]), bottom = side(v[3]);
    }
    if (data) XFree(data);
  }
  return std::to_string(x - left) + "," + std::to_string(y - top) + "," + std::to_string(w + left + right) + "," +
         std::to_string(h + top + bottom);
}

// Draws frames until the window closes (or the screenshot asked for is written): each frame
// takes its input, ticks the launcher and draws it.
void run_frames(const ShellWindow& shell, LauncherState& state, LauncherView& view, std::optional<unsigned> logo) {
  const char* shot_env = std::getenv("VORNHAVEN_LAUNCHER_SCREENSHOT");
  std::optional<std::string> screenshot_path = shot_env ? std::optional<std::string>(shot_env) : std::nullopt;
  uint32_t screenshot_counter = 0;
  // The picture is taken once the launcher is idle, and this long after start at the latest, so
  // that adds that keep it busy cannot hold the window open.
  const auto screenshot_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool screenshot_requested = false;
  std::optional<std::vector<uint8_t>> screenshot;  // delivered to the frame after the one it shows
  int shot_width = 0, shot_height = 0;

  bool quit = false, hovering = false, pending = true, frame_now = true;
  int extra_frames = 2;
  std::optional<SDL_Event> held;  // the first event of the next frame
  // The X server's time of the last left-button release read: SDL hands each X event over just
  // before the event it makes of it, and stamps its own when it reads it, which on a slow frame is
  // long after the click.
  std::optional<uint32_t> x_release;
  uint32_t x_press = 0;  // the same for the last left-button press, when x_pressed
  bool x_pressed = false;
  LauncherPointer pointer;
  pointer.interval_ms = static_cast<uint32_t>(ImGui::GetIO().MouseDoubleClickTime * 1000);
  pointer.max_distance = ImGui::GetIO().MouseDoubleClickMaxDist;
  while (!quit) {
    std::optional<uint32_t> click_time;
    pointer.begin_frame();
    std::optional<ImVec2> button_at;  // where this frame's button event was made
    int timeout = held || frame_now || extra_frames > 0 ? 0 : pending ? 250 : -1;
    frame_now = false;
    std::vector<fs::path> dropped;
    std::vector<int> changed;  // the keys and buttons this frame has seen change
    SDL_Event e;
    bool got = held ? true : timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
    if (held) e = *held, held.reset();
    while (got) {
      if (int input = input_changed(e); input >= 0) {
        if (std::find(changed.begin(), changed.end(), input) != changed.end()) {
          held = e;
          break;
        }
        changed.push_back(input);
      }
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        for (int b = 0; b < 3; ++b) pointer.release(b);  // no release comes for a button held then
      if (e.type == SDL_QUIT ||
          (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
        quit = true;
      else if (e.type == SDL_DROPFILE) {
        if (e.drop.file) dropped.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
        hovering = false;
      } else if (e.type == SDL_SYSWMEVENT && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = e.syswm.msg->msg.x11.event;
        if (x.type == ClientMessage) {
          if (x.xclient.message_type == shell.xdnd.enter) hovering = true;
          if (x.xclient.message_type == shell.xdnd.leave || x.xclient.message_type == shell.xdnd.drop)
            hovering = false;
        }
        if (x.type == ButtonRelease && x.xbutton.button == Button1) x_release = uint32_t(x.xbutton.time);
        if (x.type == ButtonPress && x.xbutton.button == Button1) x_press = uint32_t(x.xbutton.time), x_pressed = true;
      } else if (e.type != shell.wake_event) {
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
          click_time = x_release ? *x_release : e.button.timestamp;
          x_release.reset();
        }
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
          const int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                             : e.button.button == SDL_BUTTON_RIGHT ? 1
                             : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            const bool left = button == 0;
            pointer.press(button, left && x_pressed ? x_press : e.button.timestamp, e.button.x, e.button.y);
            if (left) x_pressed = false;
          } else {
            pointer.release(button);
          }
          button_at = ImVec2(float(e.button.x), float(e.button.y));
        }
        ImGui_ImplSDL2_ProcessEvent(&e);
        extra_frames = 2;
      }
      got = SDL_PollEvent(&e);
    }
    if (quit) break;
    if (extra_frames > 0) --extra_frames;

    // A notice shown keeps the window coming back, to take it away when its time is up.
    pending = launcher_tick(state) || !state.notices.empty();
    launcher_expire_notices(state, std::chrono::steady_clock::now());
    view.forget_icons(state.stale_icons);
    state.stale_icons.clear();
    if (view.update_fonts(state)) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    {
      // The backend reads the buttons' present state; the frame takes what its events said.
      ImGuiIO& io = ImGui::GetIO();
      for (int b = 0; b < 3; ++b) io.MouseDown[b] = pointer.down[b];
      if (button_at) io.MousePos = *button_at;
    }
    ImGui::NewFrame();
    if (pointer.clicks > 0 && ImGui::GetIO().MouseClicked[0]) {
      ImGuiIO& io = ImGui::GetIO();
      io.MouseClickedCount[0] = static_cast<ImU16>(std::min(pointer.clicks, 0xffff));
      io.MouseDoubleClicked[0] = pointer.clicks == 2;
    }
    view.set_click_time(click_time);
    if (view.draw(state, logo)) extra_frames = std::max(extra_frames, 2);
    if (!dropped.empty()) {
      launcher_expire_notices(state, std::chrono::steady_clock::now(), true);
      launcher_add_files(state, dropped);
    }
    if (hovering) draw_drop_overlay();

    if (screenshot_path) {
      if (screenshot) {
        std::vector<uint8_t> png = png_encode(uint32_t(shot_width), uint32_t(shot_height), *screenshot);
        if (FILE* f = std::fopen(screenshot_path->c_str(), "wb")) {
          std::fwrite(png.data(), 1, png.size(), f);
          std::fclose(f);
        }
        quit = true;
      } else {
        bool idle = state.pending_adds == 0 && !state.running && !state.pending_play;
        bool late = std::chrono::steady_clock::now() >= screenshot_deadline;
        screenshot_requested |= launcher_screenshot_step(screenshot_counter, idle, late);
      }
      frame_now = true;
    }

    ImGui::Render();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(shell.window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(3 / 255.0f, 3 / 255.0f, 8 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (screenshot_requested && width > 0 && height > 0) {
      screenshot = read_window(width, height);
      shot_width = width, shot_height = height;
      screenshot_requested = false;
    }
    SDL_GL_SwapWindow(shell.window);
  }
}

}  // namespace

int launcher_program(int argc, char** argv) {
  // The window lives on an X11 desktop: one that cannot be reached is named before SDL starts,
  // in the emulator's words.
  if (std::optional<std::string> error = host_check_display()) {
    std::fprintf(stderr, "error: %s\n", error->c_str());
    return 1;
  }
  ShellWindow shell;
  const fs::path data_folder = launcher_data_dir();
  if (!set_up_window(shell, data_folder)) return 1;

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // the layout is fixed; nothing is written to the working folder
  LauncherView view;
  view.install_look();
  ImGui_ImplSDL2_InitForOpenGL(shell.window, shell.context);
  ImGui_ImplOpenGL3_Init("#version 300 es");

  std::optional<unsigned> logo;
  if (auto decoded = png_decode(launcher_logo_png()); auto* image = std::get_if<CgImageState>(&decoded))
    logo = launcher_upload_texture(image->width, image->height, image->pixels.data());

  LauncherState state;
  LauncherSetup setup;
  setup.data_folder = data_folder;
  setup.emulator = launcher_find_emulator();
  for (int i = 1; i < argc; ++i) setup.arguments.emplace_back(argv[i]);
  setup.repaint = [wake_event = shell.wake_event] {
    SDL_Event e{};
    e.type = wake_event;
    SDL_PushEvent(&e);  // safe from any thread
  };
  state.window_geometry = [window = shell.window] { return window_geometry(window); };
  launcher_start(state, std::move(setup));
  run_frames(shell, state, view, logo);

  launcher_on_exit(state);
  // Where the window was, for the next start (a launcher that may not save the library keeps its
  // hands off this too).
  if (int x = 0, y = 0; !state.save_refusal && std::sscanf(window_geometry(shell.window).c_str(), "%d,%d", &x, &y) == 2) {
    std::error_code ec;
    fs::create_directories(data_folder, ec);
    launcher_write_file_atomic(launcher_window_place_file(data_folder), std::to_string(x) + "," + std::to_string(y) + "\n");
  }
  view.release();
  std::fflush(stdout);
  std::fflush(stderr);
  // Workers may still be unpacking: no static destructor may run under them.
  std::_Exit(0);
}

}  // namespace vh
