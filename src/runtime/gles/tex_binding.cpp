// The texture units' bindings: the active unit and each unit's GL_TEXTURE_2D texture, which travel
// with the guest context, and the records of the names bound. Texture images, parameters and their
// conversions belong to the texture functions.
#include "runtime/core/env.h"
#include "runtime/gles/mod_internal.h"

namespace vh {

namespace {

using namespace gles_detail;

void _glActiveTexture(Environment& env, uint32_t texture) {
  gl_call_guard(env);
  uint32_t unit = texture - GL_TEXTURE0;
  if (unit >= 8) return gl_record_error(env, kGlInvalidEnum);
  gl_state(env).active_texture_unit = unit;
  gl_host(env).ActiveTexture(texture);
}

void _glBindTexture(Environment& env, uint32_t target, uint32_t texture) {
  gl_call_guard(env);
  gl_host(env).BindTexture(target, texture);
  if (target != GL_TEXTURE_2D) return;
  GlState& gl = gl_state(env);
  gl.texture_2d_bindings[gl.active_texture_unit] = texture;
  gl.texture_records.try_emplace(texture);
}

void _glDeleteTextures(Environment& env, int32_t n, GuestAddr textures) {
  gl_call_guard(env);
  std::vector<uint32_t> names = read_words(env, textures, n);
  gl_host(env).DeleteTextures(GLsizei(names.size()), names.data());
  GlState& gl = gl_state(env);
  for (uint32_t name : names) {
    if (name == 0) continue;
    gl.texture_records.erase(name);
    for (uint32_t& b : gl.texture_2d_bindings)
      if (b == name) b = 0;
  }
}

constexpr HostFunctionEntry kTextureBindingFunctions[] = {
    VH_GL_FN("_glActiveTexture", &_glActiveTexture),
    VH_GL_FN("_glBindTexture", &_glBindTexture),
    VH_GL_FN("_glDeleteTextures", &_glDeleteTextures),
};

}  // namespace

namespace gles_detail {
std::span<const HostFunctionEntry> gles_texture_binding_functions() { return kTextureBindingFunctions; }
}  // namespace gles_detail

}  // namespace vh
