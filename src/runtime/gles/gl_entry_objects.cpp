// Buffers, vertex array objects, framebuffers and renderbuffers, buffer mappings and pixel
// transfer. The host owns the objects; this file keeps what the host cannot tell the rest of the
// system: the tracked bindings, each vertex array object's element array buffer, the guest block of
// a mapping, renderbuffer sizes and the framebuffer each colour renderbuffer is attached to.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/gles/compositor_link.h"
#include "runtime/gles/es1_hooks.h"
#include "runtime/gles/gl_entry_internal.h"
#include "runtime/gles/pixels.h"
#include "runtime/objc/objc_env.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/state.h"
#include "host/window.h"

namespace vh {

namespace {

using namespace gles_detail;

// kWriteOnly is the one access _glMapBufferOES accepts and the fixed answer to kBufferAccess. The
// other two are the pnames _glGetBufferParameteriv answers itself instead of asking the host.
constexpr GLenum kWriteOnly = 0x88B9, kBufferAccess = 0x88BB, kBufferMapped = 0x88BC;

// ---- names

template <auto Gen, GlObjectKind Kind>
void gen_names(Environment& env, int32_t n, GuestAddr names) {
  gl_call_guard(env);
  // Stopping here also keeps a negative n from turning into a huge unsigned size in the range
  // check and the vector below.
  if (n <= 0) return;
  guest_range(env, names, uint64_t(n) * 4);  // the app's list is checked before the host allocates
  std::vector<GLuint> made(size_t(n), 0);
  (gl_host(env).*Gen)(n, made.data());
  GlState& gl = gl_state(env);
  // Each host name is replaced in place by the name gl_name_host_object gives for it, so the list
  // written to the guest holds app names while the tables keep the link to the host's.
  for (GLuint& name : made) name = gl_name_host_object(gl.names, Kind, name);
  write_words(env, names, made);
}

// glIs*: false for a name that stands for nothing, else the host's answer for its object.
template <auto Is, GlObjectKind Kind>
uint8_t is_name(Environment& env, uint32_t name) {
  gl_call_guard(env);
  uint32_t host = gl_host_name(gl_state(env).names, Kind, name);
  // Returning here keeps the marker value from reaching the host as if it were an object name.
  if (host == kGlNoHostObject) return 0;
  return (gl_host(env).*Is)(host) != 0 ? 1 : 0;
}

// glBindFramebuffer, glBindRenderbuffer: an unused name makes the object.
template <auto Bind, GlObjectKind Kind>
void bind_name(Environment& env, uint32_t target, uint32_t name) {
  gl_call_guard(env);
  uint32_t host = gl_bind_host_name(env, gl_state(env).names, Kind, name);
  (gl_host(env).*Bind)(target, host);
}

// The tracked buffer of a target: the app's GL_ARRAY_BUFFER, or the bound vertex array object's
// element array buffer (none without its record); none for other targets.
uint32_t tracked_buffer(GlState& gl, GLenum target) {
  // Both answers are host names, the same numbers that key mapped_buffers, so the mapping
  // functions can look up the result directly.
  if (target == GL_ARRAY_BUFFER) return gl.array_buffer_binding;
  if (target == GL_ELEMENT_ARRAY_BUFFER) {
    auto it = gl.vertex_arrays.find(gl.vertex_array_binding);
    return it == gl.vertex_arrays.end() ? 0 : it->second.element_array_buffer;
  }
  return 0;
}

// Records the binding under its host name as well as making it on the host. The element array
// binding goes into the current vertex array's record, because GL keeps that binding per vertex
// array object while GL_ARRAY_BUFFER belongs to the context.
void _glBindBuffer(Environment& env, uint32_t target, uint32_t name) {
  gl_call_guard(env);
  uint32_t buffer = gl_bind_host_name(env, gl_state(env).names, GlObjectKind::buffer, name);
  GlState& gl = gl_state(env);
  if (target == GL_ARRAY_BUFFER) gl.array_buffer_binding = buffer;
  if (target == GL_ELEMENT_ARRAY_BUFFER) gl_vertex_array_state(env).element_array_buffer = buffer;
  gl_host(env).BindBuffer(target, buffer);
}

void _glBufferData(Environment& env, uint32_t target, int32_t size, GuestAddr data, uint32_t usage) {
  gl_call_guard(env);
  // The check must precede the charge: a negative size widened to uint64_t would ask for an
  // enormous amount.
  if (size < 0) return gl_record_error(env, kGlInvalidValue);
  // The bound buffer's new store is charged first: past the budget the buffer keeps its old one.
  GLint bound = 0;
  // For other targets bound stays 0, so the call goes to the host without a charge.
  if (target == GL_ARRAY_BUFFER || target == GL_ELEMENT_ARRAY_BUFFER)
    gl_host(env).GetIntegerv(target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
  // Charges are kept per host buffer name, so a buffer given new data is charged on its own entry
  // again: with host buffer 5 bound and a size of 4096, entry 5 is asked to take 4096 bytes.
  if (bound != 0 && !gl_charge(env, gl_state(env).buffer_charges[uint32_t(bound)], uint64_t(size))) return;
  // Guest address 0 is the app's null pointer: the host then gets null too and makes a store of
  // that size without copying anything in. Otherwise the whole source range is checked before the
  // host reads it.
  const uint8_t* p = size >= 1 && data != 0 ? guest_range(env, data, uint64_t(size)) : nullptr;
  gl_host(env).BufferData(target, size, p, usage);
}

// The guest source range is checked here, while offset passes unchanged and is left for the host
// to judge against the buffer's store.
void _glBufferSubData(Environment& env, uint32_t target, int32_t offset, int32_t size, GuestAddr data) {
  gl_call_guard(env);
  // A negative size must not reach guest_range, where it would widen to a huge length.
  if (size <= 0) return;
  const uint8_t* p = guest_range(env, data, uint64_t(size));
  gl_host(env).BufferSubData(target, offset, size, p);
}

// The inner call runs first: it translates the app's names, deletes the host objects and returns
// their host names, which are the keys gl_forget_buffers needs.
void _glDeleteBuffers(Environment& env, int32_t n, GuestAddr buffers) {
  gl_call_guard(env);
  gl_forget_buffers(env, delete_names<&HostGlFunctions::DeleteBuffers, GlObjectKind::buffer>(env, n, buffers));
}

// Binding a name glGenVertexArraysOES did not make is an error, as on the device.
void _glBindVertexArrayOES(Environment& env, uint32_t name) {
  gl_call_guard(env);
  GlState& gl = gl_state(env);
  uint32_t array = gl_host_name(gl.names, GlObjectKind::vertex_array, name);
  // The error leaves both the host's binding and the tracked one as they were.
  if (array == kGlNoHostObject) return gl_record_error(gl, kGlInvalidOperation);
  gl_host(env).BindVertexArray(array);
  gl.vertex_array_binding = array;
  // try_emplace leaves an existing record alone, so binding an array again keeps its element array
  // buffer. A first binding gets an empty record, which tracked_buffer needs to find.
  gl.vertex_arrays.try_emplace(array);
}

void _glDeleteVertexArraysOES(Environment& env, int32_t n, GuestAddr arrays) {
  gl_call_guard(env);
  std::vector<uint32_t> names =
      delete_names<&HostGlFunctions::DeleteVertexArrays, GlObjectKind::vertex_array>(env, n, arrays);
  GlState& gl = gl_state(env);
  for (uint32_t name : names) {
    // 0 stands for the default vertex array, whose record must survive.
    if (name == 0) continue;
    gl.vertex_arrays.erase(name);
    // GL falls back to the default vertex array when the bound one is deleted, and the tracked
    // binding has to follow.
    if (gl.vertex_array_binding == name) gl.vertex_array_binding = 0;
  }
}

// ---- mappings: a guest block that shadows the whole buffer, uploaded at unmap

GuestAddr _glMapBufferOES(Environment& env, uint32_t target, uint32_t access) {
  gl_call_guard(env);
  GlState& gl = gl_state(env);
  uint32_t buffer = tracked_buffer(gl, target);
  // The comma expression records the error and then returns 0, the guest's null pointer.
  if (access != kWriteOnly) return gl_record_error(gl, kGlInvalidEnum), 0;
  // A second mapping of the same buffer is refused: it would overwrite the entry and lose the
  // address of the first block.
  if (buffer == 0 || gl.mapped_buffers.contains(buffer)) return gl_record_error(gl, kGlInvalidOperation), 0;
  HostGlFunctions& h = gl_host(env);
  GLint size = 0;
  h.GetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
  // size is still 0 if the host's query failed, so this covers that case along with a buffer that
  // has no store yet.
  if (size <= 0) return gl_record_error(gl, kGlInvalidOperation), 0;
  GuestAddr block = env_heap(env).alloc(GuestSize(size));
  // The block starts with the buffer's present contents because unmapping uploads all of it. If
  // the app maps 1000 bytes and writes 16 of them, the other 984 go back as they were.
  if (const void* p = h.MapBufferRange(target, 0, size, GL_MAP_READ_BIT)) {
    std::vector<uint8_t> copy(static_cast<size_t>(size));
    std::memcpy(copy.data(), p, copy.size());
    // The host mapping is needed just for the copy and ends here. The host buffer must not stay
    // mapped, since the later upload goes through BufferSubData.
    h.UnmapBuffer(target);
    env_memory(env).write_bytes(block, copy);
  }
  // The entry is keyed by host buffer and not by target, so unmapping works on whichever buffer is
  // bound to the target at that time.
  gl_state(env).mapped_buffers[buffer] = GlMappedBuffer{block, size};
  return block;
}

uint8_t _glUnmapBufferOES(Environment& env, uint32_t target) {
  gl_call_guard(env);
  GlState& gl = gl_state(env);
  auto it = gl.mapped_buffers.find(tracked_buffer(gl, target));
  if (it == gl.mapped_buffers.end()) return gl_record_error(gl, kGlInvalidOperation), 0;
  // The entry is copied out before the erase, which invalidates the iterator.
  GlMappedBuffer m = it->second;
  gl.mapped_buffers.erase(it);
  // The block's address becomes a host pointer only after a fresh range check over the mapped
  // length.
  const uint8_t* p = guest_range(env, m.block, uint64_t(m.length));
  gl_host(env).BufferSubData(target, 0, m.length, p);
  // The block is freed after the upload because p points into it.
  env_heap(env).free(m.block);
  return 1;
}

// The pname is ignored, as the mapped pointer is the one thing this call can answer. A target
// whose buffer is not mapped gets 0.
void _glGetBufferPointervOES(Environment& env, uint32_t target, uint32_t, GuestAddr params) {
  gl_call_guard(env);
  GlState& gl = gl_state(env);
  auto it = gl.mapped_buffers.find(tracked_buffer(gl, target));
  env_memory(env).write_u32(params, it == gl.mapped_buffers.end() ? 0 : it->second.block);
}

void _glGetBufferParameteriv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  gl_call_guard(env);
  GLint v = 0;
  if (pname == kBufferAccess) {
    // Mappings are made with this access alone, so the answer does not depend on the buffer or on
    // whether it is mapped.
    v = GLint(kWriteOnly);
  } else if (pname == kBufferMapped) {
    GLint bound = 0;
    // The bound buffer is asked of the host here, and a target other than GL_ARRAY_BUFFER is taken
    // as the element array one.
    gl_host(env).GetIntegerv(target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING,
                             &bound);
    // With nothing bound the lookup is for 0, which _glMapBufferOES refuses to map, so the answer
    // is 0.
    v = gl_state(env).mapped_buffers.contains(uint32_t(bound)) ? 1 : 0;
  } else {
    gl_host(env).GetBufferParameteriv(target, pname, &v);
  }
  env_memory(env).write_u32(params, uint32_t(v));
}

// ---- framebuffers and renderbuffers

GLint host_integer(HostGlFunctions& h, GLenum pname) {
  // Starts at 0 so that a query the host rejects reads as nothing bound or a zero limit.
  GLint v = 0;
  h.GetIntegerv(pname, &v);
  return v;
}

void _glFramebufferRenderbuffer(Environment& env, uint32_t target, uint32_t attachment, uint32_t rb_target,
                                uint32_t name) {
  gl_call_guard(env);
  uint32_t renderbuffer = gl_host_name(gl_state(env).names, GlObjectKind::renderbuffer, name);
  HostGlFunctions& h = gl_host(env);
  h.FramebufferRenderbuffer(target, attachment, rb_target, renderbuffer);
  // A name that stands for nothing attaches nothing (the host refuses it).
  if (attachment != GL_COLOR_ATTACHMENT0 || renderbuffer == kGlNoHostObject) return;
  // The target names a binding point, so the host is asked which framebuffer is bound there.
  // GL_FRAMEBUFFER means the drawing one.
  uint32_t fb = uint32_t(
      host_integer(gl_host(env), target == GL_READ_FRAMEBUFFER ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING));
  GlState& gl = gl_state(env);
  // The map runs from renderbuffer to framebuffer, so the framebuffer's previous colour
  // renderbuffer is found by value. If framebuffer 3 had renderbuffer 7 and now gets 9, the entry
  // 7 to 3 goes and 9 to 3 is added. Attaching 0 just removes the old entry.
  std::erase_if(gl.color_attachments, [&](const auto& e) { return e.second == fb; });
  if (renderbuffer != 0) gl.color_attachments[renderbuffer] = fb;
}

// New storage of the app's own: the size is recorded and the byte order is the host's default.
void record_bound_renderbuffer_size(Environment& env, int32_t width, int32_t height) {
  uint32_t rb = uint32_t(host_integer(gl_host(env), GL_RENDERBUFFER_BINDING));
  // The fields not given here take their defaults, and gl_set_renderbuffer_record deletes the
  // picture texture the old record held if the new one does not name it.
  gl_set_renderbuffer_record(env, rb, {width, height});
}

// Charges the bound renderbuffer's new storage of width x height pixels of `samples` each at 4
// bytes (the largest colour and depth-stencil formats): false past the budget, the renderbuffer
// keeping its storage.
bool charge_bound_renderbuffer(Environment& env, int32_t width, int32_t height, int32_t samples) {
  // Negative sizes are refused before the casts below, which would turn them into huge unsigned
  // values.
  if (width < 0 || height < 0) {
    gl_record_error(env, kGlInvalidValue);
    return false;
  }
  const uint32_t rb = uint32_t(host_integer(gl_host(env), GL_RENDERBUFFER_BINDING));
  // With no renderbuffer bound there is nothing to charge. Returning true lets the call reach the
  // host, which reports the error itself.
  if (rb == 0) return true;
  // A count of 0 samples is charged as one. For example, 1024 x 768 with 4 samples is 1024 * 768 *
  // 4 * 4 = 12582912 bytes.
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4 * uint64_t(std::max(samples, 1));
  return gl_charge(env, gl_state(env).renderbuffer_charges[rb], bytes);
}

void _glRenderbufferStorage(Environment& env, uint32_t target, uint32_t format, int32_t width, int32_t height) {
  gl_call_guard(env);
  // The order matters: the charge can still refuse while the old storage is intact, and the size
  // is recorded once the host has been given the new storage.
  if (!charge_bound_renderbuffer(env, width, height, 1)) return;
  gl_host(env).RenderbufferStorage(target, format, width, height);
  record_bound_renderbuffer_size(env, width, height);
}

void _glRenderbufferStorageMultisampleAPPLE(Environment& env, uint32_t target, int32_t samples, uint32_t format,
                                            int32_t width, int32_t height) {
  gl_call_guard(env);
  int32_t m = host_integer(gl_host(env), GL_MAX_SAMPLES);
  // The count is capped at 4 and at the host's limit: a request for 8 on a host that allows 16
  // gives 4, and a request for 4 on a host that allows 2 gives 2. The charge uses the capped
  // count, which is what the host allocates.
  int32_t used = std::min({samples, m, 4});
  if (!charge_bound_renderbuffer(env, width, height, used)) return;
  gl_host(env).RenderbufferStorageMultisample(target, used, format, width, height);
  // The recorded size is in pixels whatever the sample count, which is what framebuffer_color_size
  // needs for the resolve.
  record_bound_renderbuffer_size(env, width, height);
}

// The colour size of the framebuffer bound for reading or drawing; the window's for framebuffer 0.
std::pair<int32_t, int32_t> framebuffer_color_size(Environment& env, GLenum binding_query) {
  HostGlFunctions& h = gl_host(env);
  GLint fb = host_integer(h, binding_query);
  if (fb == 0) {
    HostWindow& w = *uikit_state(env).host_window;
    // The window's unsigned sizes are capped before narrowing so that a large one cannot come out
    // negative.
    return {int32_t(std::min<uint32_t>(w.width, INT32_MAX)), int32_t(std::min<uint32_t>(w.height, INT32_MAX))};
  }
  // The binding query also decides which attachment point to inspect: the read framebuffer for the
  // read query, the draw framebuffer otherwise.
  GLenum target = binding_query == GL_READ_FRAMEBUFFER_BINDING ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER;
  GLint type = 0, name = 0;
  h.GetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  gl_host(env).GetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                   &name);
  GlState& gl = gl_state(env);
  // The type must be known before the name is used, since renderbuffers and textures are numbered
  // separately and have separate records. An object without a record counts as 0 x 0.
  if (type == GL_RENDERBUFFER) {
    auto it = gl.renderbuffers.find(uint32_t(name));
    if (it == gl.renderbuffers.end()) return {0, 0};
    return {it->second.width, it->second.height};
  }
  auto it = gl.texture_records.find(uint32_t(name));
  if (it == gl.texture_records.end()) return {0, 0};
  return {it->second.width, it->second.height};
}

void _glResolveMultisampleFramebufferAPPLE(Environment& env) {
  gl_call_guard(env);
  auto [rw, rh] = framebuffer_color_size(env, GL_READ_FRAMEBUFFER_BINDING);
  auto [dw, dh] = framebuffer_color_size(env, GL_FRAMEBUFFER_BINDING);
  // The copy covers the area both framebuffers share: reading 640 x 960 into 640 x 480 copies 640
  // x 480. A multisampled blit needs identical source and destination rectangles, so one size
  // serves both.
  int32_t w = std::min(dw, rw), h = std::min(dh, rh);
  HostGlFunctions& host = gl_host(env);
  // A blit obeys the scissor test, which would cut the resolve down to the app's scissor box. The
  // test is turned off for the copy and turned back on only if it was on.
  bool scissor = host.IsEnabled(GL_SCISSOR_TEST);
  if (scissor) gl_host(env).Disable(GL_SCISSOR_TEST);
  gl_host(env).BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (scissor) gl_host(env).Enable(GL_SCISSOR_TEST);
}

void _glDiscardFramebufferEXT(Environment& env, uint32_t target, int32_t count, GuestAddr attachments) {
  gl_call_guard(env);
  if (count <= 0) return;
  // The attachment list is copied out of guest memory as 32-bit words, with its range checked. The
  // values are GL enums, not object names, so they need no translation.
  std::vector<uint32_t> list = read_words(env, attachments, count);
  gl_host(env).InvalidateFramebuffer(target, count, list.data());
}

void _glDeleteFramebuffers(Environment& env, int32_t n, GuestAddr framebuffers) {
  gl_call_guard(env);
  // The attachments are recorded by host framebuffer, so the cleanup takes the host names
  // delete_names returns, not the app's list.
  gl_forget_framebuffers(
      env, delete_names<&HostGlFunctions::DeleteFramebuffers, GlObjectKind::framebuffer>(env, n, framebuffers));
}

void _glDeleteRenderbuffers(Environment& env, int32_t n, GuestAddr renderbuffers) {
  gl_call_guard(env);
  // Besides dropping the size and charge, this cleanup releases the picture texture a
  // renderbuffer's record may hold.
  gl_forget_renderbuffers(
      env, delete_names<&HostGlFunctions::DeleteRenderbuffers, GlObjectKind::renderbuffer>(env, n, renderbuffers));
}

// A drawable's storage in the window's byte order answers the format the app asked for.
void _glGetRenderbufferParameteriv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  gl_call_guard(env);
  HostGlFunctions& h = gl_host(env);
  GLint v = 0;
  h.GetRenderbufferParameteriv(target, pname, &v);
  if (pname == GL_RENDERBUFFER_INTERNAL_FORMAT &&
      gl_renderbuffer_window_order(env, uint32_t(host_integer(h, GL_RENDERBUFFER_BINDING))))
    v = GL_RGBA8;
  env_memory(env).write_u32(params, uint32_t(v));
}

// The attached object's name is answered as the app's.
void _glGetFramebufferAttachmentParameteriv(Environment& env, uint32_t target, uint32_t attachment, uint32_t pname,
                                            GuestAddr params) {
  gl_call_guard(env);
  HostGlFunctions& h = gl_host(env);
  GLint v = 0;
  h.GetFramebufferAttachmentParameteriv(target, attachment, pname, &v);
  if (pname == GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME) {
    GLint type = 0;
    h.GetFramebufferAttachmentParameteriv(target, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // The kind selects the name table. Host texture 5 and host renderbuffer 5 are different
    // objects and can have different app names, so the number alone is not enough.
    GlObjectKind kind = type == GL_RENDERBUFFER ? GlObjectKind::renderbuffer : GlObjectKind::texture;
    v = GLint(gl_app_name(gl_state(env).names, kind, uint32_t(v)));
  }
  env_memory(env).write_u32(params, uint32_t(v));
}

void _glFramebufferTexture2D(Environment& env, uint32_t target, uint32_t attachment, uint32_t textarget,
                             uint32_t name, int32_t level) {
  gl_call_guard(env);
  // An unknown name comes back as kGlNoHostObject and is passed on as it is, as in
  // _glFramebufferRenderbuffer.
  uint32_t texture = gl_host_name(gl_state(env).names, GlObjectKind::texture, name);
  gl_host(env).FramebufferTexture2D(target, attachment, textarget, texture, level);
}

// ---- pixel transfer

// Only the two alignments exist on the device; other pnames would let the host read or write
// outside the ranges checked here.
void _glPixelStorei(Environment& env, uint32_t pname, int32_t param) {
  gl_call_guard(env);
  if (pname != GL_UNPACK_ALIGNMENT && pname != GL_PACK_ALIGNMENT) return gl_record_error(env, kGlInvalidEnum);
  if (param != 1 && param != 2 && param != 4 && param != 8) return gl_record_error(env, kGlInvalidValue);
  // The unpack value is also kept in the state, while _glReadPixels asks the host for the pack
  // value when it needs it.
  if (pname == GL_UNPACK_ALIGNMENT) gl_state(env).unpack_alignment = param;
  gl_host(env).PixelStorei(pname, param);
}

void _glReadPixels(Environment& env, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format,
                   uint32_t type, GuestAddr pixels) {
  gl_call_guard(env);
  // From here on both sizes are at least 1, so the unsigned casts below keep their values.
  if (width < 1 || height < 1) return;
  // 4 is GL's initial pack alignment, used if the query leaves the variable untouched.
  GLint pack = 4;
  gl_host(env).GetIntegerv(GL_PACK_ALIGNMENT, &pack);
  std::optional<GlPixelFormat> f = gl_read_pixel_format(format, type);
  if (!f) return gl_record_error(env, kGlInvalidEnum);
  // This is the layout the app expects in its own format. The host's RGBA rows have a different
  // stride, worked out for each tile below.
  GlPixelLayout out = gl_pixel_layout(uint32_t(width), uint32_t(height), f->bytes_per_pixel, uint32_t(pack));
  // The whole guest range is checked first; the rows' padding ends up zero.
  uint8_t* dst = env_memory(env).check_write(pixels, out.total);
  std::memset(dst, 0, size_t(out.total));
  // The host reads RGBA bytes (its rows padded to the app's pack alignment) in tiles of bounded
  // size, each converted into the app's format in place.
  uint32_t tile = std::min<uint32_t>(uint32_t(width), kGlReadTileWidth);
  // The number of rows per band comes from the stride of a full-width tile, the widest one read,
  // so narrower tiles at the right edge need no more memory.
  uint32_t band = gl_read_band_rows(gl_pixel_layout(tile, 1, 4, uint32_t(pack)).stride, uint32_t(height));
  std::vector<uint8_t> rgba;
  for (uint32_t row = 0; row < uint32_t(height); row += band) {
    // The last band takes what is left: with bands of 100 rows and a height of 250, the bands are
    // 100, 100 and 50 rows.
    uint32_t rows = std::min(band, uint32_t(height) - row);
    for (uint32_t col = 0; col < uint32_t(width); col += tile) {
      uint32_t cols = std::min(tile, uint32_t(width) - col);
      // The sums are 64-bit because a start near INT32_MAX plus the tile's offset would overflow
      // 32 bits.
      int64_t hx = int64_t(x) + col, hy = int64_t(y) + row;
      if (hx > INT32_MAX || hy > INT32_MAX) continue;  // beyond any framebuffer: stays zero
      // The stride is that of this tile's own width, padded as the host will pad it: 3 pixels are
      // 12 bytes, which become 16 at a pack alignment of 8.
      uint64_t in_stride = gl_pixel_layout(cols, 1, 4, uint32_t(pack)).stride;
      // The buffer is cleared for each tile, so pixels the host does not write are converted from
      // zeros and not from the previous tile.
      rgba.assign(size_t(in_stride) * rows, 0);
      gl_host(env).ReadPixels(int32_t(hx), int32_t(hy), int32_t(cols), int32_t(rows), GL_RGBA, GL_UNSIGNED_BYTE,
                              rgba.data());
      // Row r of the tile goes to row + r of the app's image, shifted by col pixels. With a stride
      // of 2048, 2 bytes per pixel, row 100, r 3 and col 256, it starts at 2048 * 103 + 512 =
      // 211456.
      for (uint32_t r = 0; r < rows; ++r)
        gl_convert_rgba_row(*f, std::span(rgba.data() + size_t(in_stride) * r, size_t(cols) * 4),
                            std::span(dst + size_t(out.stride) * (row + r) + size_t(col) * f->bytes_per_pixel,
                                      size_t(cols) * f->bytes_per_pixel));
    }
  }
}

// Core and OES names share one function, so both spellings act on the same objects and tables. The
// extra parentheses round the template instances keep the preprocessor from splitting them at the
// comma between the template arguments.
constexpr HostFunctionEntry kObjectFunctions[] = {
    VH_GL_FN("_glGenBuffers", (&gen_names<&HostGlFunctions::GenBuffers, GlObjectKind::buffer>)),
    VH_GL_FN("_glGenTextures", (&gen_names<&HostGlFunctions::GenTextures, GlObjectKind::texture>)),
    VH_GL_FN("_glGenFramebuffers", (&gen_names<&HostGlFunctions::GenFramebuffers, GlObjectKind::framebuffer>)),
    VH_GL_FN("_glGenFramebuffersOES", (&gen_names<&HostGlFunctions::GenFramebuffers, GlObjectKind::framebuffer>)),
    VH_GL_FN("_glGenRenderbuffers", (&gen_names<&HostGlFunctions::GenRenderbuffers, GlObjectKind::renderbuffer>)),
    VH_GL_FN("_glGenRenderbuffersOES",
             (&gen_names<&HostGlFunctions::GenRenderbuffers, GlObjectKind::renderbuffer>)),
    VH_GL_FN("_glGenVertexArraysOES", (&gen_names<&HostGlFunctions::GenVertexArrays, GlObjectKind::vertex_array>)),
    VH_GL_FN("_glIsBuffer", (&is_name<&HostGlFunctions::IsBuffer, GlObjectKind::buffer>)),
    VH_GL_FN("_glIsTexture", (&is_name<&HostGlFunctions::IsTexture, GlObjectKind::texture>)),
    VH_GL_FN("_glIsFramebuffer", (&is_name<&HostGlFunctions::IsFramebuffer, GlObjectKind::framebuffer>)),
    VH_GL_FN("_glIsFramebufferOES", (&is_name<&HostGlFunctions::IsFramebuffer, GlObjectKind::framebuffer>)),
    VH_GL_FN("_glIsRenderbuffer", (&is_name<&HostGlFunctions::IsRenderbuffer, GlObjectKind::renderbuffer>)),
    VH_GL_FN("_glIsRenderbufferOES", (&is_name<&HostGlFunctions::IsRenderbuffer, GlObjectKind::renderbuffer>)),
    VH_GL_FN("_glIsVertexArrayOES", (&is_name<&HostGlFunctions::IsVertexArray, GlObjectKind::vertex_array>)),
    VH_GL_FN("_glBindFramebuffer", (&bind_name<&HostGlFunctions::BindFramebuffer, GlObjectKind::framebuffer>)),
    VH_GL_FN("_glBindFramebufferOES", (&bind_name<&HostGlFunctions::BindFramebuffer, GlObjectKind::framebuffer>)),
    VH_GL_FN("_glBindRenderbuffer", (&bind_name<&HostGlFunctions::BindRenderbuffer, GlObjectKind::renderbuffer>)),
    VH_GL_FN("_glBindRenderbufferOES",
             (&bind_name<&HostGlFunctions::BindRenderbuffer, GlObjectKind::renderbuffer>)),
    VH_GL_FN("_glFramebufferTexture2D", &_glFramebufferTexture2D),
    VH_GL_FN("_glFramebufferTexture2DOES", &_glFramebufferTexture2D),
    VH_GL_PASS_OES(CheckFramebufferStatus),
    VH_GL_FN("_glGetRenderbufferParameteriv", &_glGetRenderbufferParameteriv),
    VH_GL_FN("_glGetRenderbufferParameterivOES", &_glGetRenderbufferParameteriv),
    VH_GL_FN("_glGetFramebufferAttachmentParameteriv", &_glGetFramebufferAttachmentParameteriv),
    VH_GL_FN("_glGetFramebufferAttachmentParameterivOES", &_glGetFramebufferAttachmentParameteriv),
    VH_GL_FN("_glBindBuffer", &_glBindBuffer),
    VH_GL_FN("_glBufferData", &_glBufferData),
    VH_GL_FN("_glBufferSubData", &_glBufferSubData),
    VH_GL_FN("_glDeleteBuffers", &_glDeleteBuffers),
    VH_GL_FN("_glBindVertexArrayOES", &_glBindVertexArrayOES),
    VH_GL_FN("_glDeleteVertexArraysOES", &_glDeleteVertexArraysOES),
    VH_GL_FN("_glMapBufferOES", &_glMapBufferOES),
    VH_GL_FN("_glUnmapBufferOES", &_glUnmapBufferOES),
    VH_GL_FN("_glGetBufferPointervOES", &_glGetBufferPointervOES),
    VH_GL_FN("_glGetBufferParameteriv", &_glGetBufferParameteriv),
    VH_GL_FN("_glFramebufferRenderbuffer", &_glFramebufferRenderbuffer),
    VH_GL_FN("_glFramebufferRenderbufferOES", &_glFramebufferRenderbuffer),
    VH_GL_FN("_glRenderbufferStorage", &_glRenderbufferStorage),
    VH_GL_FN("_glRenderbufferStorageOES", &_glRenderbufferStorage),
    VH_GL_FN("_glRenderbufferStorageMultisampleAPPLE", &_glRenderbufferStorageMultisampleAPPLE),
    VH_GL_FN("_glResolveMultisampleFramebufferAPPLE", &_glResolveMultisampleFramebufferAPPLE),
    VH_GL_FN("_glDiscardFramebufferEXT", &_glDiscardFramebufferEXT),
    VH_GL_FN("_glDeleteFramebuffers", &_glDeleteFramebuffers),
    VH_GL_FN("_glDeleteFramebuffersOES", &_glDeleteFramebuffers),
    VH_GL_FN("_glDeleteRenderbuffers", &_glDeleteRenderbuffers),
    VH_GL_FN("_glDeleteRenderbuffersOES", &_glDeleteRenderbuffers),
    VH_GL_FN("_glPixelStorei", &_glPixelStorei),
    VH_GL_FN("_glReadPixels", &_glReadPixels),
};

}  // namespace

namespace gles_detail {

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const HostFunctionEntry> gles_object_functions() { return kObjectFunctions; }

void gl_forget_buffers(Environment& env, std::span<const uint32_t> hosts) {
  GlState& gl = gl_state(env);
  for (uint32_t name : hosts) {
    // 0 is how the fields below say that nothing is bound, so it is not the name of a deleted
    // buffer.
    if (name == 0) continue;
    gl.buffer_charges.erase(name);
    if (gl.array_buffer_binding == name) gl.array_buffer_binding = 0;
    // This reaches the current vertex array alone. gl_release_share_group goes through the other
    // records itself after calling this.
    GlVertexArrayState& va = gl_vertex_array_state(env);
    if (va.element_array_buffer == name) va.element_array_buffer = 0;
    for (GlVertexAttribState& a : va.attribs)
      if (a.buffer == name) a.buffer = 0;
    gl.mapped_buffers.erase(name);
  }
  gl_es1_forget_buffers(env, hosts);
}

// The map is keyed by renderbuffer, so the framebuffers are matched by value. The search is linear
// because a list from glDelete* follows the app's order and need not be sorted.
void gl_forget_framebuffers(Environment& env, std::span<const uint32_t> hosts) {
  std::erase_if(gl_state(env).color_attachments,
                [&](const auto& e) { return std::find(hosts.begin(), hosts.end(), e.second) != hosts.end(); });
}

void gl_forget_renderbuffers(Environment& env, std::span<const uint32_t> hosts) {
  GlState& gl = gl_state(env);
  for (uint32_t name : hosts) {
    gl.color_attachments.erase(name);
    // Storing an empty record first makes gl_set_renderbuffer_record delete the picture texture,
    // which a bare erase would leave on the host. The contains check avoids making a record just
    // to remove it.
    if (gl.renderbuffers.contains(name)) gl_set_renderbuffer_record(env, name, {});
    gl.renderbuffers.erase(name);
    gl.renderbuffer_charges.erase(name);
  }
}

}  // namespace gles_detail

// Replaces a renderbuffer's record, which owns its picture texture. If the old record has texture
// 12, a new one that also names 12 keeps it, while one with 0 or another texture deletes 12 first.
// Without a host GL no delete command is issued and the record is still replaced.
void gl_set_renderbuffer_record(Environment& env, uint32_t renderbuffer, const GlRenderbufferRecord& record) {
  GlRenderbufferRecord& r = gl_state(env).renderbuffers[renderbuffer];
  if (r.picture_texture != 0 && r.picture_texture != record.picture_texture && ui_host_gl_exists(env)) {
    GLuint t = r.picture_texture;
    gl_host(env).DeleteTextures(1, &t);
  }
  r = record;
}

// Releases what a share group owns in a fixed order: host names are collected and dropped from the
// name tables, the compositor is told, the host objects are deleted, the records kept beside them
// go, and last the bindings still naming them are cleared.
void gl_release_share_group(Environment& env, GuestAddr group) {
  GlState& gl = gl_state(env);
  std::array<std::vector<uint32_t>, kGlObjectKinds> gone;
  bool any = false;
  for (size_t k = 0; k < kGlObjectKinds; k++) {
    const GlObjectKind kind = GlObjectKind(k);
    // Kinds that do not belong to a group are left out, and their lists stay empty.
    if (!gl_kind_has_group(kind)) continue;
    gone[k] = gl_group_host_objects(gl.names, kind, group);
    // The list in gone keeps the host names, which the steps below still need once the name tables
    // have lost them.
    for (uint32_t host : gone[k]) gl_forget_host_object(gl.names, kind, host);
    any |= !gone[k].empty();
  }
  if (!any) return;
  const auto& textures = gone[size_t(GlObjectKind::texture)];
  const auto& buffers = gone[size_t(GlObjectKind::buffer)];
  const auto& framebuffers = gone[size_t(GlObjectKind::framebuffer)];
  const auto& renderbuffers = gone[size_t(GlObjectKind::renderbuffer)];
  // A layer that shows a picture of the group's keeps it: the compositor's copy is its own.
  gl_forget_compositor_objects(env, framebuffers, renderbuffers);
  // Without a host GL there is nothing to issue commands to, but the cleanup of records and
  // bindings below still runs.
  if (ui_host_gl_exists(env)) {
    HostGlFunctions& h = gl_host(env);
    if (!textures.empty()) h.DeleteTextures(GLsizei(textures.size()), textures.data());
    if (!buffers.empty()) h.DeleteBuffers(GLsizei(buffers.size()), buffers.data());
    if (!framebuffers.empty()) h.DeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
    if (!renderbuffers.empty()) h.DeleteRenderbuffers(GLsizei(renderbuffers.size()), renderbuffers.data());
  }
  gl_forget_textures(env, textures);
  gl_forget_buffers(env, buffers);
  gl_forget_framebuffers(env, framebuffers);
  gl_forget_renderbuffers(env, renderbuffers);
  // The other contexts' saved bindings name none of them: each comes back bound to nothing.
  auto among = [](const std::vector<uint32_t>& list, uint32_t name) {
    // The binary search relies on gl_group_host_objects returning its names in ascending order.
    return name != 0 && std::binary_search(list.begin(), list.end(), name);
  };
  // The host may hand out a deleted number again, so a stale saved binding could later name an
  // unrelated object.
  for (auto& [context, saved] : gl.saved_contexts) {
    for (uint32_t& t : saved.texture_bindings)
      if (among(textures, t)) t = 0;
    if (among(buffers, saved.array_buffer)) saved.array_buffer = 0;
    if (among(framebuffers, saved.framebuffer)) saved.framebuffer = 0;
    if (among(renderbuffers, saved.renderbuffer)) saved.renderbuffer = 0;
  }
  // The vertex arrays that are not current are covered here, since gl_forget_buffers cleared just
  // the current one.
  for (auto& [name, va] : gl.vertex_arrays) {
    if (among(buffers, va.element_array_buffer)) va.element_array_buffer = 0;
    for (GlVertexAttribState& a : va.attribs)
      if (among(buffers, a.buffer)) a.buffer = 0;
  }
}

}  // namespace vh
