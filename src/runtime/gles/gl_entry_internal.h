// Shared by the files of the OpenGL ES module only.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "host/gl_functions.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/host_fn.h"
#include "runtime/gles/gl_entry.h"

namespace vh {

struct Environment;

inline constexpr std::string_view kGlVersionEs1 = "OpenGL ES-CM 1.1 IMGSGX535-63.24";
inline constexpr std::string_view kGlVersionEs2 = "OpenGL ES 2.0 IMGSGX535-63.24";
inline constexpr std::string_view kGlShadingLanguageVersion = "OpenGL ES GLSL ES 1.00";
inline constexpr std::string_view kGlExtensionsEs1 =
    "GL_APPLE_framebuffer_multisample GL_APPLE_texture_format_BGRA8888 GL_APPLE_texture_max_level "
    "GL_EXT_blend_minmax GL_EXT_discard_framebuffer GL_EXT_read_format_bgra GL_IMG_read_format "
    "GL_IMG_texture_compression_pvrtc GL_OES_blend_equation_separate GL_OES_blend_func_separate "
    "GL_OES_blend_subtract GL_OES_compressed_paletted_texture GL_OES_depth24 GL_OES_draw_texture "
    "GL_OES_fbo_render_mipmap GL_OES_framebuffer_object GL_OES_mapbuffer GL_OES_packed_depth_stencil "
    "GL_OES_point_size_array GL_OES_point_sprite GL_OES_read_format GL_OES_rgb8_rgba8 GL_OES_stencil8 "
    "GL_OES_stencil_wrap GL_OES_texture_mirrored_repeat GL_OES_vertex_array_object";
inline constexpr std::string_view kGlExtensionsEs2 =
    "GL_APPLE_framebuffer_multisample GL_APPLE_rgb_422 GL_APPLE_texture_format_BGRA8888 "
    "GL_APPLE_texture_max_level GL_EXT_blend_minmax GL_EXT_discard_framebuffer GL_EXT_read_format_bgra "
    "GL_EXT_shader_texture_lod GL_IMG_read_format GL_IMG_texture_compression_pvrtc GL_OES_depth24 "
    "GL_OES_depth_texture GL_OES_element_index_uint GL_OES_fbo_render_mipmap GL_OES_mapbuffer "
    "GL_OES_packed_depth_stencil GL_OES_rgb8_rgba8 GL_OES_standard_derivatives GL_OES_texture_float "
    "GL_OES_texture_half_float GL_OES_vertex_array_object";

namespace gles_detail {

// The host address of [addr, addr + length) of guest memory after the bounds check (64-bit
// arithmetic); null for length 0. A range outside guest memory is the guest memory fault.
const uint8_t* guest_range(Environment& env, GuestAddr addr, uint64_t length);
// n 32-bit words of guest memory (none for n <= 0), the whole range checked first.
std::vector<uint32_t> read_words(Environment& env, GuestAddr addr, int32_t n);
void write_words(Environment& env, GuestAddr addr, std::span<const uint32_t> words);

// glDelete*: reads max(n, 0) app names (the whole list checked first), drops them and hands the
// host objects they stood for to the host's delete command; returns those host names for the
// caller's bookkeeping. Names that stand for nothing are passed over.
template <auto Delete, GlObjectKind Kind>
std::vector<uint32_t> delete_names(Environment& env, int32_t n, GuestAddr names) {
  std::vector<uint32_t> list = gl_take_host_names(gl_state(env).names, Kind, read_words(env, names, n));
  if (!list.empty()) (gl_host(env).*Delete)(GLsizei(list.size()), list.data());
  return list;
}

// What the system keeps beside host objects that were just deleted (by glDelete* or with their
// share group), by host name: records, charges, tracked bindings and mappings.
void gl_forget_textures(Environment& env, std::span<const uint32_t> hosts);
void gl_forget_buffers(Environment& env, std::span<const uint32_t> hosts);
void gl_forget_framebuffers(Environment& env, std::span<const uint32_t> hosts);
void gl_forget_renderbuffers(Environment& env, std::span<const uint32_t> hosts);

// A pass-through entry point: the guard, then the host command of the same name with the same
// arguments and result.
template <auto M>
struct Pass;
template <class R, class... A, HostGlCommand<R (*)(A...)> HostGlFunctions::*M>
struct Pass<M> {
  static R call(Environment& env, A... args) {
    gl_call_guard(env);
    return (gl_host(env).*M)(args...);
  }
};

// Table entries: the pass-through of a host command under its guest name (and with the OES suffix),
// and a host function under a guest name. None of them calls guest code.
#define VH_GL_PASS(name) {"_gl" #name, host_fn<&gles_detail::Pass<&HostGlFunctions::name>::call>, HostCallKind::leaf}
#define VH_GL_PASS_AS(guest, name) {guest, host_fn<&gles_detail::Pass<&HostGlFunctions::name>::call>, HostCallKind::leaf}
#define VH_GL_PASS_OES(name) VH_GL_PASS(name), VH_GL_PASS_AS("_gl" #name "OES", name)
#define VH_GL_FN(guest, fn) {guest, host_fn<fn>, HostCallKind::leaf}

std::span<const HostFunctionEntry> gles_state_functions();
std::span<const HostFunctionEntry> gles_object_functions();
std::span<const HostFunctionEntry> gles_draw_functions();

}  // namespace gles_detail

}  // namespace vh
