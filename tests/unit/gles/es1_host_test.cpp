// The generated OpenGL ES 1.1 programs on a real host context (Mesa's software renderer on a private
// Xvfb display): every key variant compiles and links, and a draw through the uniforms and constant
// attributes gives the fixed-function colours.
#include <cmath>
#include <variant>

#include <gtest/gtest.h>

#include "host/gl_functions.h"
#include "host/private_display.h"
#include "host/window.h"
#include "runtime/gles/es1_program.h"
#include "runtime/gles/es1_state.h"

// The window system's session-bus connection keeps a buffer that it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace vh {
namespace {

struct DisplayEnvironment : testing::Environment {
  test::PrivateDisplay display;
  void SetUp() override { ASSERT_EQ(display.start(), ""); }
  void TearDown() override { display.stop(); }
};
testing::Environment* const display_environment = testing::AddGlobalTestEnvironment(new DisplayEnvironment);

HostGlFunctions& host_gl() {
  static HostWindow* w = [] {
    HostWindowOpen opened = host_open_window("vornhaven es1 test", 64, 64);
    EXPECT_EQ(opened.error, "");
    return opened.window.release();
  }();
  return *w->gl;
}

Es1UnitKey unit(uint8_t n, uint32_t format, uint32_t mode) {
  Es1UnitKey u;
  u.unit = n;
  u.format = format;
  u.env_mode = mode;
  return u;
}

std::vector<Es1ShaderKey> key_variants() {
  std::vector<Es1ShaderKey> keys;
  keys.emplace_back();
  auto add = [&](auto change) {
    Es1ShaderKey k;
    change(k);
    keys.push_back(k);
  };
  for (uint32_t fog : {es1::EXP, es1::EXP2, es1::LINEAR})
    add([&](Es1ShaderKey& k) { k.fog_mode = fog; });
  for (uint32_t func = es1::NEVER; func <= es1::ALWAYS; ++func)
    add([&](Es1ShaderKey& k) { k.alpha_func = func; });
  add([](Es1ShaderKey& k) {
    k.lighting = k.two_sided = k.color_material = k.normalize = true;
    k.light_mask = 0xFF;
  });
  add([](Es1ShaderKey& k) {
    k.lighting = k.rescale_normal = k.flat = true;
    k.light_mask = 0x21;
  });
  add([](Es1ShaderKey& k) {
    k.points = k.point_smooth = k.point_size_array = k.point_fade = true;
    k.units[0] = unit(0, es1::RGBA, es1::MODULATE);
    k.units[0].coord_replace = true;
    k.unit_count = 1;
  });
  add([](Es1ShaderKey& k) { k.points = true; });
  add([](Es1ShaderKey& k) {
    k.draw_texture = true;
    k.fog_mode = es1::EXP;
    k.units[0] = unit(3, es1::RGB, es1::REPLACE);
    k.unit_count = 1;
  });
  add([](Es1ShaderKey& k) { k.clip_mask = 0x3F; });
  for (uint8_t p = 1; p <= 4; ++p)
    add([&](Es1ShaderKey& k) {
      k.palette_units = p;
      k.lighting = true;
      k.light_mask = 1;
    });
  // Every environment mode on every format, over all eight units.
  uint8_t n = 0;
  for (uint32_t mode : {es1::MODULATE, es1::REPLACE, es1::ADD, es1::BLEND, es1::DECAL})
    add([&](Es1ShaderKey& k) {
      for (uint32_t format : {es1::ALPHA, es1::RGB, es1::RGBA, es1::LUMINANCE, es1::LUMINANCE_ALPHA})
        k.units[k.unit_count++] = unit(n++ % 8, format, mode);
    });
  // Every combine function with each source and operand.
  const uint32_t rgb_functions[] = {es1::REPLACE, es1::MODULATE, es1::ADD, es1::ADD_SIGNED,
                                    es1::INTERPOLATE, es1::SUBTRACT, es1::DOT3_RGB, es1::DOT3_RGBA};
  const uint32_t sources[] = {es1::TEXTURE, es1::CONSTANT, es1::PRIMARY_COLOR, es1::PREVIOUS};
  const uint32_t operands[] = {es1::SRC_COLOR, es1::ONE_MINUS_SRC_COLOR, es1::SRC_ALPHA, es1::ONE_MINUS_SRC_ALPHA};
  for (size_t i = 0; i < std::size(rgb_functions); ++i)
    add([&](Es1ShaderKey& k) {
      Es1UnitKey u = unit(static_cast<uint8_t>(i % 8), es1::RGBA, es1::COMBINE);
      u.combine[0] = rgb_functions[i];
      u.combine[1] = rgb_functions[(i + 3) % std::size(rgb_functions)];
      for (int j = 0; j < 3; ++j) {
        u.combine[2 + j] = sources[(i + j) % 4];
        u.combine[5 + j] = sources[(i + j + 1) % 4];
        u.combine[8 + j] = operands[(i + j) % 4];
        u.combine[11 + j] = operands[2 + (i + j) % 2];
      }
      k.units[k.unit_count++] = u;
    });
  return keys;
}

TEST(Es1HostPrograms, EveryKeyVariantCompilesAndLinks) {
  HostGlFunctions& gl = host_gl();
  for (const Es1ShaderKey& key : key_variants()) {
    auto built = es1_build_program(gl, key);
    ASSERT_TRUE(std::holds_alternative<Es1ProgramEntry>(built)) << std::get<std::string>(built);
    const Es1ProgramEntry& e = std::get<Es1ProgramEntry>(built);
    EXPECT_NE(e.program, 0u);
    // Skinning replaces the modelview products; a unit whose environment reads the texture samples it.
    bool palette = key.palette_units > 0;
    EXPECT_EQ(e.uniform(Es1Uniform::mvp) != -1, !palette && !key.draw_texture);
    EXPECT_EQ(e.uniform(Es1Uniform::nm) != -1, key.lighting && !palette);
    EXPECT_EQ(e.uniform(Es1Uniform::pal) != -1, palette);
    // (Earlier units can be dead code when a later one replaces the colour: only the last is checked.)
    if (key.unit_count > 0 && key.units[key.unit_count - 1].env_mode != es1::COMBINE) {
      EXPECT_NE(e.units[key.unit_count - 1].tex, -1);
    }
    gl.DeleteProgram(e.program);
  }
}

TEST(Es1HostPrograms, ACompileFailureReturnsTheLog) {
  auto r = gl_es1_compile_shader(host_gl(), GL_FRAGMENT_SHADER, "#version 300 es\nthis is not glsl\n");
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  const std::string& log = std::get<std::string>(r);
  EXPECT_FALSE(log.empty());
  EXPECT_LE(log.size(), 4096u * 3);  // 4096 bytes, each invalid byte at most three of U+FFFD
  EXPECT_EQ(log.find('\0'), std::string::npos);
}

// Draws a full-window quad with the state's program and reads the centre pixel.
std::array<int, 4> draw_centre(Es1State& s) {
  HostGlFunctions& gl = host_gl();
  Es1ShaderKey key = es1_build_key(s, GL_TRIANGLE_STRIP, false, {}, false);
  auto built = es1_build_program(gl, key);
  EXPECT_TRUE(std::holds_alternative<Es1ProgramEntry>(built));
  Es1ProgramEntry e = std::get<Es1ProgramEntry>(built);
  static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, 64, 64);
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  es1_upload_uniforms(gl, s, key, e);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.VertexAttribPointer(es1_loc_pos, 2, GL_FLOAT, GL_FALSE, 0, quad);
  es1_set_constant_attributes(gl, s, key, 1u << es1_loc_pos);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  uint8_t px[4] = {};
  gl.ReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  gl.DeleteProgram(e.program);
  return {px[0], px[1], px[2], px[3]};
}

TEST(Es1HostPrograms, DrawsInTheCurrentColourAndLit) {
  Es1State s;
  s.current_color = {1, 0, 0, 1};
  EXPECT_EQ(draw_centre(s), (std::array<int, 4>{255, 0, 0, 255}));
  // A translation off the screen through the modelview leaves the clear colour.
  s.modelview_stack.back() = es1_translation(3, 0, 0);
  EXPECT_EQ(draw_centre(s), (std::array<int, 4>{0, 0, 0, 255}));

  // Light 0 (directional along +z, diffuse 1) on the current normal (0, 0, 1), the default material:
  // 0.2 x 0.2 scene ambient + 0.8 diffuse = 0.84; the modelview scale is undone by the normal matrix
  // only with GL_NORMALIZE.
  s.modelview_stack.back() = es1_identity;
  s.lighting_enabled = true;
  s.light_enabled[0] = true;
  std::array<int, 4> lit = draw_centre(s);
  EXPECT_NEAR(lit[0], 214, 1);
  EXPECT_NEAR(lit[1], 214, 1);
  s.modelview_stack.back() = es1_scaling(0.5f, 0.5f, 0.5f);
  s.normalize_enabled = true;
  EXPECT_NEAR(draw_centre(s)[0], 214, 1);
}

}  // namespace
}  // namespace vh
