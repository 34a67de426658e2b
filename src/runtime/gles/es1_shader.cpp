// Turns a program key into the vertex and fragment texts that reproduce the fixed-function pipeline
// for it: transformation or palette skinning, per-vertex lighting, texture matrices, point sizes,
// clip planes, the texture environments (GL_COMBINE included), fog and the alpha test. Everything
// that changes without changing the key is a uniform.
#include "runtime/gles/es1_shader.h"

#include "runtime/gles/es1_state.h"

namespace vh {
namespace {

// Builds GLSL ES 3.00 source text for the two stages by appending fragments chosen by the key. The
// vertex text computes eye position, lit colours, texture coordinates and point size; the fragment
// text discards clipped pixels, runs the texture units in order, then applies point fade, fog and
// the alpha test. The helpers return expressions or statements that rely on variable names set up
// by the surrounding text, such as c for the running colour, t for the texel and prim for the
// primary colour. Uniform names and array layouts must agree with the code that looks them up and
// uploads them.
constexpr std::string_view header = "#version 300 es\nprecision highp float;\n";

std::string num(unsigned n) { return std::to_string(n); }

// Emits one light as a braced block, so l, att and the other locals can repeat for each light. A
// nonzero w marks a positional light with distance attenuation; w of 0 is a direction with
// attenuation 1. The 1e-20 floor avoids dividing by zero when the vertex sits on the light.
// Outside the spot's cosine limit the attenuation becomes 0.
std::string light_block(unsigned i) {
  std::string I = num(i);
  std::string s = "  {\n    vec3 l;\n    float att = 1.0;\n    if (u_lpos[" + I + "].w != 0.0) {\n      l = u_lpos[" + I +
                  "].xyz / u_lpos[" + I + "].w - v;\n      float d = length(l);\n      l = l / max(d, 1e-20);\n" +
                  "      att = 1.0 / (u_latt[" + I + "].x + u_latt[" + I + "].y * d + u_latt[" + I +
                  "].z * d * d);\n    } else {\n      l = normalize(u_lpos[" + I + "].xyz);\n    }\n" +
                  "    if (u_lspot[" + I + "].z != 0.0) {\n      float sd = dot(-l, normalize(u_lsdir[" + I + "]));\n" +
                  "      att *= sd >= u_lspot[" + I + "].y ? (u_lspot[" + I + "].x == 0.0 ? 1.0 : pow(max(sd, 0.0), u_lspot[" +
                  I + "].x)) : 0.0;\n    }\n";
  // The half vector uses a fixed viewing direction of (0, 0, 1), so the highlight does not depend
  // on the vertex's angle to the eye.
  s += "    float ndl = max(dot(n, l), 0.0);\n    float ndh = max(dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0);\n";
  // Shininess 0 is handled apart because pow(0, 0) is undefined in GLSL. A surface facing away
  // from the light gets no highlight.
  s += "    float sp = ndl > 0.0 ? (u_mat[4].x == 0.0 ? 1.0 : pow(ndh, u_mat[4].x)) : 0.0;\n";
  s += "    c.rgb += att * (u_lamb[" + I + "].rgb * amb.rgb + ndl * u_ldif[" + I + "].rgb * dif.rgb + sp * u_lspec[" + I +
       "].rgb * u_mat[2].rgb);\n  }\n";
  return s;
}

// Anything but the three named sources means the previous unit's result, held in c. For the first
// unit that equals the primary colour, since c starts as prim.
std::string source_value(uint32_t src, const std::string& envc) {
  switch (src) {
    case es1::TEXTURE: return "t";
    case es1::CONSTANT: return envc;
    case es1::PRIMARY_COLOR: return "prim";
    default: return "c";
  }
}

// Each case yields a vec3, the alpha operands by repeating alpha in three components, so the
// combine function can treat its arguments alike.
std::string rgb_argument(uint32_t src, uint32_t operand, const std::string& envc) {
  std::string v = source_value(src, envc);
  switch (operand) {
    case es1::ONE_MINUS_SRC_COLOR: return "(vec3(1.0) - " + v + ".rgb)";
    case es1::SRC_ALPHA: return "vec3(" + v + ".a)";
    case es1::ONE_MINUS_SRC_ALPHA: return "vec3(1.0 - " + v + ".a)";
    default: return v + ".rgb";
  }
}

std::string alpha_argument(uint32_t src, uint32_t operand, const std::string& envc) {
  std::string v = source_value(src, envc);
  return operand == es1::ONE_MINUS_SRC_ALPHA ? "(1.0 - " + v + ".a)" : v + ".a";
}

// The combine array holds the colour and alpha functions at 0 and 1, colour sources at 2 to 4,
// alpha sources at 5 to 7, colour operands at 8 to 10 and alpha operands at 11 to 13. Argument 1
// of the colour part thus takes source k[3] and operand k[9].
std::string combine_statement(const Es1UnitKey& u) {
  std::string n = num(u.unit);
  std::string envc = "u_envc" + n;
  const auto& k = u.combine;
  std::string rgb_args[3], alpha_args[3];
  for (int j = 0; j < 3; ++j) {
    rgb_args[j] = rgb_argument(k[2 + j], k[8 + j], envc);
    alpha_args[j] = alpha_argument(k[5 + j], k[11 + j], envc);
  }
  std::string rgb = gl_es1_combine_source(k[0], rgb_args[0], rgb_args[1], rgb_args[2], "vec3(0.5)");
  // This function writes the dot product to alpha too, so the alpha function and the alpha scale
  // are not consulted.
  if (k[0] == es1::DOT3_RGBA)
    return "{ vec3 r = " + rgb + "; c = clamp(vec4(r, r.x) * u_scale" + n + ".x, 0.0, 1.0); }";
  // A dot product yields a vec3 and cannot initialise a float, so as an alpha function it falls
  // back to the first alpha argument.
  std::string alpha = k[1] == es1::DOT3_RGB || k[1] == es1::DOT3_RGBA
                          ? alpha_args[0]
                          : gl_es1_combine_source(k[1], alpha_args[0], alpha_args[1], alpha_args[2], "0.5");
  // Both r and a are computed before c is overwritten, since either may read it. Scaling precedes
  // the clamp: 0.6 with scale 2 becomes 1.2 and then 1.0.
  return "{ vec3 r = " + rgb + "; float a = " + alpha + "; c = clamp(vec4(r * u_scale" + n + ".x, a * u_scale" + n +
         ".y), 0.0, 1.0); }";
}

// The texture's base format decides which parts of the texel take part. An ALPHA texture leaves
// the colour of c alone, and RGB or LUMINANCE leaves its alpha alone. GL_COMBINE arrives through
// the default case and ignores the format.
std::string environment_statement(const Es1UnitKey& u) {
  bool colour = u.format != es1::ALPHA;
  bool alpha = u.format == es1::ALPHA || u.format == es1::RGBA || u.format == es1::LUMINANCE_ALPHA;
  std::string r, a;
  switch (u.env_mode) {
    case es1::MODULATE:
      r = colour ? "c.rgb * t.rgb" : "c.rgb";
      a = alpha ? "c.a * t.a" : "c.a";
      break;
    case es1::REPLACE:
      r = colour ? "t.rgb" : "c.rgb";
      a = alpha ? "t.a" : "c.a";
      break;
    case es1::ADD:
      // Only colour is added; alpha is multiplied in this mode as in MODULATE.
      r = colour ? "min(c.rgb + t.rgb, vec3(1.0))" : "c.rgb";
      a = alpha ? "c.a * t.a" : "c.a";
      break;
    case es1::BLEND:
      // The texel is the blend weight for each component: 0 keeps the incoming colour and 1 gives
      // the environment colour.
      r = colour ? "mix(c.rgb, u_envc" + num(u.unit) + ".rgb, t.rgb)" : "c.rgb";
      a = alpha ? "c.a * t.a" : "c.a";
      break;
    case es1::DECAL:
      return u.format == es1::RGB || u.format == es1::LUMINANCE ? "c = vec4(t.rgb, c.a);"
                                                                  : "c = vec4(mix(c.rgb, t.rgb, t.a), c.a);";
    default: return combine_statement(u);
  }
  return "c = vec4(" + r + ", " + a + ");";
}

// Returns the condition for discarding, the negation of the test that passes. Null means no test
// is needed, which covers a key value of 0 as well as functions not listed.
const char* alpha_discard(uint32_t func) {
  switch (func) {
    case es1::NEVER: return "true";
    case es1::LESS: return "!(c.a < u_aref)";
    case es1::EQUAL: return "!(c.a == u_aref)";
    case es1::LEQUAL: return "!(c.a <= u_aref)";
    case es1::GREATER: return "!(c.a > u_aref)";
    case es1::NOTEQUAL: return "!(c.a != u_aref)";
    case es1::GEQUAL: return "!(c.a >= u_aref)";
    default: return nullptr;
  }
}

}  // namespace

// The caller passes half in the type of the arguments, vec3(0.5) or 0.5, so ADD_SIGNED works for
// colour and alpha alike. INTERPOLATE swaps the first two for mix: with 1, 0 and 0.25 the result
// is 0.25. The default is the dot product and needs vec3 arguments; two inputs of (1, 0.5, 0.5)
// give 4 * 0.25 = 1.
std::string gl_es1_combine_source(uint32_t function, std::string_view a0, std::string_view a1, std::string_view a2,
                                  std::string_view half) {
  std::string x(a0), y(a1), z(a2), h(half);
  switch (function) {
    case es1::REPLACE: return x;
    case es1::MODULATE: return "(" + x + " * " + y + ")";
    case es1::ADD: return "(" + x + " + " + y + ")";
    case es1::ADD_SIGNED: return "(" + x + " + " + y + " - " + h + ")";
    case es1::INTERPOLATE: return "mix(" + y + ", " + x + ", " + z + ")";
    case es1::SUBTRACT: return "(" + x + " - " + y + ")";
    default: return "vec3(4.0 * dot(" + x + " - vec3(0.5), " + y + " - vec3(0.5)))";
  }
}

std::string gl_es1_vertex_source(const Es1ShaderKey& key) {
  // The flat qualifier must match between the two stages or the program will not link, so both
  // texts derive it from the same key field.
  const std::string flat = key.flat ? "flat " : "";
  std::string s(header);
  s += "in vec4 a_pos;\nin vec4 a_color;\nin vec3 a_normal;\nin float a_psize;\n";
  s += "uniform mat4 u_mvp;\nuniform mat4 u_mv;\nuniform mat3 u_nm;\nuniform float u_nscale;\n";
  s += "uniform vec4 u_mat[5];\nuniform vec4 u_scene;\n";
  s += "uniform vec4 u_lamb[8];\nuniform vec4 u_ldif[8];\nuniform vec4 u_lspec[8];\nuniform vec4 u_lpos[8];\n";
  s += "uniform vec3 u_lsdir[8];\nuniform vec3 u_lspot[8];\nuniform vec3 u_latt[8];\n";
  s += "uniform vec4 u_psize;\nuniform vec3 u_patt;\n";
  s += flat + "out vec4 v_color;\n" + flat + "out vec4 v_back;\nout vec4 v_eye;\nout float v_fade;\n";
  for (size_t i = 0; i < key.unit_count; ++i) {
    std::string n = num(key.units[i].unit);
    s += "in vec4 a_tc" + n + ";\nuniform mat4 u_tm" + n + ";\nout vec4 v_tc" + n + ";\n";
  }
  // The function has to precede main because GLSL requires a declaration before use. It starts
  // from emission plus scene ambient, and only lights in the mask add a block.
  if (key.lighting) {
    s += "vec4 light(vec3 n, vec3 v, vec4 amb, vec4 dif) {\n  vec4 c = u_mat[3] + amb * u_scene;\n";
    for (unsigned i = 0; i < 8; ++i)
      if (key.light_mask & (1u << i))
        s += light_block(i);
    // Alpha comes from the diffuse colour alone; the lights do not affect it.
    s += "  c.a = dif.a;\n  return clamp(c, 0.0, 1.0);\n}\n";
  }
  bool palette = key.palette_units > 0;
  if (palette) {
    s += "in vec4 a_midx;\nin vec4 a_weight;\nuniform mat4 u_pal[11];\nuniform mat4 u_proj;\n";
    s += "void main() {\n  vec4 eye = vec4(0.0);\n  vec3 pn = vec3(0.0);\n";
    // Position and normal are weighted sums over the palette units. The normal uses the inverse
    // transpose of each matrix so that it stays perpendicular under uneven scaling.
    for (unsigned k = 0; k < key.palette_units; ++k) {
      std::string K = num(k);
      s += "  {\n    mat4 pm = u_pal[int(a_midx[" + K + "])];\n    eye += a_weight[" + K + "] * (pm * a_pos);\n    pn += a_weight[" +
           K + "] * (transpose(inverse(mat3(pm))) * a_normal);\n  }\n";
    }
    s += "  v_eye = eye;\n  gl_Position = u_proj * eye;\n";
  } else {
    s += "void main() {\n  vec4 eye = u_mv * a_pos;\n  v_eye = eye;\n";
    // For a texture draw the position is already in clip coordinates and bypasses the matrices.
    s += key.draw_texture ? "  gl_Position = a_pos;\n" : "  gl_Position = u_mvp * a_pos;\n";
  }
  if (key.lighting) {
    s += palette ? "  vec3 n = pn;\n" : "  vec3 n = u_nm * a_normal;\n";
    // Full normalisation wins when both flags are set, since rescaling would then add nothing.
    if (key.normalize)
      s += "  n = normalize(n);\n";
    else if (key.rescale_normal)
      s += "  n = n * u_nscale;\n";
    s += key.color_material ? "  vec4 amb = a_color;\n  vec4 dif = a_color;\n" : "  vec4 amb = u_mat[0];\n  vec4 dif = u_mat[1];\n";
    s += "  vec3 v = eye.xyz / eye.w;\n  v_color = light(n, v, amb, dif);\n";
    // The back colour is lit with the reversed normal. Without two-sided lighting it still gets a
    // value, because the output is declared in either case.
    s += key.two_sided ? "  v_back = light(-n, v, amb, dif);\n" : "  v_back = v_color;\n";
  } else {
    s += "  v_color = a_color;\n  v_back = a_color;\n";
  }
  for (size_t i = 0; i < key.unit_count; ++i) {
    std::string n = num(key.units[i].unit);
    s += key.draw_texture ? "  v_tc" + n + " = a_tc" + n + ";\n" : "  v_tc" + n + " = u_tm" + n + " * a_tc" + n + ";\n";
  }
  if (key.points) {
    // Size shrinks with eye distance before clamping: size 10, factors (0, 0, 1) and distance 2
    // give 10 / sqrt(4) = 5.
    s += "  float d = length(eye.xyz);\n  float sz = ";
    s += key.point_size_array ? "a_psize" : "u_psize.x";
    s += " * inversesqrt(u_patt.x + u_patt.y * d + u_patt.z * d * d);\n  float cs = clamp(sz, u_psize.y, u_psize.z);\n";
    // A point below the fade threshold is drawn at the threshold size with reduced alpha instead.
    // With threshold 4 and clamped size 2, v_fade is 0.25 and the point is 4 wide.
    s += key.point_fade ? "  v_fade = cs < u_psize.w ? (cs / u_psize.w) * (cs / u_psize.w) : 1.0;\n  gl_PointSize = max(cs, u_psize.w);\n"
                        : "  v_fade = 1.0;\n  gl_PointSize = cs;\n";
  } else {
    s += "  v_fade = 1.0;\n";
  }
  s += "}\n";
  return s;
}

std::string gl_es1_fragment_source(const Es1ShaderKey& key) {
  const std::string flat = key.flat ? "flat " : "";
  std::string s(header);
  s += flat + "in vec4 v_color;\n" + flat + "in vec4 v_back;\nin vec4 v_eye;\nin float v_fade;\n";
  s += "uniform vec4 u_fogc;\nuniform vec3 u_fogp;\nuniform float u_aref;\nuniform vec4 u_clip[6];\nout vec4 o_color;\n";
  for (size_t i = 0; i < key.unit_count; ++i) {
    std::string n = num(key.units[i].unit);
    s += "in vec4 v_tc" + n + ";\nuniform sampler2D u_tex" + n + ";\nuniform vec4 u_envc" + n + ";\nuniform vec2 u_scale" + n + ";\n";
  }
  s += "void main() {\n";
  // Planes are tested against the interpolated eye position, and a negative result lies on the cut
  // side. A result of exactly 0 is kept.
  for (unsigned j = 0; j < 6; ++j)
    if (key.clip_mask & (1u << j))
      s += "  if (dot(u_clip[" + num(j) + "], v_eye) < 0.0) discard;\n";
  // Point coordinates run from 0 to 1, so a radius of 0.5 around the centre cuts the square down
  // to a disc.
  if (key.points && key.point_smooth)
    s += "  if (length(gl_PointCoord - vec2(0.5)) > 0.5) discard;\n";
  s += key.lighting && key.two_sided ? "  vec4 prim = gl_FrontFacing ? v_color : v_back;\n" : "  vec4 prim = v_color;\n";
  s += "  vec4 c = prim;\n";
  // Order matters: each unit reads the c left by the one before. The braces give every unit its
  // own t.
  for (size_t i = 0; i < key.unit_count; ++i) {
    const Es1UnitKey& u = key.units[i];
    std::string n = num(u.unit);
    // Dividing by w gives projective texturing; sprite coordinates replace the varying only when
    // points are drawn.
    std::string coord = key.points && u.coord_replace ? "gl_PointCoord" : "v_tc" + n + ".xy / v_tc" + n + ".w";
    s += "  {\n    vec4 t = texture(u_tex" + n + ", " + coord + ");\n    " + environment_statement(u) + "\n  }\n";
  }
  if (key.points && key.point_fade)
    s += "  c.a *= v_fade;\n";
  // The factor f is the share of the fragment's own colour, 1 meaning no fog. Linear fog from 10
  // to 20 at depth 15 gives 0.5. Alpha is untouched, and texture draws are excluded because their
  // v_eye does not come from an object-space position.
  if (key.fog_mode != 0 && !key.draw_texture) {
    const char* e = key.fog_mode == es1::LINEAR ? "(u_fogp.z - z) / (u_fogp.z - u_fogp.y)"
                    : key.fog_mode == es1::EXP2 ? "exp(-(u_fogp.x * z) * (u_fogp.x * z))"
                                                : "exp(-u_fogp.x * z)";
    s += "  float z = abs(v_eye.z / v_eye.w);\n  float f = clamp(";
    s += e;
    s += ", 0.0, 1.0);\n  c.rgb = mix(u_fogc.rgb, c.rgb, f);\n";
  }
  // The alpha test comes last so that it sees alpha after the texture units and the point fade.
  if (const char* d = alpha_discard(key.alpha_func)) {
    s += "  if (";
    s += d;
    s += ") discard;\n";
  }
  s += "  o_color = c;\n}\n";
  return s;
}

}  // namespace vh
