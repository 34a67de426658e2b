// The OpenGL ES 1.1 fixed-function calls on the state record: the checks and what they store.
#include <cmath>

#include <gtest/gtest.h>

#include "runtime/gles/es1_ops.h"
#include "runtime/gles/es1_state.h"

namespace vh {
namespace {

using V4 = std::array<float, 4>;

// Each stack starts with one matrix and its top is back(). The second argument of most calls here
// is the server texture unit, which counts only in texture mode; the other modes ignore it.
TEST(Es1Ops, MatrixStacks) {
  Es1State s;
  // A new modelview stack already holds one matrix, so 15 pushes fill it to 16. The next push must
  // report the overflow and leave the size at 16.
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(es1_push_matrix(s, 0), 0u);
  EXPECT_EQ(es1_push_matrix(s, 0), es1::STACK_OVERFLOW);
  EXPECT_EQ(s.modelview_stack.size(), 16u);
  Es1State fresh;
  // The last matrix cannot be popped. The refused call leaves the identity in place, so back()
  // stays valid for the code that reads the top matrix.
  EXPECT_EQ(es1_pop_matrix(fresh, 0), es1::STACK_UNDERFLOW);
  EXPECT_EQ(fresh.modelview_stack, Es1MatrixStack{es1_identity});
  EXPECT_EQ(es1_matrix_mode(fresh, 0x1703), es1::INVALID_ENUM);

  // GL_TEXTURE mode edits the server unit's stack only.
  ASSERT_EQ(es1_matrix_mode(fresh, es1::TEXTURE), 0u);
  // Matrices are stored column by column, so elements 12, 13 and 14 hold the translation. For (1,
  // 2, 3) element 13 is the y part, 2.
  es1_mult_matrix(fresh, 1, es1_translation(1, 2, 3));
  EXPECT_EQ(fresh.texture_stacks[1].back()[13], 2.0f);
  EXPECT_EQ(fresh.texture_stacks[0].back(), es1_identity);
  EXPECT_EQ(fresh.modelview_stack.back(), es1_identity);

  // Palette mode: the current palette matrix only; 11 is refused.
  ASSERT_EQ(es1_matrix_mode(fresh, es1::MATRIX_PALETTE), 0u);
  // There are eleven palette matrices, numbered 0 to 10, so 11 is the first number out of range.
  EXPECT_EQ(es1_current_palette_matrix(fresh, 11), es1::INVALID_VALUE);
  ASSERT_EQ(es1_current_palette_matrix(fresh, 3), 0u);
  // Both matrices get the same scaling first. Loading the identity then shows that only the
  // selected one, 3, is overwritten while its neighbour 2 keeps its value.
  for (int p : {2, 3})
    fresh.palette_stacks[p].back() = es1_scaling(2, 2, 2);
  es1_load_matrix(fresh, 0, es1_identity);
  EXPECT_EQ(fresh.palette_stacks[3].back(), es1_identity);
  EXPECT_EQ(fresh.palette_stacks[2].back(), es1_scaling(2, 2, 2));
  fresh.modelview_stack.back() = es1_translation(5, 0, 0);
  // The copy reads the top of the modelview stack although the matrix mode is still the palette,
  // and it writes to the selected palette matrix 3.
  es1_load_palette_from_modelview(fresh);
  EXPECT_EQ(fresh.palette_stacks[3].back(), es1_translation(5, 0, 0));

  Es1State m;
  // An axis of length zero cannot be normalised. The rotation is dropped and the top matrix stays
  // as it was, instead of filling with NaN.
  es1_rotate(m, 0, 90, 0, 0, 0);
  EXPECT_EQ(m.modelview_stack.back(), es1_identity);
  // A near distance of 0 is refused before anything is multiplied, so the matrix below is still
  // the identity.
  EXPECT_EQ(es1_frustum_op(m, 0, {-1, 1, -1, 1, 0, 10}), es1::INVALID_VALUE);
  EXPECT_EQ(m.modelview_stack.back(), es1_identity);
  // Bottom 480 and top 0 are allowed: a flipped range is valid and only an empty one is refused.
  // Element 12 is -(320 + 0) / (320 - 0) = -1.
  EXPECT_EQ(es1_ortho_op(m, 0, {0, 320, 480, 0, -1, 1}), 0u);
  EXPECT_EQ(m.modelview_stack.back()[12], -1.0f);
}

TEST(Es1Ops, LightsThroughTheModelview) {
  Es1State s;
  // The modelview must be in place before the light calls, because a position is turned into eye
  // space when it is set and is stored in that form.
  s.modelview_stack.back() = es1_translation(0, 0, -5);
  V4 out{};
  uint32_t n = 0;
  // The fourth component decides whether the translation counts: with w = 0 the vector is a
  // direction and stays (0, 0, 1, 0), with w = 1 it is a point and moves by -5 in z.
  const float dir[] = {0, 0, 1, 0}, point[] = {0, 0, 0, 1};
  ASSERT_EQ(es1_light(s, 0x4000, 0x1203, dir), 0u);
  // Reading back returns the stored eye-space value, and n receives the number of components
  // written to out, 4 for a position.
  ASSERT_EQ(es1_get_light(s, 0x4000, 0x1203, out, n), 0u);
  EXPECT_EQ(out, (V4{0, 0, 1, 0}));
  EXPECT_EQ(n, 4u);
  ASSERT_EQ(es1_light(s, 0x4001, 0x1203, point), 0u);
  EXPECT_EQ(s.lights[1].position, (V4{0, 0, -5, 1}));
  // The spot direction ignores the translation.
  ASSERT_EQ(es1_light(s, 0x4001, 0x1204, std::span(dir, 3)), 0u);
  EXPECT_EQ(s.lights[1].spot_direction, (std::array<float, 3>{0, 0, 1}));

  // The spot cutoff takes 0 to 90 or exactly 180, so 91 and 179 fail, and NaN must fail too
  // although it compares false with every bound. Light numbers run from 0x4000 to 0x4007. A vector
  // parameter such as the position is not the subject here: each row passes a single float.
  struct Case {
    uint32_t light, pname;
    float v;
    uint32_t error;
  } cases[] = {
      {0x4000, 0x1206, 90, 0},  {0x4000, 0x1206, 91, es1::INVALID_VALUE}, {0x4000, 0x1206, 179, es1::INVALID_VALUE},
      {0x4000, 0x1206, 180, 0}, {0x4000, 0x1206, NAN, es1::INVALID_VALUE}, {0x4000, 0x1205, 129, es1::INVALID_VALUE},
      {0x4000, 0x1207, -1, es1::INVALID_VALUE}, {0x4008, 0x1207, 1, es1::INVALID_ENUM}, {0x4000, 0x120A, 1, es1::INVALID_ENUM},
  };
  for (const Case& c : cases)
    EXPECT_EQ(es1_light(s, c.light, c.pname, std::span(&c.v, 1)), c.error) << c.pname << " " << c.v;
  // 180 was the last cutoff accepted in the table. The NaN row after it was refused, so finding
  // 180 here proves that a refused value is not stored.
  EXPECT_EQ(s.lights[0].spot_cutoff, 180.0f);
  EXPECT_EQ(es1_get_light(s, 0x4008, 0x1200, out, n), es1::INVALID_ENUM);
}

TEST(Es1Ops, MaterialFogPointsAndFragmentState) {
  Es1State s;
  // Setting a material works on both faces at once, so 0x0408 is accepted and 0x0404, a single
  // face, is refused. Reading is the other way round: it must name one face, so 0x0405 is answered
  // and 0x0408 is not.
  EXPECT_EQ(es1_material(s, 0x0408, 0x1201, {0.5f, 0.5f, 0.5f, 0.5f}), 0u);
  EXPECT_EQ(s.material_diffuse, (V4{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(es1_material(s, 0x0404, 0x1201, {1, 1, 1, 1}), es1::INVALID_ENUM);
  // The shininess limit is 128, so 129 is just past it.
  EXPECT_EQ(es1_material(s, 0x0408, 0x1601, {129, 0, 0, 0}), es1::INVALID_VALUE);
  V4 out{};
  uint32_t n = 0;
  EXPECT_EQ(es1_get_material(s, 0x0408, 0x1201, out, n), es1::INVALID_ENUM);
  EXPECT_EQ(es1_get_material(s, 0x0405, 0x1201, out, n), 0u);
  EXPECT_EQ(out, s.material_diffuse);
  EXPECT_EQ(es1_get_material(s, 0x0405, 0x1602, out, n), es1::INVALID_ENUM);

  // Colour components are clamped to 0..1 when stored: 2 becomes 1 and -1 becomes 0.
  const float colour[] = {2, -1, 0.5f, 1}, one = 1, minus = -1;
  EXPECT_EQ(es1_fog(s, 0x0B66, colour, 2, true), 0u);
  EXPECT_EQ(s.fog_color, (V4{1, 0, 0.5f, 1}));
  // The last argument tells the vector form from the scalar one. A colour needs four values, so
  // the scalar form is refused.
  EXPECT_EQ(es1_fog(s, 0x0B66, std::span(&one, 1), 1, false), es1::INVALID_ENUM);
  EXPECT_EQ(es1_fog(s, 0x0B62, std::span(&minus, 1), -1, false), es1::INVALID_VALUE);
  // The mode comes from the integer argument, not from the float span, which holds 1 here. The
  // next mode call passes 1 as the integer and is refused.
  EXPECT_EQ(es1_fog(s, 0x0B65, std::span(&one, 1), 0x2601, false), 0u);
  EXPECT_EQ(s.fog_mode, es1::LINEAR);
  EXPECT_EQ(es1_fog(s, 0x0B65, std::span(&one, 1), 1, false), es1::INVALID_ENUM);

  EXPECT_EQ(es1_point_parameter(s, 0x8127, std::span(&minus, 1), false), es1::INVALID_VALUE);
  // The attenuation has three components, so like the fog colour it is accepted only in the vector
  // form.
  EXPECT_EQ(es1_point_parameter(s, 0x8129, std::span(&one, 1), false), es1::INVALID_ENUM);
  const float att[] = {1, 2, 3};
  EXPECT_EQ(es1_point_parameter(s, 0x8129, att, true), 0u);
  EXPECT_EQ(s.point_distance_attenuation, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(es1_point_size_op(s, 0), es1::INVALID_VALUE);

  EXPECT_EQ(es1_alpha_func(s, es1::GREATER, 1.5f), 0u);
  EXPECT_EQ(s.alpha_ref, 1.0f);
  // The function is checked before anything is written. The reference value stays at the clamped
  // 1.0 from the call before and does not become 0.5.
  EXPECT_EQ(es1_alpha_func(s, 0x0208, 0.5f), es1::INVALID_ENUM);
  EXPECT_EQ(s.alpha_ref, 1.0f);
  EXPECT_EQ(es1_shade_model(s, 0x1D02), es1::INVALID_ENUM);
  EXPECT_EQ(es1_logic_op(s, 0x1510), es1::INVALID_ENUM);

  const float model_ambient[] = {0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(es1_light_model(s, 0x0B53, std::span(model_ambient, 1), false), es1::INVALID_ENUM);
  EXPECT_EQ(es1_light_model(s, 0x0B53, model_ambient, true), 0u);
  EXPECT_EQ(s.light_model_ambient, (V4{0.1f, 0.2f, 0.3f, 0.4f}));
  // The two-sided flag is a test for not equal to zero. NaN is unequal to everything and turns it
  // on, while -0.0 equals zero and turns it off.
  const float negative_zero = -0.0f, nan = NAN;
  es1_light_model(s, 0x0B52, std::span(&nan, 1), false);
  EXPECT_TRUE(s.light_model_two_side);
  es1_light_model(s, 0x0B52, std::span(&negative_zero, 1), false);
  EXPECT_FALSE(s.light_model_two_side);

  // Clip planes go to eye space by the inverse modelview; a singular one leaves them unchanged.
  s.modelview_stack.back() = es1_translation(2, 0, 0);
  // The plane x >= 0, given under a translation by 2 in x, becomes x >= 2 in eye space: the last
  // coefficient is 0 - 1 * 2 = -2.
  EXPECT_EQ(es1_clip_plane(s, 0x3000, {1, 0, 0, 0}), 0u);
  EXPECT_EQ(s.clip_planes[0], (V4{1, 0, 0, -2}));
  EXPECT_EQ(es1_clip_plane(s, 0x3006, {1, 0, 0, 0}), es1::INVALID_ENUM);
}

// The second argument is the texture unit. Each value arrives twice, as floats in the span and as
// an integer at the end: scales and colours are taken from the floats, enum values from the
// integer.
TEST(Es1Ops, TextureEnvironment) {
  Es1State s;
  const float three = 3, two = 2, one = 1;
  // A combine scale may only be 1, 2 or 4.
  EXPECT_EQ(es1_tex_env(s, 0, 0x2300, 0x8573, std::span(&three, 1), 3), es1::INVALID_VALUE);
  // 0x20000 is 2 in 16.16 fixed point. The stored scale is 2.0, so it was read from the float and
  // not from the integer. Unit 0 keeps its default of 1.
  EXPECT_EQ(es1_tex_env(s, 2, 0x2300, 0x8573, std::span(&two, 1), 0x20000), 0u);
  EXPECT_EQ(s.tex_env[2].rgb_scale, 2.0f);
  EXPECT_EQ(s.tex_env[0].rgb_scale, 1.0f);
  EXPECT_EQ(es1_tex_env(s, 0, 0x2300, 0x2201, std::span(&one, 1), 1), es1::INVALID_ENUM);
  // The dot product is a valid function for the colour part only. The same value is refused under
  // 0x8572, the alpha function, and accepted under 0x8571, the colour function.
  EXPECT_EQ(es1_tex_env(s, 0, 0x2300, 0x8572, std::span(&one, 1), es1::DOT3_RGB), es1::INVALID_ENUM);
  EXPECT_EQ(es1_tex_env(s, 0, 0x2300, 0x8571, std::span(&one, 1), es1::DOT3_RGB), 0u);
  EXPECT_EQ(es1_tex_env(s, 0, 0x2300, 0x2200, std::span(&one, 1), es1::COMBINE), 0u);
  // An alpha operand must pick an alpha, so a colour operand is refused.
  EXPECT_EQ(es1_tex_env(s, 0, 0x2300, 0x8598, std::span(&one, 1), es1::SRC_COLOR), es1::INVALID_ENUM);
  EXPECT_EQ(es1_tex_env(s, 0, 0x8861, 0x8862, std::span(&one, 1), 1), 0u);
  EXPECT_TRUE(s.tex_env[0].coord_replace);
  // The names belong to their target: 0x2200 is valid under 0x2300 but not under 0x8861, where
  // coordinate replacement is set.
  EXPECT_EQ(es1_tex_env(s, 0, 0x8861, 0x2200, std::span(&one, 1), 1), es1::INVALID_ENUM);
  EXPECT_EQ(es1_tex_env(s, 0, 0x2301, 0x2200, std::span(&one, 1), es1::ADD), es1::INVALID_ENUM);
  const float colour[] = {1, 0.5f, -1, 2};
  EXPECT_EQ(es1_tex_env(s, 0, 0x2300, 0x2201, colour, 1), 0u);
  Es1TexEnvAnswer a;
  ASSERT_EQ(es1_get_tex_env(s, 0, 0x2300, 0x2201, a), 0u);
  EXPECT_EQ(a.kind, Es1TexEnvAnswer::Kind::colour);
  EXPECT_EQ(a.values, (V4{1, 0.5f, 0, 1}));
  // Unit 1 still has the default mode, 0x2100, which is 8448 as a float. Setting the mode of unit
  // 0 above did not reach it.
  ASSERT_EQ(es1_get_tex_env(s, 1, 0x2300, 0x2200, a), 0u);
  EXPECT_EQ(a.values[0], 8448.0f);
  EXPECT_EQ(es1_get_tex_env(s, 1, 0x2300, 0x1234, a), es1::INVALID_ENUM);
}

TEST(Es1Ops, ClientArrays) {
  Es1State s;
  using C = Es1ArrayCall;
  // The rows follow the order of the checks: size and stride come before the type. Normals and
  // point sizes have a fixed size, so their size of 0 is not checked and the wrong type is the
  // error reported. Colours must have exactly 4 components.
  struct Case {
    C call;
    int32_t size;
    uint32_t type;
    int32_t stride;
    uint32_t error;
  } cases[] = {
      {C::vertex, 1, es1::FLOAT, 0, es1::INVALID_VALUE},
      {C::vertex, 2, es1::UNSIGNED_BYTE, 0, es1::INVALID_ENUM},
      {C::vertex, 2, es1::UNSIGNED_BYTE, -4, es1::INVALID_VALUE},  // values before types
      {C::color, 3, es1::FLOAT, 0, es1::INVALID_VALUE},
      {C::normal, 0, es1::UNSIGNED_BYTE, 0, es1::INVALID_ENUM},
      {C::point_size, 0, es1::SHORT, 0, es1::INVALID_ENUM},
      {C::matrix_index, 5, es1::UNSIGNED_BYTE, 0, es1::INVALID_VALUE},
      {C::weight, 2, es1::UNSIGNED_BYTE, 0, es1::INVALID_ENUM},
  };
  for (const Case& c : cases)
    EXPECT_EQ(es1_array_pointer(s, c.call, c.size, c.type, c.stride, 0x5000, 0), c.error) << int(c.call);
  EXPECT_EQ(s.vertex_array.size, 4);  // unchanged

  // Unsigned bytes are normalised, so 255 reaches the shader as 1.0. Fixed-point colours already
  // carry their real value and must not be scaled again.
  ASSERT_EQ(es1_array_pointer(s, C::color, 4, es1::UNSIGNED_BYTE, 0, 0x5000, 0), 0u);
  EXPECT_TRUE(s.color_array.normalized);
  ASSERT_EQ(es1_array_pointer(s, C::color, 4, es1::FIXED, 0, 0x5000, 0), 0u);
  EXPECT_FALSE(s.color_array.normalized);
  // The size passed for normals is ignored: 99 goes in and 3 is stored.
  ASSERT_EQ(es1_array_pointer(s, C::normal, 99, es1::SHORT, 0, 0x5000, 0), 0u);
  EXPECT_TRUE(s.normal_array.normalized);
  EXPECT_EQ(s.normal_array.size, 3);

  // The client unit must be selected first, because the pointer and the enable call that follow
  // write to the array of the selected unit, here unit 1.
  ASSERT_EQ(es1_client_active_texture(s, 0x84C1), 0u);
  ASSERT_EQ(es1_array_pointer(s, C::texcoord, 2, es1::FLOAT, 0, 0x6000, 0), 0u);
  ASSERT_EQ(es1_client_state(s, 0x8078, true), 0u);
  EXPECT_EQ(s.texcoord_arrays[1].pointer, 0x6000u);
  EXPECT_TRUE(s.texcoord_arrays[1].enabled);
  EXPECT_FALSE(s.texcoord_arrays[0].enabled);
  EXPECT_EQ(es1_client_active_texture(s, 0x84C8), es1::INVALID_ENUM);
  EXPECT_EQ(es1_client_state(s, 0x8077, true), es1::INVALID_ENUM);

  // With a buffer bound, 7 here, the pointer is an offset into it, and the query returns that
  // offset unchanged.
  ASSERT_EQ(es1_array_pointer(s, C::vertex, 3, es1::FLOAT, 12, 16, 7), 0u);
  uint32_t p = 0;
  ASSERT_EQ(es1_get_pointer(s, 0x808E, p), 0u);
  EXPECT_EQ(p, 16u);
  EXPECT_EQ(es1_get_pointer(s, 0x8091, p), es1::INVALID_ENUM);

  // Deleting buffer 7 clears the vertex array's binding, not the matrix-index array's.
  ASSERT_EQ(es1_array_pointer(s, C::matrix_index, 2, es1::UNSIGNED_BYTE, 0, 8, 7), 0u);
  // The list holds a 0, which names no buffer and has to be harmless. For buffer 7 only the
  // binding is cleared, while the array keeps its pointer of 16.
  const uint32_t deleted[] = {0, 7};
  es1_forget_buffers(s, deleted);
  EXPECT_EQ(s.vertex_array.buffer, 0u);
  EXPECT_EQ(s.vertex_array.pointer, 16u);
  EXPECT_EQ(s.matrix_index_array.buffer, 7u);

  // While colour material is on, every new current colour is also copied into the material.
  s.color_material_enabled = true;
  es1_color(s, {1, 128.0f / 255, 0, 1});
  EXPECT_EQ(s.material_diffuse, s.current_color);
  // The call writes only the unit it names, 3, so unit 0 keeps its default (0, 0, 0, 1).
  EXPECT_EQ(es1_multi_tex_coord(s, 0x84C3, {1, 2, 3, 4}), 0u);
  EXPECT_EQ(s.current_texcoords[0], (V4{0, 0, 0, 1}));
  EXPECT_EQ(s.current_texcoords[3], (V4{1, 2, 3, 4}));
}

}  // namespace
}  // namespace vh
