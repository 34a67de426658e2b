// The real window on a private Xvfb display with Mesa's software renderer. A process opens the window
// only once, so the tests share it; each test leaves it at 640x960.
#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>
#include <thread>

#include "host/gl_functions.h"
#include "host/print_event.h"
#include "host/private_display.h"
#include "host/window.h"
#include "host/x_input.h"

// The window system's session-bus connection keeps a buffer that it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace vh {
namespace {

struct DisplayEnvironment : testing::Environment {
  test::PrivateDisplay display;
  void SetUp() override {
    std::string error = display.start();
    ASSERT_EQ(error, "");
  }
  void TearDown() override { display.stop(); }
};
testing::Environment* const display_environment = testing::AddGlobalTestEnvironment(new DisplayEnvironment);

// Opened on first use and kept until the process ends, as the emulator keeps its window.
HostWindow* shared_window() {
  static HostWindow* w = [] {
    HostWindowOpen opened = host_open_window("vornhaven test", 640, 960);
    EXPECT_EQ(opened.error, "");
    return opened.window.release();
  }();
  return w;
}

// Presents until the window system has carried out a resize and the surface follows it; returns the
// pixels read back then.
std::vector<uint8_t> pixels_once_sized(HostWindow& w) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 200 && pixels.size() != size_t{w.width} * w.height * 4; ++i) {
    host_poll_events(w);
    host_present(w);
    pixels = host_read_pixels(w);
    SDL_Delay(5);
  }
  return pixels;
}

// The display's preparation, on a thread of its own, leaves that thread unable to pin itself to a
// processor (the software renderer's driver skips its walk over every processor), and no other
// thread.
TEST(HostWindow, PreparingTheDisplayRefusesPinningOnItsThreadAlone) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "pinning is refused on x86-64 alone, where the driver walks the processors";
#endif
  auto pin_to_own_set = [] {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return errno;
    return sched_setaffinity(0, sizeof(set), &set) == 0 ? 0 : errno;
  };
  int preparing = -1;
  std::thread([&] {
    host_prepare_display();
    preparing = pin_to_own_set();
  }).join();
  EXPECT_EQ(preparing, EPERM);
  EXPECT_EQ(pin_to_own_set(), 0);
}

TEST(HostWindow, OpensAFixedSizeWindowClearsAndReadsBack) {
  HostWindow* w = shared_window();
  ASSERT_TRUE(w);
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(host_sdl_window(*w), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 960);
  EXPECT_FALSE(SDL_GetWindowFlags(host_sdl_window(*w)) & SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(host_load_gl_functions(*w->gl, [](const char* n, void*) { return host_gl_proc_address(n); }, nullptr), 246);

  HostGlFunctions& gl = *w->gl;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(gl.GetString(GL_VERSION))).rfind("OpenGL ES 3", 0), 0u);
  gl.ClearColor(1.0f, 0.5f, 0.25f, 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  // A square in the top-left corner shows that rows come back top-down.
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(0, 960 - 10, 10, 10);
  gl.ClearColor(0, 0, 1, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.Disable(GL_SCISSOR_TEST);
  std::vector<uint8_t> pixels = host_read_pixels(*w);
  ASSERT_EQ(pixels.size(), 640u * 960 * 4);
  auto at = [&](int x, int y) {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 640 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(5, 5), (std::vector<int>{0, 0, 255, 255}));
  for (auto [x, y] : {std::pair{20, 5}, {639, 959}, {320, 480}}) {
    std::vector<int> p = at(x, y);
    EXPECT_EQ(p[0], 255);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 64, 1);
    EXPECT_EQ(p[3], 255);
  }
  host_present(*w);

  HostWindowOpen second = host_open_window("again", 10, 10);
  EXPECT_FALSE(second.window);
  EXPECT_EQ(second.error.rfind("event loop: ", 0), 0u) << second.error;
}

TEST(HostWindow, ResizesAndRetitles) {
  HostWindow* w = shared_window();
  ASSERT_TRUE(w);
  host_set_window_title(*w, "Hello \xC3\xA9");
  EXPECT_STREQ(SDL_GetWindowTitle(host_sdl_window(*w)), "Hello \xC3\xA9");

  host_resize_window(*w, 200, 100);
  EXPECT_EQ(w->width, 200u);
  EXPECT_EQ(pixels_once_sized(*w).size(), 200u * 100 * 4);
  host_resize_window(*w, 640, 960);
  EXPECT_EQ(pixels_once_sized(*w).size(), 640u * 960 * 4);
}

TEST(HostWindow, ChecksIconPixels) {
  HostWindow* w = shared_window();
  ASSERT_TRUE(w);
  std::vector<uint8_t> pixels(16, 0x80);
  EXPECT_TRUE(host_set_window_icon(*w, std::span(pixels).first(15), 2, 2));
  EXPECT_EQ(host_set_window_icon(*w, pixels, 2, 2), std::nullopt);
}

// Polls until `count` events came or a second passed, then briefly more to catch any extra ones.
std::vector<HostEvent> collect(HostWindow& w, size_t count) {
  std::vector<HostEvent> all;
  for (int i = 0; i < 200 && all.size() < count; ++i, SDL_Delay(5))
    for (HostEvent& e : host_poll_events(w))
      all.push_back(std::move(e));
  SDL_Delay(30);
  for (HostEvent& e : host_poll_events(w))
    all.push_back(std::move(e));
  return all;
}

using Events = std::vector<HostEvent>;

TEST(HostWindow, RealMouseButtonsBecomeTouches) {
  HostWindow* w = shared_window();
  ASSERT_TRUE(w);
  unsigned long xw = test::x_window_of(host_sdl_window(*w));
  ASSERT_NE(xw, 0u);
  test::x_move(xw, 100, 200);
  collect(*w, 0);
  test::x_button(1, true);
  test::x_move(xw, 320, 480);
  test::x_button(1, false);
  test::x_button(3, true);
  test::x_button(3, false);
  EXPECT_EQ(collect(*w, 3), (Events{HostEvent::touch(100.0f / 640, 200.0f / 960, 0), HostEvent::touch(0.5f, 0.5f, 1),
                                    HostEvent::touch(0.5f, 0.5f, 2)}));
}

TEST(HostWindow, RealKeysBecomeTextKeysAndRotation) {
  HostWindow* w = shared_window();
  ASSERT_TRUE(w);
  unsigned long xw = test::x_window_of(host_sdl_window(*w));
  test::x_move(xw, 10, 10);  // the keyboard follows the pointer without a window manager
  collect(*w, 0);
  test::x_key(XK_a);
  test::x_key(XK_BackSpace);
  test::x_key(XK_Up);
  test::x_key(XK_a, true);
  test::x_key(XK_Return);
  test::x_key(XK_space);
  test::x_key(XK_F2);
  EXPECT_EQ(collect(*w, 5), (Events{HostEvent::typed("a"), HostEvent::key_press(HostKey::Backspace),
                                    HostEvent::key_press(HostKey::Enter), HostEvent::typed(" "),
                                    HostEvent::rotate_device()}));
}

TEST(HostWindow, CloseRequestQueuesQuitAndTheWindowStays) {
  HostWindow* w = shared_window();
  ASSERT_TRUE(w);
  collect(*w, 0);
  test::x_close(test::x_window_of(host_sdl_window(*w)));
  EXPECT_EQ(collect(*w, 1), (Events{HostEvent::quit()}));
  EXPECT_FALSE(w->loop_ended);
  EXPECT_TRUE(host_sdl_window(*w));
  EXPECT_TRUE(host_poll_events(*w).empty());
}

// Ends the event loop, so it comes last among the tests that share the window.
TEST(HostWindow, PollDeliversWindowSystemEventsInOrder) {
  HostWindow* w = shared_window();
  ASSERT_TRUE(w);
  host_poll_events(*w);  // whatever the window system said while opening
  auto push = [](SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 640;
  e.motion.y = 960;
  push(e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 640;
  e.button.y = 960;
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_UP;
  push(e);
  e.key.keysym.sym = SDLK_F2;
  push(e);
  e = {};
  e.type = SDL_QUIT;
  push(e);

  Events expected{HostEvent::touch(639.0f / 640, 959.0f / 960, 0), HostEvent::touch(639.0f / 640, 959.0f / 960, 2),
                  HostEvent::rotate_device(), HostEvent::quit()};
  EXPECT_EQ(host_poll_events(*w), expected);
  EXPECT_EQ(host_poll_events(*w), (Events{HostEvent::quit()}));
}

}  // namespace
}  // namespace vh
