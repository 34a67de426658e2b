// The OpenGL ES 1.1 fixed-function calls on the state record: argument checks in the order the app
// sees their errors, then the change. No host GL here.
#include "runtime/gles/es1_ops.h"

#include <algorithm>

#include "runtime/gles/es1_state.h"

namespace vh {
namespace {

// Each setter below checks its arguments against the state record and returns an OpenGL error
// code, or 0 once the change is made. A refused setter call leaves the record as it was. Matrix
// calls share one matrix mode that picks the stack they act on. Lights and clip planes are taken
// through the modelview matrix when they are set, so the order of those calls matters. Texture
// coordinate arrays follow the client active texture, while texture matrices and environments
// follow the unit the caller passes in.
constexpr uint32_t none = 0;
constexpr uint32_t bad_enum = es1::INVALID_ENUM;
constexpr uint32_t bad_value = es1::INVALID_VALUE;

// The unit counts only in TEXTURE mode, and its low three bits pick the stack, so 9 selects stack
// 1. The palette index needs no mask because es1_current_palette_matrix refuses anything above 10.
// The default branch serves MODELVIEW, the one other mode es1_matrix_mode lets in.
Es1MatrixStack& current_stack(Es1State& s, uint32_t unit) {
  switch (s.matrix_mode) {
    case es1::PROJECTION: return s.projection_stack;
    case es1::TEXTURE: return s.texture_stacks[unit & 7];
    case es1::MATRIX_PALETTE: return s.palette_stacks[s.current_palette_matrix];
    default: return s.modelview_stack;
  }
}

void multiply(Es1State& s, uint32_t unit, const Es1Mat4& m) {
  Es1Mat4& top = current_stack(s, unit).back();
  // The new matrix is the right-hand operand. In OpenGL's column-vector convention, the transform
  // issued last therefore reaches a vertex first; swapping the operands would reverse every chain
  // of calls.
  top = gl_mat4_mul(top, m);
}

bool in_range(float v, float lo, float hi) { return v >= lo && v <= hi; }  // NaN fails
// Both comparisons are false for NaN, so NaN comes out unchanged; -0.5 gives 0 and 1.5 gives 1.
float clamp01(float v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : v; }

bool one_of(uint32_t v, std::initializer_list<uint32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

}  // namespace

// ---- matrices ----

uint32_t es1_matrix_mode(Es1State& s, uint32_t mode) {
  if (!one_of(mode, {es1::MODELVIEW, es1::PROJECTION, es1::TEXTURE, es1::MATRIX_PALETTE}))
    return bad_enum;
  s.matrix_mode = mode;
  return none;
}

uint32_t es1_push_matrix(Es1State& s, uint32_t unit) {
  Es1MatrixStack& st = current_stack(s, unit);
  // One depth limit serves all the stacks. The test comes before the push, so a full stack keeps
  // its contents and its top.
  if (st.size() >= es1_max_stack_depth)
    return es1::STACK_OVERFLOW;
  // The top is duplicated, so the current transform stays the same after a push and the matching
  // pop brings it back.
  st.push_back(st.back());
  return none;
}

uint32_t es1_pop_matrix(Es1State& s, uint32_t unit) {
  Es1MatrixStack& st = current_stack(s, unit);
  // The last matrix can't be popped. Other calls use back() without checking for an empty stack
  // and depend on this.
  if (st.size() <= 1)
    return es1::STACK_UNDERFLOW;
  st.pop_back();
  return none;
}

void es1_load_matrix(Es1State& s, uint32_t unit, const Es1Mat4& m) { current_stack(s, unit).back() = m; }
void es1_mult_matrix(Es1State& s, uint32_t unit, const Es1Mat4& m) { multiply(s, unit, m); }

void es1_rotate(Es1State& s, uint32_t unit, float angle, float x, float y, float z) {
  // When es1_rotation yields no matrix the current one stays as it is, and the app gets no error.
  if (std::optional<Es1Mat4> r = es1_rotation(angle, x, y, z))
    multiply(s, unit, *r);
}

uint32_t es1_ortho_op(Es1State& s, uint32_t unit, const std::array<float, 6>& a) {
  std::optional<Es1Mat4> m = es1_ortho(a[0], a[1], a[2], a[3], a[4], a[5]);
  // An empty result means the six values were refused; the stack top has not been touched at that
  // point.
  if (!m)
    return bad_value;
  multiply(s, unit, *m);
  return none;
}

uint32_t es1_frustum_op(Es1State& s, uint32_t unit, const std::array<float, 6>& a) {
  std::optional<Es1Mat4> m = es1_frustum(a[0], a[1], a[2], a[3], a[4], a[5]);
  if (!m)
    return bad_value;
  multiply(s, unit, *m);
  return none;
}

uint32_t es1_current_palette_matrix(Es1State& s, uint32_t index) {
  // Accepts 0 to 10. This is the only range check on the index that current_stack and
  // es1_load_palette_from_modelview use.
  if (index > 10)
    return bad_value;
  s.current_palette_matrix = index;
  return none;
}

void es1_load_palette_from_modelview(Es1State& s) {
  // Works whatever the matrix mode is. It takes a copy, so later modelview changes don't reach the
  // palette matrix.
  s.palette_stacks[s.current_palette_matrix].back() = es1_top(s.modelview_stack);
}

// ---- lights ----

uint32_t es1_light_value_count(uint32_t pname) {
  switch (pname) {
    case 0x1200: case 0x1201: case 0x1202: case 0x1203: return 4;
    case 0x1204: return 3;
    // The single-value parameters end up here, but so does any unknown pname. Callers must
    // therefore check the range 0x1200 to 0x1209 themselves.
    default: return 1;
  }
}

uint32_t es1_light(Es1State& s, uint32_t light, uint32_t pname, std::span<const float> v) {
  // Unsigned subtraction turns a name below the base into a huge number, so one upper test covers
  // both sides: 0x4003 gives 3, while 0x3FFF gives 0xFFFFFFFF and is refused.
  uint32_t i = light - 0x4000;
  if (i >= 8 || pname < 0x1200 || pname > 0x1209 || v.size() < es1_light_value_count(pname))
    return bad_enum;
  Es1Light& l = s.lights[i];
  const Es1Mat4& mv = es1_top(s.modelview_stack);
  float x = v[0];
  switch (pname) {
    case 0x1200: std::copy_n(v.begin(), 4, l.ambient.begin()); break;
    case 0x1201: std::copy_n(v.begin(), 4, l.diffuse.begin()); break;
    case 0x1202: std::copy_n(v.begin(), 4, l.specular.begin()); break;
    // The position is stored after the modelview transform in force now. Moving the modelview
    // later does not move the light; the app has to set the position again.
    case 0x1203: l.position = es1_transform(mv, {v[0], v[1], v[2], v[3]}); break;
    case 0x1204: {
      // A w of 0 marks a direction, so the translation part of the modelview matrix does not
      // affect it.
      std::array<float, 4> d = es1_transform(mv, {v[0], v[1], v[2], 0});
      l.spot_direction = {d[0], d[1], d[2]};
      break;
    }
    case 0x1205:
      if (!in_range(x, 0, 128))
        return bad_value;
      l.spot_exponent = x;
      break;
    case 0x1206:
      // 180 is the special value for a light with no cone, so it is allowed apart from the range 0
      // to 90. A cutoff of 120 is refused, and so is NaN.
      if (!(x == 180.0f || in_range(x, 0, 90)))
        return bad_value;
      l.spot_cutoff = x;
      break;
    // The range check at the top leaves only 0x1207 to 0x1209 for this branch. Writing the test as
    // !(x >= 0) refuses NaN along with negative values.
    default:
      if (!(x >= 0))
        return bad_value;
      (pname == 0x1207 ? l.constant_attenuation : pname == 0x1208 ? l.linear_attenuation : l.quadratic_attenuation) = x;
  }
  return none;
}

uint32_t es1_get_light(const Es1State& s, uint32_t light, uint32_t pname, std::array<float, 4>& out, uint32_t& n) {
  uint32_t i = light - 0x4000;
  if (i >= 8 || pname < 0x1200 || pname > 0x1209)
    return bad_enum;
  const Es1Light& l = s.lights[i];
  // Tells the caller how many entries of out hold the answer. For a single value only out[0] is
  // written and the rest keep what they held.
  n = es1_light_value_count(pname);
  switch (pname) {
    case 0x1200: out = l.ambient; break;
    case 0x1201: out = l.diffuse; break;
    case 0x1202: out = l.specular; break;
    // This is the transformed position as stored, not the numbers the app passed in.
    case 0x1203: out = l.position; break;
    case 0x1204: out = {l.spot_direction[0], l.spot_direction[1], l.spot_direction[2], 0}; break;
    case 0x1205: out[0] = l.spot_exponent; break;
    case 0x1206: out[0] = l.spot_cutoff; break;
    case 0x1207: out[0] = l.constant_attenuation; break;
    case 0x1208: out[0] = l.linear_attenuation; break;
    default: out[0] = l.quadratic_attenuation; break;
  }
  return none;
}

uint32_t es1_light_model(Es1State& s, uint32_t pname, std::span<const float> v, bool vector_form) {
  // Reads v[0] without a size check, so the caller must pass at least one value.
  if (pname == 0x0B52) {
    s.light_model_two_side = v[0] != 0.0f || v[0] != v[0];  // NaN counts as non-zero
    return none;
  }
  // The ambient colour needs the vector call with four values; asking for it through the scalar
  // call ends in INVALID_ENUM.
  if (pname == 0x0B53 && vector_form && v.size() >= 4) {
    std::copy_n(v.begin(), 4, s.light_model_ambient.begin());
    return none;
  }
  return bad_enum;
}

// ---- material ----

uint32_t es1_material(Es1State& s, uint32_t face, uint32_t pname, const std::array<float, 4>& v) {
  // Setting works only on both faces at once, because the state holds a single material.
  // es1_get_material takes the front or the back face instead and gives the same answer for
  // either.
  if (face != 0x0408)
    return bad_enum;
  switch (pname) {
    case 0x1200: s.material_ambient = v; break;
    case 0x1201: s.material_diffuse = v; break;
    case 0x1202: s.material_specular = v; break;
    case 0x1600: s.material_emission = v; break;
    // Sets ambient and diffuse together. It has no field of its own, so es1_get_material does not
    // accept this pname.
    case 0x1602: s.material_ambient = s.material_diffuse = v; break;
    case 0x1601:
      if (!in_range(v[0], 0, 128))
        return bad_value;
      s.material_shininess = v[0];
      break;
    default: return bad_enum;
  }
  return none;
}

uint32_t es1_get_material(const Es1State& s, uint32_t face, uint32_t pname, std::array<float, 4>& out, uint32_t& n) {
  if (face != 0x0404 && face != 0x0405)
    return bad_enum;
  // Set before pname is checked, so on an error n is 4 although out was not written. Use both only
  // when the result is 0.
  n = 4;
  switch (pname) {
    case 0x1200: out = s.material_ambient; break;
    case 0x1201: out = s.material_diffuse; break;
    case 0x1202: out = s.material_specular; break;
    case 0x1600: out = s.material_emission; break;
    case 0x1601:
      out[0] = s.material_shininess;
      n = 1;
      break;
    default: return bad_enum;
  }
  return none;
}

// ---- fog, clip planes, points, per-fragment state ----

uint32_t es1_fog(Es1State& s, uint32_t pname, std::span<const float> v, int32_t mode, bool vector_form) {
  // Only the fog mode reads the integer argument; the other parameters read v, which must hold at
  // least one value. The mode is passed as an integer so that it can be compared exactly with the
  // enum values.
  switch (pname) {
    case 0x0B62:
      if (!(v[0] >= 0))
        return bad_value;
      s.fog_density = v[0];
      return none;
    case 0x0B63: s.fog_start = v[0]; return none;
    case 0x0B64: s.fog_end = v[0]; return none;
    case 0x0B65: {
      uint32_t m = static_cast<uint32_t>(mode);
      if (!one_of(m, {es1::EXP, es1::EXP2, es1::LINEAR}))
        return bad_enum;
      s.fog_mode = m;
      return none;
    }
    case 0x0B66:
      if (!vector_form || v.size() < 4)
        return bad_enum;
      // The colour is clamped as it is stored, so later readers of the state see the clamped
      // components.
      for (size_t i = 0; i < 4; ++i)
        s.fog_color[i] = clamp01(v[i]);
      return none;
    default: return bad_enum;
  }
}

uint32_t es1_clip_plane(Es1State& s, uint32_t plane, const std::array<float, 4>& p) {
  uint32_t j = plane - 0x3000;
  if (j > 5)
    return bad_enum;
  // The plane is converted with the modelview matrix of this moment and stays put when that matrix
  // changes. es1_get_clip_plane returns this converted plane.
  s.clip_planes[j] = es1_eye_plane(es1_top(s.modelview_stack), p);
  return none;
}

uint32_t es1_get_clip_plane(const Es1State& s, uint32_t plane, std::array<float, 4>& out) {
  uint32_t j = plane - 0x3000;
  if (j > 5)
    return bad_enum;
  out = s.clip_planes[j];
  return none;
}

uint32_t es1_point_size_op(Es1State& s, float size) {
  if (size <= 0)
    return bad_value;
  s.point_size = size;
  return none;
}

uint32_t es1_point_parameter(Es1State& s, uint32_t pname, std::span<const float> v, bool vector_form) {
  // Picks the target for the three single-value parameters, so they share one check and one store.
  // A null field means pname is either the attenuation vector or unknown.
  float* field = pname == 0x8126 ? &s.point_size_min
                 : pname == 0x8127 ? &s.point_size_max
                 : pname == 0x8128 ? &s.point_fade_threshold_size
                                   : nullptr;
  if (field) {
    if (!(v[0] >= 0))
      return bad_value;
    *field = v[0];
    return none;
  }
  // The three attenuation factors are accepted only from the vector call.
  if (pname == 0x8129 && vector_form && v.size() >= 3) {
    std::copy_n(v.begin(), 3, s.point_distance_attenuation.begin());
    return none;
  }
  return bad_enum;
}

uint32_t es1_alpha_func(Es1State& s, uint32_t func, float ref) {
  // The comparison functions are consecutive enum values, so two comparisons cover them all.
  if (func < es1::NEVER || func > es1::ALWAYS)
    return bad_enum;
  s.alpha_func = func;
  s.alpha_ref = ref < 0 ? 0.0f : ref > 1 ? 1.0f : ref;
  return none;
}

uint32_t es1_shade_model(Es1State& s, uint32_t mode) {
  if (mode != es1::FLAT && mode != es1::SMOOTH)
    return bad_enum;
  s.shade_model = mode;
  return none;
}

uint32_t es1_logic_op(Es1State& s, uint32_t op) {
  if (op < 0x1500 || op > 0x150F)
    return bad_enum;
  s.logic_op = op;
  return none;
}

// ---- texture environment ----

namespace {
constexpr uint32_t point_sprite = 0x8861, coord_replace = 0x8862, texture_env = 0x2300;
constexpr uint32_t env_mode = 0x2200, env_color = 0x2201, combine_rgb = 0x8571, combine_alpha = 0x8572,
                   rgb_scale = 0x8573, alpha_scale = 0x0D1C;
// Shared by the RGB and alpha source parameters. Since the list is a namespace-scope object, its
// backing array lives as long as the program and may be passed around freely.
const std::initializer_list<uint32_t> sources = {es1::TEXTURE, es1::CONSTANT, es1::PRIMARY_COLOR, es1::PREVIOUS};
}  // namespace

uint32_t es1_tex_env(Es1State& s, uint32_t unit, uint32_t target, uint32_t pname, std::span<const float> values,
                     int32_t p) {
  // The argument arrives in two forms: enums and the coordinate replace flag are read from the
  // integer p, while the colour and the scales are read from values.
  Es1TexEnv& e = s.tex_env[unit & 7];
  uint32_t up = static_cast<uint32_t>(p);
  if (target == point_sprite) {
    if (pname != coord_replace)
      return bad_enum;
    e.coord_replace = p != 0;
    return none;
  }
  if (target != texture_env)
    return bad_enum;
  auto set_enum = [&](uint32_t& field, std::initializer_list<uint32_t> accepted) {
    if (!one_of(up, accepted))
      return bad_enum;
    field = up;
    return none;
  };
  auto set_scale = [&](float& field) {
    // A missing value counts as 0, which is not an allowed scale, so it yields INVALID_VALUE
    // instead of a read past the end.
    float v = values.empty() ? 0.0f : values[0];
    if (v != 1.0f && v != 2.0f && v != 4.0f)
      return bad_value;
    field = v;
    return none;
  };
  switch (pname) {
    case env_mode:
      return set_enum(e.mode, {es1::ADD, es1::BLEND, es1::REPLACE, es1::MODULATE, es1::DECAL, es1::COMBINE});
    case env_color:
      if (values.size() < 4)
        return bad_enum;
      for (size_t i = 0; i < 4; ++i)
        e.env_color[i] = clamp01(values[i]);
      return none;
    case combine_rgb:
      return set_enum(e.combine_rgb, {es1::REPLACE, es1::MODULATE, es1::ADD, es1::ADD_SIGNED, es1::INTERPOLATE,
                                      es1::SUBTRACT, es1::DOT3_RGB, es1::DOT3_RGBA});
    case combine_alpha:
      return set_enum(e.combine_alpha,
                      {es1::REPLACE, es1::MODULATE, es1::ADD, es1::ADD_SIGNED, es1::INTERPOLATE, es1::SUBTRACT});
    case rgb_scale: return set_scale(e.rgb_scale);
    case alpha_scale: return set_scale(e.alpha_scale);
    // The three names are consecutive, so the offset is the combiner argument: 0x8581 sets source
    // 1. The alpha sources and both operand groups work the same way.
    case 0x8580: case 0x8581: case 0x8582: return set_enum(e.src_rgb[pname - 0x8580], sources);
    case 0x8588: case 0x8589: case 0x858A: return set_enum(e.src_alpha[pname - 0x8588], sources);
    case 0x8590: case 0x8591: case 0x8592:
      return set_enum(e.operand_rgb[pname - 0x8590],
                      {es1::SRC_COLOR, es1::ONE_MINUS_SRC_COLOR, es1::SRC_ALPHA, es1::ONE_MINUS_SRC_ALPHA});
    case 0x8598: case 0x8599: case 0x859A:
      return set_enum(e.operand_alpha[pname - 0x8598], {es1::SRC_ALPHA, es1::ONE_MINUS_SRC_ALPHA});
    default: return bad_enum;
  }
}

uint32_t es1_get_tex_env(const Es1State& s, uint32_t unit, uint32_t target, uint32_t pname, Es1TexEnvAnswer& out) {
  const Es1TexEnv& e = s.tex_env[unit & 7];
  using Kind = Es1TexEnvAnswer::Kind;
  // The kind goes out with the number, so the caller can tell an enum from a scale or a colour
  // when it converts the answer.
  auto one = [&](Kind k, float v) {
    out.kind = k;
    out.count = 1;
    out.values[0] = v;
    return none;
  };
  // A float holds integers up to 2^24 exactly, so enum values of this size survive the trip
  // unchanged.
  auto enumeration = [&](uint32_t v) { return one(Kind::enumeration, static_cast<float>(v)); };
  if (target == point_sprite)
    return pname == coord_replace ? one(Kind::enumeration, e.coord_replace ? 1.0f : 0.0f) : bad_enum;
  if (target != texture_env)
    return bad_enum;
  switch (pname) {
    case env_mode: return enumeration(e.mode);
    case combine_rgb: return enumeration(e.combine_rgb);
    case combine_alpha: return enumeration(e.combine_alpha);
    case 0x8580: case 0x8581: case 0x8582: return enumeration(e.src_rgb[pname - 0x8580]);
    case 0x8588: case 0x8589: case 0x858A: return enumeration(e.src_alpha[pname - 0x8588]);
    case 0x8590: case 0x8591: case 0x8592: return enumeration(e.operand_rgb[pname - 0x8590]);
    case 0x8598: case 0x8599: case 0x859A: return enumeration(e.operand_alpha[pname - 0x8598]);
    case rgb_scale: return one(Kind::scale, e.rgb_scale);
    case alpha_scale: return one(Kind::scale, e.alpha_scale);
    case env_color:
      out.kind = Kind::colour;
      out.count = 4;
      out.values = e.env_color;
      return none;
    default: return bad_enum;
  }
}

// ---- client arrays and current attributes ----

uint32_t es1_array_pointer(Es1State& s, Es1ArrayCall call, int32_t size, uint32_t type, int32_t stride, uint32_t pointer,
                           uint32_t buffer) {
  using C = Es1ArrayCall;
  Es1ClientArray* a = nullptr;
  // The default sizes 2 to 4 give the mask 0x1C. A size of 1 tests bit 0x02, finds it clear and is
  // refused.
  uint32_t sizes = 1u << 2 | 1u << 3 | 1u << 4;  // bit n: size n accepted
  bool type_ok = one_of(type, {es1::BYTE, es1::SHORT, es1::FLOAT, es1::FIXED});
  bool normalized = false;
  switch (call) {
    case C::vertex: a = &s.vertex_array; break;
    case C::texcoord: a = &s.texcoord_arrays[s.client_active_texture]; break;
    case C::color:
      a = &s.color_array;
      sizes = 1u << 4;
      type_ok = one_of(type, {es1::UNSIGNED_BYTE, es1::FLOAT, es1::FIXED});
      // Normalized integers are read as fractions of their range, so a colour byte of 255 means
      // 1.0. Float and fixed colours are taken as they are.
      normalized = type == es1::UNSIGNED_BYTE;
      break;
    case C::normal:
      a = &s.normal_array;
      // Normals have three components by definition, so the size passed in is overwritten; 3 then
      // passes the default mask.
      size = 3;
      normalized = type == es1::BYTE || type == es1::SHORT;
      break;
    case C::point_size:
      a = &s.point_size_array;
      size = 1;
      sizes = 1u << 1;
      type_ok = one_of(type, {es1::FLOAT, es1::FIXED});
      break;
    case C::matrix_index:
      a = &s.matrix_index_array;
      // Bits 1 to 4 are set, so one to four matrix indices per vertex are accepted; the weights
      // use the same mask.
      sizes = 0x1E;
      type_ok = type == es1::UNSIGNED_BYTE;
      break;
    case C::weight:
      a = &s.weight_array;
      sizes = 0x1E;
      type_ok = one_of(type, {es1::FLOAT, es1::FIXED});
      break;
  }
  // The bounds on size come first because shifting by a negative count is undefined. This test
  // also comes before the type test, so a call wrong in both ways reports INVALID_VALUE.
  if (size < 0 || size > 4 || (sizes & (1u << size)) == 0 || stride < 0)
    return bad_value;
  if (!type_ok)
    return bad_enum;
  // Stored only after all checks have passed, so a refused call keeps the previous array whole.
  // The enabled flag is left alone; es1_client_state owns it.
  a->size = size;
  a->type = type;
  a->stride = stride;
  a->pointer = pointer;
  a->buffer = buffer;
  a->normalized = normalized;
  return none;
}

uint32_t es1_client_state(Es1State& s, uint32_t array, bool on) {
  Es1ClientArray* a = nullptr;
  switch (array) {
    case 0x8074: a = &s.vertex_array; break;
    case 0x8075: a = &s.normal_array; break;
    case 0x8076: a = &s.color_array; break;
    // Enables the array of the client active texture only; other units need
    // es1_client_active_texture first.
    case 0x8078: a = &s.texcoord_arrays[s.client_active_texture]; break;
    case 0x86AD: a = &s.weight_array; break;
    case 0x8844: a = &s.matrix_index_array; break;
    case 0x8B9C: a = &s.point_size_array; break;
    default: return bad_enum;
  }
  a->enabled = on;
  return none;
}

uint32_t es1_client_active_texture(Es1State& s, uint32_t texture) {
  // Names below the base wrap to large numbers and fail the same test. Keeping the stored unit
  // within 0 to 7 lets the texture coordinate arrays be indexed without a mask.
  uint32_t unit = texture - 0x84C0;
  if (unit > 7)
    return bad_enum;
  s.client_active_texture = unit;
  return none;
}

uint32_t es1_get_pointer(const Es1State& s, uint32_t pname, uint32_t& out) {
  switch (pname) {
    case 0x808E: out = s.vertex_array.pointer; return none;
    case 0x808F: out = s.normal_array.pointer; return none;
    case 0x8090: out = s.color_array.pointer; return none;
    case 0x8092: out = s.texcoord_arrays[s.client_active_texture].pointer; return none;
    case 0x898C: out = s.point_size_array.pointer; return none;
    default: return bad_enum;
  }
}

void es1_color(Es1State& s, const std::array<float, 4>& c) {
  s.current_color = c;
  // While colour material is on, each new colour also overwrites the ambient and diffuse material,
  // replacing what es1_material stored there.
  if (s.color_material_enabled)
    s.material_ambient = s.material_diffuse = c;
}

uint32_t es1_multi_tex_coord(Es1State& s, uint32_t target, const std::array<float, 4>& v) {
  uint32_t unit = target - 0x84C0;
  if (unit > 7)
    return bad_enum;
  // The unit comes from the target name, so the client active texture plays no part here.
  s.current_texcoords[unit] = v;
  return none;
}

void es1_forget_buffers(Es1State& s, std::span<const uint32_t> names) {
  auto forget = [&](Es1ClientArray& a) {
    // Buffer 0 means no buffer is attached, so a 0 among the deleted names must not count as a
    // match. Only the buffer name is cleared; the pointer, format and enabled flag stay.
    if (a.buffer != 0 && std::find(names.begin(), names.end(), a.buffer) != names.end())
      a.buffer = 0;
  };
  forget(s.vertex_array);
  forget(s.color_array);
  forget(s.normal_array);
  forget(s.point_size_array);
  for (Es1ClientArray& a : s.texcoord_arrays)
    forget(a);
}

}  // namespace vh
