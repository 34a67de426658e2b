// The OpenGL ES layer's part of the process state. Guest EAGLContexts are records, not host
// contexts: the one host OpenGL ES 3.0 context holds the bindings of the guest context loaded last
// (`loaded_context`), and the others keep theirs in `saved_contexts` until they are loaded again.
// The app's object names are its own, shared by every guest context and mapped to host names
// (`names`, runtime/gles/names.h); everything else here is kept by host name.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/state_box.h"
#include "runtime/gles/names.h"

namespace vh {

// GL's values of one guest thread, parked in the thread's cells while it does not run: its
// current EAGLContext, that context's API number (1 or 2) and its share group.
struct GlThreadCells {
  GuestAddr context = 0;
  uint32_t api = 0;
  GuestAddr group = 0;
};

struct Es1State;  // runtime/gles/es1*.h: the OpenGL ES 1.1 state of one guest context
struct HostGlFunctions;

// The host bindings of one guest context while another one is loaded.
struct GlContextSavedState {
  std::array<uint32_t, 8> texture_bindings{};  // GL_TEXTURE_2D on units 0-7
  std::array<int32_t, 4> viewport{};           // x, y, width, height
  uint32_t active_texture_unit = 0;            // an index 0-7
  uint32_t array_buffer = 0;
  uint32_t vertex_array = 0;
  int32_t unpack_alignment = 4;
  uint32_t framebuffer = 0;
  uint32_t renderbuffer = 0;
  uint32_t program = 0;
};

// One generic vertex attribute as the app last specified it (all zero until then).
struct GlVertexAttribState {
  int32_t size = 0;      // components per vertex, 1-4 once specified
  uint32_t type = 0;     // the app's GL type enum
  int32_t stride = 0;    // 0: tightly packed
  uint32_t pointer = 0;  // a guest address for a client array (buffer 0), else a buffer offset
  uint32_t buffer = 0;   // the GL_ARRAY_BUFFER bound when the pointer was given; 0 = client array
  bool enabled = false;
  bool normalized = false;
};

inline constexpr uint32_t kGlMaxVertexAttribs = 16;

// One vertex array object: its 16 attributes and its element array buffer binding.
struct GlVertexArrayState {
  std::array<GlVertexAttribState, kGlMaxVertexAttribs> attribs{};
  uint32_t element_array_buffer = 0;
};

// One draw call: glDrawArrays (first, count) or glDrawElements (count, index type, indices: a guest
// address, or an offset into the bound element array buffer).
struct GlDrawRequest {
  enum class Kind : uint8_t { arrays, elements };
  Kind kind = Kind::arrays;
  int32_t first = 0;
  int32_t count = 0;
  uint32_t index_type = 0;
  uint32_t indices = 0;
};

// One attribute handed to the shared draw routine: the host location and the app's record.
struct GlDrawAttribute {
  uint32_t location = 0;
  GlVertexAttribState attrib;
};

// The record of one texture name; the texture functions fill it as they upload.
struct GlTextureRecord {
  int32_t width = 0;  // level 0
  int32_t height = 0;
  std::array<int32_t, 4> crop_rect{};  // GL_TEXTURE_CROP_RECT_OES: x, y, width, height in texels
  uint32_t format = 0;                 // base format of level 0
  uint32_t level_mask = 0;             // bit n: mip level n has an image
  uint32_t min_filter = 0x2702;        // GL_NEAREST_MIPMAP_LINEAR until set
  int32_t max_level = 1000;
  bool generate_mipmap = false;        // GL_GENERATE_MIPMAP, kept here on OpenGL ES 1.1 contexts
  bool swizzled = false;               // a level-0 upload last set a non-identity swizzle
};

// A mapping made by glMapBufferOES: the guest block that stands for the buffer.
struct GlMappedBuffer {
  GuestAddr block = 0;
  int32_t length = 0;
};

// A renderbuffer's storage as last given.
struct GlRenderbufferRecord {
  int32_t width = 0, height = 0;
  // A drawable's RGBA8 storage in the window's byte order, so that a present copies rows
  // (host_store_window_order_renderbuffer); the app still sees GL_RGBA8_OES.
  bool window_order = false;
  // A texture of the runtime's own over the same storage (host_store_window_order_renderbuffer),
  // which draws the picture turned without copying it; 0 when there is none. It goes with the
  // record.
  uint32_t picture_texture = 0;
};

// The host bytes of one texture's images, charged to the budget: each image by (target, level),
// and the levels glGenerateMipmap made as one more entry.
struct GlTextureCharge {
  HostCharge charge;
  std::map<uint32_t, uint64_t> images;
};

struct GlState {
  GlNames names;  // the app's object names and the host objects they stand for
  std::map<uint32_t, GlVertexArrayState> vertex_arrays;  // by name; 0 = the default object
  std::map<uint32_t, uint32_t> color_attachments;        // renderbuffer -> framebuffer (colour 0)
  std::map<uint32_t, GlRenderbufferRecord> renderbuffers;  // by name, once storage was given
  std::map<std::pair<uint32_t, uint32_t>, GuestAddr> string_cache;     // (API, name) -> text
  std::map<uint32_t, GlTextureRecord> texture_records;
  std::map<uint32_t, GlMappedBuffer> mapped_buffers;
  // What each texture, buffer and renderbuffer holds of the host's memory, by host name.
  std::map<uint32_t, GlTextureCharge> texture_charges;
  std::map<uint32_t, HostCharge> buffer_charges;
  std::map<uint32_t, HostCharge> renderbuffer_charges;
  std::map<GuestAddr, StateBox<Es1State>> es1_states;          // by context object
  std::map<GuestAddr, GlContextSavedState> saved_contexts;    // never holds loaded_context
  uint32_t active_texture_unit = 0;
  std::array<uint32_t, 8> texture_2d_bindings{};
  uint32_t array_buffer_binding = 0;
  uint32_t vertex_array_binding = 0;
  uint32_t stream_vertex_buffer = 0;  // made on first need, kept for the process
  uint32_t stream_index_buffer = 0;
  int32_t unpack_alignment = 0;  // 4 once a context is loaded
  // The running guest thread's current EAGLContext (0 for none; holds one reference) and its API
  // number (1 for OpenGL ES 1.1, 2 for 2.0, 0 without state); per-thread values that the
  // scheduler exchanges at each turn, as the phone keeps the current context per thread.
  GuestAddr current_context = 0;
  uint32_t current_api = 0;
  uint32_t pending_error = 0;   // the first error not yet read by glGetError
  GuestAddr loaded_context = 0; // whose bindings the host context holds; process-wide
  // The host window's GL entry points, found once the window exists.
  HostGlFunctions* host = nullptr;
};

}  // namespace vh
