// Compressed uploads: the host context takes neither PVRTC nor the paletted formats, so both are
// decoded here to RGBA8 and uploaded as ordinary images, one level at a time. The compressed bytes
// are read in place from guest memory once the whole range is checked.
#include <algorithm>
#include <bit>
#include <span>
#include <vector>

#include "runtime/core/env.h"
#include "runtime/gles/gl_entry_internal.h"
#include "runtime/gles/pvrtc.h"
#include "runtime/gles/state.h"
#include "runtime/gles/tex.h"

namespace vh {

namespace {

using namespace gles_detail;

// Zero passes because 0 & -1 is 0. The caller rules out negative widths first, as v - 1 would
// overflow for the smallest int.
bool is_power_of_two_or_zero(int32_t v) { return (v & (v - 1)) == 0; }

void upload_pvrtc(Environment& env, uint32_t target, int32_t level, uint32_t internal_format, int32_t width,
                  int32_t height, std::span<const uint8_t> data) {
  const bool two_bpp = internal_format & 1;
  if (level < 0 || width != height || width > int32_t(kGlMaxTextureSide)) return gl_record_error(env, kGlInvalidValue);
  const uint64_t w1 = uint64_t(std::max(width, 1));
  const uint64_t bx = two_bpp ? (w1 + 7) / 8 : (w1 + 3) / 4, by = (w1 + 3) / 4;
  // PVRTC data comes in 8-byte blocks covering 4x4 pixels, or 8x4 at two bits, and at least 2x2
  // blocks are needed. A 4x4 image thus still needs 32 bytes, and a 16x16 one at two bits needs 2
  // * 4 * 8 = 64.
  if (data.size() < std::max<uint64_t>(bx, 2) * std::max<uint64_t>(by, 2) * 8 || width < 0 ||
      !is_power_of_two_or_zero(width))
    return gl_record_error(env, kGlInvalidValue);
  auto pixels = gl_pvrtc_decode(data, uint32_t(width), uint32_t(width), two_bpp);
  if (!pixels) return gl_record_error(env, kGlInvalidValue);
  const bool rgb = internal_format <= 0x8C01;
  // The upload is RGBA8 even for the RGB formats, so alpha is forced opaque here, while the record
  // below keeps GL_RGB as the format the draw sees.
  if (rgb)
    for (size_t i = 3; i < pixels->size(); i += 4) (*pixels)[i] = 255;
  gl_tex_upload_rgba(env, target, level, width, width, pixels->data());
  gl_texture_record_level(env, target, level, rgb ? GL_RGB : GL_RGBA, width, width);
  gl_texture_auto_mipmap(env, target, level);
}

// Here `level` is zero or negative and gives the number of levels, not a target: -2 means that
// levels 0, 1 and 2 follow one shared palette in `data`.
void upload_paletted(Environment& env, uint32_t target, int32_t level, const GlPaletteFormat& f, int32_t width,
                     int32_t height, std::span<const uint8_t> data) {
  if (width > int32_t(kGlMaxTextureSide) || height > int32_t(kGlMaxTextureSide))
    return gl_record_error(env, kGlInvalidValue);
  const uint32_t levels = gl_palette_level_count(level, width, height);
  if (levels == 0) return gl_record_error(env, kGlInvalidValue);
  // A side halves per level but stops at 1, so level 2 of an 8x2 image is 2x1.
  auto side = [](int32_t v, uint32_t j) { return uint32_t(std::max(v >> j, 1)); };
  const uint32_t w0 = side(width, 0), h0 = side(height, 0);
  // This one check covers the palette and all levels together; the unchecked first() and subspan()
  // calls in the loop rely on it.
  if (data.size() < gl_palette_data_size(f, w0, h0, levels)) return gl_record_error(env, kGlInvalidValue);
  const size_t palette = size_t(f.entries) * f.entry_size;
  size_t at = palette;
  for (uint32_t j = 0; j < levels; ++j) {
    const uint32_t w = side(width, j), h = side(height, j);
    const size_t n = size_t(gl_palette_level_bytes(f, w, h));
    std::vector<uint8_t> pixels = gl_palette_expand(f, data.first(palette), data.subspan(at, n), w, h);
    gl_tex_upload_rgba(env, target, int32_t(j), int32_t(w), int32_t(h), pixels.data());
    gl_texture_record_level(env, target, int32_t(j), f.recorded_format, int32_t(w), int32_t(h));
    at += n;
  }
  gl_texture_auto_mipmap(env, target, 0);
}

void _glCompressedTexImage2D(Environment& env, uint32_t target, int32_t level, uint32_t internal_format,
                             int32_t width, int32_t height, int32_t /*border*/, uint32_t image_size, GuestAddr data) {
  gl_call_guard(env);
  const uint8_t* p = guest_range(env, data, image_size);
  // A range that guest_range refuses becomes an empty span, which fails the size checks of both
  // upload paths and ends in GL_INVALID_VALUE.
  std::span<const uint8_t> bytes(p, p ? image_size : 0);
  if (internal_format >= 0x8C00 && internal_format <= 0x8C03) {
    return upload_pvrtc(env, target, level, internal_format, width, height, bytes);
  }
  const GlPaletteFormat* f = gl_palette_format(internal_format);
  // Paletted formats are taken only on an OpenGL ES 1.1 context; elsewhere they fall through to
  // GL_INVALID_ENUM like an unknown format.
  if (f && gl_state(env).current_api == 1) return upload_paletted(env, target, level, *f, width, height, bytes);
  gl_record_error(env, kGlInvalidEnum);
}

// No partial update is carried out: whatever the arguments, the call records GL_INVALID_OPERATION
// and leaves the image and its record as they were.
void _glCompressedTexSubImage2D(Environment& env, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                                int32_t, GuestAddr) {
  gl_call_guard(env);
  gl_record_error(env, kGlInvalidOperation);
}

constexpr HostFunctionEntry kCompressedTextureFunctions[] = {
    VH_GL_FN("_glCompressedTexImage2D", &_glCompressedTexImage2D),
    VH_GL_FN("_glCompressedTexSubImage2D", &_glCompressedTexSubImage2D),
};

}  // namespace

std::span<const HostFunctionEntry> gles_compressed_texture_functions() { return kCompressedTextureFunctions; }

}  // namespace vh
