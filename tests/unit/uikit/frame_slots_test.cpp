// Frame slots on the real host GL context: a slot composes only when something shown changed since
// the last composed frame, or when it is the screenshot's; otherwise it draws nothing and counts as
// skipped. The window lives on a private Xvfb display of this program's own (a rotation resizes it).
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/png.h"
#include "host/gl_functions.h"
#include "host/window.h"
#include "runtime/cg/color.h"
#include "runtime/cg/image.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/frame_tick.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/textinput.h"
#include "runtime/uikit/view.h"
#include "host_window_fixture.h"
#include "uikit_fixture.h"

namespace vh {
namespace {

class FrameSlots : public test::UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(env);
    env->cpu->set_sp(0x3FF80000);  // host-side sends run on the main stack
    test::lend_window(*env);
    window = view("UIWindow", {{0, 0}, {320, 480}});
    send(window, "setBackgroundColor:", {color(1, 1, 1)});
    a = view("UIView", {{20, 20}, {100, 100}});
    b = view("UIView", {{60, 60}, {100, 100}});
    send(a, "setBackgroundColor:", {color(1, 0, 0)});
    send(b, "setBackgroundColor:", {color(0, 0, 1)});
    send(window, "addSubview:", {a});
    send(window, "addSubview:", {b});
    send(window, "makeKeyAndVisible");
  }
  void TearDown() override { test::take_window_back(*env); }

  GuestAddr send(GuestAddr receiver, std::string_view sel, std::initializer_list<uint32_t> args = {}) {
    return objc_send_message(*env, receiver, objc_intern_selector(*env, sel), args).first;
  }
  static uint32_t word(float f) { return std::bit_cast<uint32_t>(f); }
  GuestAddr color(float r, float g, float b) {
    GuestAddr c = object("UIColor");
    objc_host_object_insert_uicolor(objc_runtime(*env), c, CgColorValue{r, g, b, 1});
    return c;
  }
  uint64_t composed() const { return env->stats.frames - env->stats.skipped_frames; }
  // One tick whose time gates are open (a slot); whether it composed.
  bool slot() {
    CompositorState& c = compositor_state(*env);
    c.last_compose_time = -1;
    c.last_present_time = -1;
    uint64_t before = composed();
    objc_autorelease_pool_push(*env);
    ui_frame_tick(*env);
    objc_autorelease_pool_pop(*env);
    return composed() > before;
  }
  bool caret_phase() { return ui_text_caret_phase_on(env_monotonic_seconds(*env)); }
  // An animating activity indicator shows the next of its twelve pictures every twelfth second.
  int64_t spinner_step() { return int64_t(12.0 * env_monotonic_seconds(*env)); }
  // Slots until two in a row draw nothing (a change may take a second frame to settle). A slot
  // during which the caret's phase flipped or a spinner stepped may compose for the blink or the
  // step: it neither counts as quiet nor as unsettled, so a slow machine, on which such a slot
  // comes often (or a compose outlasts a step), still settles.
  void settle() {
    auto clocks = [&] { return std::pair{caret_phase(), spinner_step()}; };
    auto last = clocks();
    const double give_up = env_monotonic_seconds(*env) + 10;
    for (int unsettled = 0, quiet = 0; unsettled < 12 && env_monotonic_seconds(*env) < give_up;) {
      bool drew = slot();
      auto now = clocks();
      bool ticked = now != last;
      last = now;
      if (!drew) {
        if (++quiet == 2) return;
      } else if (!ticked) {
        quiet = 0;
        ++unsettled;
      }
    }
    FAIL() << "the screen did not settle";
  }
  // The picture of the next slot, written as the screenshot (rows top-down).
  CgImageState screenshot_of_next_slot(const std::string& name) {
    std::filesystem::path path = app.root / name;
    env->options.screenshot = path;
    env->options.screenshot_frame = env->stats.frames + 1;
    EXPECT_TRUE(slot());
    env->options.screenshot.reset();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto decoded = png_decode(bytes);
    EXPECT_EQ(decoded.index(), 0u);
    return decoded.index() == 0 ? std::get<CgImageState>(decoded) : CgImageState{};
  }
  static std::array<uint8_t, 3> rgb(const CgImageState& img, uint32_t x, uint32_t y) {
    size_t i = (size_t(y) * img.width + x) * 4;
    if (img.pixels.size() < i + 4) return {0, 0, 0};
    return {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]};
  }

  GuestAddr window = 0, a = 0, b = 0;
};

TEST_F(FrameSlots, StillScreenComposesOnceThenSkipsEverySlot) {
  EXPECT_TRUE(slot());
  settle();
  uint64_t frames = env->stats.frames, skipped = env->stats.skipped_frames;
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(slot());
  EXPECT_EQ(env->stats.frames, frames + 30);  // skipped slots still count as frames
  EXPECT_EQ(env->stats.skipped_frames, skipped + 30);
}

// Each change, made on a settled screen, is composed in the next slot; the screen then settles
// again, except while an animation runs.
TEST_F(FrameSlots, EveryChangeComposesInTheNextSlot) {
  GuestAddr field = view("UITextField", {{20, 300}, {200, 30}});
  send(window, "addSubview:", {field});
  struct Case {
    const char* name;
    std::function<void()> change;
    bool keeps_composing = false;  // an animation: every slot while it runs
    bool composes_at_once = false;  // a present: the slot is the present itself
  };
  HostGlFunctions& gl = *uikit_state(*env).host_window->gl;
  const Case cases[] = {
      {"frame", [&] { send(a, "setFrame:", {word(30), word(20), word(100), word(100)}); }},
      {"colour", [&] { send(a, "setBackgroundColor:", {color(0, 1, 0)}); }},
      {"hidden", [&] { send(b, "setHidden:", {1}); }},
      {"subview order", [&] { send(window, "bringSubviewToFront:", {a}); }},
      {"sublayer order",
       [&] { send(send(window, "layer"), "insertSublayer:atIndex:", {send(b, "layer"), 0}); }},
      {"setNeedsDisplay", [&] { send(a, "setNeedsDisplay"); }},
      {"alert", [&] { send(object("UIAlertView"), "show"); }},
      {"keyboard", [&] { send(field, "becomeFirstResponder"); }},
      {"keyboard gone", [&] { send(field, "resignFirstResponder"); }},
      {"GL present",
       [&] {
         GLuint rb = 0, fb = 0;
         gl.GenRenderbuffers(1, &rb);
         gl.BindRenderbuffer(GL_RENDERBUFFER, rb);
         gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
         gl.GenFramebuffers(1, &fb);
         gl.BindFramebuffer(GL_FRAMEBUFFER, fb);
         gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
         gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
         ca_bind_renderbuffer_layer(*env, rb, send(b, "layer"));
         EXPECT_TRUE(ca_present_eagl_renderbuffer(*env, rb, fb, 64, 64));
       },
       false, true},
      {"rotation",
       [&] {
         uikit_state(*env).host_window->events.push_back(HostEvent::rotate_device());
         slot();  // the tick that handles the rotation composes before it reads input
       }},
      // Last: it runs on past the table.
      {"animation",
       [&] {
         GuestAddr cls = objc_class_by_name(*env, "UIView");
         send(cls, "beginAnimations:context:", {0, 0});
         send(cls, "setAnimationDuration:", {0, 0x40240000u});  // 10.0 as a double
         send(a, "setAlpha:", {word(0.5f)});
         send(cls, "commitAnimations");
       },
       true},
  };
  EXPECT_TRUE(slot());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settle();
    uint64_t before = composed();
    c.change();
    if (c.composes_at_once) {
      EXPECT_EQ(composed(), before + 1);
      continue;
    }
    EXPECT_TRUE(slot());
    if (c.keeps_composing) {
      EXPECT_TRUE(slot());
      EXPECT_TRUE(slot());
    }
  }
}

TEST_F(FrameSlots, FocusedFieldAndStoppedSpinnerComposeOnlyAtBlinks) {
  GuestAddr field = view("UITextField", {{20, 300}, {200, 30}});
  send(window, "addSubview:", {field});
  GuestAddr spinner = send(object("UIActivityIndicatorView"), "initWithActivityIndicatorStyle:", {2});
  send(spinner, "setHidesWhenStopped:", {0});
  send(spinner, "startAnimating");
  send(spinner, "stopAnimating");
  send(window, "addSubview:", {spinner});
  send(field, "becomeFirstResponder");
  // Slots until the caret has flipped twice and thirty slots have run (on a slow machine they
  // may span more flips): every compose then belongs to a flip.
  slot();
  slot();
  bool last = caret_phase();
  int flips = 0, slots = 0, composes = 0;
  while (flips < 2 || slots < 30) {
    composes += slot();
    ++slots;
    if (caret_phase() != last) last = !last, ++flips;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LE(composes, flips + 1) << slots << " slots";
}

// A blink composes only the caret's part of the frame, over the last frame the window keeps: the
// window then shows what a whole frame of the same moment shows.
TEST_F(FrameSlots, CaretBlinkComposesItsPartAlone) {
  HostWindow& host = *uikit_state(*env).host_window;
  if (!host_window_keeps_frame(host)) GTEST_SKIP() << "the window does not keep its frame across swaps";
  GuestAddr field = view("UITextField", {{20, 300}, {200, 30}});
  send(field, "setBorderStyle:", {3});
  send(field, "setText:", {ns_string_from_utf8(*env, "a caret")});
  send(window, "addSubview:", {field});
  send(field, "becomeFirstResponder");
  const CompositorState& c = compositor_state(*env);
  // The window keeps its frames from the second one at its size on.
  ca_compose_frame(*env);
  ca_compose_frame(*env);
  for (int tries = 0; tries < 4; ++tries) {
    settle();
    const bool phase = caret_phase();
    while (caret_phase() == phase) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint64_t parts = c.part_frames;
    ASSERT_TRUE(slot());
    EXPECT_EQ(c.part_frames, parts + 1);
    std::vector<uint8_t> part = host_read_pixels(host);
    ca_compose_frame(*env);
    std::vector<uint8_t> whole = host_read_pixels(host);
    if (caret_phase() == phase) continue;  // the next blink came between the two: again
    EXPECT_EQ(part, whole);
    return;
  }
  FAIL() << "no blink was met whole";
}

// An animating spinner asks for frames only where it can show: out of every window, in a hidden
// view, under an opaque view drawn after it or when hidden itself it composes nothing over three
// of its steps; beside the covering view, or under one that is not opaque, it composes again.
TEST_F(FrameSlots, AnimatingSpinnerComposesOnlyWhereItShows) {
  auto spinner_in = [&](GuestAddr parent) {
    GuestAddr spinner = send(object("UIActivityIndicatorView"), "initWithActivityIndicatorStyle:", {2});
    send(spinner, "setFrame:", {word(0), word(0), word(37), word(37)});
    if (parent) send(parent, "addSubview:", {spinner});
    send(spinner, "startAnimating");
    return spinner;
  };
  // The composes of the slots over three of the spinners' steps.
  auto composes_over_three_steps = [&] {
    int composes = 0;
    for (int64_t start = spinner_step(); spinner_step() < start + 3;) {
      composes += slot();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return composes;
  };
  GuestAddr loose = view("UIView", {{0, 0}, {100, 100}});
  GuestAddr hidden = view("UIView", {{0, 0}, {100, 100}});
  send(hidden, "setHidden:", {1});
  send(window, "addSubview:", {hidden});
  GuestAddr holder = view("UIView", {{200, 300}, {60, 60}});
  send(window, "addSubview:", {holder});
  spinner_in(loose);
  spinner_in(hidden);
  GuestAddr covered = spinner_in(holder);
  GuestAddr cover = view("UIView", {{190, 290}, {100, 100}});
  send(cover, "setBackgroundColor:", {color(1, 1, 1)});
  send(window, "addSubview:", {cover});
  settle();
  EXPECT_EQ(composes_over_three_steps(), 0) << "in no window, hidden, covered";
  send(cover, "setFrame:", {word(190), word(290), word(20), word(100)});
  settle();
  EXPECT_GT(composes_over_three_steps(), 0) << "beside the cover";
  send(cover, "setFrame:", {word(190), word(290), word(100), word(100)});
  send(cover, "setAlpha:", {word(0.5f)});
  settle();
  EXPECT_GT(composes_over_three_steps(), 0) << "under a cover that is not opaque";
  send(covered, "setHidden:", {1});
  settle();
  EXPECT_EQ(composes_over_three_steps(), 0) << "hidden itself";
}

// A running animation asks for frames only where it can show: a UIView animation or a layer
// animation of a view in no window, in a hidden view or (when it does not move it) under an opaque
// view, or of a standalone layer under a hidden one, composes nothing after the slot of its start;
// one that can show, fading its view out from an alpha already 0 or moving it from under its
// cover, composes every slot.
TEST_F(FrameSlots, AnimationsComposeOnlyWhereTheyCanShow) {
  GuestAddr ui_view = objc_class_by_name(*env, "UIView");
  auto animate = [&](GuestAddr v, std::string_view setter, std::initializer_list<uint32_t> args) {
    send(ui_view, "beginAnimations:context:", {0, 0});
    send(ui_view, "setAnimationDuration:", {0, 0x40590000u});  // 100.0 as a double
    send(v, setter, args);
    send(ui_view, "commitAnimations");
  };
  auto animate_layer = [&](GuestAddr layer) {
    GuestAddr a = send(objc_class_by_name(*env, "CABasicAnimation"), "animationWithKeyPath:",
                       {ns_string_from_utf8(*env, "opacity")});
    send(a, "setDuration:", {0, 0x40590000u});
    send(layer, "addAnimation:forKey:", {a, 0});
  };
  auto sublayer_of = [&](GuestAddr parent) {
    GuestAddr l = send(objc_class_by_name(*env, "CALayer"), "layer");
    send(l, "setFrame:", {word(0), word(0), word(10), word(10)});
    send(parent, "addSublayer:", {l});
    return l;
  };
  GuestAddr hidden = view("UIView", {{0, 0}, {100, 100}});
  send(hidden, "setHidden:", {1});
  send(window, "addSubview:", {hidden});
  // A fresh view for each case: in no window, in the hidden view, under an opaque cover, shown.
  auto loose = [&] { return view("UIView", {{0, 0}, {50, 50}}); };
  auto in = [&](GuestAddr parent) {
    GuestAddr v = view("UIView", {{200, 300}, {50, 50}});
    send(parent, "addSubview:", {v});
    return v;
  };
  GuestAddr cover = 0;
  auto covered = [&] {
    GuestAddr v = in(window);
    cover = view("UIView", {{190, 290}, {100, 100}});
    send(cover, "setBackgroundColor:", {color(1, 1, 1)});
    send(window, "addSubview:", {cover});
    return v;
  };
  struct Case {
    const char* name;
    std::function<GuestAddr()> start;  // answers the view to take out of the window afterwards
    bool shows;
  };
  const Case cases[] = {
      {"alpha in no window", [&] { GuestAddr v = loose(); animate(v, "setAlpha:", {word(0.5f)}); return v; }, false},
      {"alpha in a hidden view", [&] { GuestAddr v = in(hidden); animate(v, "setAlpha:", {word(0.5f)}); return v; }, false},
      {"alpha under a cover", [&] { GuestAddr v = covered(); animate(v, "setAlpha:", {word(0.5f)}); return v; }, false},
      {"layer in a hidden view", [&] { GuestAddr v = in(hidden); animate_layer(send(v, "layer")); return v; }, false},
      {"standalone layer in a hidden view",
       [&] { GuestAddr v = in(hidden); animate_layer(sublayer_of(send(v, "layer"))); return v; }, false},
      {"standalone layer under a hidden layer",
       [&] {
         GuestAddr v = in(window);
         GuestAddr parent = sublayer_of(send(v, "layer"));
         send(parent, "setHidden:", {1});
         animate_layer(sublayer_of(parent));
         return v;
       },
       false},
      {"fading out", [&] { GuestAddr v = in(window); animate(v, "setAlpha:", {word(0)}); return v; }, true},
      {"moving from under a cover",
       [&] { GuestAddr v = covered(); animate(v, "setCenter:", {word(20), word(20)}); return v; }, true},
      {"shown layer", [&] { GuestAddr v = in(window); animate_layer(sublayer_of(send(v, "layer"))); return v; }, true},
  };
  EXPECT_TRUE(slot());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settle();
    GuestAddr v = c.start();
    slot();  // the start's own change of the model
    int composes = 0;
    for (int i = 0; i < 3; ++i) composes += slot();
    EXPECT_EQ(composes, c.shows ? 3 : 0);
    // Its animation runs on where it cannot show.
    for (GuestAddr gone : {v, std::exchange(cover, 0)})
      if (gone) send(gone, "removeFromSuperview");
  }
}

TEST_F(FrameSlots, ScreenshotOfASkippedSlotIsTheStillPicture) {
  settle();
  CgImageState composed_picture = screenshot_of_next_slot("first.png");
  ASSERT_FALSE(slot());  // the screenshot's slot composed only for the picture
  CgImageState skipped_picture = screenshot_of_next_slot("second.png");
  ASSERT_GT(composed_picture.width, 0u);
  EXPECT_EQ(composed_picture.pixels, skipped_picture.pixels);
  EXPECT_EQ(rgb(skipped_picture, 60, 60), (std::array<uint8_t, 3>{255, 0, 0}));
}

TEST_F(FrameSlots, TransitionStartedOnASettledScreenShowsTheSettledPicture) {
  settle();
  GuestAddr transition = send(objc_class_by_name(*env, "CATransition"), "animation");
  send(transition, "setDuration:", {0, 0x40590000u});  // 100.0 as a double
  send(send(window, "layer"), "addAnimation:forKey:", {transition, 0});
  send(a, "setBackgroundColor:", {color(0, 1, 0)});
  // A fade that has barely begun shows the picture from before it: red, not the new green.
  CgImageState picture = screenshot_of_next_slot("fade.png");
  std::array<uint8_t, 3> p = rgb(picture, 60, 60);
  EXPECT_GE(p[0], 250);
  EXPECT_LE(p[1], 5);
}

}  // namespace
}  // namespace vh
