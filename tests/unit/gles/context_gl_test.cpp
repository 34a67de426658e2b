// Guest contexts on the real host GL context (a private Xvfb display, Mesa's software renderer):
// the bindings each context gets back when it is loaded again, the defaults of a context loaded
// for the first time, and the lazy load that costs nothing when the loaded context returns. The
// entry points are called through the module's table with their argument registers set.
#include <array>
#include <bit>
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
#include "runtime/gles/es1.h"
#include "runtime/gles/es1_state.h"
#include "runtime/gles/tex.h"
#include "runtime/alloc/heap.h"
#include "runtime/gles/gl_entry.h"
#include "runtime/gles/names.h"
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

  GuestAddr context(uint32_t api = 2) {
    GuestAddr c = objc_send_class_message(*env, "EAGLContext", "alloc", {}).first;
    return objc_send_message(*env, c, objc_intern_selector(*env, "initWithAPI:"), {api}).first;
  }
  void make_current(GuestAddr c) {
    const uint32_t args[1] = {c};
    objc_send_class_message(*env, "EAGLContext", "setCurrentContext:", args);
  }
  // A guest GL entry point with these argument words; its result word.
  uint32_t call(std::string_view name, std::initializer_list<uint32_t> args) {
    unsigned reg = 0;
    for (uint32_t a : args) env->cpu->set_reg(reg++, a);
    for (auto table : {gles_functions(), gles_texture_functions(), gles_query_functions(), gles_es1_functions()})
      for (const HostFunctionEntry& e : table)
        if (e.name == name) {
          e.function(*env);
          return env->cpu->get_reg(0);
        }
    ADD_FAILURE() << name << " is not in the table";
    return 0;
  }
  // glGetIntegerv of one value.
  uint32_t get(GLenum pname) {
    GuestAddr out = env_heap(*env).alloc(4);
    call("_glGetIntegerv", {pname, out});
    return env_memory(*env).read_u32(out);
  }
  // One name made by a guest glGen* entry point, and the host object it stands for.
  uint32_t gen(std::string_view entry) {
    GuestAddr out = env_heap(*env).alloc(4);
    call(entry, {1, out});
    return env_memory(*env).read_u32(out);
  }
  uint32_t host_of(GlObjectKind kind, uint32_t name) { return gl_host_name(gl_state(*env).names, kind, name); }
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

  // Framebuffer, renderbuffer, program, the active unit and its texture (as host objects), and the
  // viewport.
  struct Bindings {
    GLuint fb, rb, program, texture;
    GLint viewport_w;
    unsigned unit;
  };
  Bindings bind_set(GLint viewport_w, unsigned unit = 3) {
    Bindings b{};
    b.unit = unit;
    uint32_t fb = gen("_glGenFramebuffers"), rb = gen("_glGenRenderbuffers"), texture = gen("_glGenTextures");
    b.program = linked_program();
    uint32_t program = gl_name_host_object(gl_state(*env).names, GlObjectKind::program, b.program);
    b.viewport_w = viewport_w;
    call("_glBindFramebuffer", {GL_FRAMEBUFFER, fb});
    call("_glBindRenderbuffer", {GL_RENDERBUFFER, rb});
    call("_glUseProgram", {program});
    call("_glActiveTexture", {GL_TEXTURE0 + unit});
    call("_glBindTexture", {GL_TEXTURE_2D, texture});
    call("_glViewport", {0, 0, uint32_t(viewport_w), 960});
    b.fb = host_of(GlObjectKind::framebuffer, fb);
    b.rb = host_of(GlObjectKind::renderbuffer, rb);
    b.texture = host_of(GlObjectKind::texture, texture);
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
  uint32_t vao_name = gen("_glGenVertexArraysOES"), buffer_name = gen("_glGenBuffers");
  call("_glBindVertexArrayOES", {vao_name});
  call("_glBindBuffer", {GL_ARRAY_BUFFER, buffer_name});
  uint32_t vao = host_of(GlObjectKind::vertex_array, vao_name), buffer = host_of(GlObjectKind::buffer, buffer_name);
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

// The system's own objects on the host context (here a texture, a framebuffer and a program made
// on the host directly) stay out of the app's reach, whatever numbers the app passes.
TEST_F(GlesContexts, TheSystemsObjectsHaveNoAppName) {
  make_current(context());
  GLuint texture = 0, fb = 0;
  gl->GenTextures(1, &texture);
  gl->BindTexture(GL_TEXTURE_2D, texture);
  gl->GenFramebuffers(1, &fb);
  gl->BindFramebuffer(GL_FRAMEBUFFER, fb);
  GLuint program = linked_program();
  gl->UseProgram(program);
  EXPECT_EQ(get(GL_TEXTURE_BINDING_2D), 0u) << "a binding of the system's answers as none";
  EXPECT_EQ(get(GL_FRAMEBUFFER_BINDING), 0u);
  EXPECT_EQ(get(GL_CURRENT_PROGRAM), 0u);
  gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl->UseProgram(0);

  EXPECT_EQ(call("_glIsTexture", {texture}), 0u);
  EXPECT_EQ(call("_glIsProgram", {program}), 0u);
  GuestAddr names = env_heap(*env).alloc(8);
  env_memory(*env).write_u32(names, texture);
  env_memory(*env).write_u32(names + 4, texture + 1);
  call("_glDeleteTextures", {2, names});
  env_memory(*env).write_u32(names, fb);
  call("_glDeleteFramebuffers", {1, names});
  call("_glDeleteProgram", {program});
  EXPECT_EQ(call("_glGetError", {}), uint32_t(GL_INVALID_VALUE)) << "as for a program that does not exist";
  EXPECT_TRUE(gl->IsTexture(texture));
  EXPECT_TRUE(gl->IsFramebuffer(fb));
  EXPECT_TRUE(gl->IsProgram(program));

  // Binding the texture's number makes a texture of the app's own under that name.
  call("_glBindTexture", {GL_TEXTURE_2D, texture});
  EXPECT_NE(GLuint(host(GL_TEXTURE_BINDING_2D)), texture);
  EXPECT_EQ(get(GL_TEXTURE_BINDING_2D), texture);
  EXPECT_EQ(call("_glIsTexture", {texture}), 1u);
  EXPECT_NE(gen("_glGenTextures"), texture) << "a bound name is in use";
  call("_glBindTexture", {GL_TEXTURE_2D, 0});
  EXPECT_EQ(host(GL_TEXTURE_BINDING_2D), 0) << "name 0 stays the default texture";
  gl->DeleteTextures(1, &texture);
  gl->DeleteFramebuffers(1, &fb);
  gl->DeleteProgram(program);
}

TEST_F(GlesContexts, NamesThatStandForNothing) {
  make_current(context());
  uint32_t vao = gen("_glGenVertexArraysOES");
  call("_glBindVertexArrayOES", {vao});
  call("_glBindVertexArrayOES", {vao + 40});
  EXPECT_EQ(call("_glGetError", {}), uint32_t(GL_INVALID_OPERATION)) << "binding makes no vertex array";
  EXPECT_EQ(get(0x85B5 /* GL_VERTEX_ARRAY_BINDING_OES */), vao);
  EXPECT_EQ(call("_glIsVertexArrayOES", {vao + 40}), 0u);
  call("_glBindVertexArrayOES", {0});
  EXPECT_EQ(call("_glIsShader", {77}), 0u);
  GuestAddr out = env_heap(*env).alloc(4);
  env_memory(*env).write_u32(out, 5);
  call("_glGetShaderiv", {77, GL_COMPILE_STATUS, out});
  EXPECT_EQ(call("_glGetError", {}), uint32_t(GL_INVALID_VALUE));
  EXPECT_EQ(env_memory(*env).read_u32(out), 0u);

  // A framebuffer bound by a name never made is made, and deleting a name that stands for nothing
  // leaves the bound one alone.
  call("_glBindFramebuffer", {GL_FRAMEBUFFER, 9});
  GLint bound = host(GL_FRAMEBUFFER_BINDING);
  EXPECT_NE(bound, 0);
  EXPECT_EQ(get(GL_FRAMEBUFFER_BINDING), 9u);
  env_memory(*env).write_u32(out, 10);
  call("_glDeleteFramebuffers", {1, out});
  EXPECT_EQ(host(GL_FRAMEBUFFER_BINDING), bound);
  env_memory(*env).write_u32(out, 9);
  call("_glDeleteFramebuffers", {1, out});
  EXPECT_EQ(host(GL_FRAMEBUFFER_BINDING), 0);
  EXPECT_FALSE(gl->IsFramebuffer(GLuint(bound)));
  EXPECT_EQ(call("_glGetError", {}), 0u);
}

// The generated OpenGL ES 1.1 programs are kept per context, one per distinct key: a change of
// colour and matrix draws with the same program, fog with another, and the plain draw after it
// with the first again. The app's own GL_CURRENT_PROGRAM names none of them.
TEST_F(GlesContexts, OneGeneratedProgramPerKeyKeptForTheContext) {
  GuestAddr c = context(1);
  make_current(c);
  auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
  GuestAddr quad = env_heap(*env).alloc(32);
  const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  for (int i = 0; i < 8; ++i) env_memory(*env).write_u32(quad + 4 * i, f(corners[i]));
  call("_glEnableClientState", {0x8074 /* GL_VERTEX_ARRAY */});
  call("_glVertexPointer", {2, GL_FLOAT, 0, quad});
  auto draw = [&] {
    call("_glDrawArrays", {GL_TRIANGLE_STRIP, 0, 4});
    return GLuint(host(GL_CURRENT_PROGRAM));
  };
  const auto& cache = gl_state(*env).es1_states.at(c).get_if()->program_cache;
  call("_glColor4f", {f(1), 0, 0, f(1)});
  GLuint plain = draw();
  EXPECT_NE(plain, 0u);
  call("_glColor4f", {0, f(1), 0, f(1)});
  call("_glTranslatef", {f(0.5f), 0, 0});
  EXPECT_EQ(draw(), plain);
  EXPECT_EQ(cache.size(), 1u);
  call("_glEnable", {0x0B60 /* GL_FOG */});
  GLuint fogged = draw();
  EXPECT_NE(fogged, plain);
  call("_glDisable", {0x0B60});
  EXPECT_EQ(draw(), plain);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(get(GL_CURRENT_PROGRAM), 0u);
  EXPECT_EQ(call("_glIsProgram", {plain}), 0u);
  EXPECT_EQ(call("_glGetError", {}), 0u);
}

}  // namespace
}  // namespace vh
