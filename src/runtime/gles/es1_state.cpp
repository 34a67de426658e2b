// The OpenGL ES 1.1 state record and the float arithmetic its calls share. Everything is computed in
// 32-bit floats in the order written, since apps read the results back exactly.
#include "runtime/gles/es1_state.h"

#include <algorithm>
#include <cmath>

namespace vh {

// Sets up the default state record and reduces it to the values a generated program needs.
// es1_build_key keeps just the fields that shape a program's text, and Es1ShaderKeyHash lets that
// key index program_cache. The matrix functions share the column-major layout, so a translation
// sits in elements 12 to 14; es1_eye_plane builds on es1_inverse, while es1_normal_matrix inverts
// the upper-left 3x3 block by itself. The last functions pack light, point size and glDrawTex
// values into plain float arrays. Apart from the constructor, nothing here changes a record.
Es1State::Es1State() {
  // The stack arrays have no initializer in the struct, so their vectors start empty; this gives
  // each one the single matrix that a stack must hold.
  for (Es1MatrixStack& s : texture_stacks)
    s.assign(1, es1_identity);
  for (Es1MatrixStack& s : palette_stacks)
    s.assign(1, es1_identity);
  for (auto& tc : current_texcoords)
    tc = {0, 0, 0, 1};
  // Light 0 alone starts with white diffuse and specular; the other seven keep the black of
  // Es1Light.
  lights[0].diffuse = {1, 1, 1, 1};
  lights[0].specular = {1, 1, 1, 1};
  for (Es1ClientArray& a : texcoord_arrays) {
    a.size = 4;
    a.type = es1::FLOAT;
  }
}

Es1State gl_es1_state_new() { return Es1State(); }

// Equal keys hash alike because unit_count goes in first and the slots past it, which are not
// mixed, stay zero.
size_t Es1ShaderKeyHash::operator()(const Es1ShaderKey& key) const noexcept {
  // FNV-1a over the fields, word by word.
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&](uint32_t v) {
    h ^= v;
    h *= 0x100000001b3ull;
  };
  mix(key.unit_count);
  for (size_t i = 0; i < key.unit_count; ++i) {
    const Es1UnitKey& u = key.units[i];
    for (uint32_t c : u.combine)
      mix(c);
    mix(u.format);
    mix(u.env_mode);
    // unit is at most 7, so bit 8 is free for coord_replace: unit 3 with replacement mixes 0x103.
    mix(u.unit | (u.coord_replace ? 0x100u : 0u));
  }
  mix(key.fog_mode);
  mix(key.alpha_func);
  // Each flag shifts the earlier ones up, so lighting ends at bit 10 and draw_texture at bit 0. A
  // new bool in the key belongs in this list too, or keys that differ only there will collide.
  uint32_t flags = 0;
  for (bool b : {key.lighting, key.two_sided, key.color_material, key.normalize, key.rescale_normal, key.flat,
                 key.points, key.point_smooth, key.point_size_array, key.point_fade, key.draw_texture})
    flags = flags << 1 | (b ? 1u : 0u);
  mix(flags);
  mix(key.light_mask | uint32_t{key.clip_mask} << 8 | uint32_t{key.palette_units} << 16);
  return static_cast<size_t>(h);
}

bool es1_key_needs_sample_buffers(const Es1State& s, uint32_t mode, bool draw_texture) {
  return mode == es1::POINTS && !draw_texture && s.multisample_enabled;
}

// A disabled feature is stored as 0 where its setting would otherwise leak into the key: changing
// the fog mode while fog is off selects the same program. A glDrawTex draw drops lighting, points,
// clip planes and the matrix palette whatever the record says.
Es1ShaderKey es1_build_key(const Es1State& s, uint32_t mode, bool draw_texture,
                           const std::array<Es1UnitTexture, 8>& textures, bool sample_buffers) {
  Es1ShaderKey k;
  k.fog_mode = s.fog_enabled ? s.fog_mode : 0;
  k.alpha_func = s.alpha_test_enabled ? s.alpha_func : 0;
  k.lighting = s.lighting_enabled && !draw_texture;
  k.two_sided = s.light_model_two_side;
  k.color_material = s.color_material_enabled;
  k.normalize = s.normalize_enabled;
  k.rescale_normal = s.rescale_normal_enabled;
  k.flat = s.shade_model == es1::FLAT;
  k.points = mode == es1::POINTS && !draw_texture;
  k.point_smooth = s.point_smooth_enabled;
  k.point_size_array = s.point_size_array.enabled;
  // The predicate is applied again here, so the value passed as sample_buffers does not matter for
  // a draw that had no need to ask the host.
  k.point_fade = es1_key_needs_sample_buffers(s, mode, draw_texture) && sample_buffers;
  k.draw_texture = draw_texture;
  // Bit i stands for light i, so lights 0 and 2 give 5. With lighting off the mask stays 0 and the
  // enabled lights make no difference to the key.
  if (k.lighting)
    for (unsigned i = 0; i < 8; ++i)
      k.light_mask |= s.light_enabled[i] ? 1u << i : 0u;
  if (!draw_texture)
    for (unsigned j = 0; j < 6; ++j)
      k.clip_mask |= s.clip_plane_enabled[j] ? 1u << j : 0u;
  // The clamp keeps an active palette at 1 to 4 weights, which leaves 0 to mean that no palette is
  // used.
  if (s.matrix_palette_enabled && !draw_texture)
    k.palette_units = static_cast<uint8_t>(std::clamp(s.weight_array.size, 1, 4));
  // Active units are packed to the front. With units 0 and 3 usable, units[0] and units[1] are
  // filled, unit_count is 2, and the unit field keeps the real numbers 0 and 3.
  for (unsigned n = 0; n < 8; ++n) {
    if (!s.texture_2d_enabled[n] || !textures[n].complete)
      continue;
    const Es1TexEnv& env = s.tex_env[n];
    Es1UnitKey& u = k.units[k.unit_count++];
    // Combiner settings count only in COMBINE mode; otherwise the array stays zero, so leftover
    // settings do not split one program into several.
    if (env.mode == es1::COMBINE) {
      u.combine[0] = env.combine_rgb;
      u.combine[1] = env.combine_alpha;
      for (int j = 0; j < 3; ++j) {
        u.combine[2 + j] = env.src_rgb[j];
        u.combine[5 + j] = env.src_alpha[j];
        u.combine[8 + j] = env.operand_rgb[j];
        u.combine[11 + j] = env.operand_alpha[j];
      }
    }
    u.format = textures[n].format;
    u.env_mode = env.mode;
    u.unit = static_cast<uint8_t>(n);
    u.coord_replace = s.point_sprite_enabled && env.coord_replace;
  }
  return k;
}

// The range tests come before the cast because converting an out-of-range double to int32_t is
// undefined. NaN needs its own test, as it fails both comparisons and would reach the cast. A
// fixed-point conversion of 40000 gives 2621440000 and so returns 2147483647.
int32_t es1_saturate_to_int(double v) {
  if (std::isnan(v))
    return 0;
  if (v >= 2147483647.0)
    return 2147483647;
  if (v <= -2147483648.0)
    return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Column j of the result is a applied to column j of b, so b acts first on a vector. The sum runs
// from k = 0 upward in floats; another order could change the last bits an app reads back.
Es1Mat4 gl_mat4_mul(const Es1Mat4& a, const Es1Mat4& b) {
  Es1Mat4 r{};
  for (int j = 0; j < 4; ++j)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a[4 * k + row] * b[4 * j + k];
      r[4 * j + row] = sum;
    }
  return r;
}

Es1Mat4 es1_translation(float x, float y, float z) {
  Es1Mat4 m = es1_identity;
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

Es1Mat4 es1_scaling(float x, float y, float z) {
  Es1Mat4 m = es1_identity;
  m[0] = x;
  m[5] = y;
  m[10] = z;
  return m;
}

std::optional<Es1Mat4> es1_rotation(float angle, float x, float y, float z) {
  float len2 = x * x + y * y + z * z;
  // The test is on the squared length, which also guards the divisions by len below. An axis as
  // short as (1e-30, 0, 0) returns nothing too, since its square underflows to 0.
  if (len2 == 0.0f)
    return std::nullopt;
  // Degrees to radians. For 90 degrees about z, s is 1 and c about 0, so m[1] is 1 and m[4] is -1:
  // the x axis turns onto the y axis.
  float a = angle * 0.017453292f;
  float s = std::sin(a);
  float c = std::cos(a);
  float t = 1.0f - c;
  float len = std::sqrt(len2);
  x /= len;
  y /= len;
  z /= len;
  Es1Mat4 m{};
  m[0] = x * x * t + c;
  m[1] = x * y * t + z * s;
  m[2] = x * z * t - y * s;
  m[4] = x * y * t - z * s;
  m[5] = y * y * t + c;
  m[6] = y * z * t + x * s;
  m[8] = x * z * t + y * s;
  m[9] = y * z * t - x * s;
  m[10] = z * z * t + c;
  m[15] = 1;
  return m;
}

std::optional<Es1Mat4> es1_ortho(float l, float r, float b, float t, float n, float f) {
  // Each pair is a divisor below, so only equality is refused; l > r is accepted and mirrors the
  // axis. With l = 0 and r = 320, m[0] is 0.00625 and m[12] is -1, which takes x = 320 to 1.
  if (l == r || b == t || n == f)
    return std::nullopt;
  Es1Mat4 m{};
  m[0] = 2.0f / (r - l);
  m[5] = 2.0f / (t - b);
  m[10] = -2.0f / (f - n);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(f + n) / (f - n);
  m[15] = 1;
  return m;
}

std::optional<Es1Mat4> es1_frustum(float l, float r, float b, float t, float n, float f) {
  if (n == f || b == t || l == r || n <= 0 || f <= 0)
    return std::nullopt;
  Es1Mat4 m{};
  m[0] = 2.0f * n / (r - l);
  m[5] = 2.0f * n / (t - b);
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = -(f + n) / (f - n);
  // Puts -z into w for the perspective divide, with m[15] left at 0. A point at z = -n gets clip z
  // = -n and w = n, so it lands on depth -1.
  m[11] = -1;
  m[14] = -2.0f * f * n / (f - n);
  return m;
}

Es1Mat4 es1_inverse(const Es1Mat4& m) {
  Es1Mat4 inv;
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // inv still holds the undivided cofactors here; its first row times the first column of m is the
  // determinant. The division must therefore come after this line.
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0.0f)
    return es1_identity;
  for (float& v : inv)
    v /= det;
  return inv;
}

std::array<float, 4> es1_transform(const Es1Mat4& m, const std::array<float, 4>& v) {
  std::array<float, 4> r{};
  for (int row = 0; row < 4; ++row)
    r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  return r;
}

std::array<float, 4> es1_eye_plane(const Es1Mat4& modelview, const std::array<float, 4>& p) {
  Es1Mat4 inv = es1_inverse(modelview);
  std::array<float, 4> r{};
  // p is multiplied with each column of the inverse. For a modelview that translates by (0, 0,
  // -5), the plane (0, 0, 1, 0) becomes (0, 0, 1, 5). A singular modelview leaves the plane
  // unchanged, because es1_inverse then returns the identity.
  for (int j = 0; j < 4; ++j)
    r[j] = p[0] * inv[4 * j] + p[1] * inv[4 * j + 1] + p[2] * inv[4 * j + 2] + p[3] * inv[4 * j + 3];
  return r;
}

Es1NormalMatrix es1_normal_matrix(const Es1Mat4& mv) {
  // a[i][j]: row i, column j of the upper-left block.
  float a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      a[i][j] = mv[4 * j + i];
  float c[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices give each cofactor its sign without a separate factor: for i = 0, j = 1 the
      // next line computes a12 * a20 - a10 * a22.
      int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      c[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  float det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
  Es1NormalMatrix out;
  if (det == 0.0f)
    return out;
  // inverse[i][j] = c[j][i] / det, written in row order.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out.nm[3 * i + j] = c[j][i] / det;
  // The last row of the inverse sets the rescale factor. A uniform scale by 2 makes that row (0,
  // 0, 0.5), the sum 0.25 and nscale 2.
  float sum = out.nm[6] * out.nm[6] + out.nm[7] * out.nm[7] + out.nm[8] * out.nm[8];
  out.nscale = sum == 0.0f ? 1.0f : 1.0f / std::sqrt(sum);
  return out;
}

std::array<float, 3> es1_light_spot(const Es1Light& light) {
  return {light.spot_exponent, std::cos(light.spot_cutoff * 0.017453292f), light.spot_cutoff == 180.0f ? 0.0f : 1.0f};
}

std::array<float, 4> es1_point_size_uniform(const Es1State& s) {
  return {s.point_size, s.point_size_min, std::fmin(s.point_size_max, 511.0f), s.point_fade_threshold_size};
}

// The corners come in triangle strip order. In a viewport (0, 0, 320, 480), x = 0 and w = 320 span
// -1 to 1, and z = 0.5 becomes depth 0. The viewport's width and height are divisors, so they must
// not be 0.
std::array<float, 16> es1_draw_texture_corners(float x, float y, float z, float w, float h,
                                               const std::array<int32_t, 4>& vp) {
  std::array<float, 16> c{};
  float depth = 2 * std::clamp(z, 0.0f, 1.0f) - 1;
  const float px[4] = {x, x + w, x, x + w}, py[4] = {y, y, y + h, y + h};
  for (int i = 0; i < 4; ++i) {
    c[4 * i] = 2 * (px[i] - static_cast<float>(vp[0])) / static_cast<float>(vp[2]) - 1;
    c[4 * i + 1] = 2 * (py[i] - static_cast<float>(vp[1])) / static_cast<float>(vp[3]) - 1;
    c[4 * i + 2] = depth;
    c[4 * i + 3] = 1;
  }
  return c;
}

// A negative crop side flips the image: (0, 32, 32, -32) on a 32 x 32 texture gives t0 = 1 and t1
// = 0. Sizes below 1 are raised to 1 to keep the division defined.
std::array<float, 4> es1_crop_coordinates(const std::array<int32_t, 4>& crop, int32_t width, int32_t height) {
  float tw = static_cast<float>(std::max(width, 1)), th = static_cast<float>(std::max(height, 1));
  float u = static_cast<float>(crop[0]), v = static_cast<float>(crop[1]);
  float w = static_cast<float>(crop[2]), h = static_cast<float>(crop[3]);
  return {u / tw, (u + w) / tw, v / th, (v + h) / th};
}

}  // namespace vh
