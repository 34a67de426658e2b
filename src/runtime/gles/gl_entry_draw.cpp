// Generic vertex attributes and the draw calls. Every draw reaches the host through
// gl_draw_with_arrays, which makes the app's vertex data visible to the host context: the host
// cannot read guest memory through a non-default vertex array object and has no use for 16.16
// fixed-point data, so such arrays go through one streaming vertex buffer (and client indices
// through one streaming index buffer) made once for the process.
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/gles/es1_hooks.h"
#include "runtime/gles/gl_entry_internal.h"

namespace vh {

namespace {

using namespace gles_detail;

// Vertex data may arrive with this type code as well as with GL_HALF_FLOAT; both count as 2 bytes,
// and gl_host_type swaps this one before the host sees it.
constexpr GLenum kHalfFloatOes = 0x8D61;

// A stride of 0 means tightly packed, so the element size stands in: 3 GL_SHORT components give 6
// bytes. A negative size counts as 0, which keeps the unsigned product from wrapping.
uint64_t effective_stride(const GlVertexAttribState& a) {
  return a.stride >= 1 ? uint64_t(a.stride) : uint64_t(std::max(a.size, 0)) * gl_type_size(a.type);
}

// Whether the draw routine places this attribute in the streaming vertex buffer: a client array
// on a non-default vertex array object, or GL_FIXED data kept in a buffer object.
bool staged(const GlVertexAttribState& a, uint32_t vertex_array) {
  // Four cases: a client array is staged on a non-default object and left in place on object 0; a
  // buffer-backed array is staged only when its type is GL_FIXED. gl_draw_with_arrays asks this
  // twice per attribute, once to build the stage and once to set pointers, and both answers must
  // agree.
  return a.buffer == 0 ? vertex_array != 0 : a.type == GL_FIXED;
}

// Fixed-point data is stored as packed 4-byte floats, so its source stride drops out. With size 3,
// stride 16 and 2 vertices the source spans 28 bytes but the staged copy takes 24. Other types are
// copied verbatim, gaps included.
uint64_t staged_length(const GlVertexAttribState& a, uint64_t n) {
  if (a.type == GL_FIXED) return n * uint64_t(std::max(a.size, 0)) * 4;
  return gl_client_array_span(a, n);
}

// The host view of a client array the host reads in place, its whole reach checked; address 0
// is the fatal "<guest symbol> reads a client array at address 0".
const uint8_t* client_array(Environment& env, GuestAddr address, uint64_t length) {
  if (address == 0) env_guest_crash(env, env_current_host_call_name(env) + " reads a client array at address 0");
  // A zero length is raised to 1, so the address itself is still checked when nothing will be
  // read.
  return guest_range(env, address, std::max<uint64_t>(length, 1));
}

// Appends n vertices of 16.16 words at base (stride bytes apart) as floats.
void append_fixed(std::vector<uint8_t>& out, const uint8_t* base, const GlVertexAttribState& a, uint64_t n) {
  // The stride steps through the source only; the output is packed whatever the input spacing.
  uint64_t stride = a.stride >= 1 ? uint64_t(a.stride) : uint64_t(std::max(a.size, 0)) * 4;
  for (uint64_t i = 0; i < n; ++i)
    for (int32_t k = 0; k < a.size; ++k) {
      int32_t word;
      // Copied with memcpy because the source pointer need not be 4-byte aligned.
      std::memcpy(&word, base + i * stride + 4 * uint64_t(k), 4);
      // The word 0x00018000 is 98304, and 98304 / 65536 gives 1.5.
      float f = float(word) * 0x1p-16f;
      uint8_t b[4];
      std::memcpy(b, &f, 4);
      out.insert(out.end(), b, b + 4);
    }
}

// The name is taken by reference so that the generated buffer is kept in the caller's state; 0
// means not made yet, and later draws reuse it.
uint32_t ensure_buffer(HostGlFunctions& h, uint32_t& name) {
  if (name == 0) h.GenBuffers(1, &name);
  return name;
}

// The index bytes of an elements request: from guest memory for client indices, else read back
// from the bound element array buffer.
std::vector<uint8_t> index_bytes(Environment& env, const GlDrawRequest& r, bool client_indices) {
  // Widened to 64 bits before multiplying, so a large count of 4-byte indices cannot wrap; a
  // negative count gives an empty list.
  uint64_t length = uint64_t(std::max(r.count, 0)) * gl_index_size(r.index_type);
  if (length == 0) return {};
  if (client_indices) {
    const uint8_t* p = client_array(env, r.indices, length);
    return std::vector<uint8_t>(p, p + length);
  }
  HostGlFunctions& h = gl_host(env);
  // With an element array buffer bound, r.indices is a byte offset into that buffer and not a
  // guest address.
  const void* p = h.MapBufferRange(GL_ELEMENT_ARRAY_BUFFER, GLintptr(r.indices), GLsizeiptr(length), GL_MAP_READ_BIT);
  if (p == nullptr) env_guest_crash(env, "unable to read the element array buffer to size client vertex arrays");
  // Copied out before UnmapBuffer, since the mapped pointer is invalid afterwards.
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + length);
  gl_host(env).UnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
  return copy;
}

// An arrays draw counts from vertex 0, not from first: first 2 and count 3 give 5. Staged and
// converted arrays therefore begin at vertex 0, and the host draw can keep the app's first value
// unchanged.
uint64_t vertex_count(const GlDrawRequest& r, std::span<const uint8_t> indices) {
  if (r.kind == GlDrawRequest::Kind::arrays) return uint64_t(std::max<int64_t>(int64_t(r.first) + r.count, 0));
  return gl_vertex_count_of_indices(indices, gl_index_size(r.index_type));
}

// Looks up without inserting: a vertex array object that has no record yet has no element array
// buffer either, so its indices come from guest memory.
bool client_indices_of(GlState& gl) {
  auto it = gl.vertex_arrays.find(gl.vertex_array_binding);
  return it == gl.vertex_arrays.end() || it->second.element_array_buffer == 0;
}

}  // namespace

// The fallback of 4 covers GL_FLOAT and GL_FIXED, and also whatever type is not listed.
uint32_t gl_type_size(uint32_t type) {
  switch (type) {
    case GL_BYTE: case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT: case GL_UNSIGNED_SHORT: case GL_HALF_FLOAT: case kHalfFloatOes: return 2;
    default: return 4;
  }
}

uint32_t gl_index_size(uint32_t type) { return type == GL_UNSIGNED_BYTE ? 1 : type == GL_UNSIGNED_SHORT ? 2 : 4; }

uint32_t gl_host_type(uint32_t type) { return type == kHalfFloatOes ? GL_HALF_FLOAT : type; }

GlVertexArrayState& gl_vertex_array_state(Environment& env) {
  GlState& gl = gl_state(env);
  return gl.vertex_arrays[gl.vertex_array_binding];
}

// Index bytes holding 0, 1, 2, 2, 1, 3 give 4. The loop condition ignores a trailing partial
// index, and the largest 32-bit index saturates at UINT32_MAX instead of wrapping to 0.
uint32_t gl_vertex_count_of_indices(std::span<const uint8_t> bytes, uint32_t index_size) {
  uint32_t largest = 0;
  bool any = false;
  for (size_t i = 0; i + index_size <= bytes.size(); i += index_size) {
    uint32_t v = 0;
    // v is cleared first because 1- and 2-byte indices fill only its low bytes.
    std::memcpy(&v, &bytes[i], index_size);  // little-endian, like the guest
    largest = std::max(largest, v);
    any = true;
  }
  return any ? uint32_t(std::min<uint64_t>(uint64_t(largest) + 1, UINT32_MAX)) : 0;
}

// The last vertex contributes only its own components, not a full stride. Three vertices of 3
// floats with stride 20 span 12 + 20 * 2 = 52 bytes, so an array ending right at the edge of guest
// memory still passes the range check.
uint64_t gl_client_array_span(const GlVertexAttribState& a, uint64_t n) {
  if (n == 0) return 0;
  return uint64_t(std::max(a.size, 0)) * gl_type_size(a.type) + effective_stride(a) * (n - 1);
}

GlStagingLayout gl_staging_layout(std::span<const GlDrawAttribute> attributes, uint64_t n) {
  GlStagingLayout l;
  for (const GlDrawAttribute& d : attributes) {
    // Rounds up to the next multiple of 4. For 3 vertices, an array of 3 packed unsigned bytes
    // takes 0 to 9, a following GL_FIXED array of size 2 starts at 12, and the total is 36.
    l.length = (l.length + 3) / 4 * 4;
    l.offsets.push_back(l.length);
    l.length += staged_length(d.attrib, n);
  }
  return l;
}

std::vector<float> gl_fixed_to_float_array(Environment& env, const GlVertexAttribState& a, uint32_t n) {
  std::vector<uint8_t> bytes;
  // With no components or no vertices nothing is read, so the address is not checked and the
  // result is empty.
  if (a.size >= 1 && n > 0) append_fixed(bytes, client_array(env, a.pointer, gl_client_array_span(a, n)), a, n);
  std::vector<float> floats(bytes.size() / 4);
  if (!floats.empty()) std::memcpy(floats.data(), bytes.data(), bytes.size());
  return floats;
}

// Works in three stages: find how many vertices the draw reaches, upload the staged arrays in one
// block, then point each listed attribute at its source and draw. Attributes missing from the list
// keep whatever pointer the host already has.
void gl_draw_with_arrays(Environment& env, uint32_t mode, const GlDrawRequest& r,
                         std::span<const GlDrawAttribute> attributes) {
  GlState& gl = gl_state(env);
  const uint32_t v = gl.vertex_array_binding;
  const bool client_indices = client_indices_of(gl);

  // The vertex count, whenever an attribute is read by the system rather than by the host.
  bool need_count = false;
  // Client arrays need the count for their range check, and GL_FIXED arrays need it for
  // conversion; ordinary buffer-backed arrays need neither.
  for (const GlDrawAttribute& d : attributes) need_count |= d.attrib.buffer == 0 || d.attrib.type == GL_FIXED;
  std::vector<uint8_t> indices;
  // Index bytes are also fetched when no count is needed but client indices meet a non-default
  // object, because they are uploaded to the streaming index buffer below.
  if (r.kind == GlDrawRequest::Kind::elements && (need_count || (client_indices && v != 0)))
    indices = index_bytes(env, r, client_indices);
  const uint64_t n = need_count ? vertex_count(r, indices) : 0;

  // Staging: the streaming vertex buffer holds every staged attribute, each at a 4-byte boundary.
  std::vector<GlDrawAttribute> staged_list;
  for (const GlDrawAttribute& d : attributes)
    if (staged(d.attrib, v)) staged_list.push_back(d);
  GlStagingLayout layout = gl_staging_layout(staged_list, n);
  if (!staged_list.empty()) {
    // Grown one checked array at a time: the layout's total is not allocated before each array's
    // range has been found in guest memory (or in its buffer).
    std::vector<uint8_t> stage;
    for (size_t i = 0; i < staged_list.size(); ++i) {
      const GlVertexAttribState& a = staged_list[i].attrib;
      // Fills the alignment gap with zeros so that this array begins exactly at its layout offset.
      stage.resize(size_t(layout.offsets[i]), 0);
      // This is the source reach with the app's stride, which for GL_FIXED can differ from the
      // staged length used by the layout.
      uint64_t span = gl_client_array_span(a, n);
      if (span == 0) continue;
      if (a.buffer == 0) {
        const uint8_t* p = client_array(env, a.pointer, span);
        if (a.type == GL_FIXED)
          append_fixed(stage, p, a, n);
        else
          stage.insert(stage.end(), p, p + span);
        continue;
      }
      // GL_FIXED data in a buffer object: read back through a mapping and converted.
      HostGlFunctions& h = gl_host(env);
      // Replaces the app's GL_ARRAY_BUFFER binding for now; it is put back once the attribute
      // pointers are set.
      h.BindBuffer(GL_ARRAY_BUFFER, a.buffer);
      const void* p = h.MapBufferRange(GL_ARRAY_BUFFER, GLintptr(a.pointer), GLsizeiptr(span), GL_MAP_READ_BIT);
      if (p == nullptr) env_guest_crash(env, "unable to read the array buffer of a GL_FIXED vertex attribute");
      append_fixed(stage, static_cast<const uint8_t*>(p), a, n);
      gl_host(env).UnmapBuffer(GL_ARRAY_BUFFER);
    }
    stage.resize(size_t(layout.length), 0);
    HostGlFunctions& h = gl_host(env);
    h.BindBuffer(GL_ARRAY_BUFFER, ensure_buffer(h, gl_state(env).stream_vertex_buffer));
    // Replaces the whole contents on each staged draw, so the layout offsets hold for this draw
    // only and the pointers are set again below.
    gl_host(env).BufferData(GL_ARRAY_BUFFER, GLsizeiptr(stage.size()), stage.data(), GL_STREAM_DRAW);
  }

  // The host attributes, in list order.
  std::vector<std::vector<float>> converted;  // default-object GL_FIXED arrays, alive until the draw
  size_t next_offset = 0;
  for (const GlDrawAttribute& d : attributes) {
    const GlVertexAttribState& a = d.attrib;
    HostGlFunctions& h = gl_host(env);
    if (staged(a, v)) {
      // Offsets are consumed in the order staged_list was built, which is the order of attributes,
      // so the nth staged attribute gets the nth offset.
      uint64_t offset = next_offset < layout.offsets.size() ? layout.offsets[next_offset++] : 0;
      h.BindBuffer(GL_ARRAY_BUFFER, gl_state(env).stream_vertex_buffer);
      const void* p = reinterpret_cast<const void*>(uintptr_t(offset));
      // Converted data is packed floats, hence GL_FLOAT and stride 0. Other staged data keeps the
      // app's type and stride because its bytes were copied with their spacing.
      if (a.type == GL_FIXED)
        h.VertexAttribPointer(d.location, a.size, GL_FLOAT, GL_FALSE, 0, p);
      else
        h.VertexAttribPointer(d.location, a.size, gl_host_type(a.type), a.normalized, a.stride, p);
    } else if (a.buffer != 0) {
      h.BindBuffer(GL_ARRAY_BUFFER, a.buffer);
      h.VertexAttribPointer(d.location, a.size, gl_host_type(a.type), a.normalized, a.stride,
                            reinterpret_cast<const void*>(uintptr_t(a.pointer)));
    } else if (a.type == GL_FIXED) {
      // The host is handed a pointer into this vector. Growing the outer list moves the inner
      // vectors without relocating their elements, so earlier pointers stay valid until the draw.
      converted.push_back(gl_fixed_to_float_array(env, a, uint32_t(std::min<uint64_t>(n, UINT32_MAX))));
      gl_host(env).BindBuffer(GL_ARRAY_BUFFER, 0);
      gl_host(env).VertexAttribPointer(d.location, a.size, GL_FLOAT, GL_FALSE, 0, converted.back().data());
    } else {
      const uint8_t* p = client_array(env, a.pointer, gl_client_array_span(a, n));
      gl_host(env).BindBuffer(GL_ARRAY_BUFFER, 0);
      gl_host(env).VertexAttribPointer(d.location, a.size, gl_host_type(a.type), a.normalized, a.stride, p);
    }
  }
  // Rebinding does not disturb the attributes: each one captured its buffer when
  // VertexAttribPointer ran.
  gl_host(env).BindBuffer(GL_ARRAY_BUFFER, gl_state(env).array_buffer_binding);

  HostGlFunctions& h = gl_host(env);
  if (r.kind == GlDrawRequest::Kind::arrays) {
    h.DrawArrays(mode, r.first, r.count);
  } else if (!client_indices) {
    h.DrawElements(mode, r.count, r.index_type, reinterpret_cast<const void*>(uintptr_t(r.indices)));
  } else if (v != 0) {
    // The element array binding belongs to the vertex array object. This branch runs only when the
    // app has none bound there, so setting it to 0 after the draw restores the app's view.
    h.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ensure_buffer(h, gl_state(env).stream_index_buffer));
    gl_host(env).BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size()), indices.data(), GL_STREAM_DRAW);
    gl_host(env).DrawElements(mode, r.count, r.index_type, nullptr);
    gl_host(env).BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  } else {
    // The host reads the app's indices in place.
    const uint8_t* p = client_array(env, r.indices, uint64_t(r.count) * gl_index_size(r.index_type));
    h.DrawElements(mode, r.count, r.index_type, p);
  }
}

// On a non-default object the client arrays are handed on for staging. On object 0 the host
// already holds their pointers from glVertexAttribPointer, so they are only checked here and an
// empty list is passed.
void gl_draw_es2(Environment& env, uint32_t mode, const GlDrawRequest& r) {
  GlState& gl = gl_state(env);
  const uint32_t v = gl.vertex_array_binding;
  std::vector<GlDrawAttribute> client;
  const GlVertexArrayState& va = gl_vertex_array_state(env);
  for (uint32_t i = 0; i < kGlMaxVertexAttribs; ++i)
    if (va.attribs[i].enabled && va.attribs[i].buffer == 0) client.push_back({i, va.attribs[i]});
  if (v != 0) return gl_draw_with_arrays(env, mode, r, client);
  for (const GlDrawAttribute& d : client)
    if (d.attrib.pointer == 0)
      env_guest_crash(env, env_current_host_call_name(env) + " with vertex attribute " + std::to_string(d.location) +
                               " enabled on a null client pointer");
  // The host reads these arrays in place through the pointers it was given: each one's whole reach
  // for this draw must lie in guest memory.
  if (!client.empty()) {
    std::vector<uint8_t> indices;
    // Even indices held in a buffer object are read back, because the largest one decides how far
    // the client arrays reach.
    if (r.kind == GlDrawRequest::Kind::elements) indices = index_bytes(env, r, client_indices_of(gl_state(env)));
    uint64_t n = vertex_count(r, indices);
    // The returned pointer is dropped on purpose; the call is made for its range check.
    for (const GlDrawAttribute& d : client) client_array(env, d.attrib.pointer, gl_client_array_span(d.attrib, n));
  }
  gl_draw_with_arrays(env, mode, r, {});
}

namespace {

// Both API versions share the entry points, so the current context's version picks the path here.
void draw(Environment& env, uint32_t mode, const GlDrawRequest& r) {
  if (gl_state(env).current_api == 1) return gl_es1_draw(env, mode, r);
  gl_draw_es2(env, mode, r);
}

void _glDrawArrays(Environment& env, uint32_t mode, int32_t first, int32_t count) {
  gl_call_guard(env);
  if (first < 0 || count < 0) return gl_record_error(env, kGlInvalidValue);
  // A zero count ends here after the error checks, so no array is checked or staged for an empty
  // draw.
  if (count == 0) return;
  draw(env, mode, GlDrawRequest{GlDrawRequest::Kind::arrays, first, count, 0, 0});
}

void _glDrawElements(Environment& env, uint32_t mode, int32_t count, uint32_t type, GuestAddr indices) {
  gl_call_guard(env);
  if (count < 0) return gl_record_error(env, kGlInvalidValue);
  // After this check the 4-byte fallback of gl_index_size can only mean GL_UNSIGNED_INT.
  if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT)
    return gl_record_error(env, kGlInvalidEnum);
  if (count == 0) return;
  draw(env, mode, GlDrawRequest{GlDrawRequest::Kind::elements, 0, count, type, indices});
}

void _glVertexAttribPointer(Environment& env, uint32_t index, int32_t size, uint32_t type, uint8_t normalized,
                            int32_t stride, GuestAddr pointer) {
  gl_call_guard(env);
  if (index >= kGlMaxVertexAttribs || size < 1 || size > 4 || stride < 0) return gl_record_error(env, kGlInvalidValue);
  GlState& gl = gl_state(env);
  // The buffer bound at this moment becomes the attribute's source; later changes to the
  // GL_ARRAY_BUFFER binding do not affect it.
  const uint32_t b = gl.array_buffer_binding, v = gl.vertex_array_binding;
  GlVertexAttribState& a = gl_vertex_array_state(env).attribs[index];
  a.size = size;
  a.type = type;
  a.stride = stride;
  a.pointer = pointer;
  a.normalized = normalized != 0;
  a.buffer = b;
  // Buffer-backed arrays and client arrays on object 0 go to the host at once. A client array on a
  // non-default object is only recorded, and gl_draw_es2 finds it there for staging at each draw.
  if (b != 0) {
    gl_host(env).VertexAttribPointer(index, size, gl_host_type(type), normalized != 0, stride,
                                     reinterpret_cast<const void*>(uintptr_t(pointer)));
  } else if (v == 0) {
    // The host reads the array in place; each draw checks its whole reach first.
    const uint8_t* p = pointer == 0 ? nullptr : guest_range(env, pointer, 1);
    gl_host(env).VertexAttribPointer(index, size, gl_host_type(type), normalized != 0, stride, p);
  }
}

template <bool Enable>
void set_attrib_array(Environment& env, uint32_t index) {
  gl_call_guard(env);
  if (index >= kGlMaxVertexAttribs) return gl_record_error(env, kGlInvalidValue);
  // The record is kept next to the host's own flag because gl_draw_es2 chooses its client arrays
  // from it.
  gl_vertex_array_state(env).attribs[index].enabled = Enable;
  if constexpr (Enable)
    gl_host(env).EnableVertexAttribArray(index);
  else
    gl_host(env).DisableVertexAttribArray(index);
}

// The answer of glGetVertexAttrib*: 4 values for the current attribute, else 1; none on an error.
std::optional<std::array<float, 4>> get_vertex_attrib(Environment& env, uint32_t index, uint32_t pname, int& count) {
  if (index >= kGlMaxVertexAttribs) return gl_record_error(env, kGlInvalidValue), std::nullopt;
  const GlVertexAttribState& a = gl_vertex_array_state(env).attribs[index];
  count = 1;
  switch (pname) {
    case GL_VERTEX_ATTRIB_ARRAY_ENABLED: return std::array<float, 4>{a.enabled ? 1.0f : 0.0f};
    // A record never filled by glVertexAttribPointer holds zeros; it is reported with GL's initial
    // values, size 4 here and GL_FLOAT for the type below.
    case GL_VERTEX_ATTRIB_ARRAY_SIZE: return std::array<float, 4>{float(a.size == 0 ? 4 : a.size)};
    case GL_VERTEX_ATTRIB_ARRAY_STRIDE: return std::array<float, 4>{float(a.stride)};
    case GL_VERTEX_ATTRIB_ARRAY_TYPE: return std::array<float, 4>{float(a.type == 0 ? GL_FLOAT : a.type)};
    case GL_VERTEX_ATTRIB_ARRAY_NORMALIZED: return std::array<float, 4>{a.normalized ? 1.0f : 0.0f};
    case GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING:
      // The record holds the name used with the host, so it is translated back to the app's own
      // name.
      return std::array<float, 4>{float(gl_app_name(gl_state(env).names, GlObjectKind::buffer, a.buffer))};
    case GL_CURRENT_VERTEX_ATTRIB: {
      // The current value is not part of the attribute record, so the host is asked for it.
      std::array<float, 4> v{};
      gl_host(env).GetVertexAttribfv(index, GL_CURRENT_VERTEX_ATTRIB, v.data());
      count = 4;
      return v;
    }
    default: return gl_record_error(env, kGlInvalidEnum), std::nullopt;
  }
}

// Truncates toward zero, so -1.9 gives -1. The limits are tested first because casting an
// out-of-range float or a NaN is undefined; 2147483647.0f itself rounds to 2147483648, which the
// >= comparison catches.
int32_t float_to_int(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return int32_t(f);
}

template <bool Int>
void _glGetVertexAttrib(Environment& env, uint32_t index, uint32_t pname, GuestAddr params) {
  gl_call_guard(env);
  int count = 0;
  auto v = get_vertex_attrib(env, index, pname, count);
  if (!v) return;
  std::array<uint32_t, 4> words{};
  // The value 1.0 is written as the integer 1 by the iv form and as the bit pattern 0x3F800000 by
  // the fv form.
  for (int i = 0; i < count; ++i) words[size_t(i)] = Int ? uint32_t(float_to_int((*v)[size_t(i)])) : std::bit_cast<uint32_t>((*v)[size_t(i)]);
  write_words(env, params, std::span(words.data(), size_t(count)));
}

void _glGetVertexAttribPointerv(Environment& env, uint32_t index, uint32_t pname, GuestAddr params) {
  gl_call_guard(env);
  if (pname != GL_VERTEX_ATTRIB_ARRAY_POINTER) return gl_record_error(env, kGlInvalidEnum);
  if (index >= kGlMaxVertexAttribs) return gl_record_error(env, kGlInvalidValue);
  // Answered from the record, which holds the guest address or buffer offset the app gave; the
  // host may hold a translated pointer instead.
  env_memory(env).write_u32(params, gl_vertex_array_state(env).attribs[index].pointer);
}

constexpr HostFunctionEntry kDrawFunctions[] = {
    VH_GL_FN("_glDrawArrays", &_glDrawArrays),
    VH_GL_FN("_glDrawElements", &_glDrawElements),
    VH_GL_FN("_glVertexAttribPointer", &_glVertexAttribPointer),
    VH_GL_FN("_glEnableVertexAttribArray", &set_attrib_array<true>),
    VH_GL_FN("_glDisableVertexAttribArray", &set_attrib_array<false>),
    VH_GL_FN("_glGetVertexAttribfv", &_glGetVertexAttrib<false>),
    VH_GL_FN("_glGetVertexAttribiv", &_glGetVertexAttrib<true>),
    VH_GL_FN("_glGetVertexAttribPointerv", &_glGetVertexAttribPointerv),
};

}  // namespace

namespace gles_detail {
// The span refers to a table with static storage, so it stays valid for the life of the process.
std::span<const HostFunctionEntry> gles_draw_functions() { return kDrawFunctions; }
}  // namespace gles_detail

}  // namespace vh
