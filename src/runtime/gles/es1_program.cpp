// Compiling, linking and feeding the generated OpenGL ES 1.1 programs on the host context.
#include "runtime/gles/es1_program.h"

#include <algorithm>
#include <array>

#include "host/gl_functions.h"
#include "runtime/gles/es1_shader.h"
#include "runtime/gles/es1_state.h"
#include "common/text.h"

namespace vh {

// Turns a fixed-function key into a linked host program and prepares the host context for drawing
// with it. es1_build_program generates both shader texts, compiles them through the function
// below, links them and records the uniform locations in an entry. For a draw, es1_upload_uniforms
// makes that program current and copies in the state the key asks for, while
// es1_set_constant_attributes settles where each attribute location gets its data. The same key
// must be used for building and uploading, because it decides which units and optional blocks the
// program has. Failures come back as text in the variant instead of an entry.
std::variant<uint32_t, std::string> gl_es1_compile_shader(HostGlFunctions& gl, uint32_t type, std::string_view source) {
  GLuint shader = gl.CreateShader(type);
  // The view need not end in a null character, so the length goes to the host along with the
  // pointer.
  const GLchar* text = source.data();
  GLint length = static_cast<GLint>(source.size());
  gl.ShaderSource(shader, 1, &text, &length);
  gl.CompileShader(shader);
  GLint status = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != 0)
    return uint32_t{shader};
  std::array<char, 4096> log{};
  GLsizei written = 0;
  gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &written, log.data());
  // The reported length is forced into 0 to 4096 before it sizes the view, so a negative or
  // oversized value cannot reach past the buffer.
  size_t n = std::min<size_t>(static_cast<size_t>(std::max<GLsizei>(written, 0)), log.size());
  return utf8_lossy(std::string_view(log.data(), n));
}

std::variant<Es1ProgramEntry, std::string> es1_build_program(HostGlFunctions& gl, const Es1ShaderKey& key) {
  constexpr std::string_view compile_failed = "OpenGL ES 1.1 emulation shader failed to compile: ";
  auto vs = gl_es1_compile_shader(gl, GL_VERTEX_SHADER, gl_es1_vertex_source(key));
  if (auto* log = std::get_if<std::string>(&vs))
    return std::string(compile_failed) + *log;
  auto fs = gl_es1_compile_shader(gl, GL_FRAGMENT_SHADER, gl_es1_fragment_source(key));
  if (auto* log = std::get_if<std::string>(&fs))
    return std::string(compile_failed) + *log;
  GLuint vertex = std::get<uint32_t>(vs), fragment = std::get<uint32_t>(fs);
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vertex);
  gl.AttachShader(program, fragment);
  // Attribute locations take effect at link time, so these calls must come before LinkProgram.
  // Fixed locations let one bit mask of fed arrays serve every generated program.
  gl.BindAttribLocation(program, es1_loc_pos, "a_pos");
  gl.BindAttribLocation(program, es1_loc_color, "a_color");
  gl.BindAttribLocation(program, es1_loc_normal, "a_normal");
  gl.BindAttribLocation(program, es1_loc_psize, "a_psize");
  for (size_t i = 0; i < key.unit_count; ++i) {
    // The location follows the texture unit number, not the position in the key: a key holding
    // only unit 3 binds a_tc3 to es1_loc_tc0 + 3.
    unsigned n = key.units[i].unit;
    gl.BindAttribLocation(program, es1_loc_tc0 + n, ("a_tc" + std::to_string(n)).c_str());
  }
  if (key.palette_units > 0) {
    gl.BindAttribLocation(program, es1_loc_midx, "a_midx");
    gl.BindAttribLocation(program, es1_loc_weight, "a_weight");
  }
  gl.LinkProgram(program);
  // An attached shader is only marked for deletion here; the host keeps it until the program
  // itself is deleted.
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  GLint linked = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == 0)
    return std::string("OpenGL ES 1.1 emulation program failed to link");
  Es1ProgramEntry entry;
  entry.program = program;
  // A uniform that the linker dropped or the text never declared yields -1, and GL silently
  // ignores uploads to -1. The uploads therefore need no check of their own.
  for (size_t u = 0; u < es1_uniform_count; ++u)
    entry.uniforms[u] = gl.GetUniformLocation(program, es1_uniform_names[u]);
  for (size_t i = 0; i < key.unit_count; ++i) {
    std::string n = std::to_string(key.units[i].unit);
    // Entries are packed in key order, so units[i] belongs to key.units[i] and carries its unit
    // number for indexing the state later.
    Es1UnitUniforms& uu = entry.units[i];
    uu.unit = key.units[i].unit;
    uu.tex = gl.GetUniformLocation(program, ("u_tex" + n).c_str());
    uu.tm = gl.GetUniformLocation(program, ("u_tm" + n).c_str());
    uu.envc = gl.GetUniformLocation(program, ("u_envc" + n).c_str());
    uu.scale = gl.GetUniformLocation(program, ("u_scale" + n).c_str());
  }
  return entry;
}

void es1_upload_uniforms(HostGlFunctions& gl, const Es1State& s, const Es1ShaderKey& key, const Es1ProgramEntry& e) {
  const Es1Mat4& mv = es1_top(s.modelview_stack);
  const Es1Mat4& p = es1_top(s.projection_stack);
  // The modelview matrix applies to the vertex first and projection second, matching the separate
  // u_mv and u_proj steps in the vertex text.
  Es1Mat4 mvp = gl_mat4_mul(p, mv);
  gl.UseProgram(e.program);
  gl.UniformMatrix4fv(e.uniform(Es1Uniform::mvp), 1, GL_FALSE, mvp.data());
  gl.UniformMatrix4fv(e.uniform(Es1Uniform::mv), 1, GL_FALSE, mv.data());
  if (key.palette_units > 0) {
    // Eleven matrices of 16 floats lie end to end, so matrix 2 starts at float 32. Projection goes
    // up separately because the skinned path computes the eye position first.
    std::array<float, 16 * 11> pal;
    for (size_t i = 0; i < 11; ++i)
      std::copy_n(es1_top(s.palette_stacks[i]).data(), 16, pal.data() + 16 * i);
    gl.UniformMatrix4fv(e.uniform(Es1Uniform::pal), 11, GL_FALSE, pal.data());
    gl.UniformMatrix4fv(e.uniform(Es1Uniform::proj), 1, GL_FALSE, p.data());
  }
  if (key.lighting) {
    Es1NormalMatrix nm = es1_normal_matrix(mv);
    gl.UniformMatrix3fv(e.uniform(Es1Uniform::nm), 1, GL_FALSE, nm.nm.data());
    gl.Uniform1f(e.uniform(Es1Uniform::nscale), nm.nscale);
    // Five vec4 values in the order the lighting text indexes them: ambient, diffuse, specular,
    // emission, then shininess in the x of the fifth. The other three floats of the fifth stay
    // zero.
    std::array<float, 20> mat{};
    std::copy_n(s.material_ambient.data(), 4, mat.data());
    std::copy_n(s.material_diffuse.data(), 4, mat.data() + 4);
    std::copy_n(s.material_specular.data(), 4, mat.data() + 8);
    std::copy_n(s.material_emission.data(), 4, mat.data() + 12);
    mat[16] = s.material_shininess;
    gl.Uniform4fv(e.uniform(Es1Uniform::mat), 5, mat.data());
    gl.Uniform4fv(e.uniform(Es1Uniform::scene), 1, s.light_model_ambient.data());
    // All eight lights are uploaded whether enabled or not; the key's light mask already decided
    // which of them the program reads. The three-component arrays are packed without padding, so
    // light 2 occupies floats 6 to 8.
    std::array<float, 32> amb, dif, spec, pos;
    std::array<float, 24> sdir, spot, att;
    for (size_t i = 0; i < 8; ++i) {
      const Es1Light& l = s.lights[i];
      std::copy_n(l.ambient.data(), 4, amb.data() + 4 * i);
      std::copy_n(l.diffuse.data(), 4, dif.data() + 4 * i);
      std::copy_n(l.specular.data(), 4, spec.data() + 4 * i);
      std::copy_n(l.position.data(), 4, pos.data() + 4 * i);
      std::copy_n(l.spot_direction.data(), 3, sdir.data() + 3 * i);
      // The shader reads this triple as exponent, cosine limit and a flag that is nonzero when the
      // light is a spot.
      std::array<float, 3> sp = es1_light_spot(l);
      std::copy_n(sp.data(), 3, spot.data() + 3 * i);
      att[3 * i] = l.constant_attenuation;
      att[3 * i + 1] = l.linear_attenuation;
      att[3 * i + 2] = l.quadratic_attenuation;
    }
    gl.Uniform4fv(e.uniform(Es1Uniform::lamb), 8, amb.data());
    gl.Uniform4fv(e.uniform(Es1Uniform::ldif), 8, dif.data());
    gl.Uniform4fv(e.uniform(Es1Uniform::lspec), 8, spec.data());
    gl.Uniform4fv(e.uniform(Es1Uniform::lpos), 8, pos.data());
    gl.Uniform3fv(e.uniform(Es1Uniform::lsdir), 8, sdir.data());
    gl.Uniform3fv(e.uniform(Es1Uniform::lspot), 8, spot.data());
    gl.Uniform3fv(e.uniform(Es1Uniform::latt), 8, att.data());
  }
  if (key.points) {
    std::array<float, 4> ps = es1_point_size_uniform(s);
    gl.Uniform4fv(e.uniform(Es1Uniform::psize), 1, ps.data());
    gl.Uniform3fv(e.uniform(Es1Uniform::patt), 1, s.point_distance_attenuation.data());
  }
  if (key.fog_mode != 0) {
    // The order is fixed by the fragment text: x is density, y is start and z is end.
    std::array<float, 3> fogp = {s.fog_density, s.fog_start, s.fog_end};
    gl.Uniform4fv(e.uniform(Es1Uniform::fogc), 1, s.fog_color.data());
    gl.Uniform3fv(e.uniform(Es1Uniform::fogp), 1, fogp.data());
  }
  if (key.alpha_func != 0)
    gl.Uniform1f(e.uniform(Es1Uniform::aref), s.alpha_ref);
  if (key.clip_mask != 0)
    gl.Uniform4fv(e.uniform(Es1Uniform::clip), 6, s.clip_planes[0].data());
  for (size_t i = 0; i < key.unit_count; ++i) {
    const Es1UnitUniforms& u = e.units[i];
    const Es1TexEnv& env = s.tex_env[u.unit];
    // The sampler is pointed at the unit of the same number, so u_tex3 samples whatever is bound
    // to host unit 3.
    gl.Uniform1i(u.tex, u.unit);
    gl.UniformMatrix4fv(u.tm, 1, GL_FALSE, es1_top(s.texture_stacks[u.unit]).data());
    gl.Uniform4fv(u.envc, 1, env.env_color.data());
    gl.Uniform2f(u.scale, env.rgb_scale, env.alpha_scale);
  }
}

void es1_set_constant_attributes(HostGlFunctions& gl, const Es1State& s, const Es1ShaderKey& key, uint32_t fed) {
  // The loop ends at es1_loc_weight, so that must remain the highest location. With fed equal to
  // 5, locations 0 and 2 are enabled and the others disabled.
  for (GLuint loc = 0; loc <= es1_loc_weight; ++loc) {
    if (fed & (1u << loc))
      gl.EnableVertexAttribArray(loc);
    else
      gl.DisableVertexAttribArray(loc);
  }
  // A disabled location reads the context's current attribute value, which is not part of the
  // program, so it is set again here for each attribute left unfed. Position has no such fallback.
  auto missing = [&](uint32_t loc) { return (fed & (1u << loc)) == 0; };
  if (missing(es1_loc_color))
    gl.VertexAttrib4fv(es1_loc_color, s.current_color.data());
  if (missing(es1_loc_normal))
    gl.VertexAttrib3fv(es1_loc_normal, s.current_normal.data());
  if (missing(es1_loc_psize))
    gl.VertexAttrib1f(es1_loc_psize, s.point_size);
  for (size_t i = 0; i < key.unit_count; ++i) {
    unsigned n = key.units[i].unit;
    if (missing(es1_loc_tc0 + n))
      gl.VertexAttrib4fv(es1_loc_tc0 + n, s.current_texcoords[n].data());
  }
  if (key.palette_units > 0) {
    // Index 0 with weight 1 in the first component alone makes palette matrix 0 transform the
    // vertex by itself.
    if (missing(es1_loc_midx))
      gl.VertexAttrib4f(es1_loc_midx, 0, 0, 0, 0);
    if (missing(es1_loc_weight))
      gl.VertexAttrib4f(es1_loc_weight, 1, 0, 0, 0);
  }
}

void es1_delete_programs(HostGlFunctions& gl, Es1State& s) {
  for (auto& [key, entry] : s.program_cache)
    gl.DeleteProgram(entry.program);
  // The entries must go with the programs, since the host may hand out a deleted name again.
  s.program_cache.clear();
}

}  // namespace vh
