/*
 * Checks how the host picks an OpenGL configuration and fills its table of commands. The loader
 * takes a lookup callback and a context pointer, so the tests hand it a map of fake functions or a
 * counter in place of a driver. No OpenGL context is needed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/panic.h"
#include "host/gl_functions.h"
#include "host/window.h"

namespace vh {
namespace {

TEST(GlConfigChoice, FewestSamplesAndTheFirstAmongEquals) {
  struct Case {
    std::vector<int> samples;
    size_t chosen;
  };
  const Case cases[] = {{{0, 4, 0}, 0}, {{4, 0, 0}, 1}, {{4, 4}, 0}, {{8, 2, 4, 2}, 1}, {{16}, 0}};
  for (const Case& c : cases) {
    std::vector<HostGlConfig> configs;
    for (int s : c.samples)
      configs.push_back({s});
    EXPECT_EQ(host_choose_gl_config(configs), c.chosen) << testing::PrintToString(c.samples);
  }
  // Among the fewest samples, a configuration that keeps the frame across swaps; never one with
  // more samples for it.
  EXPECT_EQ(host_choose_gl_config(std::vector<HostGlConfig>{{0, false}, {0, true}, {0, true}}), 1u);
  // The sample count is compared first, so 0 samples win although the other entry keeps the frame.
  EXPECT_EQ(host_choose_gl_config(std::vector<HostGlConfig>{{4, true}, {0, false}}), 1u);
  try {
    host_choose_gl_config({});
    FAIL() << "an empty list was accepted";
  } catch (const Panic& p) {
    EXPECT_EQ(p.message, "no OpenGL configuration available");
  }
}

// Written by the fake below, so a test can tell that a call through the table arrived with its
// arguments.
GLfloat cleared[4];
void fake_clear_color(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  cleared[0] = r, cleared[1] = g, cleared[2] = b, cleared[3] = a;
}
void fake_blit(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) {}
void fake_other_blit(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) {}

using Names = std::map<std::string, void*>;
// The map travels through `context`; a null result tells the loader to try the next name.
void* lookup(const char* name, void* context) {
  auto& names = *static_cast<Names*>(context);
  auto it = names.find(name);
  return it == names.end() ? nullptr : it->second;
}

TEST(GlFunctions, LoadsByNameThenByAliasAndNeverFails) {
  EXPECT_EQ(host_gl_command_count(), 246);
  Names names{{"glClearColor", reinterpret_cast<void*>(&fake_clear_color)},
              {"glBlitFramebufferNV", reinterpret_cast<void*>(&fake_other_blit)},
              {"glBlitFramebufferANGLE", reinterpret_cast<void*>(&fake_blit)}};
  HostGlFunctions gl;
  // Two commands are found, not three: both blit names are aliases of one command.
  EXPECT_EQ(host_load_gl_functions(gl, lookup, &names), 2);
  gl.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  EXPECT_EQ(cleared[2], 0.75f);
  // The registry's first alias that resolves wins.
  EXPECT_EQ(gl.BlitFramebuffer.fn, &fake_blit);
  EXPECT_FALSE(gl.DrawArrays.found());
  try {
    // A command that was not found panics when called instead of jumping through a null pointer.
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    FAIL() << "an unloaded command ran";
  } catch (const Panic& p) {
    EXPECT_EQ(p.message, "gles2 function was not loaded");
  }
}

TEST(GlFunctions, EveryCommandOfTheCoreIsLookedUpOnce) {
  std::map<std::string, int> asked;
  // Answers every name, so no alias is tried and each command asks exactly once. The lambda
  // captures nothing, which lets it convert to the plain function pointer. The returned address is
  // never called.
  auto count = [](const char* name, void* context) -> void* {
    ++(*static_cast<std::map<std::string, int>*>(context))[name];
    return reinterpret_cast<void*>(&fake_clear_color);
  };
  HostGlFunctions gl;
  EXPECT_EQ(host_load_gl_functions(gl, count, &asked), 246);
  EXPECT_EQ(asked.size(), 246u);
  for (const char* name : {"glActiveTexture", "glVertexAttribPointer", "glGetInternalformativ", "glTexStorage3D",
                           "glReadBuffer", "glGetBufferPointerv"})
    EXPECT_EQ(asked[name], 1) << name;
}

}  // namespace
}  // namespace vh
