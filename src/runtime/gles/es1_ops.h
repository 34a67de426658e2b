// The OpenGL ES 1.1 fixed-function calls as operations on one context's state, after the guest entry
// points have read and converted their arguments. Each returns the GL error it records (0: none);
// a call that returns an error has changed nothing.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace vh {

struct Es1State;
using Es1Mat4 = std::array<float, 16>;

// ---- matrices (unit: the server active texture unit) ----
uint32_t es1_matrix_mode(Es1State& s, uint32_t mode);
uint32_t es1_push_matrix(Es1State& s, uint32_t unit);
uint32_t es1_pop_matrix(Es1State& s, uint32_t unit);
void es1_load_matrix(Es1State& s, uint32_t unit, const Es1Mat4& m);
void es1_mult_matrix(Es1State& s, uint32_t unit, const Es1Mat4& m);
void es1_rotate(Es1State& s, uint32_t unit, float angle, float x, float y, float z);
uint32_t es1_ortho_op(Es1State& s, uint32_t unit, const std::array<float, 6>& lrbtnf);
uint32_t es1_frustum_op(Es1State& s, uint32_t unit, const std::array<float, 6>& lrbtnf);
uint32_t es1_current_palette_matrix(Es1State& s, uint32_t index);
void es1_load_palette_from_modelview(Es1State& s);

// ---- lights, material, fog, clip planes, points, per-fragment state ----
// The number of values the vector forms read for a light pname.
uint32_t es1_light_value_count(uint32_t pname);
uint32_t es1_light(Es1State& s, uint32_t light, uint32_t pname, std::span<const float> v);
// The stored values of a light parameter (eye coordinates for position and direction).
uint32_t es1_get_light(const Es1State& s, uint32_t light, uint32_t pname, std::array<float, 4>& out, uint32_t& n);
uint32_t es1_light_model(Es1State& s, uint32_t pname, std::span<const float> v, bool vector_form);
uint32_t es1_material(Es1State& s, uint32_t face, uint32_t pname, const std::array<float, 4>& v);
uint32_t es1_get_material(const Es1State& s, uint32_t face, uint32_t pname, std::array<float, 4>& out, uint32_t& n);
// mode: the fog mode as the form gives it (the raw word for the x forms, the truncated float else).
uint32_t es1_fog(Es1State& s, uint32_t pname, std::span<const float> v, int32_t mode, bool vector_form);
uint32_t es1_clip_plane(Es1State& s, uint32_t plane, const std::array<float, 4>& p);
uint32_t es1_get_clip_plane(const Es1State& s, uint32_t plane, std::array<float, 4>& out);
uint32_t es1_point_size_op(Es1State& s, float size);
uint32_t es1_point_parameter(Es1State& s, uint32_t pname, std::span<const float> v, bool vector_form);
uint32_t es1_alpha_func(Es1State& s, uint32_t func, float ref);
uint32_t es1_shade_model(Es1State& s, uint32_t mode);
uint32_t es1_logic_op(Es1State& s, uint32_t op);

// ---- texture environment of one unit ----
// values: the value list of the form; p: its integer parameter.
uint32_t es1_tex_env(Es1State& s, uint32_t unit, uint32_t target, uint32_t pname, std::span<const float> values,
                     int32_t p);
struct Es1TexEnvAnswer {
  enum class Kind : uint8_t { enumeration, colour, scale };
  Kind kind = Kind::enumeration;
  uint32_t count = 0;
  std::array<float, 4> values{};  // enums and flags as floats of their integer value
};
uint32_t es1_get_tex_env(const Es1State& s, uint32_t unit, uint32_t target, uint32_t pname, Es1TexEnvAnswer& out);

// ---- client arrays and current attributes (buffer: the GL_ARRAY_BUFFER binding now) ----
enum class Es1ArrayCall : uint8_t { vertex, texcoord, color, normal, point_size, matrix_index, weight };
uint32_t es1_array_pointer(Es1State& s, Es1ArrayCall call, int32_t size, uint32_t type, int32_t stride, uint32_t pointer,
                           uint32_t buffer);
uint32_t es1_client_state(Es1State& s, uint32_t array, bool on);
uint32_t es1_client_active_texture(Es1State& s, uint32_t texture);
uint32_t es1_get_pointer(const Es1State& s, uint32_t pname, uint32_t& out);
void es1_color(Es1State& s, const std::array<float, 4>& c);
uint32_t es1_multi_tex_coord(Es1State& s, uint32_t target, const std::array<float, 4>& v);
// The sweep after glDeleteBuffers: arrays that named a deleted buffer read client memory from now on.
void es1_forget_buffers(Es1State& s, std::span<const uint32_t> names);

}  // namespace vh
