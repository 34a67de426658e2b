// For unit tests on the real host GL context: a private Xvfb display for the whole test program
// and the process's one window, lent to each test's Environment in turn and kept until the process
// ends, as the emulator keeps its window. Include it in one file of the test program.
#pragma once
#include <gtest/gtest.h>

#include "host/private_display.h"
#include "host/window.h"

namespace vh::test {

struct PrivateDisplayEnvironment : testing::Environment {
  PrivateDisplay display;
  void SetUp() override { ASSERT_EQ(display.start(), ""); }
  void TearDown() override { display.stop(); }
};
inline testing::Environment* const private_display_environment =
    testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

// The window (640 × 960), opened on first use; a test takes it and gives it back.
inline HostWindow*& shared_gl_window() {
  static HostWindow* w = [] {
    HostWindowOpen opened = host_open_window("gl test", 640, 960);
    EXPECT_EQ(opened.error, "");
    return opened.window.release();
  }();
  return w;
}

}  // namespace vh::test
