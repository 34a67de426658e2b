// The OpenGL ES 1.1 fixed-function state of one guest context, kept on the host because the host
// context (OpenGL ES 3.0) has no fixed-function pipeline, and the pure computations on it: the
// 16.16 fixed-point conversions, the matrix operations and the key that selects a generated program.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "runtime/gles/state.h"

namespace vh {

// The OpenGL ES 1.1 enums this layer interprets (the host's headers have only the 3.0 ones).
namespace es1 {
inline constexpr uint32_t NEVER = 0x0200, LESS = 0x0201, EQUAL = 0x0202, LEQUAL = 0x0203, GREATER = 0x0204,
                          NOTEQUAL = 0x0205, GEQUAL = 0x0206, ALWAYS = 0x0207;
inline constexpr uint32_t SRC_COLOR = 0x0300, ONE_MINUS_SRC_COLOR = 0x0301, SRC_ALPHA = 0x0302,
                          ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr uint32_t ADD = 0x0104, BLEND = 0x0BE2, REPLACE = 0x1E01, MODULATE = 0x2100, DECAL = 0x2101,
                          COMBINE = 0x8570, ADD_SIGNED = 0x8574, INTERPOLATE = 0x8575, SUBTRACT = 0x84E7,
                          DOT3_RGB = 0x86AE, DOT3_RGBA = 0x86AF;
inline constexpr uint32_t TEXTURE = 0x1702, CONSTANT = 0x8576, PRIMARY_COLOR = 0x8577, PREVIOUS = 0x8578;
inline constexpr uint32_t ALPHA = 0x1906, RGB = 0x1907, RGBA = 0x1908, LUMINANCE = 0x1909,
                          LUMINANCE_ALPHA = 0x190A;
inline constexpr uint32_t EXP = 0x0800, EXP2 = 0x0801, LINEAR = 0x2601;
inline constexpr uint32_t FLAT = 0x1D00, SMOOTH = 0x1D01;
inline constexpr uint32_t COPY = 0x1503;
inline constexpr uint32_t MODELVIEW = 0x1700, PROJECTION = 0x1701, MATRIX_PALETTE = 0x8840;
inline constexpr uint32_t BYTE = 0x1400, UNSIGNED_BYTE = 0x1401, SHORT = 0x1402, FLOAT = 0x1406, FIXED = 0x140C;
inline constexpr uint32_t POINTS = 0x0000, TRIANGLE_STRIP = 0x0005;
inline constexpr uint32_t INVALID_ENUM = 0x0500, INVALID_VALUE = 0x0501, STACK_OVERFLOW = 0x0503,
                          STACK_UNDERFLOW = 0x0504;
}  // namespace es1

// A 4x4 matrix of floats, column-major: element 4c + r is row r of column c.
using Es1Mat4 = std::array<float, 16>;
inline constexpr Es1Mat4 es1_identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A matrix stack, its last element the top; always 1 to 16 matrices.
using Es1MatrixStack = std::vector<Es1Mat4>;
inline constexpr size_t es1_max_stack_depth = 16;

struct Es1Light {
  std::array<float, 4> ambient = {0, 0, 0, 1};
  std::array<float, 4> diffuse = {0, 0, 0, 1};
  std::array<float, 4> specular = {0, 0, 0, 1};
  std::array<float, 4> position = {0, 0, 1, 0};  // eye coordinates
  std::array<float, 3> spot_direction = {0, 0, -1};  // eye coordinates
  float spot_exponent = 0;
  float spot_cutoff = 180;
  float constant_attenuation = 1;
  float linear_attenuation = 0;
  float quadratic_attenuation = 0;
};

struct Es1TexEnv {
  uint32_t mode = es1::MODULATE;
  uint32_t combine_rgb = es1::MODULATE;
  uint32_t combine_alpha = es1::MODULATE;
  std::array<uint32_t, 3> src_rgb = {es1::TEXTURE, es1::PREVIOUS, es1::CONSTANT};
  std::array<uint32_t, 3> src_alpha = {es1::TEXTURE, es1::PREVIOUS, es1::CONSTANT};
  std::array<uint32_t, 3> operand_rgb = {es1::SRC_COLOR, es1::SRC_COLOR, es1::SRC_ALPHA};
  std::array<uint32_t, 3> operand_alpha = {es1::SRC_ALPHA, es1::SRC_ALPHA, es1::SRC_ALPHA};
  float rgb_scale = 1;
  float alpha_scale = 1;
  std::array<float, 4> env_color = {0, 0, 0, 0};
  bool coord_replace = false;
};

// One client vertex array as the app described it: pointer is a guest address when buffer is 0,
// else an offset into that buffer. The same record as a generic vertex attribute's.
using Es1ClientArray = GlVertexAttribState;

// One listed texture unit of a program key.
struct Es1UnitKey {
  // combine_rgb, combine_alpha, src_rgb[3], src_alpha[3], operand_rgb[3], operand_alpha[3] under
  // GL_COMBINE, all zero otherwise.
  std::array<uint32_t, 14> combine{};
  uint32_t format = 0;  // base format of the bound texture
  uint32_t env_mode = 0;
  uint8_t unit = 0;
  bool coord_replace = false;
  bool operator==(const Es1UnitKey&) const = default;
};

// The part of the fixed-function state that changes a generated program's text. Unused unit slots
// stay zero, so the default comparison covers exactly the listed units, in order.
struct Es1ShaderKey {
  std::array<Es1UnitKey, 8> units{};
  uint8_t unit_count = 0;
  uint32_t fog_mode = 0;
  uint32_t alpha_func = 0;
  bool lighting = false;
  bool two_sided = false;
  bool color_material = false;
  bool normalize = false;
  bool rescale_normal = false;
  bool flat = false;
  bool points = false;
  bool point_smooth = false;
  bool point_size_array = false;
  bool point_fade = false;
  bool draw_texture = false;
  uint8_t light_mask = 0;
  uint8_t clip_mask = 0;
  uint8_t palette_units = 0;
  bool operator==(const Es1ShaderKey&) const = default;
};

struct Es1ShaderKeyHash {
  size_t operator()(const Es1ShaderKey& key) const noexcept;
};

// The uniforms of a generated program, by index into Es1ProgramEntry::uniforms.
enum class Es1Uniform : uint8_t {
  mvp, mv, nm, nscale, mat, scene, lamb, ldif, lspec, lpos, lsdir, lspot, latt, psize, patt, fogc, fogp,
  aref, clip, pal, proj,
};
inline constexpr size_t es1_uniform_count = 21;
inline constexpr std::array<const char*, es1_uniform_count> es1_uniform_names = {
    "u_mvp",  "u_mv",    "u_nm",   "u_nscale", "u_mat",  "u_scene", "u_lamb", "u_ldif", "u_lspec", "u_lpos", "u_lsdir",
    "u_lspot", "u_latt", "u_psize", "u_patt",  "u_fogc", "u_fogp",  "u_aref", "u_clip", "u_pal",   "u_proj"};

struct Es1UnitUniforms {
  uint8_t unit = 0;
  int32_t tex = -1, tm = -1, envc = -1, scale = -1;
};

// A linked program for one key, with the uniform locations found after linking (-1: unused).
struct Es1ProgramEntry {
  uint32_t program = 0;
  std::array<int32_t, es1_uniform_count> uniforms{};
  std::array<Es1UnitUniforms, 8> units{};  // the key's units, in key order
  int32_t uniform(Es1Uniform u) const { return uniforms[static_cast<size_t>(u)]; }
};

// Host attribute locations of the generated programs.
inline constexpr uint32_t es1_loc_pos = 0, es1_loc_color = 1, es1_loc_normal = 2, es1_loc_psize = 3,
                          es1_loc_tc0 = 4, es1_loc_midx = 12, es1_loc_weight = 13;

struct Es1State {
  // Matrices.
  Es1MatrixStack modelview_stack{es1_identity};
  Es1MatrixStack projection_stack{es1_identity};
  std::array<Es1MatrixStack, 8> texture_stacks;
  std::array<Es1MatrixStack, 11> palette_stacks;
  uint32_t matrix_mode = es1::MODELVIEW;
  uint32_t current_palette_matrix = 0;

  // Lighting and material.
  std::array<Es1Light, 8> lights;
  std::array<bool, 8> light_enabled{};
  std::array<float, 4> light_model_ambient = {0.2f, 0.2f, 0.2f, 1.0f};
  bool light_model_two_side = false;
  std::array<float, 4> material_ambient = {0.2f, 0.2f, 0.2f, 1.0f};
  std::array<float, 4> material_diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
  std::array<float, 4> material_specular = {0, 0, 0, 1};
  std::array<float, 4> material_emission = {0, 0, 0, 1};
  float material_shininess = 0;

  // Current vertex attributes.
  std::array<float, 4> current_color = {1, 1, 1, 1};
  std::array<float, 3> current_normal = {0, 0, 1};
  std::array<std::array<float, 4>, 8> current_texcoords;

  // Fog, clipping, points, per-fragment state.
  uint32_t fog_mode = es1::EXP;
  float fog_density = 1;
  float fog_start = 0;
  float fog_end = 1;
  std::array<float, 4> fog_color = {0, 0, 0, 0};
  std::array<std::array<float, 4>, 6> clip_planes{};
  std::array<bool, 6> clip_plane_enabled{};
  float point_size = 1;
  float point_size_min = 0;
  float point_size_max = 511;
  float point_fade_threshold_size = 1;
  std::array<float, 3> point_distance_attenuation = {1, 0, 0};
  uint32_t alpha_func = es1::ALWAYS;
  float alpha_ref = 0;
  uint32_t logic_op = es1::COPY;
  uint32_t shade_model = es1::SMOOTH;

  // Capabilities held here rather than on the host.
  bool lighting_enabled = false;
  bool color_material_enabled = false;
  bool normalize_enabled = false;
  bool rescale_normal_enabled = false;
  bool fog_enabled = false;
  bool alpha_test_enabled = false;
  bool point_smooth_enabled = false;
  bool line_smooth_enabled = false;
  bool point_sprite_enabled = false;
  bool multisample_enabled = true;
  bool sample_alpha_to_one_enabled = false;
  bool color_logic_op_enabled = false;
  bool matrix_palette_enabled = false;

  // Texturing.
  std::array<bool, 8> texture_2d_enabled{};
  std::array<Es1TexEnv, 8> tex_env;

  // Client vertex arrays.
  Es1ClientArray vertex_array{4, es1::FLOAT};
  Es1ClientArray color_array{4, es1::FLOAT};
  Es1ClientArray normal_array{3, es1::FLOAT};
  Es1ClientArray point_size_array{1, es1::FLOAT};
  std::array<Es1ClientArray, 8> texcoord_arrays;
  Es1ClientArray matrix_index_array;
  Es1ClientArray weight_array;
  uint32_t client_active_texture = 0;

  // Hint modes of the four 1.1 hint targets the host lacks.
  std::unordered_map<uint32_t, uint32_t> hints;
  // One linked host program per distinct key, for the life of the record.
  std::unordered_map<Es1ShaderKey, Es1ProgramEntry, Es1ShaderKeyHash> program_cache;

  Es1State();
};

// A record with every default.
Es1State gl_es1_state_new();

// 16.16 fixed point to float: the integer as a float times 2^-16, in float arithmetic.
inline float es1_fixed_to_float(int32_t v) { return static_cast<float>(v) * 0x1p-16f; }
// A double truncated toward zero into 32 signed bits, saturating; NaN gives 0.
int32_t es1_saturate_to_int(double v);
// Float to 16.16: times 65536 in double precision, truncated and saturated.
inline int32_t es1_float_to_fixed(float v) { return es1_saturate_to_int(static_cast<double>(v) * 65536.0); }
// A float argument that carries an enum: truncated toward zero with the same saturation.
inline int32_t es1_float_to_enum(float v) { return es1_saturate_to_int(static_cast<double>(v)); }

// A x B for column-major matrices.
Es1Mat4 gl_mat4_mul(const Es1Mat4& a, const Es1Mat4& b);
Es1Mat4 es1_translation(float x, float y, float z);
Es1Mat4 es1_scaling(float x, float y, float z);
// The rotation by angle degrees about (x, y, z); nothing when the axis has length exactly 0.
std::optional<Es1Mat4> es1_rotation(float angle, float x, float y, float z);
// The orthographic and perspective matrices; nothing for the arguments that record GL_INVALID_VALUE.
std::optional<Es1Mat4> es1_ortho(float l, float r, float b, float t, float n, float f);
std::optional<Es1Mat4> es1_frustum(float l, float r, float b, float t, float n, float f);
// The inverse by cofactors; the identity when the determinant is exactly 0.
Es1Mat4 es1_inverse(const Es1Mat4& m);
// M x (x, y, z, w) as a column vector.
std::array<float, 4> es1_transform(const Es1Mat4& m, const std::array<float, 4>& v);
// A plane equation carried into eye coordinates: the row vector p times M^-1.
std::array<float, 4> es1_eye_plane(const Es1Mat4& modelview, const std::array<float, 4>& p);

// The normal matrix of a modelview: the nine values of the inverse of its upper-left 3x3 block in
// row order (uploaded untransposed, so the shader sees the inverse transpose), all zero for a
// singular block, and the rescale factor of GL_RESCALE_NORMAL.
struct Es1NormalMatrix {
  std::array<float, 9> nm{};
  float nscale = 1;
};
Es1NormalMatrix es1_normal_matrix(const Es1Mat4& modelview);

// The spot parameters of one light as the shader takes them: (exponent, cos(cutoff), spot on).
std::array<float, 3> es1_light_spot(const Es1Light& light);
// (size, minimum, maximum capped at 511, fade threshold).
std::array<float, 4> es1_point_size_uniform(const Es1State& s);

// What the completeness test said of the texture bound to one unit.
struct Es1UnitTexture {
  bool complete = false;
  uint32_t format = 0;
};
// Whether a key for this draw needs the host's GL_SAMPLE_BUFFERS (multisampled point draws only).
bool es1_key_needs_sample_buffers(const Es1State& s, uint32_t mode, bool draw_texture);
// The key of a draw in mode (draw_texture for glDrawTex); sample_buffers is the host's answer when
// the key needs it.
Es1ShaderKey es1_build_key(const Es1State& s, uint32_t mode, bool draw_texture,
                           const std::array<Es1UnitTexture, 8>& textures, bool sample_buffers);

// glDrawTex: the four corners (x, y), (x + w, y), (x, y + h), (x + w, y + h) in clip space, 4 floats
// each, for the viewport (x, y, width, height) and the window depth z.
std::array<float, 16> es1_draw_texture_corners(float x, float y, float z, float w, float h,
                                               const std::array<int32_t, 4>& viewport);
// (s0, s1, t0, t1) of a crop rectangle (x, y, width, height) over a level-0 size (each at least 1).
std::array<float, 4> es1_crop_coordinates(const std::array<int32_t, 4>& crop, int32_t width, int32_t height);

// The top of a stack, the identity for an empty one.
inline const Es1Mat4& es1_top(const Es1MatrixStack& s) { return s.empty() ? es1_identity : s.back(); }

}  // namespace vh
