// The emulated device's screen: one host window with one OpenGL ES 3.0 context, and the queue of
// input events it collects. Everything here runs on the emulator thread. The window's event loop is
// never run by the window system itself: it is pumped without waiting by host_poll_events, once per
// frame, and briefly while the window opens.
//
// The window lives in the run module (host/run_module.h): a program calls the functions the
// module's table holds, which pass the call on; the rest (the placement rules, the translation of
// the window system's events, the GL configuration's choice and lookup) are the module's own,
// defined only in it, for it and the host's tests.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace vh {

struct HostGlFunctions;

// The editing keys, by their logical meaning on the host's keyboard layout.
enum class HostKey : uint8_t { Backspace = 0, Delete = 1, Enter = 2, Escape = 3, Tab = 4, Left = 5, Right = 6, Home = 7, End = 8 };

inline constexpr uint8_t host_touch_began = 0;
inline constexpr uint8_t host_touch_moved = 1;
inline constexpr uint8_t host_touch_ended = 2;

// One queued input event. Only the fields of its kind are meaningful.
struct HostEvent {
  enum class Kind : uint8_t {
    Touch,         // the left-button touch at x, y with its phase
    Text,          // printable text produced by one key press (UTF-8)
    Key,           // an editing key
    RotateDevice,  // the user asked to rotate the device (F2)
    Quit,          // the window was asked to close, or the event loop ended
  };
  Kind kind = Kind::Quit;
  // Fractions of the window's size, 0 at the left and top edge and below 1.
  float x = 0;
  float y = 0;
  uint8_t phase = host_touch_began;
  HostKey key = HostKey::Backspace;
  std::string text;

  static HostEvent touch(float x, float y, uint8_t phase) { return {Kind::Touch, x, y, phase, {}, {}}; }
  static HostEvent typed(std::string text) { return {Kind::Text, 0, 0, 0, {}, std::move(text)}; }
  static HostEvent key_press(HostKey key) { return {Kind::Key, 0, 0, 0, key, {}}; }
  static HostEvent rotate_device() { return {Kind::RotateDevice, 0, 0, 0, {}, {}}; }
  static HostEvent quit() { return {Kind::Quit, 0, 0, 0, {}, {}}; }
  bool operator==(const HostEvent&) const = default;
};

// The window system's objects: window, GL display, configuration, context and surface. They are
// the window module's (host/run_module.h): it closes them through the function it gives with them.
struct HostWindowSurface;
struct HostWindowSurfaceClose {
  void (*close)(HostWindowSurface*) = nullptr;
  void operator()(HostWindowSurface* s) const {
    if (close) close(s);
  }
};

// A rectangle of the screen in pixels, from the screen's top-left corner.
struct HostRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const HostRect&) const = default;
};

// The window manager's frame around a window's inner area, in pixels on each side: what it
// announces for the window (_NET_FRAME_EXTENTS, asked with _NET_REQUEST_FRAME_EXTENTS before the
// window shows; `reported`), else a title bar and borders 40 pixels high and 8 wide in all, which
// the size rule assumes.
struct HostFrame {
  int left = 4, right = 4, top = 36, bottom = 4;
  bool reported = false;
  bool operator==(const HostFrame&) const = default;
};

struct HostWindow {
  HostWindow(std::string title, uint32_t width, uint32_t height);
  HostWindow(HostWindow&&) noexcept;
  HostWindow& operator=(HostWindow&&) noexcept;
  ~HostWindow();

  // Absent until the window and its context exist; operations that need it do nothing meanwhile.
  std::unique_ptr<HostWindowSurface, HostWindowSurfaceClose> window;
  std::string title;
  // Events not yet taken by host_poll_events, oldest first.
  std::vector<HostEvent> events;
  // The first failure met while the window and its context were being created.
  std::optional<std::string> open_error;
  // The last cursor position inside the window, physical pixels from the client area's top-left corner.
  double cursor_x = 0;
  double cursor_y = 0;
  // The size last requested (the device's pixels), in physical pixels.
  uint32_t width = 0;
  uint32_t height = 0;
  // The window's inner size is the requested size divided by this: 2 when the device's pixels do
  // not fit the screen's usable area at open (the picture is drawn at the window's size), else 1.
  // Touches are normalised by the window's own size.
  uint32_t divisor = 1;
  // The device's pixels whatever the screen (a run that takes a screenshot): the divisor stays 1.
  bool full_size = false;
  // The frame the window manager puts around the window, found before it shows.
  HostFrame frame;
  // The launcher's window when the launcher started the run (VORNHAVEN_LAUNCHER_WINDOW): this one
  // opens beside it, or where its footer with Stop stays visible.
  std::optional<HostRect> launcher;
  bool left_button_down = false;
  // The window system asked for the window's picture again (it was exposed or resized); the
  // compositor takes the request with host_take_redraw_request.
  bool redraw_requested = false;
  bool focused = true;
  // The event loop has ended: every later poll reports Quit.
  bool loop_ended = false;
  // Whether the default framebuffer takes plain row copies (host_window_takes_row_copies); found
  // on first use.
  std::optional<bool> row_copies;
  // The host GL entry points, loaded when the window opens.
  std::unique_ptr<HostGlFunctions> gl;
};

struct HostWindowOpen {
  std::unique_ptr<HostWindow> window;  // null on failure
  std::string error;                   // the failure text
  // The failure is the X display's (host_check_display): its text is the whole line's.
  bool display_error = false;
};

// Starts, on a thread of its own, what opening the window waits for and needs nothing of it:
// loading the run module and initializing the GL display (the renderer's driver); the window's
// opening waits for it to end. For a run that will open the window, as early as it is known.
void host_start_preparing_display();
// Waits until that preparation has ended (nothing when none was started). A run that ends before
// its window opened calls it before the process's exit handlers run: those of the driver's
// libraries, registered while the preparation loads them, would otherwise tear down their state
// under the loading thread, which then never ends and the exit waits for it.
void host_finish_preparing_display();
// The run module's part of it: the X11 GL display initialized (nothing without a display), on a
// thread of its own that ends after it (the thread is left unable to change its processor set).
void host_prepare_display();
// Sets the renderer's environment for its general rasterizer (see window_record.cpp); before the
// renderer starts and before any other thread runs that reads the environment.
void host_keep_general_rasterizer();

// Opens the window with its context current on the calling thread, at half the given size when
// that with the window's frame does not fit the usable area of the screen it opens on, unless
// `full_size` (a run that takes a screenshot keeps the device's pixels); placed by
// host_place_window. Called once per process.
HostWindowOpen host_open_window(std::string title, uint32_t width, uint32_t height, bool full_size = false);

// The divisor of a window of width x height inner pixels with its frame on a screen whose usable
// area is `usable`: 2 when the outer size does not fit, else 1 (also for an empty usable area).
uint32_t host_window_divisor(uint32_t width, uint32_t height, const HostFrame& frame, const HostRect& usable);

// Where the frame of a window of outer size outer_w x outer_h goes: centred in the usable area;
// when the launcher started the run, beside the launcher's window if both fit side by side, else
// against the screen's right edge (or above the launcher's footer) so that the footer's Stop stays
// visible.
HostRect host_place_window(int outer_w, int outer_h, const HostRect& usable, const std::optional<HostRect>& launcher);

// The launcher's window from VORNHAVEN_LAUNCHER_WINDOW's text: "x,y,width,height" of its outer
// frame; nothing for a missing or malformed text.
std::optional<HostRect> host_launcher_window(const char* text);

// Shows the frame drawn into the window's default framebuffer.
void host_present(HostWindow& w);
// Changes the requested size in physical pixels (the window's inner size is it over the divisor,
// chosen again for the new size as at open) and places the window on its screen again.
void host_resize_window(HostWindow& w, uint32_t width, uint32_t height);
void host_set_window_title(HostWindow& w, std::string_view title);
// RGBA pixels, 4 bytes each, rows top-down. Returns the failure text, or nothing once set.
std::optional<std::string> host_set_window_icon(HostWindow& w, std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

// The window surface's drawable size in pixels (the default framebuffer's size); 0 x 0 without a window.
struct HostDrawableSize {
  uint32_t width = 0;
  uint32_t height = 0;
};
HostDrawableSize host_drawable_size(const HostWindow& w);

// Whether a picture is best moved into the default framebuffer one row at a time from a
// renderbuffer that host_store_window_order_renderbuffer filled: true on the software renderer
// when the back buffer holds blue, green, red, alpha bytes. There a blit between the two is a
// plain copy of rows, but only when it does not turn the picture upside down, and the back buffer
// is stored top row first while every other framebuffer is stored bottom row first: a whole-frame
// blit is drawn pixel by pixel, one blit per row (which turns nothing over) copies memory.
bool host_window_takes_row_copies(HostWindow& w);
// Gives the bound renderbuffer width x height pixels of the back buffer's byte order (through an
// image of a texture of that format); false, with nothing changed, when the host refuses a step.
// With `texture`, the texture is kept and named there: it samples the renderbuffer's pixels, so a
// picture drawn into the renderbuffer can be drawn turned or scaled without a copy (deleting it
// leaves the renderbuffer its storage); 0 there when the storage was not given.
bool host_store_window_order_renderbuffer(HostWindow& w, int32_t width, int32_t height, uint32_t* texture = nullptr);

// Whether the back buffer keeps the frame last shown after each swap (the surface was made to
// preserve it), so a frame may draw over part of the last one and leave the rest as it was.
bool host_window_keeps_frame(HostWindow& w);

// Reads the default framebuffer back: width x height RGBA pixels, rows top-down. Empty without a window.
std::vector<uint8_t> host_read_pixels(HostWindow& w);

// Whether a redraw was asked for since the last call; clears the request.
bool host_take_redraw_request(HostWindow& w);

// Pumps the event loop without waiting and hands over every queued event in arrival order.
std::vector<HostEvent> host_poll_events(HostWindow& w);
// One event from the window system: updates the input state and queues what it produces.
void host_window_event(HostWindow& w, const SDL_Event& e);
// Queues a touch at the current cursor position.
void host_push_touch(HostWindow& w, uint8_t phase);

// One GL configuration the context creator offers, as far as the choice looks at it.
struct HostGlConfig {
  int samples = 0;
  bool keeps_frame = false;  // its window surfaces can keep the back buffer across a swap
};
// The index of the configuration with the fewest samples, among those the one that keeps the
// frame across a swap, the first offered among equals.
// Stops the emulation when none is offered.
size_t host_choose_gl_config(std::span<const HostGlConfig> configs);

// The address of a host GL command, through the GL display.
void* host_gl_proc_address(const char* name);

// The window shell's window, for code that needs the window system itself; null without a window.
SDL_Window* host_sdl_window(const HostWindow& w);

}  // namespace vh
