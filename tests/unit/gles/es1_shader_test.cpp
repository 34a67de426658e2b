// The generated OpenGL ES 1.1 shader texts, compared as strings, and the key that selects them.
#include <gtest/gtest.h>

#include "runtime/gles/es1_shader.h"
#include "runtime/gles/es1_state.h"

namespace vh {
namespace {

size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  // The search restarts one character after each hit, so overlapping matches count as well: "aa"
  // is found twice in "aaa".
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
    ++n;
  return n;
}

// The unit is placed in slot 0 whatever its number is. Slot and unit number can differ, and
// several tests depend on that to show which of the two ends up in the generated names.
Es1ShaderKey with_unit(uint8_t unit, uint32_t format, uint32_t mode) {
  Es1ShaderKey k;
  k.units[0].unit = unit;
  k.units[0].format = format;
  k.units[0].env_mode = mode;
  k.unit_count = 1;
  return k;
}

// These declarations are written for every key used with them, even where main() does not use
// them. The comparison is exact, so a change in order or white space in the generator breaks it.
const std::string vertex_declarations =
    "#version 300 es\nprecision highp float;\n"
    "in vec4 a_pos;\nin vec4 a_color;\nin vec3 a_normal;\nin float a_psize;\n"
    "uniform mat4 u_mvp;\nuniform mat4 u_mv;\nuniform mat3 u_nm;\nuniform float u_nscale;\n"
    "uniform vec4 u_mat[5];\nuniform vec4 u_scene;\n"
    "uniform vec4 u_lamb[8];\nuniform vec4 u_ldif[8];\nuniform vec4 u_lspec[8];\nuniform vec4 u_lpos[8];\n"
    "uniform vec3 u_lsdir[8];\nuniform vec3 u_lspot[8];\nuniform vec3 u_latt[8];\n"
    "uniform vec4 u_psize;\nuniform vec3 u_patt;\n"
    "out vec4 v_color;\nout vec4 v_back;\nout vec4 v_eye;\nout float v_fade;\n";

TEST(Es1Shader, EverythingOffGivesThePlainPipeline) {
  Es1ShaderKey k;
  // Without lighting the front and back colours are both the vertex colour, and the fade is 1.0
  // because no points are drawn.
  EXPECT_EQ(gl_es1_vertex_source(k), vertex_declarations +
                                         "void main() {\n  vec4 eye = u_mv * a_pos;\n  v_eye = eye;\n"
                                         "  gl_Position = u_mvp * a_pos;\n"
                                         "  v_color = a_color;\n  v_back = a_color;\n"
                                         "  v_fade = 1.0;\n"
                                         "}\n");
  // With every feature off there is no discard and no texture block. The fog, alpha and clip
  // uniforms are still declared.
  EXPECT_EQ(gl_es1_fragment_source(k),
            "#version 300 es\nprecision highp float;\n"
            "in vec4 v_color;\nin vec4 v_back;\nin vec4 v_eye;\nin float v_fade;\n"
            "uniform vec4 u_fogc;\nuniform vec3 u_fogp;\nuniform float u_aref;\nuniform vec4 u_clip[6];\nout vec4 o_color;\n"
            "void main() {\n  vec4 prim = v_color;\n  vec4 c = prim;\n  o_color = c;\n}\n");
}

TEST(Es1Shader, LightBlocksFollowTheMaskInOrder) {
  Es1ShaderKey k;
  k.lighting = true;
  // Bits 0 and 5 are set, so two blocks are expected and the lights between them must leave no
  // text.
  k.light_mask = (1 << 0) | (1 << 5);
  std::string vs = gl_es1_vertex_source(k);
  EXPECT_EQ(count(vs, "    if (u_lpos["), 2u);
  size_t l0 = vs.find("if (u_lpos[0].w != 0.0)"), l5 = vs.find("if (u_lpos[5].w != 0.0)");
  ASSERT_NE(l0, std::string::npos);
  ASSERT_NE(l5, std::string::npos);
  EXPECT_LT(l0, l5);
  // The end of the light function follows the block of light 5 directly. The alpha comes from the
  // diffuse colour alone, and the clamp is applied once, after all lights are summed, so a partial
  // sum may exceed 1.
  EXPECT_NE(vs.find("    c.rgb += att * (u_lamb[5].rgb * amb.rgb + ndl * u_ldif[5].rgb * dif.rgb + sp * u_lspec[5].rgb * "
                    "u_mat[2].rgb);\n  }\n  c.a = dif.a;\n  return clamp(c, 0.0, 1.0);\n}\n"),
            std::string::npos);
  // With one-sided lighting the back colour is a copy of the front one, so the light function runs
  // once per vertex.
  EXPECT_NE(vs.find("  vec3 n = u_nm * a_normal;\n  vec4 amb = u_mat[0];\n  vec4 dif = u_mat[1];\n"
                    "  vec3 v = eye.xyz / eye.w;\n  v_color = light(n, v, amb, dif);\n  v_back = v_color;\n"),
            std::string::npos);
  // Two-sided lighting: the back colour and the facing choice.
  k.two_sided = true;
  k.normalize = true;
  EXPECT_NE(gl_es1_vertex_source(k).find("  n = normalize(n);\n"), std::string::npos);
  // The back face is lit by calling the same function with the normal negated. The fragment shader
  // then picks one of the two colours by gl_FrontFacing.
  EXPECT_NE(gl_es1_vertex_source(k).find("  v_back = light(-n, v, amb, dif);\n"), std::string::npos);
  EXPECT_NE(gl_es1_fragment_source(k).find("  vec4 prim = gl_FrontFacing ? v_color : v_back;\n"), std::string::npos);
}

TEST(Es1Shader, FlatQualifiesOnlyTheColourVaryings) {
  Es1ShaderKey k;
  k.flat = true;
  std::string vs = gl_es1_vertex_source(k), fs = gl_es1_fragment_source(k);
  // A count of exactly 2 shows that the eye position and the fade stay interpolated. The
  // qualifiers have to agree in both stages, which is why both texts are checked.
  EXPECT_EQ(count(vs, "flat "), 2u);
  EXPECT_NE(vs.find("flat out vec4 v_color;\nflat out vec4 v_back;\nout vec4 v_eye;\n"), std::string::npos);
  EXPECT_EQ(count(fs, "flat "), 2u);
  EXPECT_NE(fs.find("flat in vec4 v_color;\nflat in vec4 v_back;\nin vec4 v_eye;\n"), std::string::npos);
}

TEST(Es1Shader, AUnitIsNamedByItsNumber) {
  // Unit 1 sits in slot 0 here, so a generator that used the slot index would write names ending
  // in 0.
  Es1ShaderKey k = with_unit(1, es1::RGBA, es1::MODULATE);
  std::string vs = gl_es1_vertex_source(k), fs = gl_es1_fragment_source(k);
  EXPECT_NE(vs.find("in vec4 a_tc1;\nuniform mat4 u_tm1;\nout vec4 v_tc1;\n"), std::string::npos);
  EXPECT_NE(vs.find("  v_tc1 = u_tm1 * a_tc1;\n"), std::string::npos);
  EXPECT_NE(fs.find("in vec4 v_tc1;\nuniform sampler2D u_tex1;\nuniform vec4 u_envc1;\nuniform vec2 u_scale1;\n"),
            std::string::npos);
  // The coordinates are divided by w in the fragment shader, because the texture matrix may yield
  // a w other than 1.
  EXPECT_NE(fs.find("  {\n    vec4 t = texture(u_tex1, v_tc1.xy / v_tc1.w);\n    c = vec4(c.rgb * t.rgb, c.a * t.a);\n  }\n"),
            std::string::npos);
  for (const char* zero : {"a_tc0", "u_tm0", "v_tc0", "u_tex0", "u_envc0", "u_scale0"}) {
    EXPECT_EQ(vs.find(zero), std::string::npos) << zero;
    EXPECT_EQ(fs.find(zero), std::string::npos) << zero;
  }
}

TEST(Es1Shader, EnvironmentStatementsFollowModeAndFormat) {
  // The texture's base format decides which channels take part. An alpha texture leaves the colour
  // alone, while luminance and RGB textures leave the alpha alone. In the add case the sum is
  // capped: 0.8 + 0.5 gives 1.0.
  struct Case {
    uint32_t format, mode;
    const char* statement;
  } cases[] = {
      {es1::ALPHA, es1::MODULATE, "c = vec4(c.rgb, c.a * t.a);"},
      {es1::LUMINANCE, es1::REPLACE, "c = vec4(t.rgb, c.a);"},
      {es1::RGBA, es1::REPLACE, "c = vec4(t.rgb, t.a);"},
      {es1::RGB, es1::ADD, "c = vec4(min(c.rgb + t.rgb, vec3(1.0)), c.a);"},
      {es1::LUMINANCE_ALPHA, es1::BLEND, "c = vec4(mix(c.rgb, u_envc0.rgb, t.rgb), c.a * t.a);"},
      {es1::RGB, es1::DECAL, "c = vec4(t.rgb, c.a);"},
      {es1::RGBA, es1::DECAL, "c = vec4(mix(c.rgb, t.rgb, t.a), c.a);"},
  };
  for (const Case& c : cases) {
    std::string fs = gl_es1_fragment_source(with_unit(0, c.format, c.mode));
    // The closing brace is part of the search text, so the statement must also be the last one in
    // its block.
    EXPECT_NE(fs.find(std::string("    ") + c.statement + "\n  }\n"), std::string::npos) << c.statement << "\n" << fs;
  }
}

TEST(Es1Shader, CombineInterpolateOnTextureReviousConstant) {
  Es1ShaderKey k = with_unit(2, es1::RGBA, es1::COMBINE);
  // The 14 entries are the colour and alpha functions, three colour sources, three alpha sources,
  // three colour operands and three alpha operands. Colour argument 0 therefore uses entry 2 as
  // its source and entry 8 as its operand.
  k.units[0].combine = {es1::INTERPOLATE, es1::MODULATE,
                        es1::TEXTURE, es1::PREVIOUS, es1::CONSTANT,
                        es1::TEXTURE, es1::PREVIOUS, es1::CONSTANT,
                        es1::SRC_COLOR, es1::SRC_COLOR, es1::SRC_ALPHA,
                        es1::SRC_ALPHA, es1::SRC_ALPHA, es1::SRC_ALPHA};
  // Interpolation means arg0 * arg2 + arg1 * (1 - arg2). GLSL's mix takes the value for weight 0
  // first, so arguments 0 and 1 appear swapped: mix(previous, texture, weight). The weight's
  // operand is an alpha, so it is widened to a vec3.
  EXPECT_NE(gl_es1_fragment_source(k).find("    { vec3 r = mix(c.rgb, t.rgb, vec3(u_envc2.a)); float a = (t.a * c.a); "
                                           "c = clamp(vec4(r * u_scale2.x, a * u_scale2.y), 0.0, 1.0); }\n"),
            std::string::npos);
  // DOT3_RGBA writes the dot product to all four channels; a DOT3 alpha function takes argument 0.
  k.units[0].combine[0] = es1::DOT3_RGBA;
  // Entry 8 is the operand of colour argument 0, so only the texture side becomes 1 - t. The alpha
  // scale does not appear: all four channels use u_scale2.x. With both arguments at 1.0 the dot
  // product is 4 * 3 * 0.25 = 3, which the clamp brings down to 1.
  k.units[0].combine[8] = es1::ONE_MINUS_SRC_COLOR;
  EXPECT_NE(gl_es1_fragment_source(k).find("{ vec3 r = vec3(4.0 * dot((vec3(1.0) - t.rgb) - vec3(0.5), c.rgb - vec3(0.5))); "
                                           "c = clamp(vec4(r, r.x) * u_scale2.x, 0.0, 1.0); }"),
            std::string::npos);
  // The last argument is the text for one half, passed in so that the same builder can serve float
  // and vec3 expressions. Functions that need fewer arguments ignore the rest.
  EXPECT_EQ(gl_es1_combine_source(es1::ADD_SIGNED, "x", "y", "z", "0.5"), "(x + y - 0.5)");
  EXPECT_EQ(gl_es1_combine_source(es1::SUBTRACT, "x", "y", "z", "0.5"), "(x - y)");
  EXPECT_EQ(gl_es1_combine_source(es1::REPLACE, "x", "y", "z", "0.5"), "x");
}

TEST(Es1Shader, FogAlphaClipAndPoints) {
  Es1ShaderKey k;
  k.fog_mode = es1::LINEAR;
  k.alpha_func = es1::GREATER;
  k.clip_mask = 1 << 3;
  std::string fs = gl_es1_fragment_source(k);
  // The clip test comes first in main(), ahead of any colour work.
  EXPECT_NE(fs.find("void main() {\n  if (dot(u_clip[3], v_eye) < 0.0) discard;\n  vec4 prim"), std::string::npos);
  // In u_fogp, y is the start and z the end of linear fog. With start 1, end 3 and a distance of 2
  // the factor is (3 - 2) / (3 - 1) = 0.5. Fog changes only rgb, so the alpha test after it sees
  // the unfogged alpha.
  EXPECT_NE(fs.find("  float z = abs(v_eye.z / v_eye.w);\n  float f = clamp((u_fogp.z - z) / (u_fogp.z - u_fogp.y), 0.0, 1.0);\n"
                    "  c.rgb = mix(u_fogc.rgb, c.rgb, f);\n  if (!(c.a > u_aref)) discard;\n  o_color = c;\n}\n"),
            std::string::npos);
  k.fog_mode = es1::EXP2;
  // The density is in u_fogp.x. A density of 0.5 at distance 2 gives exp(-1), about 0.37.
  EXPECT_NE(gl_es1_fragment_source(k).find("exp(-(u_fogp.x * z) * (u_fogp.x * z))"), std::string::npos);
  // A draw-texture key has no fog but keeps the alpha test.
  k.draw_texture = true;
  // The clip mask is cleared by hand, as es1_build_key does for such draws. The check for no
  // discard at all further down needs it to be 0.
  k.clip_mask = 0;
  std::string dt = gl_es1_fragment_source(k);
  // The search includes .rgb because the uniform u_fogc is declared even without fog; only its use
  // in main() must be gone.
  EXPECT_EQ(dt.find("u_fogc.rgb"), std::string::npos);
  EXPECT_NE(dt.find("if (!(c.a > u_aref)) discard;"), std::string::npos);
  // The corners of a drawn texture are already in clip space, so no matrix is applied.
  EXPECT_NE(gl_es1_vertex_source(k).find("  gl_Position = a_pos;\n"), std::string::npos);
  k.alpha_func = es1::ALWAYS;
  // A test that always passes produces no statement, while one that never passes discards without
  // a condition.
  EXPECT_EQ(gl_es1_fragment_source(k).find("discard"), std::string::npos);
  k.alpha_func = es1::NEVER;
  EXPECT_NE(gl_es1_fragment_source(k).find("  if (true) discard;\n"), std::string::npos);

  Es1ShaderKey p = with_unit(0, es1::RGBA, es1::MODULATE);
  p.points = p.point_smooth = p.point_fade = p.point_size_array = true;
  p.units[0].coord_replace = true;
  std::string pv = gl_es1_vertex_source(p), pf = gl_es1_fragment_source(p);
  // The size is divided by sqrt(x + y * d + z * d * d) and clamped to u_psize.y..z. Below the
  // threshold in w the point is drawn at the threshold size and faded instead: size 1 with
  // threshold 2 gives a fade of (1 / 2)^2 = 0.25.
  EXPECT_NE(pv.find("  float sz = a_psize * inversesqrt(u_patt.x + u_patt.y * d + u_patt.z * d * d);\n"
                    "  float cs = clamp(sz, u_psize.y, u_psize.z);\n"
                    "  v_fade = cs < u_psize.w ? (cs / u_psize.w) * (cs / u_psize.w) : 1.0;\n  gl_PointSize = max(cs, u_psize.w);\n}\n"),
            std::string::npos);
  // gl_PointCoord runs from 0 to 1 across the point, so a distance over 0.5 from the centre lies
  // outside the circle.
  EXPECT_NE(pf.find("  if (length(gl_PointCoord - vec2(0.5)) > 0.5) discard;\n"), std::string::npos);
  EXPECT_NE(pf.find("texture(u_tex0, gl_PointCoord)"), std::string::npos);
  // The fade is applied after the texture blocks; applied earlier, a replacing texture would
  // overwrite the alpha and lose it.
  EXPECT_NE(pf.find("  }\n  c.a *= v_fade;\n"), std::string::npos);
}

TEST(Es1Shader, PaletteSkinningReplacesTheModelview) {
  Es1ShaderKey k;
  k.palette_units = 2;
  k.lighting = true;
  std::string vs = gl_es1_vertex_source(k);
  // Each unit adds its weight times the vertex transformed by its own palette matrix, so weights
  // of 0.25 and 0.75 blend two eye positions. Normals need the inverse transpose of each matrix,
  // taken here in the shader.
  EXPECT_NE(vs.find("in vec4 a_midx;\nin vec4 a_weight;\nuniform mat4 u_pal[11];\nuniform mat4 u_proj;\n"
                    "void main() {\n  vec4 eye = vec4(0.0);\n  vec3 pn = vec3(0.0);\n"
                    "  {\n    mat4 pm = u_pal[int(a_midx[0])];\n    eye += a_weight[0] * (pm * a_pos);\n"
                    "    pn += a_weight[0] * (transpose(inverse(mat3(pm))) * a_normal);\n  }\n"
                    "  {\n    mat4 pm = u_pal[int(a_midx[1])];\n"),
            std::string::npos);
  // The blended position is already in eye space. It is multiplied by the projection alone, since
  // u_mvp would apply the modelview a second time.
  EXPECT_NE(vs.find("  v_eye = eye;\n  gl_Position = u_proj * eye;\n  vec3 n = pn;\n"), std::string::npos);
}

// Gives every unit a complete RGBA texture, so that a test only has to spoil the unit it is about.
std::array<Es1UnitTexture, 8> all_complete() {
  std::array<Es1UnitTexture, 8> t;
  for (auto& u : t)
    u = {true, es1::RGBA};
  return t;
}

TEST(Es1Key, FollowsTheStateThatChangesTheText) {
  Es1State s;
  std::array<Es1UnitTexture, 8> tex = all_complete();
  // The arguments after the state are the primitive mode, whether a texture is being drawn
  // directly, the unit textures and whether the host has sample buffers.
  Es1ShaderKey base = es1_build_key(s, 4, false, tex, false);
  // Colour, matrices and light positions do not change the key.
  s.current_color = {1, 0, 0, 1};
  s.modelview_stack.back()[12] = 3;
  s.lights[0].position = {1, 2, 3, 1};
  EXPECT_EQ(es1_build_key(s, 4, false, tex, false), base);
  // Equal keys must have equal hashes, or a lookup would miss a shader that has already been
  // built.
  EXPECT_EQ(Es1ShaderKeyHash{}(es1_build_key(s, 4, false, tex, false)), Es1ShaderKeyHash{}(base));
  s.fog_enabled = true;
  s.fog_mode = es1::EXP2;
  Es1ShaderKey fog = es1_build_key(s, 4, false, tex, false);
  EXPECT_NE(fog, base);
  EXPECT_EQ(fog.fog_mode, es1::EXP2);

  // An enabled unit with an incomplete texture is left out.
  s.texture_2d_enabled[0] = s.texture_2d_enabled[1] = true;
  // Units 0 and 1 are both enabled but 0 is incomplete. The key closes the gap: unit 1 moves into
  // slot 0 and the count is 1.
  tex[0].complete = false;
  Es1ShaderKey units = es1_build_key(s, 4, false, tex, false);
  ASSERT_EQ(units.unit_count, 1);
  EXPECT_EQ(units.units[0].unit, 1);
  EXPECT_EQ(units.units[0].combine[0], 0u);  // not GL_COMBINE

  // Palette units: the weight array's size clamped to 1..4.
  s.matrix_palette_enabled = true;
  s.weight_array.size = 6;
  EXPECT_EQ(es1_build_key(s, 4, false, tex, false).palette_units, 4);
  s.weight_array.size = 0;
  EXPECT_EQ(es1_build_key(s, 4, false, tex, false).palette_units, 1);
  // Drawing a texture uses no vertex skinning, so the palette count is 0 even with the palette
  // enabled.
  EXPECT_EQ(es1_build_key(s, 4, true, tex, false).palette_units, 0);

  // Lights count only when lit and not drawing a texture; clip planes only on ordinary draws.
  s.light_enabled[2] = true;
  s.clip_plane_enabled[1] = true;
  // Light 2 is enabled but lighting is off, so its bit stays out of the key. Otherwise the same
  // shader text would be built under several keys.
  EXPECT_EQ(es1_build_key(s, 4, false, tex, false).light_mask, 0);
  s.lighting_enabled = true;
  Es1ShaderKey lit = es1_build_key(s, 4, false, tex, false);
  EXPECT_EQ(lit.light_mask, 1 << 2);
  EXPECT_EQ(lit.clip_mask, 1 << 1);
  // The state is the same as for the key before; only the draw-texture flag differs, and it alone
  // removes the lighting and the clip planes.
  Es1ShaderKey dt = es1_build_key(s, 4, true, tex, false);
  EXPECT_FALSE(dt.lighting);
  EXPECT_EQ(dt.light_mask, 0);
  EXPECT_EQ(dt.clip_mask, 0);
  EXPECT_TRUE(dt.draw_texture);

  // Points only for GL_POINTS; the fade needs multisampling and host sample buffers.
  EXPECT_FALSE(es1_build_key(s, 1, false, tex, true).points);
  // This tells whether the host's sample buffers can affect the key at all. With multisampling on,
  // a point draw depends on them; once it is switched off below, the answer no longer matters.
  EXPECT_TRUE(es1_key_needs_sample_buffers(s, 0, false));
  EXPECT_TRUE(es1_build_key(s, 0, false, tex, true).point_fade);
  EXPECT_FALSE(es1_build_key(s, 0, false, tex, false).point_fade);
  s.multisample_enabled = false;
  EXPECT_FALSE(es1_key_needs_sample_buffers(s, 0, false));
}

}  // namespace
}  // namespace vh
