// The OpenGL ES 1.1 state's arithmetic: fixed point, matrices, the uniform values, and the answers
// and conversions of the queries.
#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "runtime/gles/es1_query.h"
#include "runtime/gles/es1_state.h"

namespace vh {
namespace {

TEST(Es1Arithmetic, FixedPointBothWays) {
  // Fixed point has 16 fraction bits, so 65536 is 1.0 and 511 * 65536 = 33488896.
  EXPECT_EQ(es1_fixed_to_float(65536), 1.0f);
  EXPECT_EQ(es1_fixed_to_float(-32768), -0.5f);
  EXPECT_EQ(es1_float_to_fixed(511.0f), 33488896);
  EXPECT_EQ(es1_float_to_fixed(-1.5f), -98304);
  // Values out of range stop at the int32 limits and NaN gives 0. This has to be handled
  // explicitly, because converting such a float to an integer is undefined in C++.
  EXPECT_EQ(es1_float_to_fixed(1e10f), 2147483647);
  EXPECT_EQ(es1_float_to_fixed(-1e10f), INT32_MIN);
  EXPECT_EQ(es1_float_to_fixed(NAN), 0);
  // Enum values are cut towards zero and not rounded: 8448.9 gives 8448 and -2.7 gives -2.
  EXPECT_EQ(es1_float_to_enum(8448.9f), 8448);
  EXPECT_EQ(es1_float_to_enum(-2.7f), -2);
}

TEST(Es1Matrices, BuildersAndProduct) {
  // The builders return an optional, empty for a volume that cannot be built. Here the x scale is
  // 2 / 320 = 0.00625 and the y scale is 2 / (0 - 480), negative because top and bottom are
  // swapped.
  Es1Mat4 o = *es1_ortho(0, 320, 480, 0, -1, 1);
  EXPECT_FLOAT_EQ(o[0], 0.00625f);
  EXPECT_FLOAT_EQ(o[5], -0.0041666667f);
  EXPECT_EQ(o[10], -1.0f);
  EXPECT_EQ(o[12], -1.0f);
  EXPECT_EQ(o[13], 1.0f);
  // Left equals right, so the width is 0 and the scale would divide by it. The two frustums below
  // fail for a near distance of 0 and for near equal to far.
  EXPECT_FALSE(es1_ortho(1, 1, 0, 1, 0, 1));
  EXPECT_FALSE(es1_frustum(-1, 1, -1, 1, 0, 10));
  EXPECT_FALSE(es1_frustum(-1, 1, -1, 1, 1, 1));
  // Element 11 copies -z into w for the perspective divide. Element 14 is -2 * 3 * 1 / (3 - 1) =
  // -3.
  Es1Mat4 f = *es1_frustum(-1, 1, -1, 1, 1, 3);
  EXPECT_EQ(f[11], -1.0f);
  EXPECT_EQ(f[14], -3.0f);
  EXPECT_EQ(f[15], 0.0f);

  EXPECT_FALSE(es1_rotation(90, 0, 0, 0));
  // The axis is normalised first, so its length has no effect on the result.
  EXPECT_EQ(*es1_rotation(90, 0, 0, 2), *es1_rotation(90, 0, 0, 1));
  Es1Mat4 r = *es1_rotation(90, 0, 0, 1);
  // The cosine of 90 degrees is not exactly 0 in float arithmetic, hence the tolerance.
  EXPECT_NEAR(r[0], 0, 1e-7);
  EXPECT_FLOAT_EQ(r[1], 1);
  EXPECT_FLOAT_EQ(r[4], -1);

  // The product applies the right-hand matrix first: translate then scale moves by the scaled amount.
  Es1Mat4 ts = gl_mat4_mul(es1_scaling(2, 2, 2), es1_translation(es1_fixed_to_float(65536), 0, 0));
  // The translation by 1 is scaled to 2. In the opposite order element 12 would stay 1.
  EXPECT_EQ(ts[12], 2.0f);
  EXPECT_EQ(ts[0], 2.0f);
  EXPECT_EQ(gl_mat4_mul(es1_identity, r), r);
}

TEST(Es1Matrices, EyeSpaceLightsAndPlanes) {
  Es1Mat4 t = es1_translation(0, 0, -5);
  EXPECT_EQ(es1_transform(t, {0, 0, 1, 0}), (std::array<float, 4>{0, 0, 1, 0}));
  EXPECT_EQ(es1_transform(t, {0, 0, 0, 1}), (std::array<float, 4>{0, 0, -5, 1}));
  EXPECT_EQ(es1_eye_plane(es1_translation(2, 0, 0), {1, 0, 0, 0}), (std::array<float, 4>{1, 0, 0, -2}));
  // A singular modelview leaves the plane as given.
  EXPECT_EQ(es1_eye_plane(es1_scaling(0, 0, 0), {1, 0, 0, 0}), (std::array<float, 4>{1, 0, 0, 0}));
}

TEST(Es1Uniforms, NormalMatrixSpotAndPointSize) {
  Es1NormalMatrix id = es1_normal_matrix(es1_identity);
  EXPECT_EQ(id.nm, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(id.nscale, 1.0f);
  // The inverse of a scaling by 2 is 0.5 on the diagonal. The extra factor nscale undoes that for
  // uniform scalings: 0.5 * 2 = 1.
  Es1NormalMatrix two = es1_normal_matrix(es1_scaling(2, 2, 2));
  EXPECT_EQ(two.nm, (std::array<float, 9>{0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}));
  EXPECT_EQ(two.nscale, 2.0f);
  // A flattened matrix has no inverse. The result is then all zeros with a factor of 1, so no
  // division by zero reaches the uniforms.
  Es1NormalMatrix flat = es1_normal_matrix(es1_scaling(1, 1, 0));
  EXPECT_EQ(flat.nm, (std::array<float, 9>{}));
  EXPECT_EQ(flat.nscale, 1.0f);
  // A non-uniform block: row order of the inverse, so the shader sees the inverse transpose.
  Es1Mat4 shear = es1_identity;
  shear[4] = 1;  // row 0, column 1
  // The shear is x' = x + y, so its inverse is x = x' - y'. The -1 belongs to row 0, column 1 and
  // lands at index 1 because the rows are stored one after another.
  Es1NormalMatrix sh = es1_normal_matrix(shear);
  EXPECT_EQ(sh.nm, (std::array<float, 9>{1, -1, 0, 0, 1, 0, 0, 0, 1}));

  Es1Light l;
  // The three values are the exponent, the cosine of the cutoff and a flag for the cone. A default
  // light has no cone, so its flag is 0; a cutoff of 45 gives the cosine 0.7071 and the flag 1.
  EXPECT_EQ(es1_light_spot(l)[2], 0.0f);
  l.spot_cutoff = 45;
  l.spot_exponent = 3;
  std::array<float, 3> spot = es1_light_spot(l);
  EXPECT_EQ(spot[0], 3.0f);
  EXPECT_FLOAT_EQ(spot[1], 0.70710677f);
  EXPECT_EQ(spot[2], 1.0f);

  Es1State s;
  // The order is size, minimum, maximum and fade threshold, matching x to w of u_psize in the
  // shader. A maximum of 1000 is limited to 511, the upper end of the size range that the queries
  // report.
  s.point_size_max = 1000;
  EXPECT_EQ(es1_point_size_uniform(s), (std::array<float, 4>{1, 0, 511, 1}));
}

TEST(Es1DrawTexture, CornersAndCropRectangles) {
  // 64 x 64 at the origin of a 320 x 480 viewport, window depth 0.
  std::array<float, 16> c = es1_draw_texture_corners(0, 0, 0, 64, 64, {0, 0, 320, 480});
  // The array holds four corners of x, y, z and w. The right edge is 64 / 320 * 2 - 1 = -0.6, the
  // top edge is 64 / 480 * 2 - 1 = -0.7333, and depth 0 maps to -1.
  EXPECT_EQ(c[0], -1.0f);
  EXPECT_EQ(c[1], -1.0f);
  EXPECT_EQ(c[2], -1.0f);
  EXPECT_FLOAT_EQ(c[4], -0.6f);
  EXPECT_FLOAT_EQ(c[9], -0.73333333f);
  EXPECT_FLOAT_EQ(c[12], -0.6f);
  EXPECT_FLOAT_EQ(c[13], -0.73333333f);
  EXPECT_EQ(c[15], 1.0f);
  // The depth is clamped to 0..1 before it maps to -1..1; the viewport's origin moves the corners.
  EXPECT_EQ(es1_draw_texture_corners(10, 0, 7, 10, 10, {10, 0, 20, 20})[2], 1.0f);
  // The x position is taken relative to the viewport: (10 - 10) / 20 * 2 - 1 = -1.
  EXPECT_EQ(es1_draw_texture_corners(10, 0, 7, 10, 10, {10, 0, 20, 20})[0], -1.0f);

  // A crop rectangle with a negative height flips the image.
  EXPECT_EQ(es1_crop_coordinates({0, 128, 256, -128}, 256, 128), (std::array<float, 4>{0, 1, 1, 0}));
  // The result is left, right, then the two v values: 16 / 64 = 0.25 and (16 + 16) / 64 = 0.5. A
  // texture height of 0 counts as 1, so v ends at 16 instead of dividing by zero.
  EXPECT_EQ(es1_crop_coordinates({16, 0, 16, 16}, 64, 0), (std::array<float, 4>{0.25f, 0.5f, 0, 16}));
}

// An answer stores raw 32-bit patterns. Float values have to be read back by their bits, and only
// the first count entries are meaningful.
std::vector<float> floats(const Es1QueryAnswer& a) {
  std::vector<float> v;
  for (size_t i = 0; i < a.count; ++i)
    v.push_back(std::bit_cast<float>(a.values[i]));
  return v;
}
int32_t first_int(const Es1QueryAnswer& a) { return static_cast<int32_t>(a.values[0]); }

TEST(Es1Queries, DefaultsAndUnits) {
  using Kind = Es1QueryAnswer::Kind;
  Es1State s = gl_es1_state_new();
  EXPECT_EQ(gl_es1_capability(s, 0x809D, 0), true);   // GL_MULTISAMPLE
  EXPECT_EQ(gl_es1_capability(s, 0x0B50, 0), false);  // GL_LIGHTING
  EXPECT_EQ(gl_es1_capability(s, 0x0BE2, 0), std::nullopt);  // GL_BLEND: the host's
  // A parameter that this state does not own gives the kind none, just as the capability call
  // gives nullopt, so the caller can tell it apart from a real value of 0.
  EXPECT_EQ(gl_es1_get_parameter(s, 0x0BE2, 0).kind, Kind::none);
  EXPECT_EQ(first_int(gl_es1_get_parameter(s, 0x0BA0, 0)), 0x1700);
  EXPECT_EQ(floats(gl_es1_get_parameter(s, 0x0BA6, 0)), std::vector<float>(es1_identity.begin(), es1_identity.end()));
  EXPECT_EQ(floats(gl_es1_get_parameter(s, 0x0B12, 0)), (std::vector<float>{1, 511}));
  EXPECT_EQ(first_int(gl_es1_get_parameter(s, 0x0C54, 0)), 0x1100);  // GL_FOG_HINT
  EXPECT_EQ(gl_es1_get_parameter(s, 0x0C53, 0).kind, Kind::none);    // GL_POLYGON_SMOOTH_HINT
  // Normals, colours and the like are marked as normalized because integer queries scale them to
  // the full int32 range, whereas a plain float is only rounded.
  EXPECT_EQ(gl_es1_get_parameter(s, 0x0BC2, 0).kind, Kind::normalized);
  EXPECT_EQ(gl_es1_get_parameter(s, 0x0B00, 0).kind, Kind::normalized);
  EXPECT_EQ(gl_es1_get_parameter(s, 0x0B53, 0).kind, Kind::normalized);
  EXPECT_EQ(gl_es1_get_parameter(s, 0x0B66, 0).kind, Kind::normalized);
  EXPECT_EQ(gl_es1_get_parameter(s, 0x0B11, 0).kind, Kind::floating);
  EXPECT_EQ(gl_es1_get_parameter(s, 0x0B63, 0).kind, Kind::floating);
  EXPECT_EQ(first_int(gl_es1_get_parameter(s, 0x807B, 0)), 0x1406);  // vertex array type
  EXPECT_EQ(first_int(gl_es1_get_parameter(s, 0x807F, 0)), 0);       // normal array stride

  // GL_TEXTURE_2D follows the server unit, GL_TEXTURE_COORD_ARRAY the client unit.
  EXPECT_EQ(gl_es1_set_capability(s, 0x0DE1, true, 1), Es1CapabilitySet::handled);
  EXPECT_EQ(gl_es1_capability(s, 0x0DE1, 1), true);
  EXPECT_EQ(gl_es1_capability(s, 0x0DE1, 0), false);
  s.texcoord_arrays[0].enabled = true;
  // Unit 1 is passed in, yet the answer is that of unit 0: the client unit comes from the state,
  // where it is still 0. Moving it to 3 below changes the answer.
  EXPECT_EQ(gl_es1_capability(s, 0x8078, 1), true);
  s.client_active_texture = 3;
  EXPECT_EQ(gl_es1_capability(s, 0x8078, 1), false);
  EXPECT_EQ(first_int(gl_es1_get_parameter(s, 0x84E1, 0)), 0x84C3);

  // Client-array tokens are refused by glEnable but answered by glIsEnabled.
  EXPECT_EQ(gl_es1_set_capability(s, 0x8074, true, 0), Es1CapabilitySet::refused);
  EXPECT_FALSE(s.vertex_array.enabled);
  EXPECT_EQ(gl_es1_capability(s, 0x8074, 0), false);
  // The result not_handled differs from refused: the state has no such capability and leaves it to
  // the host, while refused is an error for the caller.
  EXPECT_EQ(gl_es1_set_capability(s, 0x0BE2, true, 0), Es1CapabilitySet::not_handled);

  // Enabling GL_COLOR_MATERIAL copies the colour; disabling keeps it.
  s.current_color = {1, 0, 0, 1};
  // The colour is copied at the moment of enabling, without a new colour call, and both the
  // ambient and the diffuse material receive it.
  gl_es1_set_capability(s, 0x0B57, true, 0);
  gl_es1_set_capability(s, 0x0B57, false, 0);
  EXPECT_EQ(s.material_ambient, (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(s.material_diffuse, (std::array<float, 4>{1, 0, 0, 1}));
}

TEST(Es1Queries, ConversionsOfTheFourForms) {
  using Kind = Es1QueryAnswer::Kind;
  auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
  // Normalized values are clamped to -1..1 and scaled by 2147483647, so -3 gives -2147483647.
  // Plain floats round halves away from zero, 2.5 to 3 and -2.5 to -3, and saturate. Integers
  // become fixed point by a shift of 16 bits: 2048 gives 134217728, while 0x10000 loses all its
  // bits. For booleans anything unequal to zero is 1, NaN included.
  struct Case {
    Kind kind;
    uint32_t value;
    GlQueryForm form;
    uint32_t want;
  } cases[] = {
      {Kind::normalized, f(1.0f), GlQueryForm::integer, 2147483647u},
      {Kind::normalized, f(0.5f), GlQueryForm::integer, 1073741824u},
      {Kind::normalized, f(-3.0f), GlQueryForm::integer, static_cast<uint32_t>(-2147483647)},
      {Kind::normalized, f(NAN), GlQueryForm::integer, 0u},
      {Kind::floating, f(2.5f), GlQueryForm::integer, 3u},
      {Kind::floating, f(-2.5f), GlQueryForm::integer, static_cast<uint32_t>(-3)},
      {Kind::floating, f(1e12f), GlQueryForm::integer, 2147483647u},
      {Kind::floating, f(511.0f), GlQueryForm::fixed, 33488896u},
      {Kind::integer, 2048, GlQueryForm::fixed, 134217728u},
      {Kind::integer, 0x10000, GlQueryForm::fixed, 0u},  // wraps
      {Kind::integer, 7, GlQueryForm::floating, f(7.0f)},
      {Kind::normalized, f(0.25f), GlQueryForm::floating, f(0.25f)},
      {Kind::floating, f(0.5f), GlQueryForm::boolean, 1u},
      {Kind::floating, f(NAN), GlQueryForm::boolean, 1u},
      {Kind::floating, f(-0.0f), GlQueryForm::boolean, 0u},
      {Kind::integer, 0, GlQueryForm::boolean, 0u},
      {Kind::integer, 5, GlQueryForm::boolean, 1u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gl_query_convert(c.kind, c.value, c.form), c.want) << c.value << " form " << int(c.form);
  // Some names must be replaced before the host is asked: 0x0B12 is passed on as 0x846D.
  EXPECT_EQ(gl_query_host_pname(0x0B12), 0x846Du);
  EXPECT_EQ(gl_query_host_count(0x0C22), 4u);
  EXPECT_EQ(gl_query_host_count(0x0B70), 2u);
}

}  // namespace
}  // namespace vh
