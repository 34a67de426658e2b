// OpenGL ES 1.1 draws: the per-context state and its program cache, the checks that refuse what the
// host cannot reproduce, the key, the program, the uniforms, the attribute list with the fixed
// locations and the constant attributes, then the shared draw routine; glDrawTex draws a screen
// rectangle through the same pipeline.
#include <algorithm>
#include <cstdio>
#include <variant>

#include "common/text.h"
#include "host/gl_functions.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/gles/es1.h"
#include "runtime/gles/es1_ops.h"
#include "runtime/gles/es1_program.h"
#include "runtime/gles/es1_state.h"
#include "runtime/gles/tex.h"
#include "runtime/gles/gl_entry.h"

namespace vh {
namespace {

void check_logic_op(Environment& env, const Es1State& s) {
  if (s.color_logic_op_enabled && s.logic_op != es1::COPY) {
    env_guest_crash(env, "GL_COLOR_LOGIC_OP with operation " + hex_text(s.logic_op) +
                             " cannot be reproduced by the host OpenGL ES 3 renderer");
  }
}

// (s0, s1, t0, t1) of the crop rectangle of a texture; zeros without a record.
std::array<float, 4> crop_coordinates(const GlState& g, uint32_t name) {
  auto it = g.texture_records.find(name);
  if (it == g.texture_records.end())
    return {};
  return es1_crop_coordinates(it->second.crop_rect, it->second.width, it->second.height);
}

}  // namespace

Es1State& gl_es1_current_state(Environment& env) {
  GlState& g = gl_state(env);
  return g.es1_states[g.current_context].get();
}

Es1ShaderKey gl_es1_shader_key(Environment& env, uint32_t mode, bool draw_texture) {
  Es1State& s = gl_es1_current_state(env);
  std::array<Es1UnitTexture, 8> textures{};
  for (uint32_t n = 0; n < 8; ++n)
    if (s.texture_2d_enabled[n]) {
      GlTextureCompleteness t = gl_texture_unit_complete(env, n);
      textures[n] = {t.complete, t.format};
    }
  bool sample_buffers = false;
  if (es1_key_needs_sample_buffers(s, mode, draw_texture)) {
    GLint samples = 0;
    gl_host(env).GetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    sample_buffers = samples > 0;
  }
  return es1_build_key(s, mode, draw_texture, textures, sample_buffers);
}

const Es1ProgramEntry& gl_es1_use_program(Environment& env, const Es1ShaderKey& key) {
  Es1State& s = gl_es1_current_state(env);
  auto it = s.program_cache.find(key);
  if (it != s.program_cache.end())
    return it->second;
  auto built = es1_build_program(gl_host(env), key);
  if (auto* failure = std::get_if<std::string>(&built))
    env_guest_crash(env, *failure);
  return s.program_cache.emplace(key, std::get<Es1ProgramEntry>(built)).first->second;
}

void gl_es1_draw(Environment& env, uint32_t mode, const GlDrawRequest& request) {
  Es1State& s = gl_es1_current_state(env);
  check_logic_op(env, s);
  if (!s.vertex_array.enabled)
    return;
  Es1ShaderKey key = gl_es1_shader_key(env, mode, false);
  const Es1ProgramEntry& entry = gl_es1_use_program(env, key);
  HostGlFunctions& gl = gl_host(env);
  es1_upload_uniforms(gl, s, key, entry);

  std::array<GlDrawAttribute, 14> list;
  size_t n = 0;
  uint32_t fed = 0;
  auto add = [&](uint32_t location, const Es1ClientArray& a) {
    list[n] = GlDrawAttribute{location, a};
    list[n++].attrib.enabled = true;
    fed |= 1u << location;
  };
  add(es1_loc_pos, s.vertex_array);
  if (s.color_array.enabled)
    add(es1_loc_color, s.color_array);
  if (s.normal_array.enabled && key.lighting)
    add(es1_loc_normal, s.normal_array);
  if (s.point_size_array.enabled && key.points)
    add(es1_loc_psize, s.point_size_array);
  for (size_t i = 0; i < key.unit_count; ++i) {
    uint8_t u = key.units[i].unit;
    if (s.texcoord_arrays[u].enabled)
      add(es1_loc_tc0 + u, s.texcoord_arrays[u]);
  }
  if (key.palette_units > 0) {
    if (s.matrix_index_array.enabled)
      add(es1_loc_midx, s.matrix_index_array);
    if (s.weight_array.enabled)
      add(es1_loc_weight, s.weight_array);
  }
  es1_set_constant_attributes(gl, s, key, fed);
  gl_draw_with_arrays(env, mode, request, std::span<const GlDrawAttribute>(list.data(), n));
}

void gl_es1_draw_texture(Environment& env, float x, float y, float z, float width, float height) {
  gl_call_guard(env);
  if (width <= 0 || height <= 0)
    return gl_record_error(env, es1::INVALID_VALUE);
  Es1State& s = gl_es1_current_state(env);
  check_logic_op(env, s);
  HostGlFunctions& gl = gl_host(env);
  GLint vp[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, vp);
  if (vp[2] <= 0 || vp[3] <= 0)
    return;
  Es1ShaderKey key = gl_es1_shader_key(env, es1::TRIANGLE_STRIP, true);
  const Es1ProgramEntry& entry = gl_es1_use_program(env, key);
  es1_upload_uniforms(gl, s, key, entry);

  // Four clip-space corners, then four texture coordinates per listed unit, 4 floats each.
  std::array<float, 16 * 9> data{};
  std::array<float, 16> corners = es1_draw_texture_corners(x, y, z, width, height, {vp[0], vp[1], vp[2], vp[3]});
  std::copy(corners.begin(), corners.end(), data.begin());
  GlState& g = gl_state(env);
  for (size_t k = 0; k < key.unit_count; ++k) {
    std::array<float, 4> st = crop_coordinates(g, g.texture_2d_bindings[key.units[k].unit]);
    const float s_[4] = {st[0], st[1], st[0], st[1]}, t_[4] = {st[2], st[2], st[3], st[3]};
    for (int i = 0; i < 4; ++i) {
      float* c = &data[16 * (k + 1) + 4 * i];
      c[0] = s_[i];
      c[1] = t_[i];
      c[2] = 0;
      c[3] = 1;
    }
  }
  size_t floats = 16 * (key.unit_count + 1);
  if (g.stream_vertex_buffer == 0)
    gl.GenBuffers(1, &g.stream_vertex_buffer);
  GLuint buffer = g.stream_vertex_buffer;
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), data.data(), GL_STREAM_DRAW);

  std::array<GlDrawAttribute, 9> list;
  size_t n = 0;
  uint32_t fed = 0;
  auto add = [&](uint32_t location, uint32_t offset) {
    GlVertexAttribState a;
    a.size = 4;
    a.type = es1::FLOAT;
    a.stride = 16;
    a.pointer = offset;
    a.buffer = buffer;
    a.enabled = true;
    list[n++] = GlDrawAttribute{location, a};
    fed |= 1u << location;
  };
  add(es1_loc_pos, 0);
  for (size_t k = 0; k < key.unit_count; ++k)
    add(es1_loc_tc0 + key.units[k].unit, static_cast<uint32_t>(64 * (k + 1)));
  es1_set_constant_attributes(gl, s, key, fed);
  GlDrawRequest request;
  request.first = 0;
  request.count = 4;
  gl_draw_with_arrays(env, es1::TRIANGLE_STRIP, request, std::span<const GlDrawAttribute>(list.data(), n));
}

void gl_es1_forget_buffers(Environment& env, std::span<const uint32_t> names) {
  for (auto& [context, state] : gl_state(env).es1_states)
    if (Es1State* s = state.get_if())
      es1_forget_buffers(*s, names);
}

void gl_es1_delete_programs(Environment& env, Es1State& state) { es1_delete_programs(gl_host(env), state); }

void gl_es1_set_hint(Environment& env, uint32_t target, uint32_t mode) { gl_es1_current_state(env).hints[target] = mode; }

}  // namespace vh
