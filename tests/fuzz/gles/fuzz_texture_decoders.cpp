// Runs the PVRTC decoder and the paletted expansion on fuzzed bytes with fuzzed sizes. Each must
// stay within its buffers and return exactly the pixels asked for, or refuse short data.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/gles/pvrtc.h"
#include "runtime/gles/tex_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  if (size < 6) return 0;
  // Sides up to 4200 cover the cap; most inputs pick small ones so the runs stay quick.
  auto side = [](uint8_t lo, uint8_t hi) { return (hi & 0x80) ? uint32_t(lo) | uint32_t(hi & 0x1F) << 8 : uint32_t(lo % 40); };
  const uint32_t width = side(data[0], data[1]), height = side(data[2], data[3]);
  const uint8_t mode = data[4], extra = data[5];
  std::span<const uint8_t> body(data + 6, size - 6);
  if (mode & 1) {
    const bool two_bpp = mode & 2;
    auto img = gl_pvrtc_decode(body, width, height, two_bpp);
    const bool enough = body.size() >= gl_pvrtc_data_size(width, height, two_bpp);
    const bool in_cap = width <= kGlMaxTextureSide && height <= kGlMaxTextureSide;
    if (bool(img) != (enough && in_cap)) abort();
    if (img && img->size() != size_t(width) * height * 4) abort();
    return 0;
  }
  const GlPaletteFormat* f = gl_palette_format(0x8B90 + (mode >> 1) % 10);
  if (!f) abort();
  const uint32_t w = width % 64 + 1, h = height % 64 + 1;
  const uint32_t levels = gl_palette_level_count(-int32_t(extra % 8), int32_t(w), int32_t(h));
  if (levels == 0) return 0;
  if (body.size() < gl_palette_data_size(*f, w, h, levels)) return 0;
  const size_t palette = size_t(f->entries) * f->entry_size;
  size_t at = palette;
  for (uint32_t j = 0; j < levels; ++j) {
    uint32_t lw = w >> j ? w >> j : 1, lh = h >> j ? h >> j : 1;
    size_t n = size_t(gl_palette_level_bytes(*f, lw, lh));
    auto px = gl_palette_expand(*f, body.first(palette), body.subspan(at, n), lw, lh);
    if (px.size() != size_t(lw) * lh * 4) abort();
    at += n;
  }
  return 0;
}
