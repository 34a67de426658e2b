// The host-side cost of one OpenGL ES 1.1 draw of a textured quad with an unchanged key (key, cache
// lookup, uniforms, constant attributes, host draw) on Mesa's software renderer under a private
// Xvfb, against the same quad drawn the OpenGL ES 2.0 way with its own small program.
#include <cstdio>
#include <string>
#include <variant>

#include "bench/bench_report.h"
#include "host/gl_functions.h"
#include "host/private_display.h"
#include "host/window.h"
#include "runtime/gles/es1_program.h"
#include "runtime/gles/es1_state.h"

namespace {

GLuint compile(vh::HostGlFunctions& gl, GLenum type, const char* text) {
  GLuint s = gl.CreateShader(type);
  gl.ShaderSource(s, 1, &text, nullptr);
  gl.CompileShader(s);
  return s;
}

}  // namespace

int main() {
  using namespace vh;
  test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_gles1: %s\n", error.c_str());
    return 1;
  }
  HostWindowOpen opened = host_open_window("bench", 64, 64);
  if (!opened.window) {
    std::fprintf(stderr, "bench_gles1: %s\n", opened.error.c_str());
    return 1;
  }
  HostGlFunctions& gl = *opened.window->gl;
  gl.Viewport(0, 0, 64, 64);

  // A 4x4 texture on unit 0 and a quad from client arrays.
  GLuint tex = 0;
  gl.GenTextures(1, &tex);
  gl.BindTexture(GL_TEXTURE_2D, tex);
  static uint8_t texels[4 * 4 * 4] = {255};
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  static const float uv[] = {0, 0, 1, 0, 0, 1, 1, 1};

  Es1State s;
  s.texture_2d_enabled[0] = true;
  s.vertex_array = {2, es1::FLOAT, 0, 0, 0, true, false};
  s.texcoord_arrays[0] = {2, es1::FLOAT, 0, 0, 0, true, false};
  std::array<Es1UnitTexture, 8> textures{};
  textures[0] = {true, es1::RGBA};
  const int draws = bench_count<int>(4000);

  auto es1_draw = [&] {
    Es1ShaderKey key = es1_build_key(s, GL_TRIANGLE_STRIP, false, textures, false);
    auto it = s.program_cache.find(key);
    if (it == s.program_cache.end())
      it = s.program_cache.emplace(key, std::get<Es1ProgramEntry>(es1_build_program(gl, key))).first;
    es1_upload_uniforms(gl, s, key, it->second);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.VertexAttribPointer(es1_loc_pos, 2, GL_FLOAT, GL_FALSE, 0, quad);
    gl.VertexAttribPointer(es1_loc_tc0, 2, GL_FLOAT, GL_FALSE, 0, uv);
    es1_set_constant_attributes(gl, s, key, 1u << es1_loc_pos | 1u << es1_loc_tc0);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  };
  es1_draw();
  gl.Finish();
  double es1_s = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < draws; ++i)
      es1_draw();
    gl.Finish();
    return seconds_since(t0);
  });

  // The same quad with an app's own program: one matrix, one sampler, two arrays.
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, compile(gl, GL_VERTEX_SHADER,
                                   "#version 300 es\nin vec4 p;\nin vec4 t;\nuniform mat4 m;\nout vec4 v;\n"
                                   "void main() { v = t; gl_Position = m * p; }\n"));
  gl.AttachShader(program, compile(gl, GL_FRAGMENT_SHADER,
                                   "#version 300 es\nprecision highp float;\nin vec4 v;\nuniform sampler2D s;\n"
                                   "out vec4 o;\nvoid main() { o = texture(s, v.xy); }\n"));
  gl.BindAttribLocation(program, 0, "p");
  gl.BindAttribLocation(program, 4, "t");
  gl.LinkProgram(program);
  GLint m = gl.GetUniformLocation(program, "m"), sampler = gl.GetUniformLocation(program, "s");
  auto es2_draw = [&] {
    gl.UseProgram(program);
    gl.UniformMatrix4fv(m, 1, GL_FALSE, es1_identity.data());
    gl.Uniform1i(sampler, 0);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    gl.VertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, 0, uv);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(4);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  };
  es2_draw();
  gl.Finish();
  double es2_s = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < draws; ++i)
      es2_draw();
    gl.Finish();
    return seconds_since(t0);
  });

  report("gles1.draw_host_side_us", es1_s / draws * 1e6, "us");
  report("gles1.draw_vs_es2_draw", es1_s / es2_s, "x");
  std::fprintf(stderr, "bench_gles1: %zu programs cached\n", s.program_cache.size());
  display.stop();
  opened.window.release();
  return 0;
}
