// Textures: the units' GL_TEXTURE_2D bindings and the record beside each texture name that the
// OpenGL ES 1.1 draw asks (levels present, level-0 size and format, filter, maximum level,
// GL_GENERATE_MIPMAP, crop rectangle). Images live in the host context under the same names.
#pragma once
#include <cstdint>
#include <span>

#include "runtime/abi/host_fn.h"
#include "runtime/gles/tex_format.h"

namespace vh {

struct Environment;
struct GlTextureRecord;

// The record of the name bound to GL_TEXTURE_2D on the active unit, made when missing.
GlTextureRecord& gl_active_texture_record(Environment& env);
// Notes that `level` of the active GL_TEXTURE_2D texture has an image; a level-0 size change
// forgets the other levels. Other targets are not recorded.
void gl_texture_record_level(Environment& env, uint32_t target, int32_t level, uint32_t format, int32_t width,
                             int32_t height);
// GL_GENERATE_MIPMAP on an OpenGL ES 1.1 context: after a level-0 upload, the host makes the chain.
void gl_texture_auto_mipmap(Environment& env, uint32_t target, int32_t level);
// The completeness test of the texture bound to GL_TEXTURE_2D on a unit; never makes a record and
// never allocates.
GlTextureCompleteness gl_texture_unit_complete(Environment& env, uint32_t unit);

std::span<const HostFunctionEntry> gles_texture_functions();
std::span<const HostFunctionEntry> gles_compressed_texture_functions();

namespace gles_detail {
// Uploads w x h RGBA8 pixels with the unpack alignment at 1, then gives the app's back.
void gl_tex_upload_rgba(Environment& env, uint32_t target, int32_t level, int32_t w, int32_t h, const uint8_t* pixels);
}  // namespace gles_detail

}  // namespace vh
