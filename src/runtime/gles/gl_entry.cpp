// The GL call frame, the change of the loaded guest context, and the OpenGL ES 2.0 state, shader
// and query entry points (pass-through calls, array readers, text readers, glGetString).
#include "runtime/gles/gl_entry.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "host/gl_functions.h"
#include "host/window.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/gles/es1_hooks.h"
#include "runtime/gles/gl_entry_internal.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/state.h"

namespace vh {

// Serves an app's GL calls on one host context that all guest contexts share. The entry points
// written out here, _glGetString aside, begin with gl_call_guard, which swaps the calling
// context's bindings into the host when another context was loaded. They then translate app object
// names to host names, check guest memory, call the function table from gl_host and write results
// back to the guest. Errors found on this side wait in GlState until _glGetError collects them.
// The table at the end ties symbol names to these functions, and gles_functions joins it with the
// object and draw tables.
GlState& gl_state(Environment& env) { return env_state<GlState>(env); }

// Turns a refused charge into a recorded GL_OUT_OF_MEMORY that the app sees through glGetError. On
// false the caller has to give up the operation, as the error is already recorded.
bool gl_charge(Environment& env, HostCharge& charge, uint64_t bytes) {
  if (env_host_charge(env, charge, bytes)) return true;
  gl_record_error(env, kGlOutOfMemory);
  return false;
}

// Looks up with find so that asking about an unknown renderbuffer does not create a record; an
// unknown one answers false.
bool gl_renderbuffer_window_order(Environment& env, uint32_t renderbuffer) {
  const auto& records = gl_state(env).renderbuffers;
  auto it = records.find(renderbuffer);
  return it != records.end() && it->second.window_order;
}

// 0 stands both for an unknown renderbuffer and for a record whose picture_texture is 0.
uint32_t gl_renderbuffer_picture_texture(Environment& env, uint32_t renderbuffer) {
  const auto& records = gl_state(env).renderbuffers;
  auto it = records.find(renderbuffer);
  return it != records.end() ? it->second.picture_texture : 0;
}

// Registers a hook that exchanges the per-thread GL values with a thread's parked cells. Being a
// swap, it undoes itself when run again on the same cells. loaded_context is left out on purpose
// of the exchange: it describes the shared host context, and its mismatch with the new
// current_context makes the next gl_call_guard load the right state.
void gles_install_core_hooks(Environment& env) {
  env.hooks.swap_thread_cells.push_back([](Environment& env, ThreadCells& cells) {
    GlState& gl = gl_state(env);
    GlThreadCells& parked = cells.get<GlThreadCells>();
    std::swap(gl.current_context, parked.context);
    std::swap(gl.current_api, parked.api);
    std::swap(gl.names.group, parked.group);
  });
}

// The table pointer is fetched from the host window on first use and kept, so later calls skip the
// existence check. A GL call made before a host context exists ends in a guest crash.
HostGlFunctions& gl_host(Environment& env) {
  GlState& gl = gl_state(env);
  if (gl.host) [[likely]]
    return *gl.host;
  if (!ui_host_gl_exists(env)) env_guest_crash(env, "OpenGL ES call without a host GL context");
  gl.host = uikit_state(env).host_window->gl.get();
  return *gl.host;
}

void gl_record_error(Environment& env, uint32_t code) { gl_record_error(gl_state(env), code); }

void gl_call_guard(Environment& env) {
  GlState& gl = gl_state(env);
  // The test against 0 matters: with no current and no loaded context both ids are 0, and equality
  // alone would let the call through to the host.
  if (gl.current_context == gl.loaded_context && gl.current_context != 0) [[likely]]
    return;
  if (gl.current_context == 0)
    env_guest_crash(env, env_current_host_call_name(env) + " called with no current EAGLContext");
  gl_load_current_context(env);
}

// Saves the outgoing context's bindings, then applies the incoming one's. It does nothing when no
// context is current or the current one is already loaded, so it can be called without
// gl_call_guard.
void gl_load_current_context(Environment& env) {
  GlState& gl = gl_state(env);
  if (gl.current_context == 0 || gl.current_context == gl.loaded_context) return;
  if (gl.loaded_context != 0) {
    HostGlFunctions& h = gl_host(env);
    GLint fb = 0, rb = 0, program = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    // Framebuffer, renderbuffer, program and viewport are read back from the host, while the other
    // values come from the copies in GlState. What the host returns are host names, which is why
    // they are bound again later without translation.
    h.GetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    h.GetIntegerv(GL_RENDERBUFFER_BINDING, &rb);
    h.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    h.GetIntegerv(GL_VIEWPORT, viewport);
    GlContextSavedState s;
    s.texture_bindings = gl.texture_2d_bindings;
    s.viewport = {viewport[0], viewport[1], viewport[2], viewport[3]};
    s.active_texture_unit = gl.active_texture_unit;
    s.array_buffer = gl.array_buffer_binding;
    s.vertex_array = gl.vertex_array_binding;
    s.unpack_alignment = gl.unpack_alignment;
    s.framebuffer = uint32_t(fb);
    s.renderbuffer = uint32_t(rb);
    s.program = uint32_t(program);
    // Filed under the outgoing context's id. This must happen before the binds below, which
    // overwrite the host state it describes.
    gl.saved_contexts[gl.loaded_context] = s;
  }
  GlContextSavedState r;  // the default record: all 0, unpack alignment 4, no viewport
  // The record is taken out rather than copied, because the live state now belongs to the host and
  // GlState; it is written anew at the next switch. A context loaded for the first time has no
  // record and gets the defaults.
  if (auto it = gl.saved_contexts.find(gl.current_context); it != gl.saved_contexts.end()) {
    r = it->second;
    gl.saved_contexts.erase(it);
  }
  HostGlFunctions& h = gl_host(env);
  h.BindVertexArray(r.vertex_array);
  h.BindBuffer(GL_ARRAY_BUFFER, r.array_buffer);
  // Binding a texture needs its unit to be active, so this loop ends with unit 7 selected; the
  // context's own unit can only be restored after it.
  for (uint32_t i = 0; i < 8; ++i) {
    h.ActiveTexture(GL_TEXTURE0 + i);
    h.BindTexture(GL_TEXTURE_2D, r.texture_bindings[i]);
  }
  h.ActiveTexture(GL_TEXTURE0 + r.active_texture_unit);
  h.PixelStorei(GL_UNPACK_ALIGNMENT, r.unpack_alignment);
  h.BindFramebuffer(GL_FRAMEBUFFER, r.framebuffer);
  h.BindRenderbuffer(GL_RENDERBUFFER, r.renderbuffer);
  h.UseProgram(r.program);
  // A context without a saved viewport has width and height 0, and the host then keeps the
  // viewport it had.
  if (r.viewport[2] > 0 && r.viewport[3] > 0) h.Viewport(r.viewport[0], r.viewport[1], r.viewport[2], r.viewport[3]);
  // The copies in GlState must match what was just bound, since the next save reads them instead
  // of asking the host.
  gl.array_buffer_binding = r.array_buffer;
  gl.vertex_array_binding = r.vertex_array;
  gl.active_texture_unit = r.active_texture_unit;
  gl.texture_2d_bindings = r.texture_bindings;
  gl.unpack_alignment = r.unpack_alignment;
  // From here gl_call_guard takes its short path until the current context changes again.
  gl.loaded_context = gl.current_context;
}

namespace gles_detail {

// A length of 0 returns null without looking at the address, so callers must not read through the
// result in that case. Lengths are 64-bit, which keeps a product such as count * 16 * 4 from
// wrapping for any 32-bit count.
const uint8_t* guest_range(Environment& env, GuestAddr addr, uint64_t length) {
  if (length == 0) return nullptr;
  return env_cpu(env).memory().check(addr, length);
}

void write_words(Environment& env, GuestAddr addr, std::span<const uint32_t> words) {
  if (words.empty()) return;
  const GuestMemory& mem = env_cpu(env).memory();
  // The whole range is checked before the first byte is written. An empty span has already
  // returned, so its address is not examined.
  mem.check(addr, uint64_t(words.size()) * 4);
  mem.write_bytes(addr, std::span(reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4));
}

// Copies the words with memcpy, so the guest address need not be aligned for the host. A zero or
// negative n gives an empty vector and touches no memory.
std::vector<uint32_t> read_words(Environment& env, GuestAddr addr, int32_t n) {
  if (n <= 0) return {};
  const uint8_t* p = guest_range(env, addr, uint64_t(n) * 4);
  std::vector<uint32_t> words(static_cast<size_t>(n));
  std::memcpy(words.data(), p, size_t(n) * 4);
  return words;
}

}  // namespace gles_detail

namespace {

using namespace gles_detail;

uint32_t _glGetError(Environment& env) {
  gl_call_guard(env);
  GlState& gl = gl_state(env);
  // Errors recorded on this side go first and are cleared by the read. If one is pending and the
  // host holds another, the first call returns the pending code and the next call the host's, so
  // an app that polls until 0 sees both.
  uint32_t e = std::exchange(gl.pending_error, 0);
  if (e != 0) return e;
  return gl_host(env).GetError();
}

// Four marker and label symbols share this function. Their arguments are ignored, but the guard
// still demands a current context.
void _glDebugMarker(Environment& env) { gl_call_guard(env); }

// ---- array readers

template <int N, bool Int>
void uniform_v(Environment& env, int32_t location, int32_t count, GuestAddr value) {
  gl_call_guard(env);
  // A zero or negative count ends here, before the guest address is checked, and records no error.
  if (count <= 0) return;
  // Each element is N values of 4 bytes: count = 2 with N = 4 checks 32 bytes. The host then reads
  // straight from guest memory, without a copy.
  const uint8_t* p = guest_range(env, value, uint64_t(count) * N * 4);
  HostGlFunctions& h = gl_host(env);
  // Only the branch that fits the template arguments is compiled, so each instance contains a
  // single host call.
  if constexpr (Int) {
    const auto* v = reinterpret_cast<const GLint*>(p);
    if constexpr (N == 1) h.Uniform1iv(location, count, v);
    if constexpr (N == 2) h.Uniform2iv(location, count, v);
    if constexpr (N == 3) h.Uniform3iv(location, count, v);
    if constexpr (N == 4) h.Uniform4iv(location, count, v);
  } else {
    const auto* v = reinterpret_cast<const GLfloat*>(p);
    if constexpr (N == 1) h.Uniform1fv(location, count, v);
    if constexpr (N == 2) h.Uniform2fv(location, count, v);
    if constexpr (N == 3) h.Uniform3fv(location, count, v);
    if constexpr (N == 4) h.Uniform4fv(location, count, v);
  }
}

template <int N>
void uniform_matrix(Environment& env, int32_t location, int32_t count, uint8_t transpose, GuestAddr value) {
  gl_call_guard(env);
  if (count <= 0) return;
  // OpenGL ES 2.0 requires transpose to be false, whereas an ES 3.0 host would accept it, so the
  // error has to be raised here. The count test comes first, so an empty upload with transpose set
  // records nothing.
  if (transpose != 0) return gl_record_error(env, kGlInvalidValue);
  // N * N floats per matrix: two 3x3 matrices need 2 * 9 * 4 = 72 bytes.
  const auto* v = reinterpret_cast<const GLfloat*>(guest_range(env, value, uint64_t(count) * N * N * 4));
  HostGlFunctions& h = gl_host(env);
  if constexpr (N == 2) h.UniformMatrix2fv(location, count, GL_FALSE, v);
  if constexpr (N == 3) h.UniformMatrix3fv(location, count, GL_FALSE, v);
  if constexpr (N == 4) h.UniformMatrix4fv(location, count, GL_FALSE, v);
}

template <int N>
void vertex_attrib_v(Environment& env, uint32_t index, GuestAddr values) {
  gl_call_guard(env);
  // Exactly N floats are checked, and the host fills in the missing components of the attribute
  // itself.
  const auto* v = reinterpret_cast<const GLfloat*>(guest_range(env, values, N * 4));
  HostGlFunctions& h = gl_host(env);
  if constexpr (N == 1) h.VertexAttrib1fv(index, v);
  if constexpr (N == 2) h.VertexAttrib2fv(index, v);
  if constexpr (N == 3) h.VertexAttrib3fv(index, v);
  if constexpr (N == 4) h.VertexAttrib4fv(index, v);
}

// ---- programs and shaders: the app's names go to the host as the host's

uint32_t program_name(Environment& env, uint32_t name) {
  // GL keeps programs and shaders in one name space, so shader names are looked up under the
  // program kind as well.
  return gl_host_name(gl_state(env).names, GlObjectKind::program, name);
}

// A pass-through whose every argument names a program or a shader.
template <auto M>
struct PassNamed;
// Deduces the return and argument types from the member of HostGlFunctions, so one template serves
// calls of any arity. Since the whole argument pack is translated, it must not be used for a
// function that also takes an enum, index or location.
template <class R, class... A, HostGlCommand<R (*)(A...)> HostGlFunctions::*M>
struct PassNamed<M> {
  static R call(Environment& env, A... names) {
    gl_call_guard(env);
    const GlState& gl = gl_state(env);
    // For AttachShader both the program and the shader go through gl_host_name; for IsProgram
    // there is just one name.
    return (gl_host(env).*M)(gl_host_name(gl.names, GlObjectKind::program, names)...);
  }
};

uint32_t _glCreateShader(Environment& env, uint32_t type) {
  gl_call_guard(env);
  uint32_t host = gl_host(env).CreateShader(type);
  // The app gets a name from this layer's table, not the host's number; later calls map it back
  // through program_name.
  return gl_name_host_object(gl_state(env).names, GlObjectKind::program, host);
}

uint32_t _glCreateProgram(Environment& env) {
  gl_call_guard(env);
  uint32_t host = gl_host(env).CreateProgram();
  return gl_name_host_object(gl_state(env).names, GlObjectKind::program, host);
}

// A program in use or a shader still attached lives on after its deletion, and keeps its name
// until the host lets it go.
template <auto Delete, auto Is>
void delete_named(Environment& env, uint32_t name) {
  gl_call_guard(env);
  // The name is resolved before the delete, because the host object is needed for both the delete
  // and the check after it.
  uint32_t host = program_name(env, name);
  HostGlFunctions& h = gl_host(env);
  (h.*Delete)(host);
  // Asked after the delete: while the host still reports the object, the mapping stays, so calls
  // using the name keep reaching it. 0 and kGlNoHostObject stand for no object, so there is no
  // mapping to drop.
  if (host != 0 && host != kGlNoHostObject && !(h.*Is)(host))
    gl_forget_host_object(gl_state(env).names, GlObjectKind::program, host);
}

// ---- single values, names and texts

template <auto M>
void get_object_iv(Environment& env, uint32_t object, uint32_t pname, GuestAddr params) {
  gl_call_guard(env);
  // A failing host query leaves v alone, so the app then receives 0 in params.
  GLint v = 0;
  (gl_host(env).*M)(program_name(env, object), pname, &v);
  env_memory(env).write_u32(params, uint32_t(v));
}

int32_t _glGetAttribLocation(Environment& env, uint32_t program, GuestAddr name) {
  gl_call_guard(env);
  // The name is copied out of guest memory first, which gives the host an ordinary NUL-terminated
  // string.
  std::string text = env_memory(env).read_cstring(name);
  return gl_host(env).GetAttribLocation(program_name(env, program), text.c_str());
}

int32_t _glGetUniformLocation(Environment& env, uint32_t program, GuestAddr name) {
  gl_call_guard(env);
  std::string text = env_memory(env).read_cstring(name);
  return gl_host(env).GetUniformLocation(program_name(env, program), text.c_str());
}

void _glBindAttribLocation(Environment& env, uint32_t program, uint32_t index, GuestAddr name) {
  gl_call_guard(env);
  // Read in full before the host call, so the host does not hold a pointer into guest memory.
  std::string text = env_memory(env).read_cstring(name);
  gl_host(env).BindAttribLocation(program_name(env, program), index, text.c_str());
}

// Writes a text a host reader returned into the app's length and buffer (bufSize > 0: at most
// bufSize - 1 bytes and a NUL; otherwise only a length of 0).
void write_text(Environment& env, int32_t buf_size, GLsizei returned, std::span<const char> host,
                GuestAddr length, GuestAddr buf) {
  // Without room for even a NUL, buf is left untouched and only the length, if asked for, is
  // written.
  if (buf_size <= 0) {
    if (length) env_memory(env).write_u32(length, 0);
    return;
  }
  // One byte is reserved for the NUL: a buf_size of 10 and a returned length of 20 give 9. A
  // negative length from the host counts as 0.
  uint32_t n = uint32_t(std::min<int64_t>(int64_t(buf_size) - 1, std::max<GLsizei>(returned, 0)));
  // Keeps n inside the host buffer. The subtraction relies on host having at least one element,
  // which text_buffer guarantees.
  n = uint32_t(std::min<size_t>(n, host.size() - 1));
  if (length) env_memory(env).write_u32(length, n);
  if (buf) env_memory(env).write_cstr(buf, std::string_view(host.data(), n));
}

// The host buffer a text reader gets: bufSize bytes, but no more than the host's own length
// (with its NUL) says the text can fill, and at least 1.
std::vector<char> text_buffer(int32_t buf_size, GLint host_length) {
  // Bounds the allocation by the real text rather than by the app's number: a buf_size of 1000000
  // for a 120-byte log allocates 120 bytes. A buf_size of 0 or less still yields 1 byte through
  // the line below.
  int64_t n = std::min<int64_t>(buf_size, std::max<GLint>(host_length, 1));
  return std::vector<char>(size_t(std::max<int64_t>(n, 1)), 0);
}

template <auto Reader, auto Query, GLenum LengthName>
void text_reader(Environment& env, uint32_t name, int32_t buf_size, GuestAddr length, GuestAddr buf) {
  gl_call_guard(env);
  const uint32_t object = program_name(env, name);
  HostGlFunctions& h = gl_host(env);
  // Starts at 0 so that a failed length query leads to a 1-byte buffer.
  GLint host_length = 0;
  (h.*Query)(object, LengthName, &host_length);
  std::vector<char> host = text_buffer(buf_size, host_length);
  // The size passed below is the smaller of buf_size and the buffer. A negative buf_size therefore
  // reaches the host unchanged, and the host raises its own error for it.
  GLsizei returned = 0;
  (h.*Reader)(object, GLsizei(std::min<int64_t>(buf_size, int64_t(host.size()))), &returned, host.data());
  write_text(env, buf_size, returned, host, length, buf);
}

template <auto Reader, GLenum MaxLengthName>
void active_reader(Environment& env, uint32_t app_program, uint32_t index, int32_t buf_size, GuestAddr length,
                   GuestAddr size, GuestAddr type, GuestAddr name) {
  gl_call_guard(env);
  const uint32_t program = program_name(env, app_program);
  HostGlFunctions& h = gl_host(env);
  GLint host_length = 0;
  // This length covers the longest active name in the program plus its NUL, so the buffer fits
  // whichever index is asked for.
  h.GetProgramiv(program, MaxLengthName, &host_length);
  std::vector<char> host = text_buffer(buf_size, host_length);
  GLsizei returned = 0;
  // Size and type start at 0, so an index the host rejects gives the app zeros instead of stale
  // host memory.
  GLint s = 0;
  GLenum t = 0;
  (h.*Reader)(program, index, GLsizei(std::min<int64_t>(buf_size, int64_t(host.size()))), &returned, &s, &t,
              host.data());
  write_text(env, buf_size, returned, host, length, name);
  if (size) env_memory(env).write_u32(size, uint32_t(s));
  if (type) env_memory(env).write_u32(type, t);
}

void _glGetAttachedShaders(Environment& env, uint32_t app_program, int32_t max_count, GuestAddr count,
                           GuestAddr shaders) {
  gl_call_guard(env);
  const uint32_t program = program_name(env, app_program);
  HostGlFunctions& h = gl_host(env);
  GLint attached = 0;
  h.GetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
  // The host list holds what the host can return, never more than the app's maxCount.
  int32_t room = int32_t(std::clamp<int64_t>(attached, 0, std::max(max_count, 0)));
  // The extra element keeps the vector non-empty, and its data pointer valid, when room is 0.
  std::vector<GLuint> names(size_t(room) + 1, 0);
  GLsizei returned = 0;
  h.GetAttachedShaders(program, room, &returned, names.data());
  if (count) env_memory(env).write_u32(count, uint32_t(returned));
  int32_t n = std::min<int32_t>(returned, room);
  // The host's names are replaced in place by the app's, since the app must not see host numbers.
  for (int32_t i = 0; i < n; ++i)
    names[size_t(i)] = gl_app_name(gl_state(env).names, GlObjectKind::program, names[size_t(i)]);
  // With nothing attached, or a maxCount of 0, the shaders address is not touched, though count is
  // still written.
  if (n > 0) write_words(env, shaders, std::span(names.data(), size_t(n)));
}

// The number of components of a uniform type.
uint32_t uniform_components(GLenum type) {
  switch (type) {
    case GL_FLOAT: case GL_INT: case GL_BOOL: case GL_SAMPLER_2D: case GL_SAMPLER_CUBE: return 1;
    case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_BOOL_VEC2: return 2;
    case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_BOOL_VEC3: return 3;
    case GL_FLOAT_VEC4: case GL_INT_VEC4: case GL_BOOL_VEC4: case GL_FLOAT_MAT2: return 4;
    case GL_FLOAT_MAT3: return 9;
    // Covers the 4x4 matrix, and also makes 16, the size of the buffer in get_uniform, the answer
    // for types not listed.
    default: return 16;
  }
}

// The component count of the uniform at location, found among the program's active uniforms.
uint32_t uniform_components_at(HostGlFunctions& h, uint32_t program, int32_t location) {
  GLint n = 0;
  h.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &n);
  for (GLint i = 0; i < n; ++i) {
    // Zero-filled and one byte larger than the 255 passed to the host, so the name stays
    // terminated.
    char name[256] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    h.GetActiveUniform(program, GLuint(i), 255, &length, &size, &type, name);
    std::string base(name, size_t(std::clamp<GLsizei>(length, 0, 255)));
    // The host reports an array under the name of its first element. Removing the suffix gives the
    // base from which each element's name is built below.
    if (base.size() >= 3 && base.ends_with("[0]")) base.resize(base.size() - 3);
    // Each element of an array has its own location, so all are tried: for u_a with size 3 the
    // names are u_a[0], u_a[1] and u_a[2]. A plain uniform is tried once under its bare name.
    for (GLint e = 0; e < std::max(size, 1); ++e) {
      std::string element = size <= 1 ? base : base + "[" + std::to_string(e) + "]";
      if (h.GetUniformLocation(program, element.c_str()) == location) return uniform_components(type);
    }
  }
  return 16;
}

template <bool Int>
void get_uniform(Environment& env, uint32_t app_program, int32_t location, GuestAddr params) {
  gl_call_guard(env);
  const uint32_t program = program_name(env, app_program);
  HostGlFunctions& h = gl_host(env);
  // GL has no direct query for the size of the uniform at a location, so it is searched for. The
  // count limits what is written to the app.
  uint32_t count = uniform_components_at(h, program, location);
  // Sixteen words hold the largest uniform value, a 4x4 matrix.
  std::array<uint32_t, 16> words{};
  if constexpr (Int)
    h.GetUniformiv(program, location, reinterpret_cast<GLint*>(words.data()));
  else
    h.GetUniformfv(program, location, reinterpret_cast<GLfloat*>(words.data()));
  // Only the uniform's own components reach the guest: a vec3 writes 12 bytes, leaving whatever
  // follows it in the app's buffer intact.
  write_words(env, params, std::span(words.data(), std::min<size_t>(count, 16)));
}

// Joins the app's pieces into one host string in order, so the host compiler is given a single
// text. A count of 0 or less yields an empty one.
void _glShaderSource(Environment& env, uint32_t shader, int32_t count, GuestAddr strings, GuestAddr lengths) {
  gl_call_guard(env);
  std::string text;
  std::vector<uint32_t> addrs = read_words(env, strings, count);
  // A null lengths array means that every piece ends at its NUL.
  std::vector<uint32_t> lens = lengths ? read_words(env, lengths, count) : std::vector<uint32_t>();
  for (size_t i = 0; i < addrs.size(); ++i) {
    // A negative length marks a NUL-terminated piece; with lengths 5 and -1, the first contributes
    // 5 bytes and the second runs to its NUL.
    int32_t len = lengths ? int32_t(lens[i]) : -1;
    if (len >= 0)
      text.append(reinterpret_cast<const char*>(guest_range(env, addrs[i], uint64_t(len))), size_t(len));
    else
      text.append(env_memory(env).cstr_bytes(addrs[i]));
  }
  const GLchar* p = text.c_str();
  GLint n = GLint(text.size());
  gl_host(env).ShaderSource(program_name(env, shader), 1, &p, &n);
}

// Refuses every binary format with GL_INVALID_ENUM and does not look at the arguments, so apps
// must supply source text.
void _glShaderBinary(Environment& env, int32_t, GuestAddr, uint32_t, GuestAddr, int32_t) {
  gl_call_guard(env);
  gl_record_error(env, kGlInvalidEnum);
}

void _glGetShaderPrecisionFormat(Environment& env, uint32_t, uint32_t precision_type, GuestAddr range,
                                 GuestAddr precision) {
  gl_call_guard(env);
  // Rows follow the order of the GL precision enums, the three floats before the three ints; the
  // columns are the two range words and the precision. The shader type is not read, so vertex and
  // fragment shaders get the same answer.
  static constexpr uint32_t kTable[6][3] = {{8, 8, 8}, {14, 14, 10}, {127, 127, 23},
                                            {16, 16, 0}, {16, 16, 0}, {31, 30, 0}};
  // Unsigned subtraction wraps for values below GL_LOW_FLOAT, so the one test on the next line
  // rejects both sides. GL_MEDIUM_FLOAT gives i = 1 and the answer 14, 14, 10.
  uint32_t i = precision_type - GL_LOW_FLOAT;
  if (i >= 6) return gl_record_error(env, kGlInvalidEnum);
  env_memory(env).write_u32(range, kTable[i][0]);
  env_memory(env).write_u32(range + 4, kTable[i][1]);
  env_memory(env).write_u32(precision, kTable[i][2]);
}

void _glHint(Environment& env, uint32_t target, uint32_t mode) {
  gl_call_guard(env);
  constexpr uint32_t kPerspective = 0x0C50, kPointSmooth = 0x0C51, kLineSmooth = 0x0C52, kFog = 0x0C54;
  // These targets exist in OpenGL ES 1.1 but not on the host, so for an ES 1.1 context they are
  // kept in the state record. All other cases go to the host, which validates them itself.
  if (gl_state(env).current_api == 1 &&
      (target == kPerspective || target == kPointSmooth || target == kLineSmooth || target == kFog)) {
    // The three hint modes have consecutive values, so a range test is enough.
    if (mode < GL_DONT_CARE || mode > GL_NICEST) return gl_record_error(env, kGlInvalidEnum);
    return gl_es1_set_hint(env, target, mode);
  }
  gl_host(env).Hint(target, mode);
}

// ---- glGetString

constexpr std::string_view kVendor = "Imagination Technologies";
// The app is answered with these constants, not with the host's own strings.
constexpr std::string_view kRenderer = "PowerVR SGX 535";

// Does not run the guard, so it neither loads a context nor crashes without one; current_api alone
// decides between the ES 1.1 and ES 2.0 texts.
GuestAddr _glGetString(Environment& env, uint32_t name) {
  GlState& gl = gl_state(env);
  uint32_t api = gl.current_api;
  auto key = std::make_pair(api, name);
  // Caching by API and name returns the same address for repeated queries and allocates guest
  // memory once per text. The API is part of the key because version and extensions differ between
  // the two.
  if (auto it = gl.string_cache.find(key); it != gl.string_cache.end()) return it->second;
  std::string_view text;
  switch (name) {
    case GL_VENDOR: text = kVendor; break;
    case GL_RENDERER: text = kRenderer; break;
    case GL_VERSION: text = api == 1 ? kGlVersionEs1 : kGlVersionEs2; break;
    case GL_EXTENSIONS: text = api == 1 ? kGlExtensionsEs1 : kGlExtensionsEs2; break;
    case GL_SHADING_LANGUAGE_VERSION:
      // For other APIs the text stays empty, which the test below turns into GL_INVALID_ENUM and a
      // null return.
      if (api == 2) text = kGlShadingLanguageVersion;
      break;
    default: break;
  }
  if (text.empty()) {
    gl_record_error(gl, kGlInvalidEnum);
    return 0;
  }
  // The extra byte is for the NUL. The text needs static guest memory because the app may keep the
  // pointer.
  GuestAddr addr = mem_static_alloc(env, GuestSize(text.size() + 1));
  env_memory(env).write_cstr(addr, text);
  gl_state(env).string_cache[key] = addr;
  return addr;
}

// Table row for a call whose arguments are all program or shader names; a call that takes other
// values needs a different row macro.
#define VH_GL_NAMED(name) {"_gl" #name, host_fn<&PassNamed<&HostGlFunctions::name>::call>, HostCallKind::leaf}

// Uniform and attribute setters that take only values pass straight through, while calls naming a
// program or shader need PassNamed or a function of their own. Template instances with a comma in
// their arguments are wrapped in parentheses, since the macro would otherwise split them.
constexpr HostFunctionEntry kStateFunctions[] = {
    VH_GL_FN("_glGetError", &_glGetError),
    VH_GL_FN("_glInsertEventMarkerEXT", &_glDebugMarker),
    VH_GL_FN("_glLabelObjectEXT", &_glDebugMarker),
    VH_GL_FN("_glPopGroupMarkerEXT", &_glDebugMarker),
    VH_GL_FN("_glPushGroupMarkerEXT", &_glDebugMarker),
    VH_GL_PASS(BlendColor),
    VH_GL_PASS_OES(BlendEquation),
    VH_GL_PASS_OES(BlendEquationSeparate),
    VH_GL_PASS(BlendFunc),
    VH_GL_PASS_OES(BlendFuncSeparate),
    VH_GL_PASS(DepthFunc),
    VH_GL_PASS(DepthMask),
    VH_GL_PASS(DepthRangef),
    VH_GL_PASS(ClearDepthf),
    VH_GL_PASS(StencilFunc),
    VH_GL_PASS(StencilFuncSeparate),
    VH_GL_PASS(StencilMask),
    VH_GL_PASS(StencilMaskSeparate),
    VH_GL_PASS(StencilOp),
    VH_GL_PASS(StencilOpSeparate),
    VH_GL_PASS(ClearStencil),
    VH_GL_PASS(ColorMask),
    VH_GL_PASS(CullFace),
    VH_GL_PASS(FrontFace),
    VH_GL_PASS(LineWidth),
    VH_GL_PASS(PolygonOffset),
    VH_GL_PASS(SampleCoverage),
    VH_GL_PASS(Scissor),
    VH_GL_PASS(Viewport),
    VH_GL_PASS(Clear),
    VH_GL_PASS(ClearColor),
    VH_GL_PASS(Flush),
    VH_GL_PASS(Finish),
    VH_GL_FN("_glCreateShader", &_glCreateShader),
    VH_GL_FN("_glDeleteShader", (&delete_named<&HostGlFunctions::DeleteShader, &HostGlFunctions::IsShader>)),
    VH_GL_NAMED(CompileShader),
    VH_GL_FN("_glCreateProgram", &_glCreateProgram),
    VH_GL_FN("_glDeleteProgram", (&delete_named<&HostGlFunctions::DeleteProgram, &HostGlFunctions::IsProgram>)),
    VH_GL_NAMED(AttachShader),
    VH_GL_NAMED(DetachShader),
    VH_GL_NAMED(LinkProgram),
    VH_GL_NAMED(UseProgram),
    VH_GL_NAMED(ValidateProgram),
    VH_GL_PASS(ReleaseShaderCompiler),
    VH_GL_NAMED(IsProgram),
    VH_GL_NAMED(IsShader),
    VH_GL_PASS(Uniform1f),
    VH_GL_PASS(Uniform2f),
    VH_GL_PASS(Uniform3f),
    VH_GL_PASS(Uniform4f),
    VH_GL_PASS(Uniform1i),
    VH_GL_PASS(Uniform2i),
    VH_GL_PASS(Uniform3i),
    VH_GL_PASS(Uniform4i),
    VH_GL_PASS(VertexAttrib1f),
    VH_GL_PASS(VertexAttrib2f),
    VH_GL_PASS(VertexAttrib3f),
    VH_GL_PASS(VertexAttrib4f),
    VH_GL_FN("_glUniform1fv", (&uniform_v<1, false>)),
    VH_GL_FN("_glUniform2fv", (&uniform_v<2, false>)),
    VH_GL_FN("_glUniform3fv", (&uniform_v<3, false>)),
    VH_GL_FN("_glUniform4fv", (&uniform_v<4, false>)),
    VH_GL_FN("_glUniform1iv", (&uniform_v<1, true>)),
    VH_GL_FN("_glUniform2iv", (&uniform_v<2, true>)),
    VH_GL_FN("_glUniform3iv", (&uniform_v<3, true>)),
    VH_GL_FN("_glUniform4iv", (&uniform_v<4, true>)),
    VH_GL_FN("_glUniformMatrix2fv", &uniform_matrix<2>),
    VH_GL_FN("_glUniformMatrix3fv", &uniform_matrix<3>),
    VH_GL_FN("_glUniformMatrix4fv", &uniform_matrix<4>),
    VH_GL_FN("_glVertexAttrib1fv", &vertex_attrib_v<1>),
    VH_GL_FN("_glVertexAttrib2fv", &vertex_attrib_v<2>),
    VH_GL_FN("_glVertexAttrib3fv", &vertex_attrib_v<3>),
    VH_GL_FN("_glVertexAttrib4fv", &vertex_attrib_v<4>),
    VH_GL_FN("_glGetShaderiv", &get_object_iv<&HostGlFunctions::GetShaderiv>),
    VH_GL_FN("_glGetProgramiv", &get_object_iv<&HostGlFunctions::GetProgramiv>),
    VH_GL_FN("_glGetAttribLocation", &_glGetAttribLocation),
    VH_GL_FN("_glGetUniformLocation", &_glGetUniformLocation),
    VH_GL_FN("_glBindAttribLocation", &_glBindAttribLocation),
    VH_GL_FN("_glGetShaderInfoLog",
          (&text_reader<&HostGlFunctions::GetShaderInfoLog, &HostGlFunctions::GetShaderiv, GL_INFO_LOG_LENGTH>)),
    VH_GL_FN("_glGetProgramInfoLog",
          (&text_reader<&HostGlFunctions::GetProgramInfoLog, &HostGlFunctions::GetProgramiv, GL_INFO_LOG_LENGTH>)),
    VH_GL_FN("_glGetShaderSource",
          (&text_reader<&HostGlFunctions::GetShaderSource, &HostGlFunctions::GetShaderiv, GL_SHADER_SOURCE_LENGTH>)),
    VH_GL_FN("_glGetActiveAttrib", (&active_reader<&HostGlFunctions::GetActiveAttrib, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH>)),
    VH_GL_FN("_glGetActiveUniform", (&active_reader<&HostGlFunctions::GetActiveUniform, GL_ACTIVE_UNIFORM_MAX_LENGTH>)),
    VH_GL_FN("_glGetAttachedShaders", &_glGetAttachedShaders),
    VH_GL_FN("_glGetUniformfv", &get_uniform<false>),
    VH_GL_FN("_glGetUniformiv", &get_uniform<true>),
    VH_GL_FN("_glShaderSource", &_glShaderSource),
    VH_GL_FN("_glShaderBinary", &_glShaderBinary),
    VH_GL_FN("_glGetShaderPrecisionFormat", &_glGetShaderPrecisionFormat),
    VH_GL_FN("_glHint", &_glHint),
    VH_GL_FN("_glGetString", &_glGetString),
};

#undef VH_GL_NAMED

}  // namespace

namespace gles_detail {
// The table has internal linkage, so this accessor is how gles_functions reaches it.
std::span<const HostFunctionEntry> gles_state_functions() { return kStateFunctions; }
}  // namespace gles_detail

std::span<const HostFunctionEntry> gles_functions() {
  // Built once, on the first call, and not changed afterwards, so the returned span stays valid.
  static const std::vector<HostFunctionEntry> all = [] {
    std::vector<HostFunctionEntry> v;
    for (auto part : {gles_detail::gles_state_functions(), gles_detail::gles_object_functions(),
                      gles_detail::gles_draw_functions()})
      v.insert(v.end(), part.begin(), part.end());
    return v;
  }();
  return all;
}

}  // namespace vh
