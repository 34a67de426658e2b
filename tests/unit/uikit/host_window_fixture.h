// For the UIKit tests on the real host GL context: a private Xvfb display for the whole process
// (Mesa's software renderer) and the process's one window, lent to each test's Environment in
// turn and kept until the process ends, as the emulator keeps its window.
#pragma once
#include <utility>

#include <gtest/gtest.h>

#include "host/private_display.h"
#include "host/window.h"
#include "runtime/uikit/state.h"

extern "C" inline const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace vh::test {

struct DisplayEnvironment : testing::Environment {
  PrivateDisplay display;
  void SetUp() override { ASSERT_EQ(display.start(), ""); }
  void TearDown() override { display.stop(); }
};
inline testing::Environment* const display_environment = testing::AddGlobalTestEnvironment(new DisplayEnvironment);

inline HostWindow*& shared_window() {
  static HostWindow* w = [] {
    HostWindowOpen opened = host_open_window("host GL test", 640, 960);
    EXPECT_EQ(opened.error, "");
    return opened.window.release();
  }();
  return w;
}

// Lends the window to the Environment and drains what the window system queued while it opened,
// so the surface has its size.
inline void lend_window(Environment& env) {
  ASSERT_TRUE(shared_window());
  uikit_state(env).host_window.reset(std::exchange(shared_window(), nullptr));
  for (int i = 0; i < 20; ++i) host_poll_events(*uikit_state(env).host_window);
}
inline void take_window_back(Environment& env) { shared_window() = uikit_state(env).host_window.release(); }

}  // namespace vh::test
