// The guest's OpenGL ES 1.1 entry points: each reads its argument words (and the arrays it is given)
// first, runs the call guard, converts fixed-point and enum arguments and hands the values to the
// state operations; an error goes through the first-error rule and changes nothing.
#include <bit>

#include "cpu/cpu.h"
#include "host/gl_functions.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/gles/es1.h"
#include "runtime/gles/es1_ops.h"
#include "runtime/gles/es1_state.h"
#include "runtime/gles/gl_entry.h"

namespace vh {
namespace {

const GuestMemory& guest(Environment& env) { return env_cpu(env).memory(); }

// Up to 16 words of a guest array, read before anything else.
template <size_t N>
std::array<uint32_t, N> read_words(Environment& env, GuestAddr at, size_t n = N) {
  std::array<uint32_t, N> w{};
  if (n > 0)
    guest(env).check(at, uint64_t{4} * n);
  for (size_t i = 0; i < n; ++i)
    w[i] = guest(env).read_u32(at + 4 * static_cast<uint32_t>(i));
  return w;
}
template <size_t N>
std::array<float, N> read_floats(Environment& env, GuestAddr at, size_t n = N) {
  std::array<float, N> f{};
  std::array<uint32_t, N> w = read_words<N>(env, at, n);
  for (size_t i = 0; i < n; ++i)
    f[i] = std::bit_cast<float>(w[i]);
  return f;
}
template <size_t N>
std::array<float, N> read_fixed(Environment& env, GuestAddr at, size_t n = N) {
  std::array<float, N> f{};
  std::array<uint32_t, N> w = read_words<N>(env, at, n);
  for (size_t i = 0; i < n; ++i)
    f[i] = es1_fixed_to_float(static_cast<int32_t>(w[i]));
  return f;
}
float fx(int32_t v) { return es1_fixed_to_float(v); }

// The call frame of every entry: the guard, then the current context's state and server unit.
struct Call {
  Environment& env;
  Es1State& s;
  uint32_t unit;
  void fail(uint32_t error) const {
    if (error != 0)
      gl_record_error(env, error);
  }
};
Call enter(Environment& env) {
  gl_call_guard(env);
  return {env, gl_es1_current_state(env), gl_state(env).active_texture_unit};
}

// Results written back one element after the other.
void write_floats(Environment& env, GuestAddr at, const float* v, uint32_t n) {
  guest(env).check(at, uint64_t{4} * n);
  for (uint32_t i = 0; i < n; ++i)
    guest(env).write_u32(at + 4 * i, std::bit_cast<uint32_t>(v[i]));
}
void write_fixed(Environment& env, GuestAddr at, const float* v, uint32_t n) {
  guest(env).check(at, uint64_t{4} * n);
  for (uint32_t i = 0; i < n; ++i)
    guest(env).write_u32(at + 4 * i, static_cast<uint32_t>(es1_float_to_fixed(v[i])));
}

Es1Mat4 to_matrix(const std::array<float, 16>& a) { return a; }

// ---- matrices ----

void _glMatrixMode(Environment& env, uint32_t mode) {
  Call c = enter(env);
  c.fail(es1_matrix_mode(c.s, mode));
}
void _glPushMatrix(Environment& env) {
  Call c = enter(env);
  c.fail(es1_push_matrix(c.s, c.unit));
}
void _glPopMatrix(Environment& env) {
  Call c = enter(env);
  c.fail(es1_pop_matrix(c.s, c.unit));
}
void _glLoadIdentity(Environment& env) {
  Call c = enter(env);
  es1_load_matrix(c.s, c.unit, es1_identity);
}
void _glLoadMatrixf(Environment& env, GuestAddr m) {
  Es1Mat4 mat = to_matrix(read_floats<16>(env, m));
  Call c = enter(env);
  es1_load_matrix(c.s, c.unit, mat);
}
void _glLoadMatrixx(Environment& env, GuestAddr m) {
  Es1Mat4 mat = to_matrix(read_fixed<16>(env, m));
  Call c = enter(env);
  es1_load_matrix(c.s, c.unit, mat);
}
void _glMultMatrixf(Environment& env, GuestAddr m) {
  Es1Mat4 mat = to_matrix(read_floats<16>(env, m));
  Call c = enter(env);
  es1_mult_matrix(c.s, c.unit, mat);
}
void _glMultMatrixx(Environment& env, GuestAddr m) {
  Es1Mat4 mat = to_matrix(read_fixed<16>(env, m));
  Call c = enter(env);
  es1_mult_matrix(c.s, c.unit, mat);
}
void _glTranslatef(Environment& env, float x, float y, float z) {
  Call c = enter(env);
  es1_mult_matrix(c.s, c.unit, es1_translation(x, y, z));
}
void _glTranslatex(Environment& env, int32_t x, int32_t y, int32_t z) { _glTranslatef(env, fx(x), fx(y), fx(z)); }
void _glScalef(Environment& env, float x, float y, float z) {
  Call c = enter(env);
  es1_mult_matrix(c.s, c.unit, es1_scaling(x, y, z));
}
void _glScalex(Environment& env, int32_t x, int32_t y, int32_t z) { _glScalef(env, fx(x), fx(y), fx(z)); }
void _glRotatef(Environment& env, float angle, float x, float y, float z) {
  Call c = enter(env);
  es1_rotate(c.s, c.unit, angle, x, y, z);
}
void _glRotatex(Environment& env, int32_t a, int32_t x, int32_t y, int32_t z) { _glRotatef(env, fx(a), fx(x), fx(y), fx(z)); }
void _glOrthof(Environment& env, float l, float r, float b, float t, float n, float f) {
  Call c = enter(env);
  c.fail(es1_ortho_op(c.s, c.unit, {l, r, b, t, n, f}));
}
void _glOrthox(Environment& env, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f) {
  _glOrthof(env, fx(l), fx(r), fx(b), fx(t), fx(n), fx(f));
}
void _glFrustumf(Environment& env, float l, float r, float b, float t, float n, float f) {
  Call c = enter(env);
  c.fail(es1_frustum_op(c.s, c.unit, {l, r, b, t, n, f}));
}
void _glFrustumx(Environment& env, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f) {
  _glFrustumf(env, fx(l), fx(r), fx(b), fx(t), fx(n), fx(f));
}
void _glCurrentPaletteMatrixOES(Environment& env, uint32_t index) {
  Call c = enter(env);
  c.fail(es1_current_palette_matrix(c.s, index));
}
void _glLoadPaletteFromModelViewMatrixOES(Environment& env) {
  Call c = enter(env);
  es1_load_palette_from_modelview(c.s);
}

// ---- lights and light model ----

void _glLightf(Environment& env, uint32_t light, uint32_t pname, float v) {
  Call c = enter(env);
  c.fail(es1_light(c.s, light, pname, std::span(&v, 1)));
}
void _glLightx(Environment& env, uint32_t light, uint32_t pname, int32_t v) { _glLightf(env, light, pname, fx(v)); }
void _glLightfv(Environment& env, uint32_t light, uint32_t pname, GuestAddr p) {
  uint32_t n = es1_light_value_count(pname);
  std::array<float, 4> v = read_floats<4>(env, p, n);
  Call c = enter(env);
  c.fail(es1_light(c.s, light, pname, std::span(v.data(), n)));
}
void _glLightxv(Environment& env, uint32_t light, uint32_t pname, GuestAddr p) {
  uint32_t n = es1_light_value_count(pname);
  std::array<float, 4> v = read_fixed<4>(env, p, n);
  Call c = enter(env);
  c.fail(es1_light(c.s, light, pname, std::span(v.data(), n)));
}
// The getters of lights and material: the stored values, as floats or converted to fixed point.
template <bool Fixed, auto Get>
void get_values(Environment& env, uint32_t which, uint32_t pname, GuestAddr out) {
  Call c = enter(env);
  std::array<float, 4> v{};
  uint32_t n = 0;
  if (uint32_t e = Get(c.s, which, pname, v, n))
    return c.fail(e);
  Fixed ? write_fixed(env, out, v.data(), n) : write_floats(env, out, v.data(), n);
}
void _glGetLightfv(Environment& env, uint32_t light, uint32_t pname, GuestAddr out) { get_values<false, &es1_get_light>(env, light, pname, out); }
void _glGetLightxv(Environment& env, uint32_t light, uint32_t pname, GuestAddr out) { get_values<true, &es1_get_light>(env, light, pname, out); }

void _glLightModelf(Environment& env, uint32_t pname, float v) {
  Call c = enter(env);
  c.fail(es1_light_model(c.s, pname, std::span(&v, 1), false));
}
void _glLightModelx(Environment& env, uint32_t pname, int32_t v) { _glLightModelf(env, pname, fx(v)); }
// The vector forms of glLightModel and glPointParameter: VectorCount values for VectorPname, one
// value for every other pname.
template <bool Fixed, auto Op, uint32_t VectorPname, uint32_t VectorCount>
void set_vector(Environment& env, uint32_t pname, GuestAddr p) {
  uint32_t n = pname == VectorPname ? VectorCount : 1;
  std::array<float, 4> v = Fixed ? read_fixed<4>(env, p, n) : read_floats<4>(env, p, n);
  Call c = enter(env);
  c.fail(Op(c.s, pname, std::span<const float>(v.data(), n), true));
}
void _glLightModelfv(Environment& env, uint32_t pname, GuestAddr p) { set_vector<false, &es1_light_model, 0x0B53, 4>(env, pname, p); }
void _glLightModelxv(Environment& env, uint32_t pname, GuestAddr p) { set_vector<true, &es1_light_model, 0x0B53, 4>(env, pname, p); }

// ---- material ----

void _glMaterialf(Environment& env, uint32_t face, uint32_t pname, float v) {
  Call c = enter(env);
  c.fail(es1_material(c.s, face, pname, {v, v, v, v}));
}
void _glMaterialx(Environment& env, uint32_t face, uint32_t pname, int32_t v) { _glMaterialf(env, face, pname, fx(v)); }
template <bool Fixed>
void material_v(Environment& env, uint32_t face, uint32_t pname, GuestAddr p) {
  uint32_t n = pname == 0x1601 ? 1 : 4;
  std::array<float, 4> v = Fixed ? read_fixed<4>(env, p, n) : read_floats<4>(env, p, n);
  Call c = enter(env);
  c.fail(es1_material(c.s, face, pname, v));
}
void _glMaterialfv(Environment& env, uint32_t face, uint32_t pname, GuestAddr p) { material_v<false>(env, face, pname, p); }
void _glMaterialxv(Environment& env, uint32_t face, uint32_t pname, GuestAddr p) { material_v<true>(env, face, pname, p); }
void _glGetMaterialfv(Environment& env, uint32_t face, uint32_t pname, GuestAddr out) { get_values<false, &es1_get_material>(env, face, pname, out); }
void _glGetMaterialxv(Environment& env, uint32_t face, uint32_t pname, GuestAddr out) { get_values<true, &es1_get_material>(env, face, pname, out); }

// ---- fog ----

void _glFogf(Environment& env, uint32_t pname, float v) {
  Call c = enter(env);
  c.fail(es1_fog(c.s, pname, std::span(&v, 1), es1_float_to_enum(v), false));
}
void _glFogx(Environment& env, uint32_t pname, int32_t v) {
  Call c = enter(env);
  float f = fx(v);
  c.fail(es1_fog(c.s, pname, std::span(&f, 1), v, false));
}
void _glFogfv(Environment& env, uint32_t pname, GuestAddr p) {
  uint32_t n = pname == 0x0B66 ? 4 : 1;
  std::array<float, 4> v = read_floats<4>(env, p, n);
  Call c = enter(env);
  c.fail(es1_fog(c.s, pname, std::span(v.data(), n), es1_float_to_enum(v[0]), true));
}
void _glFogxv(Environment& env, uint32_t pname, GuestAddr p) {
  uint32_t n = pname == 0x0B66 ? 4 : 1;
  std::array<uint32_t, 4> w = read_words<4>(env, p, n);
  std::array<float, 4> v{};
  for (uint32_t i = 0; i < n; ++i)
    v[i] = fx(static_cast<int32_t>(w[i]));
  Call c = enter(env);
  c.fail(es1_fog(c.s, pname, std::span(v.data(), n), static_cast<int32_t>(w[0]), true));
}

// ---- clip planes, points, per-fragment state ----

void _glClipPlanef(Environment& env, uint32_t plane, GuestAddr p) {
  std::array<float, 4> v = read_floats<4>(env, p);
  Call c = enter(env);
  c.fail(es1_clip_plane(c.s, plane, v));
}
void _glClipPlanex(Environment& env, uint32_t plane, GuestAddr p) {
  std::array<float, 4> v = read_fixed<4>(env, p);
  Call c = enter(env);
  c.fail(es1_clip_plane(c.s, plane, v));
}
template <bool Fixed>
void get_clip_plane(Environment& env, uint32_t plane, GuestAddr out) {
  Call c = enter(env);
  std::array<float, 4> v{};
  if (uint32_t e = es1_get_clip_plane(c.s, plane, v))
    return c.fail(e);
  Fixed ? write_fixed(env, out, v.data(), 4) : write_floats(env, out, v.data(), 4);
}
void _glGetClipPlanef(Environment& env, uint32_t plane, GuestAddr out) { get_clip_plane<false>(env, plane, out); }
void _glGetClipPlanex(Environment& env, uint32_t plane, GuestAddr out) { get_clip_plane<true>(env, plane, out); }

void _glPointSize(Environment& env, float size) {
  Call c = enter(env);
  c.fail(es1_point_size_op(c.s, size));
}
void _glPointSizex(Environment& env, int32_t size) { _glPointSize(env, fx(size)); }
void _glPointParameterf(Environment& env, uint32_t pname, float v) {
  Call c = enter(env);
  c.fail(es1_point_parameter(c.s, pname, std::span(&v, 1), false));
}
void _glPointParameterx(Environment& env, uint32_t pname, int32_t v) { _glPointParameterf(env, pname, fx(v)); }
void _glPointParameterfv(Environment& env, uint32_t pname, GuestAddr p) { set_vector<false, &es1_point_parameter, 0x8129, 3>(env, pname, p); }
void _glPointParameterxv(Environment& env, uint32_t pname, GuestAddr p) { set_vector<true, &es1_point_parameter, 0x8129, 3>(env, pname, p); }

void _glAlphaFunc(Environment& env, uint32_t func, float ref) {
  Call c = enter(env);
  c.fail(es1_alpha_func(c.s, func, ref));
}
void _glAlphaFuncx(Environment& env, uint32_t func, int32_t ref) { _glAlphaFunc(env, func, fx(ref)); }
void _glShadeModel(Environment& env, uint32_t mode) {
  Call c = enter(env);
  c.fail(es1_shade_model(c.s, mode));
}
void _glLogicOp(Environment& env, uint32_t op) {
  Call c = enter(env);
  c.fail(es1_logic_op(c.s, op));
}

// ---- texture environment ----

constexpr uint32_t kEnvColor = 0x2201, kRgbScale = 0x8573, kAlphaScale = 0x0D1C;
bool is_scale(uint32_t pname) { return pname == kRgbScale || pname == kAlphaScale; }

void tex_env(Environment& env, uint32_t target, uint32_t pname, std::span<const float> values, int32_t p) {
  Call c = enter(env);
  c.fail(es1_tex_env(c.s, c.unit, target, pname, values, p));
}
void _glTexEnvf(Environment& env, uint32_t target, uint32_t pname, float v) {
  tex_env(env, target, pname, std::span(&v, 1), es1_float_to_enum(v));
}
void _glTexEnvi(Environment& env, uint32_t target, uint32_t pname, int32_t v) {
  float f = static_cast<float>(v);
  tex_env(env, target, pname, std::span(&f, 1), v);
}
void _glTexEnvx(Environment& env, uint32_t target, uint32_t pname, int32_t v) {
  float f = is_scale(pname) ? fx(v) : static_cast<float>(v);
  tex_env(env, target, pname, std::span(&f, 1), v);
}
void _glTexEnvfv(Environment& env, uint32_t target, uint32_t pname, GuestAddr p) {
  uint32_t n = pname == kEnvColor ? 4 : 1;
  std::array<float, 4> v = read_floats<4>(env, p, n);
  tex_env(env, target, pname, std::span(v.data(), n), es1_float_to_enum(v[0]));
}
void _glTexEnviv(Environment& env, uint32_t target, uint32_t pname, GuestAddr p) {
  uint32_t n = pname == kEnvColor ? 4 : 1;
  std::array<uint32_t, 4> w = read_words<4>(env, p, n);
  std::array<float, 4> v{};
  for (uint32_t i = 0; i < n; ++i) {
    int32_t x = static_cast<int32_t>(w[i]);
    v[i] = pname == kEnvColor ? static_cast<float>(static_cast<double>(x) / 2147483647.0) : static_cast<float>(x);
  }
  tex_env(env, target, pname, std::span(v.data(), n), static_cast<int32_t>(w[0]));
}
void _glTexEnvxv(Environment& env, uint32_t target, uint32_t pname, GuestAddr p) {
  uint32_t n = pname == kEnvColor ? 4 : 1;
  std::array<uint32_t, 4> w = read_words<4>(env, p, n);
  std::array<float, 4> v{};
  for (uint32_t i = 0; i < n; ++i) {
    int32_t x = static_cast<int32_t>(w[i]);
    v[i] = pname == kEnvColor || is_scale(pname) ? fx(x) : static_cast<float>(x);
  }
  tex_env(env, target, pname, std::span(v.data(), n), static_cast<int32_t>(w[0]));
}
enum class EnvForm { floats, ints, fixed };
void get_tex_env(Environment& env, uint32_t target, uint32_t pname, GuestAddr out, EnvForm form) {
  Call c = enter(env);
  Es1TexEnvAnswer a;
  if (uint32_t e = es1_get_tex_env(c.s, c.unit, target, pname, a))
    return c.fail(e);
  guest(env).check(out, uint64_t{4} * a.count);
  for (uint32_t i = 0; i < a.count; ++i) {
    float v = a.values[i];
    uint32_t word = 0;
    switch (form) {
      case EnvForm::floats: word = std::bit_cast<uint32_t>(v); break;
      case EnvForm::ints:
        word = static_cast<uint32_t>(a.kind == Es1TexEnvAnswer::Kind::colour
                                         ? es1_saturate_to_int(static_cast<double>(v) * 2147483647.0)
                                         : es1_saturate_to_int(static_cast<double>(v)));
        break;
      case EnvForm::fixed:
        word = static_cast<uint32_t>(a.kind == Es1TexEnvAnswer::Kind::enumeration ? es1_saturate_to_int(v)
                                                                                  : es1_float_to_fixed(v));
        break;
    }
    guest(env).write_u32(out + 4 * i, word);
  }
}
void _glGetTexEnvfv(Environment& env, uint32_t target, uint32_t pname, GuestAddr out) { get_tex_env(env, target, pname, out, EnvForm::floats); }
void _glGetTexEnviv(Environment& env, uint32_t target, uint32_t pname, GuestAddr out) { get_tex_env(env, target, pname, out, EnvForm::ints); }
void _glGetTexEnvxv(Environment& env, uint32_t target, uint32_t pname, GuestAddr out) { get_tex_env(env, target, pname, out, EnvForm::fixed); }

// ---- client arrays and current attributes ----

void array_pointer(Environment& env, Es1ArrayCall call, int32_t size, uint32_t type, int32_t stride, GuestAddr p) {
  Call c = enter(env);
  c.fail(es1_array_pointer(c.s, call, size, type, stride, p, gl_state(env).array_buffer_binding));
}
void _glVertexPointer(Environment& env, int32_t size, uint32_t type, int32_t stride, GuestAddr p) {
  array_pointer(env, Es1ArrayCall::vertex, size, type, stride, p);
}
void _glTexCoordPointer(Environment& env, int32_t size, uint32_t type, int32_t stride, GuestAddr p) {
  array_pointer(env, Es1ArrayCall::texcoord, size, type, stride, p);
}
void _glColorPointer(Environment& env, int32_t size, uint32_t type, int32_t stride, GuestAddr p) {
  array_pointer(env, Es1ArrayCall::color, size, type, stride, p);
}
void _glMatrixIndexPointerOES(Environment& env, int32_t size, uint32_t type, int32_t stride, GuestAddr p) {
  array_pointer(env, Es1ArrayCall::matrix_index, size, type, stride, p);
}
void _glWeightPointerOES(Environment& env, int32_t size, uint32_t type, int32_t stride, GuestAddr p) {
  array_pointer(env, Es1ArrayCall::weight, size, type, stride, p);
}
void _glNormalPointer(Environment& env, uint32_t type, int32_t stride, GuestAddr p) {
  array_pointer(env, Es1ArrayCall::normal, 3, type, stride, p);
}
void _glPointSizePointerOES(Environment& env, uint32_t type, int32_t stride, GuestAddr p) {
  array_pointer(env, Es1ArrayCall::point_size, 1, type, stride, p);
}
void _glEnableClientState(Environment& env, uint32_t array) {
  Call c = enter(env);
  c.fail(es1_client_state(c.s, array, true));
}
void _glDisableClientState(Environment& env, uint32_t array) {
  Call c = enter(env);
  c.fail(es1_client_state(c.s, array, false));
}
void _glClientActiveTexture(Environment& env, uint32_t texture) {
  Call c = enter(env);
  c.fail(es1_client_active_texture(c.s, texture));
}
void _glGetPointerv(Environment& env, uint32_t pname, GuestAddr out) {
  Call c = enter(env);
  uint32_t p = 0;
  if (uint32_t e = es1_get_pointer(c.s, pname, p))
    return c.fail(e);
  guest(env).write_u32(out, p);
}
void _glColor4f(Environment& env, float r, float g, float b, float a) {
  Call c = enter(env);
  es1_color(c.s, {r, g, b, a});
}
void _glColor4x(Environment& env, int32_t r, int32_t g, int32_t b, int32_t a) { _glColor4f(env, fx(r), fx(g), fx(b), fx(a)); }
void _glColor4ub(Environment& env, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  _glColor4f(env, float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f);
}
void _glNormal3f(Environment& env, float x, float y, float z) {
  Call c = enter(env);
  c.s.current_normal = {x, y, z};
}
void _glNormal3x(Environment& env, int32_t x, int32_t y, int32_t z) { _glNormal3f(env, fx(x), fx(y), fx(z)); }
void _glMultiTexCoord4f(Environment& env, uint32_t target, float s, float t, float r, float q) {
  Call c = enter(env);
  c.fail(es1_multi_tex_coord(c.s, target, {s, t, r, q}));
}
void _glMultiTexCoord4x(Environment& env, uint32_t target, int32_t s, int32_t t, int32_t r, int32_t q) {
  _glMultiTexCoord4f(env, target, fx(s), fx(t), fx(r), fx(q));
}

// ---- fixed-point forms of core calls ----

void _glClearColorx(Environment& env, int32_t r, int32_t g, int32_t b, int32_t a) {
  gl_call_guard(env);
  gl_host(env).ClearColor(fx(r), fx(g), fx(b), fx(a));
}
void _glClearDepthx(Environment& env, int32_t d) {
  gl_call_guard(env);
  gl_host(env).ClearDepthf(fx(d));
}
void _glDepthRangex(Environment& env, int32_t n, int32_t f) {
  gl_call_guard(env);
  gl_host(env).DepthRangef(fx(n), fx(f));
}
void _glLineWidthx(Environment& env, int32_t w) {
  gl_call_guard(env);
  gl_host(env).LineWidth(fx(w));
}
void _glPolygonOffsetx(Environment& env, int32_t factor, int32_t units) {
  gl_call_guard(env);
  gl_host(env).PolygonOffset(fx(factor), fx(units));
}
void _glSampleCoveragex(Environment& env, int32_t value, uint8_t invert) {
  gl_call_guard(env);
  gl_host(env).SampleCoverage(fx(value), invert);
}

// ---- draw texture ----

void _glDrawTexfOES(Environment& env, float x, float y, float z, float w, float h) { gl_es1_draw_texture(env, x, y, z, w, h); }
void _glDrawTexiOES(Environment& env, int32_t x, int32_t y, int32_t z, int32_t w, int32_t h) {
  gl_es1_draw_texture(env, float(x), float(y), float(z), float(w), float(h));
}
void _glDrawTexsOES(Environment& env, int16_t x, int16_t y, int16_t z, int16_t w, int16_t h) {
  gl_es1_draw_texture(env, float(x), float(y), float(z), float(w), float(h));
}
void _glDrawTexxOES(Environment& env, int32_t x, int32_t y, int32_t z, int32_t w, int32_t h) {
  gl_es1_draw_texture(env, fx(x), fx(y), fx(z), fx(w), fx(h));
}
void _glDrawTexfvOES(Environment& env, GuestAddr p) {
  std::array<float, 5> v = read_floats<5>(env, p);
  gl_es1_draw_texture(env, v[0], v[1], v[2], v[3], v[4]);
}
void _glDrawTexivOES(Environment& env, GuestAddr p) {
  std::array<uint32_t, 5> w = read_words<5>(env, p);
  auto f = [&](int i) { return static_cast<float>(static_cast<int32_t>(w[i])); };
  gl_es1_draw_texture(env, f(0), f(1), f(2), f(3), f(4));
}
void _glDrawTexsvOES(Environment& env, GuestAddr p) {
  guest(env).check(p, 10);
  auto f = [&](uint32_t i) { return static_cast<float>(static_cast<int16_t>(guest(env).read_u16(p + 2 * i))); };
  gl_es1_draw_texture(env, f(0), f(1), f(2), f(3), f(4));
}
void _glDrawTexxvOES(Environment& env, GuestAddr p) {
  std::array<float, 5> v = read_fixed<5>(env, p);
  gl_es1_draw_texture(env, v[0], v[1], v[2], v[3], v[4]);
}

#define VH_ES1(name) {"_" #name, host_fn<&_##name>, HostCallKind::leaf}
constexpr HostFunctionEntry kEs1EntryTable[] = {
    VH_ES1(glMatrixMode), VH_ES1(glPushMatrix), VH_ES1(glPopMatrix), VH_ES1(glLoadIdentity),
    VH_ES1(glLoadMatrixf), VH_ES1(glLoadMatrixx), VH_ES1(glMultMatrixf), VH_ES1(glMultMatrixx),
    VH_ES1(glTranslatef), VH_ES1(glTranslatex), VH_ES1(glScalef), VH_ES1(glScalex),
    VH_ES1(glRotatef), VH_ES1(glRotatex), VH_ES1(glOrthof), VH_ES1(glOrthox),
    VH_ES1(glFrustumf), VH_ES1(glFrustumx), VH_ES1(glCurrentPaletteMatrixOES),
    VH_ES1(glLoadPaletteFromModelViewMatrixOES),
    VH_ES1(glLightf), VH_ES1(glLightx), VH_ES1(glLightfv), VH_ES1(glLightxv),
    VH_ES1(glGetLightfv), VH_ES1(glGetLightxv),
    VH_ES1(glLightModelf), VH_ES1(glLightModelx), VH_ES1(glLightModelfv), VH_ES1(glLightModelxv),
    VH_ES1(glMaterialf), VH_ES1(glMaterialx), VH_ES1(glMaterialfv), VH_ES1(glMaterialxv),
    VH_ES1(glGetMaterialfv), VH_ES1(glGetMaterialxv),
    VH_ES1(glFogf), VH_ES1(glFogx), VH_ES1(glFogfv), VH_ES1(glFogxv),
    VH_ES1(glClipPlanef), VH_ES1(glClipPlanex), VH_ES1(glGetClipPlanef), VH_ES1(glGetClipPlanex),
    VH_ES1(glPointSize), VH_ES1(glPointSizex),
    VH_ES1(glPointParameterf), VH_ES1(glPointParameterx), VH_ES1(glPointParameterfv), VH_ES1(glPointParameterxv),
    VH_ES1(glAlphaFunc), VH_ES1(glAlphaFuncx), VH_ES1(glShadeModel), VH_ES1(glLogicOp),
    VH_ES1(glTexEnvf), VH_ES1(glTexEnvi), VH_ES1(glTexEnvx), VH_ES1(glTexEnvfv), VH_ES1(glTexEnviv), VH_ES1(glTexEnvxv),
    VH_ES1(glGetTexEnvfv), VH_ES1(glGetTexEnviv), VH_ES1(glGetTexEnvxv),
    VH_ES1(glVertexPointer), VH_ES1(glTexCoordPointer), VH_ES1(glColorPointer), VH_ES1(glMatrixIndexPointerOES),
    VH_ES1(glWeightPointerOES), VH_ES1(glNormalPointer), VH_ES1(glPointSizePointerOES),
    VH_ES1(glEnableClientState), VH_ES1(glDisableClientState), VH_ES1(glClientActiveTexture), VH_ES1(glGetPointerv),
    VH_ES1(glColor4f), VH_ES1(glColor4x), VH_ES1(glColor4ub), VH_ES1(glNormal3f), VH_ES1(glNormal3x),
    VH_ES1(glMultiTexCoord4f), VH_ES1(glMultiTexCoord4x),
    VH_ES1(glClearColorx), VH_ES1(glClearDepthx), VH_ES1(glDepthRangex), VH_ES1(glLineWidthx),
    VH_ES1(glPolygonOffsetx), VH_ES1(glSampleCoveragex),
    VH_ES1(glDrawTexfOES), VH_ES1(glDrawTexiOES), VH_ES1(glDrawTexsOES), VH_ES1(glDrawTexxOES),
    VH_ES1(glDrawTexfvOES), VH_ES1(glDrawTexivOES), VH_ES1(glDrawTexsvOES), VH_ES1(glDrawTexxvOES),
};
#undef VH_ES1
static_assert(std::size(kEs1EntryTable) == 95);

}  // namespace

std::span<const HostFunctionEntry> gles_es1_functions() { return kEs1EntryTable; }

}  // namespace vh
