// For the UIKit tests on the real host GL context: a private Xvfb display for the whole process
// (Mesa's software renderer) and the process's one window, lent to each test's Environment in
// turn and kept until the process ends, as the emulator keeps its window.
#pragma once
#include <utility>

#include <gtest/gtest.h>

#include "host/gl_functions.h"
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

// A program of one vertex and one fragment shader that draw nothing, for tests that need one bound.
inline GLuint tiny_program(HostGlFunctions& gl) {
  const char* vs = "void main() { gl_Position = vec4(0.0); }";
  const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
  GLuint p = gl.CreateProgram();
  for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    GLuint s = gl.CreateShader(kind);
    gl.ShaderSource(s, 1, &text, nullptr);
    gl.CompileShader(s);
    gl.AttachShader(p, s);
  }
  gl.LinkProgram(p);
  return p;
}

}  // namespace vh::test
