// Input mapping, driven by synthetic window-system events on a window state without a real window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "host/print_event.h"
#include "host/window.h"

namespace vh {

namespace {

// The event starts zeroed, so the fields not set here, such as the window id and the button state,
// read as 0. The other builders below do the same.
SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event button(bool down, int x, int y, uint8_t which = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// `repeat` marks the presses that the system generates while a key is held, and `mod` carries
// modifiers such as KMOD_LCTRL.
SDL_Event key(SDL_Keycode sym, bool repeat = false, bool down = true, uint16_t mod = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

// Copies at most one byte less than the array holds; the zeroed last byte then ends the string
// even for a text that fills it.
SDL_Event text(const char* t) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, t, sizeof e.text.text - 1);
  return e;
}

SDL_Event window_event(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

// Every test gets a fresh window state of 640 x 960, the size that the expected fractions divide
// by: x = 320 is 0.5 and y = 240 is 0.25.
struct Input : testing::Test {
  HostWindow w{"test", 640, 960};
  // Hands over all the events before polling once, so the result shows everything they queued, in
  // order. The poll also empties the queue, while the cursor and the button state carry over to
  // the next call.
  std::vector<HostEvent> feed(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events)
      host_window_event(w, e);
    return host_poll_events(w);
  }
};

using Events = std::vector<HostEvent>;

// The last argument of a touch is its phase: 0 began, 1 moved, 2 ended. The motion before the
// press queues nothing, so only two events come out.
TEST_F(Input, ClickWithoutMovingBeginsAndEndsAtTheClick) {
  EXPECT_EQ(feed({motion(320, 240), button(true, 320, 240), button(false, 320, 240)}),
            (Events{HostEvent::touch(0.5f, 0.25f, 0), HostEvent::touch(0.5f, 0.25f, 2)}));
  EXPECT_FALSE(w.left_button_down);
}

TEST_F(Input, DragMovesBetweenBeganAndEnded) {
  // Each motion with the button down gives one move: (64, 96) is a tenth of both sides and (128,
  // 192) is a fifth. The release then ends the touch at its own position.
  EXPECT_EQ(feed({motion(0, 0), button(true, 0, 0), motion(64, 96), motion(128, 192), button(false, 128, 192)}),
            (Events{HostEvent::touch(0, 0, 0), HostEvent::touch(0.1f, 0.1f, 1), HostEvent::touch(0.2f, 0.2f, 1), HostEvent::touch(0.2f, 0.2f, 2)}));
}

TEST_F(Input, MovingWithTheButtonUpOnlyMovesTheCursor) {
  EXPECT_TRUE(feed({motion(64, 96), motion(160, 480)}).empty());
  // Takes no position, so the touch it queues shows where the cursor was left: 160 / 640 and 480 /
  // 960.
  host_push_touch(w, 0);
  EXPECT_EQ(host_poll_events(w), (Events{HostEvent::touch(0.25f, 0.5f, 0)}));
}

TEST_F(Input, LeavingDuringADragEndsTheTouchAtOnce) {
  // The touch ends at its last position without waiting for a release, which may never arrive once
  // the pointer is outside. The held state is dropped with it, or the later motion and release
  // would queue a second end.
  EXPECT_EQ(feed({motion(64, 96), button(true, 64, 96), window_event(SDL_WINDOWEVENT_LEAVE)}),
            (Events{HostEvent::touch(0.1f, 0.1f, 0), HostEvent::touch(0.1f, 0.1f, 2)}));
  // Coming back with the button held and releasing it starts nothing.
  EXPECT_TRUE(feed({window_event(SDL_WINDOWEVENT_ENTER), motion(100, 100), button(false, 100, 100)}).empty());
  // A second press while held is ignored.
  EXPECT_EQ(feed({button(true, 0, 0), button(true, 0, 0)}).size(), 1u);
}

// Positions stop at the last pixel, 639 and 959, so a fraction stays below 1. The first motion
// comes before the press and queues nothing, and negative positions become 0.
TEST_F(Input, PositionsAreClampedInsideTheWindow) {
  EXPECT_EQ(feed({motion(640, 960), button(true, 640, 960), motion(5000, 7000), motion(-10, -20)}),
            (Events{HostEvent::touch(639.0f / 640, 959.0f / 960, 0), HostEvent::touch(639.0f / 640, 959.0f / 960, 1),
                    HostEvent::touch(0, 0, 1)}));
}

// Only the left button acts as a finger. The other buttons must not set the held flag either, or
// later motions would count as drags.
TEST_F(Input, OtherButtonsAndTheWheelQueueNothing) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  EXPECT_TRUE(feed({button(true, 10, 10, SDL_BUTTON_RIGHT), button(false, 10, 10, SDL_BUTTON_RIGHT),
                    button(true, 10, 10, SDL_BUTTON_MIDDLE), wheel})
                  .empty());
  EXPECT_FALSE(w.left_button_down);
}

TEST_F(Input, KeysTextAndRotation) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    Events expected;
  };
  // Letters arrive twice from SDL, as a key and as text; only the text counts, so SDLK_a alone
  // gives nothing and a letter is not typed double. Both Enter keys share one code, hence ten
  // presses for nine codes. In the last row 0x7F is DEL and C2 85 is the UTF-8 form of U+0085, a
  // control character as well, while C3 A9 is an ordinary accented letter.
  const Case cases[] = {
      {"F2 rotates once, its repeat does nothing", {key(SDLK_F2), key(SDLK_F2, true), key(SDLK_F2, false, false)},
       {HostEvent::rotate_device()}},
      {"held Backspace repeats, release is silent", {key(SDLK_BACKSPACE), key(SDLK_BACKSPACE, true), key(SDLK_BACKSPACE, false, false)},
       {HostEvent::key_press(HostKey::Backspace), HostEvent::key_press(HostKey::Backspace)}},
      {"the nine editing keys",
       {key(SDLK_BACKSPACE), key(SDLK_DELETE), key(SDLK_RETURN), key(SDLK_ESCAPE), key(SDLK_TAB), key(SDLK_LEFT),
        key(SDLK_RIGHT), key(SDLK_HOME), key(SDLK_END), key(SDLK_KP_ENTER)},
       {HostEvent::key_press(HostKey::Backspace), HostEvent::key_press(HostKey::Delete), HostEvent::key_press(HostKey::Enter),
        HostEvent::key_press(HostKey::Escape), HostEvent::key_press(HostKey::Tab), HostEvent::key_press(HostKey::Left),
        HostEvent::key_press(HostKey::Right), HostEvent::key_press(HostKey::Home), HostEvent::key_press(HostKey::End),
        HostEvent::key_press(HostKey::Enter)}},
      {"keys without a code", {key(SDLK_UP), key(SDLK_DOWN), key(SDLK_PAGEUP), key(SDLK_F1), key(SDLK_LSHIFT), key(SDLK_a)}, {}},
      {"typed letter, space and accented text", {key(SDLK_a), text("a"), text(" "), text("\xC3\xA9")},
       {HostEvent::typed("a"), HostEvent::typed(" "), HostEvent::typed("\xC3\xA9")}},
      {"Control with a letter gives a control character", {key(SDLK_a, false, true, KMOD_LCTRL), text("\x01")}, {}},
      {"text with any control character is dropped whole", {text("ab\x7F"), text("x\xC2\x85"), text("\t")}, {}},
  };
  // The cases share one window. Polling after each case empties the queue, so nothing leaks into
  // the next.
  for (const Case& c : cases) {
    for (const SDL_Event& e : c.events)
      host_window_event(w, e);
    EXPECT_EQ(host_poll_events(w), c.expected) << c.what;
  }
}

// Keys and touches go through the same queue, so a key pressed before a click is also seen before
// it.
TEST_F(Input, EventsComeBackInArrivalOrderAndTheQueueEmpties) {
  EXPECT_EQ(feed({key(SDLK_LEFT), motion(0, 0), button(true, 0, 0), button(false, 0, 0), key(SDLK_RIGHT)}),
            (Events{HostEvent::key_press(HostKey::Left), HostEvent::touch(0, 0, 0), HostEvent::touch(0, 0, 2), HostEvent::key_press(HostKey::Right)}));
  EXPECT_TRUE(host_poll_events(w).empty());
}

// Closing the window queues a single quit, which one poll uses up. SDL_QUIT ends the loop for
// good: what was queued earlier, here Tab, still comes first, and each later poll reports quit
// again.
TEST_F(Input, CloseQueuesOneQuitAndAnEndedLoopQuitsOnEveryPoll) {
  EXPECT_EQ(feed({window_event(SDL_WINDOWEVENT_CLOSE)}), (Events{HostEvent::quit()}));
  EXPECT_TRUE(host_poll_events(w).empty());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(feed({key(SDLK_TAB), quit}), (Events{HostEvent::key_press(HostKey::Tab), HostEvent::quit()}));
  EXPECT_EQ(host_poll_events(w), (Events{HostEvent::quit()}));
  EXPECT_EQ(host_poll_events(w), (Events{HostEvent::quit()}));
}

// Focus is only a flag on the window state; it starts true, and gaining or losing it gives the
// guest no event.
TEST_F(Input, FocusFollowsTheWindowSystemAndQueuesNothing) {
  EXPECT_TRUE(w.focused);
  EXPECT_TRUE(feed({window_event(SDL_WINDOWEVENT_FOCUS_LOST)}).empty());
  EXPECT_FALSE(w.focused);
  feed({window_event(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_TRUE(w.focused);
}

TEST_F(Input, AZeroSizedWindowPutsTouchesAtTheOrigin) {
  // With no width or height there is nothing to divide by, so touches land at 0, 0. The press and
  // release are still paired, and the held flag ends up clear.
  w.width = 0;
  w.height = 0;
  EXPECT_EQ(feed({motion(50, 50), button(true, 50, 50), button(false, 50, 50)}),
            (Events{HostEvent::touch(0, 0, 0), HostEvent::touch(0, 0, 2)}));
  EXPECT_FALSE(w.left_button_down);
}

// A window at half the device's pixels (its outer size, frame included, does not fit the usable
// area of its screen) takes touches as fractions of its own size.
TEST_F(Input, AHalfSizeWindowTakesTouchesByItsOwnSize) {
  // The divisor is 2 as soon as the size plus its frame exceeds the usable area in either
  // direction. With kThick, 960 + 70 = 1030 is more than 1024; with no frame, 960 fits exactly in
  // 960. The turned iPad is narrow enough at 1024 but too high at 768 plus the frame. An empty
  // usable area, as in the last row, leaves the window at full size.
  const HostFrame kDefault, kNone{0, 0, 0, 0}, kThick{10, 10, 60, 10};
  struct Case {
    uint32_t width, height;
    HostFrame frame;
    HostRect usable;
    uint32_t divisor;
  } cases[] = {
      {640, 960, kDefault, {0, 0, 1366, 768}, 2},
      {640, 960, kDefault, {0, 0, 1280, 1024}, 1},   // 1000 high with its frame
      {640, 960, kDefault, {0, 0, 1280, 970}, 2},    // its bottom would be cut
      {640, 960, kNone, {0, 0, 1280, 960}, 1},       // no frame at all
      {640, 960, kThick, {0, 0, 1280, 1024}, 2},     // a frame as announced, 70 high
      {768, 1024, kDefault, {0, 0, 1280, 1024}, 2},  // the iPad on a 1280 x 1024 screen
      {768, 1024, kDefault, {0, 56, 1920, 1024}, 2}, // and under a desktop's panel
      {768, 1024, kDefault, {0, 0, 1920, 1200}, 1},
      {960, 640, kDefault, {0, 0, 1366, 768}, 1},    // turned
      {1024, 768, kDefault, {0, 0, 1366, 768}, 2},   // the iPad turned
      {640, 960, kDefault, {0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host_window_divisor(c.width, c.height, c.frame, c.usable), c.divisor)
        << c.width << "x" << c.height << " on " << c.usable.w << "x" << c.usable.h;
  // The state keeps 640 x 960 while the window covers 320 x 480, so (160, 120) is 0.5, 0.25.
  // Clamping follows the smaller size too: (400, 900) stops at 319 and 479.
  w.divisor = 2;
  EXPECT_EQ(feed({motion(160, 120), button(true, 160, 120), motion(400, 900), button(false, 400, 900)}),
            (Events{HostEvent::touch(0.5f, 0.25f, 0), HostEvent::touch(319.0f / 320, 479.0f / 480, 1),
                    HostEvent::touch(319.0f / 320, 479.0f / 480, 2)}));
}

// Where the window's frame goes: centred; beside the launcher's window when both fit side by
// side; else against the screen's right edge, clear of the left end of the launcher's footer.
TEST(WindowPlace, BesideTheLauncherOrClearOfItsFooter) {
  // Centred means (1280 - 648) / 2 = 316 and (1024 - 1000) / 2 = 12. Beside the launcher, x is 100
  // + 600 = 700 on its right or 800 - 328 = 472 on its left. The top follows the launcher's unless
  // the window would pass the bottom, where 1024 - 520 = 504 is the limit. When neither side has
  // room, x is 1280 - 648 = 632.
  const HostRect screen{0, 0, 1280, 1024};
  struct Case {
    const char* what;
    int w, h;
    HostRect usable;
    std::optional<HostRect> launcher;
    HostRect placed;
  } cases[] = {
      {"alone: centred", 648, 1000, screen, std::nullopt, {316, 12, 648, 1000}},
      {"right of the launcher", 328, 520, screen, HostRect{100, 100, 600, 500}, {700, 100, 328, 520}},
      {"left of it when the right is full", 328, 520, screen, HostRect{800, 100, 480, 500}, {472, 100, 328, 520}},
      {"beside it, moved up to fit", 328, 520, screen, HostRect{100, 700, 600, 300}, {700, 504, 328, 520}},
      {"no room beside: the right edge", 648, 1000, screen, HostRect{160, 200, 968, 700}, {632, 0, 648, 1000}},
      {"on a second screen's usable area", 328, 520, {1280, 30, 1920, 1050}, HostRect{1300, 40, 960, 660},
       {2260, 40, 328, 520}},
  };
  for (const Case& c : cases) EXPECT_EQ(host_place_window(c.w, c.h, c.usable, c.launcher), c.placed) << c.what;
  // The text is x, y, width, height. The position may be negative, as on a screen to the left or
  // above, but a zero width, a wrong count of numbers or even a trailing space gives no rectangle.
  EXPECT_EQ(host_launcher_window("10,-20,960,660"), (HostRect{10, -20, 960, 660}));
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,b,c,d", "1,2,0,4", "1,2,3,4 "})
    EXPECT_FALSE(host_launcher_window(bad)) << bad;
  EXPECT_FALSE(host_launcher_window(nullptr));
}

// Without a window, the operations that need one do nothing; the size still follows requests.
TEST(WindowState, OperationsBeforeTheWindowExists) {
  HostWindow w{"test", 640, 960};
  host_present(w);
  host_set_window_title(w, "other");
  // The title is not stored for later: without a window the call leaves the state as it was,
  // unlike the resize below.
  EXPECT_EQ(w.title, "test");
  EXPECT_TRUE(host_read_pixels(w).empty());
  host_resize_window(w, 960, 640);
  EXPECT_EQ(w.width, 960u);
  EXPECT_EQ(w.height, 640u);

  std::vector<uint8_t> pixels(16, 0xFF);
  // No value means success; otherwise the result is an error text. A 2 x 2 icon needs 2 x 2 x 4 =
  // 16 bytes, so 15 bytes and a height of 3 are refused.
  EXPECT_EQ(host_set_window_icon(w, pixels, 2, 2), std::nullopt);
  auto bad_bytes = host_set_window_icon(w, std::span(pixels).first(15), 2, 2);
  ASSERT_TRUE(bad_bytes);
  EXPECT_NE(bad_bytes->find("15 bytes"), std::string::npos) << *bad_bytes;
  EXPECT_TRUE(host_set_window_icon(w, pixels, 2, 3));
  // 0x80000000 x 2 x 4 is 2^34, which wraps to 0 in 32 bits; the size check must not be fooled by
  // that.
  EXPECT_TRUE(host_set_window_icon(w, pixels, 0x80000000u, 2));
}

}  // namespace
}  // namespace vh
