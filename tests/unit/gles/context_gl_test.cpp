// Guest contexts on the real host GL context (a private Xvfb display, Mesa's software renderer):
// the bindings each context gets back when it is loaded again, the defaults of a context loaded
// for the first time, and the lazy load that costs nothing when the loaded context returns. The
// entry points are called through the module's table with their argument registers set.
#include <array>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "core/core_env.h"
#include "uikit/uikit_fixture.h"
#include "cpu/cpu.h"
#include "host/gl_functions.h"
#include "host/shared_gl_window.h"
#include "runtime/gles/tex.h"
#include "runtime/gles/gl_entry.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/state.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace vh {
namespace {

class GlesContexts : public test::UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(env);
    env->cpu->set_sp(0x3FF80000);
    ASSERT_TRUE(test::shared_gl_window());
    uikit_state(*env).host_window.reset(std::exchange(test::shared_gl_window(), nullptr));
    gl = uikit_state(*env).host_window->gl.get();
  }
  void TearDown() override { test::shared_gl_window() = uikit_state(*env).host_window.release(); }

  GuestAddr context() {
    GuestAddr c = objc_send_class_message(*env, "EAGLContext", "alloc", {}).first;
    return objc_send_message(*env, c, objc_intern_selector(*env, "initWithAPI:"), {2}).first;
  }
  void make_current(GuestAddr c) {
    const uint32_t args[1] = {c};
    objc_send_class_message(*env, "EAGLContext", "setCurrentContext:", args);
  }
  // A guest GL entry point with these argument words.
  void call(std::string_view name, std::initializer_list<uint32_t> args) {
    unsigned reg = 0;
    for (uint32_t a : args) env->cpu->set_reg(reg++, a);
    for (auto table : {gles_functions(), gles_texture_functions()})
      for (const HostFunctionEntry& e : table)
        if (e.name == name) return e.function(*env);
    FAIL() << name << " is not in the table";
  }
  GLint host(GLenum pname) {
    GLint v = -1;
    gl->GetIntegerv(pname, &v);
    return v;
  }
  std::array<GLint, 4> viewport() {
    std::array<GLint, 4> v{};
    gl->GetIntegerv(GL_VIEWPORT, v.data());
    return v;
  }
  GLuint unit_texture(unsigned unit) {
    GLint active = host(GL_ACTIVE_TEXTURE);
    gl->ActiveTexture(GL_TEXTURE0 + unit);
    GLint t = host(GL_TEXTURE_BINDING_2D);
    gl->ActiveTexture(GLenum(active));
    return GLuint(t);
  }

  GLuint linked_program() {
    const char* vs = "void main() { gl_Position = vec4(0.0); }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint p = gl->CreateProgram();
    for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
      GLuint s = gl->CreateShader(kind);
      gl->ShaderSource(s, 1, &text, nullptr);
      gl->CompileShader(s);
      gl->AttachShader(p, s);
    }
    gl->LinkProgram(p);
    return p;
  }

  // Framebuffer, renderbuffer, program, the active unit and its texture, and the viewport.
  struct Bindings {
    GLuint fb, rb, program, texture;
    GLint viewport_w;
    unsigned unit;
  };
  Bindings bind_set(GLint viewport_w, unsigned unit = 3) {
    Bindings b{};
    b.unit = unit;
    gl->GenFramebuffers(1, &b.fb);
    gl->GenRenderbuffers(1, &b.rb);
    gl->GenTextures(1, &b.texture);
    b.program = linked_program();
    b.viewport_w = viewport_w;
    call("_glBindFramebuffer", {GL_FRAMEBUFFER, b.fb});
    call("_glBindRenderbuffer", {GL_RENDERBUFFER, b.rb});
    call("_glUseProgram", {b.program});
    call("_glActiveTexture", {GL_TEXTURE0 + unit});
    call("_glBindTexture", {GL_TEXTURE_2D, b.texture});
    call("_glViewport", {0, 0, uint32_t(viewport_w), 960});
    return b;
  }
  void expect_bindings(const Bindings& b, const char* who) {
    EXPECT_EQ(host(GL_FRAMEBUFFER_BINDING), GLint(b.fb)) << who;
    EXPECT_EQ(host(GL_RENDERBUFFER_BINDING), GLint(b.rb)) << who;
    EXPECT_EQ(host(GL_CURRENT_PROGRAM), GLint(b.program)) << who;
    EXPECT_EQ(host(GL_ACTIVE_TEXTURE), GLint(GL_TEXTURE0 + b.unit)) << who;
    EXPECT_EQ(unit_texture(b.unit), b.texture) << who;
    EXPECT_EQ(viewport()[2], b.viewport_w) << who;
  }

  HostGlFunctions* gl = nullptr;
};

TEST_F(GlesContexts, EachContextGetsItsBindingsBack) {
  GuestAddr a = context(), b = context();
  make_current(a);
  Bindings in_a = bind_set(640);
  make_current(b);
  Bindings in_b = bind_set(320, 5);
  make_current(a);
  expect_bindings(in_a, "A");
  make_current(b);
  expect_bindings(in_b, "B");
  EXPECT_EQ(gl_state(*env).loaded_context, b);
  EXPECT_TRUE(gl_state(*env).saved_contexts.contains(a));
  EXPECT_FALSE(gl_state(*env).saved_contexts.contains(b));
}

TEST_F(GlesContexts, AFirstLoadRestoresTheDefaultsAndLeavesTheViewport) {
  GuestAddr a = context(), b = context();
  make_current(a);
  bind_set(500);
  GLuint vao = 0, buffer = 0;
  gl->GenVertexArrays(1, &vao);
  gl->GenBuffers(1, &buffer);
  call("_glBindVertexArrayOES", {vao});
  call("_glBindBuffer", {GL_ARRAY_BUFFER, buffer});
  call("_glPixelStorei", {GL_UNPACK_ALIGNMENT, 1});
  make_current(b);
  EXPECT_EQ(host(GL_VERTEX_ARRAY_BINDING), 0);
  EXPECT_EQ(host(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_EQ(host(GL_FRAMEBUFFER_BINDING), 0);
  EXPECT_EQ(host(GL_RENDERBUFFER_BINDING), 0);
  EXPECT_EQ(host(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(host(GL_ACTIVE_TEXTURE), GLint(GL_TEXTURE0));
  for (unsigned unit = 0; unit < 8; ++unit) EXPECT_EQ(unit_texture(unit), 0u) << unit;
  EXPECT_EQ(host(GL_UNPACK_ALIGNMENT), 4);
  EXPECT_EQ(viewport()[2], 500) << "a first load leaves the host viewport";
  make_current(a);
  EXPECT_EQ(host(GL_VERTEX_ARRAY_BINDING), GLint(vao));
  EXPECT_EQ(host(GL_ARRAY_BUFFER_BINDING), GLint(buffer));
  EXPECT_EQ(host(GL_UNPACK_ALIGNMENT), 1);
  EXPECT_EQ(gl_state(*env).unpack_alignment, 1);
}

TEST_F(GlesContexts, TheLoadedContextReturnsWithoutHostCalls) {
  GuestAddr a = context();
  make_current(a);
  call("_glFlush", {});
  make_current(0);
  EXPECT_EQ(gl_state(*env).loaded_context, a) << "clearing the current context keeps the loaded one";
  GLuint fb = 0;
  gl->GenFramebuffers(1, &fb);
  gl->BindFramebuffer(GL_FRAMEBUFFER, fb);  // behind the system's back: a reload would undo it
  make_current(a);
  call("_glFlush", {});
  EXPECT_EQ(host(GL_FRAMEBUFFER_BINDING), GLint(fb));
  gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(GlesContexts, ADeallocatedLoadedContextIsNotSaved) {
  GuestAddr a = context(), b = context();
  make_current(a);
  bind_set(100);
  make_current(b);
  make_current(a);
  make_current(0);
  objc_send_message(*env, a, objc_intern_selector(*env, "release"), {});
  EXPECT_EQ(gl_state(*env).loaded_context, 0u);
  EXPECT_FALSE(gl_state(*env).saved_contexts.contains(a));
  make_current(b);  // restores B's record and saves nothing for the freed context
  EXPECT_EQ(gl_state(*env).saved_contexts.size(), 0u);
  EXPECT_EQ(host(GL_FRAMEBUFFER_BINDING), 0);
}

}  // namespace
}  // namespace vh
