// The OpenGL ES call frame and the OpenGL ES 2.0 and shared entry points. Every guest GL entry point
// reads its arguments, runs gl_call_guard (glGetString excepted), reaches the host only through
// gl_host (fatal without a host GL context) and records its own errors with gl_record_error.
//
//   void glFoo(Environment& env, uint32_t target) {
//     gl_call_guard(env);
//     if (target == 0) return gl_record_error(env, kGlInvalidEnum);
//     gl_host(env).Foo(target);
//   }
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/gles/state.h"

namespace vh {

struct Environment;

inline constexpr uint32_t kGlInvalidEnum = 0x0500;
inline constexpr uint32_t kGlInvalidValue = 0x0501;
inline constexpr uint32_t kGlInvalidOperation = 0x0502;
inline constexpr uint32_t kGlStackOverflow = 0x0503;
inline constexpr uint32_t kGlStackUnderflow = 0x0504;
inline constexpr uint32_t kGlOutOfMemory = 0x0505;

// Makes the charge hold bytes (core/host_memory.h); past the budget GL_OUT_OF_MEMORY is recorded
// and false returned, the charge unchanged, so that the caller leaves the object as it was.
bool gl_charge(Environment& env, HostCharge& charge, uint64_t bytes);

GlState& gl_state(Environment& env);
// Whether the renderbuffer's storage is a drawable's in the window's byte order.
bool gl_renderbuffer_window_order(Environment& env, uint32_t renderbuffer);
// The texture over the renderbuffer's own storage (GlRenderbufferRecord), 0 when it has none.
uint32_t gl_renderbuffer_picture_texture(Environment& env, uint32_t renderbuffer);
// Records the renderbuffer's storage; the texture over its last storage goes unless the new
// record keeps it.
void gl_set_renderbuffer_record(Environment& env, uint32_t renderbuffer, const GlRenderbufferRecord& record);
// Fills GL ES's entry of the core's hooks (core/hooks.h): the current context follows the
// running thread.
void gles_install_core_hooks(Environment& env);

// The host GL entry points; without a host GL context the fatal "OpenGL ES call without a host GL
// context". Call it before every host call (it is one comparison once the window exists).
HostGlFunctions& gl_host(Environment& env);

// The first-error rule: the code is kept only when no error is pending.
inline void gl_record_error(GlState& gl, uint32_t code) {
  if (gl.pending_error == 0) gl.pending_error = code;
}
void gl_record_error(Environment& env, uint32_t code);

// Runs first in every guest GL entry point but glGetString: with no current context the fatal
// "<guest symbol> called with no current EAGLContext", else the current context is loaded.
void gl_call_guard(Environment& env);
// Makes the host hold the bindings of the current context, saving those of the loaded one.
void gl_load_current_context(Environment& env);

// The end of a share group (its EAGLSharegroup goes, with the last context that held it): the
// textures, buffers, framebuffers and renderbuffers made in it are deleted, their names, records
// and bindings dropped and their bytes given back to the budget.
void gl_release_share_group(Environment& env, GuestAddr group);

// The record of the bound vertex array object, inserted all zero when missing.
GlVertexArrayState& gl_vertex_array_state(Environment& env);

// Bytes of one component of an attribute type, and of one index.
uint32_t gl_type_size(uint32_t type);
uint32_t gl_index_size(uint32_t type);
// The type as the host takes it (GL_HALF_FLOAT_OES becomes GL_HALF_FLOAT).
uint32_t gl_host_type(uint32_t type);

// The draw routine every draw goes through, OpenGL ES 1.1 and 2.0 alike: stages client arrays
// (non-default vertex array objects), converts GL_FIXED arrays to floats, feeds client indices,
// issues the host draw and restores the host's GL_ARRAY_BUFFER binding to the app's.
void gl_draw_with_arrays(Environment& env, uint32_t mode, const GlDrawRequest& request,
                         std::span<const GlDrawAttribute> attributes);
// The OpenGL ES 2.0 draw: the enabled client arrays of the bound vertex array object.
void gl_draw_es2(Environment& env, uint32_t mode, const GlDrawRequest& request);
// N vertices of a GL_FIXED attribute as tightly packed floats (× 2^-16).
std::vector<float> gl_fixed_to_float_array(Environment& env, const GlVertexAttribState& attrib, uint32_t vertex_count);

// The host-side arithmetic of the draw routine, without the host.
// The number of vertices an index list reaches (the largest index + 1; 0 for no indices).
uint32_t gl_vertex_count_of_indices(std::span<const uint8_t> index_bytes, uint32_t index_size);
// The bytes one client array spans for N vertices (0 when N is 0), in 64 bits.
uint64_t gl_client_array_span(const GlVertexAttribState& attrib, uint64_t vertex_count);
// The staging layout: each client attribute's offset in the streaming buffer and the total length.
struct GlStagingLayout {
  std::vector<uint64_t> offsets;
  uint64_t length = 0;
};
GlStagingLayout gl_staging_layout(std::span<const GlDrawAttribute> client_attributes, uint64_t vertex_count);

// The OpenGL ES 2.0 and shared symbol table (this module's part).
std::span<const HostFunctionEntry> gles_functions();

}  // namespace vh
