// Texture images and parameters, the least the OpenGL ES 1.1 draws and their games need: uploads of
// the formats the host accepts unchanged, the level-0 size and format and the levels present, the
// minification filter and maximum level, and the crop rectangle of glDrawTex.
#include "runtime/gles/minimal_textures.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "runtime/core/env.h"
#include "runtime/gles/es1_state.h"
#include "runtime/gles/mod_internal.h"

namespace vh {

namespace {

using namespace gles_detail;

constexpr uint32_t kCropRect = 0x8B9D, kMaxLevel = 0x813D, kGenerateMipmap = 0x8191;

// Bytes per pixel of an accepted format and type, 0 for a pair the host does not take as it is.
uint32_t pixel_size(uint32_t format, uint32_t type) {
  if (type == GL_UNSIGNED_BYTE) {
    switch (format) {
      case GL_RGBA: return 4;
      case GL_RGB: return 3;
      case GL_LUMINANCE_ALPHA: return 2;
      case GL_LUMINANCE: case GL_ALPHA: return 1;
      default: return 0;
    }
  }
  // A packed type holds the whole pixel in two bytes and fits a single format: 5_6_5 has three
  // fields, the other two have four. The callers turn the 0 for other pairs into an invalid enum
  // error.
  if ((type == GL_UNSIGNED_SHORT_5_6_5 && format == GL_RGB) ||
      ((type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1) && format == GL_RGBA))
    return 2;
  return 0;
}

// The host view of the pixels the host reads for a width x height image, rows aligned to the
// unpack alignment; null for no pixels.
const void* pixel_range(Environment& env, GuestAddr pixels, int32_t width, int32_t height, uint32_t bpp) {
  // Null pixels are legal for glTexImage2D, which then makes storage without filling it. Sizes of
  // zero or less have no bytes to map, and the host still receives them and judges them itself.
  if (pixels == 0 || width <= 0 || height <= 0)
    return nullptr;
  int32_t a = gl_state(env).unpack_alignment;
  // An alignment below 1 counts as 4, the default in OpenGL.
  uint64_t align = a < 1 ? 4 : static_cast<uint64_t>(a);
  uint64_t row = uint64_t(uint32_t(width)) * bpp;
  uint64_t stride = (row + align - 1) / align * align;
  // The last row is counted without its padding, since the app's buffer may end right there. A 5 x
  // 3 RGB image at alignment 4 has rows of 15 bytes and a stride of 16, so 16 * 2 + 15 = 47 bytes
  // are mapped. The sizes are 64-bit because the product can exceed 32 bits.
  return guest_range(env, pixels, stride * (uint64_t(uint32_t(height)) - 1) + row);
}

GlTextureRecord& active_record(Environment& env) {
  GlState& g = gl_state(env);
  // Indexing makes an empty record for a texture that has none, the default texture 0 included.
  return g.texture_records[g.texture_2d_bindings[g.active_texture_unit]];
}

void record_level(Environment& env, int32_t level, uint32_t format, int32_t width, int32_t height) {
  // The mask has one bit for each level from 0 to 31, and a shift outside that range would be
  // undefined.
  if (level < 0 || level >= 32)
    return;
  GlTextureRecord& r = active_record(env);
  if (level == 0) {
    // A new base size makes the other levels unfit for the mipmap chain, so they are forgotten
    // until uploaded again. A 64 x 64 texture with levels 0 to 6 has mask 0x7F; giving level 0 the
    // size 32 x 32 leaves mask 1. An upload of the same size keeps the mask.
    if (r.width != width || r.height != height)
      r.level_mask = 0;
    r.width = width;
    r.height = height;
    r.format = format;
  }
  r.level_mask |= 1u << level;
}

void _glTexImage2D(Environment& env, uint32_t target, int32_t level, int32_t internalformat, int32_t width,
                   int32_t height, int32_t border, uint32_t format, uint32_t type, GuestAddr pixels) {
  (void)border;
  gl_call_guard(env);
  uint32_t bpp = pixel_size(format, type);
  // A refused format reaches neither the host nor the record, so the texture stays as it was.
  if (bpp == 0)
    return gl_record_error(env, kGlInvalidEnum);
  const void* data = pixel_range(env, pixels, width, height, bpp);
  gl_host(env).TexImage2D(target, level, internalformat, width, height, 0, format, type, data);
  // Images for other targets go to the host alone, since the completeness test looks only at 2D
  // bindings.
  if (target == GL_TEXTURE_2D)
    record_level(env, level, format, width, height);
}

void _glTexSubImage2D(Environment& env, uint32_t target, int32_t level, int32_t x, int32_t y, int32_t width,
                      int32_t height, uint32_t format, uint32_t type, GuestAddr pixels) {
  gl_call_guard(env);
  uint32_t bpp = pixel_size(format, type);
  if (bpp == 0)
    return gl_record_error(env, kGlInvalidEnum);
  const void* data = pixel_range(env, pixels, width, height, bpp);
  // Nothing is recorded: replacing part of an image changes neither its size and format nor the
  // set of levels.
  gl_host(env).TexSubImage2D(target, level, x, y, width, height, format, type, data);
}

// The parameters kept beside the host's; false when the host alone takes the parameter.
bool record_parameter(Environment& env, uint32_t target, uint32_t pname, std::span<const int32_t> ints) {
  bool es1 = gl_state(env).current_api == 1;
  // The crop rectangle exists only in the record, so the host is not called. It needs four values;
  // glTexParameteri and glTexParameterf bring one and end in the error. Under another API the
  // parameter falls through to the host.
  if (pname == kCropRect && es1) {
    if (ints.size() < 4)
      gl_record_error(env, kGlInvalidEnum);
    else if (target == GL_TEXTURE_2D)
      std::copy_n(ints.begin(), 4, active_record(env).crop_rect.begin());
    return true;
  }
  if (pname == kGenerateMipmap && es1)
    return true;  // not kept by this stand-in: mipmaps come from explicit levels
  // The filter and the maximum level are needed in both places: the completeness test reads them
  // here, and the false at the end sends them on to the host.
  if (target == GL_TEXTURE_2D && pname == GL_TEXTURE_MIN_FILTER)
    active_record(env).min_filter = static_cast<uint32_t>(ints[0]);
  if (target == GL_TEXTURE_2D && pname == kMaxLevel)
    active_record(env).max_level = ints[0];
  return false;
}

void _glTexParameteri(Environment& env, uint32_t target, uint32_t pname, int32_t param) {
  gl_call_guard(env);
  if (!record_parameter(env, target, pname, std::span(&param, 1)))
    gl_host(env).TexParameteri(target, pname, param);
}
void _glTexParameterf(Environment& env, uint32_t target, uint32_t pname, float param) {
  gl_call_guard(env);
  // The integer form serves the record; the host gets the caller's float unchanged.
  int32_t i = es1_float_to_enum(param);
  if (!record_parameter(env, target, pname, std::span(&i, 1)))
    gl_host(env).TexParameterf(target, pname, param);
}
void _glTexParameteriv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  // Four words are read for the crop rectangle alone. For other parameters the app may have
  // supplied a single value, and reading on would touch memory it did not offer. The number of
  // words read is also the count that record_parameter checks.
  std::vector<uint32_t> w = read_words(env, params, pname == kCropRect ? 4 : 1);
  gl_call_guard(env);
  std::array<int32_t, 4> ints{};
  for (size_t i = 0; i < w.size(); ++i)
    ints[i] = static_cast<int32_t>(w[i]);
  if (!record_parameter(env, target, pname, std::span(ints.data(), w.size())))
    gl_host(env).TexParameteri(target, pname, ints[0]);
}
void _glTexParameterfv(Environment& env, uint32_t target, uint32_t pname, GuestAddr params) {
  std::vector<uint32_t> w = read_words(env, params, pname == kCropRect ? 4 : 1);
  gl_call_guard(env);
  std::array<int32_t, 4> ints{};
  // The words hold the bits of floats, so each is reinterpreted before it is converted for the
  // record.
  for (size_t i = 0; i < w.size(); ++i)
    ints[i] = es1_float_to_enum(std::bit_cast<float>(w[i]));
  if (!record_parameter(env, target, pname, std::span(ints.data(), w.size())))
    gl_host(env).TexParameterf(target, pname, std::bit_cast<float>(w[0]));
}

constexpr HostFunctionEntry kFunctions[] = {
    VH_GL_FN("_glTexImage2D", &_glTexImage2D),
    VH_GL_FN("_glTexSubImage2D", &_glTexSubImage2D),
    VH_GL_FN("_glTexParameteri", &_glTexParameteri),
    VH_GL_FN("_glTexParameterf", &_glTexParameterf),
    VH_GL_FN("_glTexParameteriv", &_glTexParameteriv),
    VH_GL_FN("_glTexParameterfv", &_glTexParameterfv),
};

}  // namespace

GlTextureCompleteness gl_texture_unit_complete(Environment& env, uint32_t unit) {
  GlState& g = gl_state(env);
  // The test keeps the index within 0 to 7; a higher unit is judged by the record of texture 0.
  uint32_t name = unit > 7 ? 0 : g.texture_2d_bindings[unit];
  auto it = g.texture_records.find(name);
  if (it == g.texture_records.end())
    return {};
  const GlTextureRecord& r = it->second;
  // Without a usable level 0 no filter can make the texture complete.
  if ((r.level_mask & 1) == 0 || r.width <= 0 || r.height <= 0)
    return {};
  // GL_NEAREST and GL_LINEAR differ only in the lowest bit, so this matches both. They do not use
  // mipmaps, and level 0 is enough.
  if ((r.min_filter & ~1u) == GL_NEAREST)
    return {true, r.format};
  // A mipmap filter needs each level from 0 to n, where n is the maximum level limited to the last
  // one the size allows. For 64 x 16 the last is 6, so the mask needed is (2 << 6) - 1 = 127; with
  // a maximum level of 2 it is 7.
  int top = static_cast<int>(std::floor(std::log2(static_cast<double>(std::max(r.width, r.height)))));
  int n = std::clamp(r.max_level, 0, top);
  uint32_t needed = n >= 31 ? 0xFFFFFFFFu : (2u << n) - 1;
  return {(r.level_mask & needed) == needed, r.format};
}

std::span<const HostFunctionEntry> gles_minimal_texture_functions() { return kFunctions; }

}  // namespace vh
