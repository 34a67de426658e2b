// Texture entry points: bindings, image uploads with the formats OpenGL ES 3.0 no longer takes
// converted on the way, copies, mipmaps and parameters. The host keeps images and most parameters;
// the record beside each name keeps what the OpenGL ES 1.1 draw needs and what only 1.1 has.
#include "common/text.h"
#include "runtime/gles/tex.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/core/env.h"
#include "runtime/gles/gl_entry_internal.h"
#include "runtime/gles/pvrtc.h"
#include "runtime/gles/state.h"
#include "runtime/objc/objc_env.h"

namespace vh {

namespace {

using namespace gles_detail;

constexpr uint32_t kGlBgraExt = 0x80E1;
constexpr uint32_t kGlGenerateMipmap = 0x8191;
constexpr uint32_t kGlTextureCropRect = 0x8B9D;
constexpr uint32_t kGlMaxAnisotropy = 0x84FE;

bool es1(Environment& env) { return gl_state(env).current_api == 1; }

uint32_t bound_name(const GlState& gl) { return gl.texture_2d_bindings[gl.active_texture_unit]; }

// The host name of the texture bound for an image target: the 2D binding of the active unit, or
// the host's cube-map binding for a face.
uint32_t bound_texture_for(Environment& env, uint32_t target) {
  if (target == GL_TEXTURE_2D) return bound_name(gl_state(env));
  GLint name = 0;
  gl_host(env).GetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &name);
  return uint32_t(name);
}

// The key of an image of a texture: its target (a cube face or 2D) and level; kMipChainKey the
// levels glGenerateMipmap made.
constexpr uint32_t kMipChainKey = 0xFFFFFFFFu;
uint32_t image_key(uint32_t target, int32_t level) { return (target << 8) | (uint32_t(level) & 0xFF); }

// Charges the bound texture's image at key with bytes (0 drops it): false past the budget, with
// GL_OUT_OF_MEMORY recorded and the texture's charge as it was.
bool charge_image(Environment& env, uint32_t target, uint32_t key, uint64_t bytes) {
  GlTextureCharge& c = gl_state(env).texture_charges[bound_texture_for(env, target)];
  auto it = c.images.find(key);
  const uint64_t old = it == c.images.end() ? 0 : it->second;
  if (!gl_charge(env, c.charge, c.charge.bytes() - old + bytes)) return false;
  if (bytes) c.images[key] = bytes;
  else if (it != c.images.end()) c.images.erase(it);
  return true;
}

// Charges the levels glGenerateMipmap makes from the bound 2D texture's level 0: a third of its
// bytes, about what the smaller levels add up to.
bool charge_mip_chain(Environment& env) {
  GlTextureCharge& c = gl_state(env).texture_charges[bound_name(gl_state(env))];
  auto it = c.images.find(image_key(GL_TEXTURE_2D, 0));
  return charge_image(env, GL_TEXTURE_2D, kMipChainKey, it == c.images.end() ? 0 : it->second / 3);
}

void _glActiveTexture(Environment& env, uint32_t texture) {
  gl_call_guard(env);
  uint32_t unit = texture - GL_TEXTURE0;
  if (unit >= 8) return gl_record_error(env, kGlInvalidEnum);
  gl_state(env).active_texture_unit = unit;
  gl_host(env).ActiveTexture(texture);
}

void _glBindTexture(Environment& env, uint32_t target, uint32_t name) {
  gl_call_guard(env);
  uint32_t texture = gl_bind_host_name(env, gl_state(env).names, GlObjectKind::texture, name);
  gl_host(env).BindTexture(target, texture);
  if (target != GL_TEXTURE_2D) return;
  GlState& gl = gl_state(env);
  gl.texture_2d_bindings[gl.active_texture_unit] = texture;
  gl.texture_records.try_emplace(texture);
}

void _glDeleteTextures(Environment& env, int32_t n, GuestAddr textures) {
  gl_call_guard(env);
  gl_forget_textures(env, delete_names<&HostGlFunctions::DeleteTextures, GlObjectKind::texture>(env, n, textures));
}

void tex_image_common(Environment& env, bool sub, uint32_t target, int32_t level, int32_t internal_format,
                      int32_t xoffset, int32_t yoffset, int32_t width, int32_t height, uint32_t format, uint32_t type,
                      GuestAddr pixels) {
  gl_call_guard(env);
  GlState& gl = gl_state(env);
  if (env_trace_enabled(env)) {
    const uint32_t name = gl_app_name(gl.names, GlObjectKind::texture, bound_name(gl));
    env_write_trace(env, std::string("[trace]   tex ") + (sub ? "sub" : "image") + " name=" +
                             std::to_string(name) + " level=" + std::to_string(level) + " " +
                             std::to_string(xoffset) + "," + std::to_string(yoffset) + " " + std::to_string(width) +
                             "x" + std::to_string(height) + " internal=" + hex_text(uint32_t(internal_format)) +
                             " format=" + hex_text(format) + " type=" + hex_text(type) + " pixels=" + hex_text(pixels) + "\n");
  }
  uint32_t components = gl_tex_components(format);
  uint32_t bpp = components ? gl_tex_bytes_per_pixel(type, components) : 0;
  if (bpp == 0) return gl_record_error(env, kGlInvalidEnum);
  // Larger sides than any host texture: refused before the size reaches guest memory checks.
  if (width > int32_t(kGlMaxTextureSide) || height > int32_t(kGlMaxTextureSide))
    return gl_record_error(env, kGlInvalidValue);
  uint64_t size = gl_tex_data_size(width, height, bpp, gl.unpack_alignment);
  GlTexHostFormat host = gl_tex_host_format(format, type, internal_format);
  const void* data = nullptr;
  std::vector<uint8_t> swapped;
  if (size != 0 && pixels != 0) {
    const uint8_t* p = guest_range(env, pixels, size);
    data = p;
    if (format == kGlBgraExt) {
      swapped.assign(p, p + size);
      gl_tex_swap_bgra(swapped);
      data = swapped.data();
    }
  }
  HostGlFunctions& h = gl_host(env);
  if (sub) {
    h.TexSubImage2D(target, level, xoffset, yoffset, width, height, host.format, host.type, data);
  } else {
    if (width < 0 || height < 0 || level < 0) return gl_record_error(env, kGlInvalidValue);
    if (!charge_image(env, target, image_key(target, level), uint64_t(width) * uint64_t(height) * bpp)) return;
    h.TexImage2D(target, level, GLint(host.internal_format), width, height, 0, host.format, host.type, data);
    gl_texture_record_level(env, target, level, format == kGlBgraExt ? GL_RGBA : format, width, height);
    if (target == GL_TEXTURE_2D && level == 0) {
      GlTextureRecord& r = gl_active_texture_record(env);
      if (host.swizzled || r.swizzled) {
        static constexpr std::array<int32_t, 4> kIdentity = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        const std::array<int32_t, 4>& s = host.swizzled ? host.swizzle : kIdentity;
        for (uint32_t i = 0; i < 4; ++i) gl_host(env).TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, s[i]);
      }
      r.swizzled = host.swizzled;
    }
  }
  gl_texture_auto_mipmap(env, target, level);
}

void _glTexImage2D(Environment& env, uint32_t target, int32_t level, int32_t internal_format, int32_t width,
                   int32_t height, int32_t /*border*/, uint32_t format, uint32_t type, GuestAddr pixels) {
  tex_image_common(env, false, target, level, internal_format, 0, 0, width, height, format, type, pixels);
}

void _glTexSubImage2D(Environment& env, uint32_t target, int32_t level, int32_t xoffset, int32_t yoffset,
                      int32_t width, int32_t height, uint32_t format, uint32_t type, GuestAddr pixels) {
  tex_image_common(env, true, target, level, 0, xoffset, yoffset, width, height, format, type, pixels);
}

void _glCopyTexImage2D(Environment& env, uint32_t target, int32_t level, uint32_t internal_format, int32_t x,
                       int32_t y, int32_t width, int32_t height, int32_t border) {
  gl_call_guard(env);
  if (width < 0 || height < 0 || level < 0) return gl_record_error(env, kGlInvalidValue);
  if (!charge_image(env, target, image_key(target, level), uint64_t(width) * uint64_t(height) * 4)) return;
  gl_host(env).CopyTexImage2D(target, level, internal_format, x, y, width, height, border);
  gl_texture_record_level(env, target, level, internal_format, width, height);
  gl_texture_auto_mipmap(env, target, level);
}

void _glCopyTexSubImage2D(Environment& env, uint32_t target, int32_t level, int32_t xoffset, int32_t yoffset,
                          int32_t x, int32_t y, int32_t width, int32_t height) {
  gl_call_guard(env);
  gl_host(env).CopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
  gl_texture_auto_mipmap(env, target, level);
}

void _glGenerateMipmap(Environment& env, uint32_t target) {
  gl_call_guard(env);
  if (target == GL_TEXTURE_2D && !charge_mip_chain(env)) return;
  gl_host(env).GenerateMipmap(target);
  if (target != GL_TEXTURE_2D) return;
  GlTextureRecord& r = gl_active_texture_record(env);
  r.level_mask = gl_texture_full_chain(r.width, r.height);
}

// One parameter call: one value, or four for the crop rectangle.
void tex_parameter_common(Environment& env, uint32_t target, uint32_t pname, std::span<const float> floats,
                          std::span<const int32_t> ints) {
  gl_call_guard(env);
  const bool is_2d = target == GL_TEXTURE_2D;
  if (is_2d && (pname == GL_TEXTURE_MIN_FILTER || pname == GL_TEXTURE_MAX_LEVEL)) {
    GlTextureRecord& r = gl_active_texture_record(env);
    if (pname == GL_TEXTURE_MIN_FILTER) r.min_filter = uint32_t(ints[0]);
    else r.max_level = ints[0];
  } else if (pname == kGlGenerateMipmap && es1(env)) {
    if (is_2d) gl_active_texture_record(env).generate_mipmap = ints[0] != 0;
    return;
  } else if (pname == kGlMaxAnisotropy) {
    return gl_host(env).TexParameterf(target, pname, floats[0]);
  } else if (pname == kGlTextureCropRect && es1(env)) {
    if (ints.size() != 4) return gl_record_error(env, kGlInvalidEnum);
    if (is_2d) {
      GlTextureRecord& r = gl_active_texture_record(env);
      std::copy_n(ints.begin(), 4, r.crop_rect.begin());
    }
    return;
  }
  gl_host(env).TexParameteri(target, pname, ints[0]);
}

size_t parameter_count(uint32_t pname) { return pname == kGlTextureCropRect ? 4 : 1; }

void _glTexParameterf(Environment& env, uint32_t target, uint32_t pname, float param) {
  const float f[1] = {param};
  const int32_t i[1] = {gl_float_to_int(param)};
  tex_parameter_common(env, target, pname, f, i);
}

void _glTexParameteri(Environment& env, uint32_t target, uint32_t pname, int32_t param) {
  const float f[1] = {float(param)};
  const int32_t i[1] = {param};
  tex_parameter_common(env, target, pname, f, i);
}

void _glTexParameterx(Environment& env, uint32_t target, uint32_t pname, int32_t param) {
  if (pname == kGlMaxAnisotropy) {
    gl_call_guard(env);
    return gl_host(env).TexParameterf(target, pname, float(param) / 65536.0f);
  }
  const float f[1] = {float(param)};
  const int32_t i[1] = {gl_float_to_int(f[0])};
  tex_parameter_common(env, target, pname, f, i);
}

// The vector forms: `convert` turns each guest word into the float value.
template <float (*convert)(uint32_t word, uint32_t pname)>
void tex_parameter_vector(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  const size_t n = parameter_count(pname);
  std::vector<uint32_t> words = read_words(env, params, int32_t(n));
  float f[4];
  int32_t i[4];
  for (size_t k = 0; k < n; ++k) {
    f[k] = convert(words[k], pname);
    i[k] = gl_float_to_int(f[k]);
  }
  tex_parameter_common(env, target, pname, std::span(f, n), std::span(i, n));
}

float word_as_float(uint32_t w, uint32_t) { return std::bit_cast<float>(w); }
float word_as_fixed(uint32_t w, uint32_t pname) {
  return pname == kGlMaxAnisotropy ? float(int32_t(w)) / 65536.0f : float(int32_t(w));
}

void _glTexParameterfv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  tex_parameter_vector<&word_as_float>(env, target, pname, params);
}

void _glTexParameteriv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  // Integers keep their exact value (a float would round those above 2^24).
  const size_t n = parameter_count(pname);
  std::vector<uint32_t> words = read_words(env, params, int32_t(n));
  float f[4];
  int32_t i[4];
  for (size_t k = 0; k < n; ++k) {
    i[k] = int32_t(words[k]);
    f[k] = float(i[k]);
  }
  tex_parameter_common(env, target, pname, std::span(f, n), std::span(i, n));
}

void _glTexParameterxv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  tex_parameter_vector<&word_as_fixed>(env, target, pname, params);
}

// The values of a parameter query; empty for no answer.
std::vector<float> get_tex_parameter_common(Environment& env, uint32_t target, uint32_t pname) {
  gl_call_guard(env);
  if ((pname == kGlGenerateMipmap || pname == kGlTextureCropRect) && es1(env)) {
    if (target != GL_TEXTURE_2D) return {};
    GlTextureRecord& r = gl_active_texture_record(env);
    if (pname == kGlGenerateMipmap) return {r.generate_mipmap ? 1.0f : 0.0f};
    return {float(r.crop_rect[0]), float(r.crop_rect[1]), float(r.crop_rect[2]), float(r.crop_rect[3])};
  }
  GLfloat v[4] = {0, 0, 0, 0};
  gl_host(env).GetTexParameterfv(target, pname, v);
  return {v[0]};
}

template <uint32_t (*convert)(float value, uint32_t pname)>
void get_tex_parameter(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  std::vector<float> values = get_tex_parameter_common(env, target, pname);
  std::vector<uint32_t> words(values.size());
  for (size_t k = 0; k < values.size(); ++k) words[k] = convert(values[k], pname);
  write_words(env, params, words);
}

uint32_t float_word(float v, uint32_t) { return std::bit_cast<uint32_t>(v); }
uint32_t int_word(float v, uint32_t) { return uint32_t(gl_float_to_int(v)); }
uint32_t fixed_word(float v, uint32_t pname) {
  return uint32_t(gl_float_to_int(pname == kGlMaxAnisotropy ? v * 65536.0f : v));
}

void _glGetTexParameterfv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  get_tex_parameter<&float_word>(env, target, pname, params);
}
void _glGetTexParameteriv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  get_tex_parameter<&int_word>(env, target, pname, params);
}
void _glGetTexParameterxv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  get_tex_parameter<&fixed_word>(env, target, pname, params);
}

constexpr HostFunctionEntry kTextureFunctions[] = {
    VH_GL_FN("_glActiveTexture", &_glActiveTexture),
    VH_GL_FN("_glBindTexture", &_glBindTexture),
    VH_GL_FN("_glDeleteTextures", &_glDeleteTextures),
    VH_GL_FN("_glTexImage2D", &_glTexImage2D),
    VH_GL_FN("_glTexSubImage2D", &_glTexSubImage2D),
    VH_GL_FN("_glCopyTexImage2D", &_glCopyTexImage2D),
    VH_GL_FN("_glCopyTexSubImage2D", &_glCopyTexSubImage2D),
    VH_GL_FN("_glGenerateMipmap", &_glGenerateMipmap),
    VH_GL_FN("_glGenerateMipmapOES", &_glGenerateMipmap),
    VH_GL_FN("_glTexParameterf", &_glTexParameterf),
    VH_GL_FN("_glTexParameteri", &_glTexParameteri),
    VH_GL_FN("_glTexParameterx", &_glTexParameterx),
    VH_GL_FN("_glTexParameterfv", &_glTexParameterfv),
    VH_GL_FN("_glTexParameteriv", &_glTexParameteriv),
    VH_GL_FN("_glTexParameterxv", &_glTexParameterxv),
    VH_GL_FN("_glGetTexParameterfv", &_glGetTexParameterfv),
    VH_GL_FN("_glGetTexParameteriv", &_glGetTexParameteriv),
    VH_GL_FN("_glGetTexParameterxv", &_glGetTexParameterxv),
};

}  // namespace

GlTextureRecord& gl_active_texture_record(Environment& env) {
  GlState& gl = gl_state(env);
  return gl.texture_records[bound_name(gl)];
}

void gl_texture_record_level(Environment& env, uint32_t target, int32_t level, uint32_t format, int32_t width,
                             int32_t height) {
  if (target != GL_TEXTURE_2D) return;
  GlTextureRecord& r = gl_active_texture_record(env);
  if (level == 0) {
    if (width != r.width || height != r.height) r.level_mask = 0;
    r.width = width;
    r.height = height;
    r.format = format;
  }
  if (uint32_t(level) < 32) r.level_mask |= 1u << uint32_t(level);
}

void gl_texture_auto_mipmap(Environment& env, uint32_t target, int32_t level) {
  if (level != 0 || !es1(env) || target != GL_TEXTURE_2D) return;
  GlTextureRecord& r = gl_active_texture_record(env);
  if (!r.generate_mipmap || !charge_mip_chain(env)) return;
  gl_host(env).GenerateMipmap(GL_TEXTURE_2D);
  r.level_mask = gl_texture_full_chain(r.width, r.height);
}

GlTextureCompleteness gl_texture_unit_complete(Environment& env, uint32_t unit) {
  const GlState& gl = gl_state(env);
  uint32_t name = unit > 7 ? 0 : gl.texture_2d_bindings[unit];
  auto it = gl.texture_records.find(name);
  if (it == gl.texture_records.end()) return {};
  return gl_texture_record_complete(it->second);
}

namespace gles_detail {

void gl_tex_upload_rgba(Environment& env, uint32_t target, int32_t level, int32_t w, int32_t h, const uint8_t* pixels) {
  if (w < 0 || h < 0 || level < 0) return gl_record_error(env, kGlInvalidValue);
  if (!charge_image(env, target, image_key(target, level), uint64_t(w) * uint64_t(h) * 4)) return;
  const int32_t alignment = gl_state(env).unpack_alignment;
  HostGlFunctions& host = gl_host(env);
  host.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  host.TexImage2D(target, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  host.PixelStorei(GL_UNPACK_ALIGNMENT, alignment < 1 ? 4 : alignment);
}

void gl_forget_textures(Environment& env, std::span<const uint32_t> hosts) {
  GlState& gl = gl_state(env);
  for (uint32_t name : hosts) {
    gl.texture_records.erase(name);
    gl.texture_charges.erase(name);
    for (uint32_t& b : gl.texture_2d_bindings)
      if (b == name) b = 0;
  }
}

}  // namespace gles_detail

std::span<const HostFunctionEntry> gles_texture_functions() { return kTextureFunctions; }

}  // namespace vh
