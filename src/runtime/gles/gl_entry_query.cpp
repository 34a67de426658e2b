// The generic state queries and capabilities of both APIs: glGetBooleanv, glGetIntegerv,
// glGetFloatv, glGetFixedv, glIsEnabled, glEnable and glDisable. A 1.1 context answers from its
// fixed-function state first; then come the emulated device's fixed answers; the rest is asked of the
// host, with the smooth point and line ranges renamed to the aliased ones the host knows.
#include <algorithm>
#include <bit>

#include "cpu/cpu.h"
#include "host/gl_functions.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/gles/es1.h"
#include "runtime/gles/es1_query.h"
#include "runtime/gles/es1_state.h"
#include "runtime/gles/gl_entry.h"

namespace vh {
namespace {

using Kind = Es1QueryAnswer::Kind;

// The fixed answers of the emulated device; 2.0-only ones are left to the host on a 1.1 context.
Es1QueryAnswer fixed_answer(Environment& env, uint32_t pname, bool es1) {
  GlState& g = gl_state(env);
  switch (pname) {
    case 0x0D33: case 0x84E8: case 0x851C: return Es1QueryAnswer::ints({2048});
    case 0x0D3A: return Es1QueryAnswer::ints({2048, 2048});
    case 0x846D: return Es1QueryAnswer::floats({1.0f, 511.0f});
    case 0x85B5: return Es1QueryAnswer::ints({static_cast<int32_t>(g.vertex_array_binding)});
    case 0x8894: return Es1QueryAnswer::ints({static_cast<int32_t>(g.array_buffer_binding)});
    case 0x8895: {
      auto it = g.vertex_arrays.find(g.vertex_array_binding);
      return Es1QueryAnswer::ints({it == g.vertex_arrays.end() ? 0 : static_cast<int32_t>(it->second.element_array_buffer)});
    }
    case 0x86A2: return Es1QueryAnswer::ints({es1 ? 14 : 4});
    case 0x86A3: {
      Es1QueryAnswer a;
      a.kind = Kind::integer;
      for (int32_t f = 0x8C00; f <= 0x8C03; ++f)
        a.push_int(f);
      if (es1)
        for (int32_t f = 0x8B90; f <= 0x8B99; ++f)
          a.push_int(f);
      return a;
    }
    case 0x8B9A: return Es1QueryAnswer::ints({0x1401});
    case 0x8B9B: return Es1QueryAnswer::ints({0x80E1});
    case 0x8D57: return Es1QueryAnswer::ints({4});
    default: break;
  }
  if (es1)
    return {};
  switch (pname) {
    case 0x8869: return Es1QueryAnswer::ints({16});
    case 0x8872: case 0x8B4C: case 0x8B4D: return Es1QueryAnswer::ints({8});
    case 0x8DF8: {
      Es1QueryAnswer a;
      a.kind = Kind::integer;
      return a;
    }
    case 0x8DF9: return Es1QueryAnswer::ints({0});
    case 0x8DFA: return Es1QueryAnswer::ints({1});
    case 0x8DFB: return Es1QueryAnswer::ints({128});
    case 0x8DFC: return Es1QueryAnswer::ints({8});
    case 0x8DFD: return Es1QueryAnswer::ints({64});
    default: return {};
  }
}

bool is_colour_pname(uint32_t pname) { return pname == 0x0B70 || pname == 0x0B73 || pname == 0x0C22 || pname == 0x8005; }

// pnames whose host answer is a list longer than the fixed count: the host buffer is sized by the
// host's own count for them, while the app gets the count it expects.
GLint host_list_length(HostGlFunctions& gl, uint32_t pname) {
  GLint n = 0;
  if (pname == 0x87FE)  // GL_PROGRAM_BINARY_FORMATS
    gl.GetIntegerv(0x87FF, &n);
  else if (pname == 0x8DF8)  // GL_SHADER_BINARY_FORMATS
    gl.GetIntegerv(0x8DF9, &n);
  return n;
}

// The kind of object a binding query names; the answer goes back to the app as its own name.
std::optional<GlObjectKind> bound_object_kind(uint32_t pname) {
  switch (pname) {
    case 0x8069: case 0x8514: return GlObjectKind::texture;  // GL_TEXTURE_BINDING_2D, _CUBE_MAP
    case 0x8894: case 0x8895:                                 // GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_…
    case 0x8896: case 0x8897: case 0x8898: case 0x889A: case 0x8B9F:  // the 1.1 arrays' buffers
      return GlObjectKind::buffer;
    case 0x85B5: return GlObjectKind::vertex_array;                   // GL_VERTEX_ARRAY_BINDING_OES
    case 0x8CA6: case 0x8CAA: return GlObjectKind::framebuffer;       // drawing and reading
    case 0x8CA7: return GlObjectKind::renderbuffer;
    case 0x8B8D: return GlObjectKind::program;                        // GL_CURRENT_PROGRAM
    default: return std::nullopt;
  }
}

Es1QueryAnswer query_state(Environment& env, uint32_t pname, bool wants_integers) {
  GlState& g = gl_state(env);
  bool es1 = g.current_api == 1;
  if (es1) {
    Es1QueryAnswer a = gl_es1_get_parameter(gl_es1_current_state(env), pname, g.active_texture_unit);
    if (a.kind != Kind::none)
      return a;
  }
  Es1QueryAnswer fixed = fixed_answer(env, pname, es1);
  if (fixed.kind != Kind::none)
    return fixed;

  HostGlFunctions& gl = gl_host(env);
  uint32_t n = gl_query_host_count(pname);
  uint32_t host_pname = gl_query_host_pname(pname);
  std::vector<uint32_t> words(std::max<size_t>(16, static_cast<size_t>(std::max<GLint>(host_list_length(gl, pname), 0))), 0);
  Es1QueryAnswer a;
  if (wants_integers && !is_colour_pname(pname)) {
    gl.GetIntegerv(host_pname, reinterpret_cast<GLint*>(words.data()));
    a.kind = Kind::integer;
  } else {
    gl.GetFloatv(host_pname, reinterpret_cast<GLfloat*>(words.data()));
    a.kind = is_colour_pname(pname) ? Kind::normalized : Kind::floating;
  }
  a.count = static_cast<uint8_t>(n);
  std::copy_n(words.begin(), n, a.values.begin());
  return a;
}

}  // namespace

Es1QueryAnswer gl_query_state(Environment& env, uint32_t pname, bool wants_integers) {
  gl_call_guard(env);
  std::optional<GlObjectKind> kind = bound_object_kind(pname);
  Es1QueryAnswer a = query_state(env, pname, wants_integers || kind);
  if (kind && a.count >= 1 && a.kind == Kind::integer) {
    // The system's own objects (bound only while it draws) have no app name: 0.
    a.values[0] = gl_app_name(gl_state(env).names, *kind, a.values[0]);
  }
  return a;
}

namespace {

void get(Environment& env, uint32_t pname, GuestAddr out, GlQueryForm form) {
  bool ints = form == GlQueryForm::boolean || form == GlQueryForm::integer;
  Es1QueryAnswer a = gl_query_state(env, pname, ints);
  const GuestMemory& m = env_cpu(env).memory();
  uint32_t size = form == GlQueryForm::boolean ? 1 : 4;
  if (a.count > 0)
    m.check(out, uint64_t{size} * a.count);
  for (uint32_t i = 0; i < a.count; ++i) {
    uint32_t v = gl_query_convert(a.kind, a.values[i], form);
    if (form == GlQueryForm::boolean)
      m.write_u8(out + i, static_cast<uint8_t>(v));
    else
      m.write_u32(out + 4 * i, v);
  }
}

void _glGetBooleanv(Environment& env, uint32_t pname, GuestAddr out) { get(env, pname, out, GlQueryForm::boolean); }
void _glGetIntegerv(Environment& env, uint32_t pname, GuestAddr out) { get(env, pname, out, GlQueryForm::integer); }
void _glGetFloatv(Environment& env, uint32_t pname, GuestAddr out) { get(env, pname, out, GlQueryForm::floating); }
void _glGetFixedv(Environment& env, uint32_t pname, GuestAddr out) { get(env, pname, out, GlQueryForm::fixed); }

void set_capability(Environment& env, uint32_t cap, bool on) {
  gl_call_guard(env);
  GlState& g = gl_state(env);
  if (g.current_api == 1) {
    switch (gl_es1_set_capability(gl_es1_current_state(env), cap, on, g.active_texture_unit)) {
      case Es1CapabilitySet::handled: return;
      case Es1CapabilitySet::refused: return gl_record_error(env, es1::INVALID_ENUM);
      case Es1CapabilitySet::not_handled: break;
    }
  }
  HostGlFunctions& gl = gl_host(env);
  on ? gl.Enable(cap) : gl.Disable(cap);
}
void _glEnable(Environment& env, uint32_t cap) { set_capability(env, cap, true); }
void _glDisable(Environment& env, uint32_t cap) { set_capability(env, cap, false); }

uint32_t _glIsEnabled(Environment& env, uint32_t cap) {
  gl_call_guard(env);
  GlState& g = gl_state(env);
  if (g.current_api == 1)
    if (std::optional<bool> flag = gl_es1_capability(gl_es1_current_state(env), cap, g.active_texture_unit))
      return *flag ? 1 : 0;
  return gl_host(env).IsEnabled(cap) != 0 ? 1 : 0;
}

constexpr HostFunctionEntry kQueryFunctions[] = {
    {"_glGetBooleanv", host_fn<&_glGetBooleanv>, HostCallKind::leaf},
    {"_glGetIntegerv", host_fn<&_glGetIntegerv>, HostCallKind::leaf},
    {"_glGetFloatv", host_fn<&_glGetFloatv>, HostCallKind::leaf},
    {"_glGetFixedv", host_fn<&_glGetFixedv>, HostCallKind::leaf},
    {"_glIsEnabled", host_fn<&_glIsEnabled>, HostCallKind::leaf},
    {"_glEnable", host_fn<&_glEnable>, HostCallKind::leaf},
    {"_glDisable", host_fn<&_glDisable>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> gles_query_functions() { return kQueryFunctions; }

}  // namespace vh
