// Host-side texture upload rules. The numeric GL enumerations are spelt out here so the rules stay
// free of the host GL headers.
#include "runtime/gles/tex_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "runtime/gles/state.h"

namespace vh {

namespace {

constexpr uint32_t kDepthComponent = 0x1902, kRed = 0x1903, kGreen = 0x1904, kAlpha = 0x1906;
constexpr uint32_t kRgb = 0x1907, kRgba = 0x1908, kLuminance = 0x1909, kLuminanceAlpha = 0x190A;
constexpr uint32_t kBgraExt = 0x80E1, kDepthStencil = 0x84F9, kRg = 0x8227;
constexpr uint32_t kUnsignedByte = 0x1401, kUnsignedShort = 0x1403, kUnsignedInt = 0x1405, kFloat = 0x1406;
constexpr uint32_t kHalfFloat = 0x140B, kHalfFloatOes = 0x8D61, kUnsignedInt248 = 0x84FA;
constexpr uint32_t kNearest = 0x2600;

// Each row holds the internal format, the number of palette entries, the bytes per entry and the
// base format put in the texture record.
constexpr GlPaletteFormat kPaletteFormats[] = {
    {0x8B90, 16, 3, kRgb},   {0x8B91, 16, 4, kRgba},   {0x8B92, 16, 2, kRgb},   {0x8B93, 16, 2, kRgba},
    {0x8B94, 16, 2, kRgba},  {0x8B95, 256, 3, kRgb},   {0x8B96, 256, 4, kRgba}, {0x8B97, 256, 2, kRgb},
    {0x8B98, 256, 2, kRgba}, {0x8B99, 256, 2, kRgba},
};

// Adding half the divisor rounds to nearest: 16 gives 4095 / 31 = 132, where plain truncation
// would give 131. Both 0 and 31 map exactly to 0 and 255.
uint8_t widen5(uint32_t x) { return uint8_t((x * 255 + 15) / 31); }
uint8_t widen6(uint32_t x) { return uint8_t((x * 255 + 31) / 63); }
uint8_t widen4(uint32_t x) { return uint8_t(x * 17); }

uint32_t floor_log2(uint32_t m) { return m < 2 ? 0 : uint32_t(std::bit_width(m) - 1); }

}  // namespace

// Returns 0 for a format it does not know. Depth-stencil counts as one component because its
// packed type holds both values in a single 4-byte word.
uint32_t gl_tex_components(uint32_t format) {
  switch (format) {
    case kDepthComponent: case kAlpha: case kLuminance: case kDepthStencil: return 1;
    case kLuminanceAlpha: return 2;
    case kRgb: return 3;
    case kRgba: case kBgraExt: return 4;
    default: return 0;
  }
}

uint32_t gl_tex_bytes_per_pixel(uint32_t type, uint32_t components) {
  switch (type) {
    case kUnsignedByte: return components;
    case kUnsignedShort: case kHalfFloat: case kHalfFloatOes: return 2 * components;
    case kUnsignedInt: case kFloat: case kUnsignedInt248: return 4 * components;
    // A packed type holds the whole pixel in 16 bits, so the component count plays no part.
    case 0x8033: case 0x8034: case 0x8363: return 2;  // the packed 16-bit types
    default: return 0;
  }
}

// Rows are padded to the unpack alignment except the last, which ends at its final pixel. For 3x2
// pixels of 3 bytes at alignment 4 that is 12 + 9 = 21 bytes, so counting a full last row would
// ask for more than the app must supply. An empty image needs 0 bytes.
uint64_t gl_tex_data_size(int32_t width, int32_t height, uint32_t bytes_per_pixel, int32_t unpack_alignment) {
  if (width < 1 || height < 1) return 0;
  uint64_t a = unpack_alignment < 1 ? 4 : uint64_t(unpack_alignment);
  uint64_t row = uint64_t(width) * bytes_per_pixel;
  return row + uint64_t(height - 1) * a * ((row + a - 1) / a);
}

// Starts from the app's own values and changes only what the host needs: sized internal formats
// for float and some depth data, and red or red-green storage for float alpha and luminance. Byte
// alpha and luminance pass through unchanged.
GlTexHostFormat gl_tex_host_format(uint32_t format, uint32_t type, int32_t internal_format) {
  const bool is_float = type == kFloat || type == kHalfFloat || type == kHalfFloatOes;
  const bool full = type == kFloat;
  GlTexHostFormat h;
  // The OES extension and desktop GL use different numbers for the half-float type, so the OES one
  // is translated.
  h.type = type == kHalfFloatOes ? kHalfFloat : type;
  h.format = format;
  h.internal_format = uint32_t(internal_format);
  auto swizzle = [&h](int32_t r, int32_t g, int32_t b, int32_t a) {
    h.swizzled = true;
    h.swizzle = {r, g, b, a};
  };
  switch (format) {
    case kDepthComponent:
      if (type == kUnsignedShort) h.internal_format = 0x81A5;  // GL_DEPTH_COMPONENT16
      else if (type == kUnsignedInt) h.internal_format = 0x81A6;  // GL_DEPTH_COMPONENT24
      break;
    case kAlpha:
      if (is_float) {
        h.format = kRed;
        h.internal_format = full ? 0x822E : 0x822D;  // GL_R32F / GL_R16F
        // Alpha data is stored in the red channel, so sampling must return 0, 0, 0 and red. The
        // plain 0 and 1 in these swizzles are GL_ZERO and GL_ONE.
        swizzle(0, 0, 0, int32_t(kRed));
      }
      break;
    case kLuminance:
      if (is_float) {
        h.format = kRed;
        h.internal_format = full ? 0x822E : 0x822D;
        swizzle(int32_t(kRed), int32_t(kRed), int32_t(kRed), 1);
      }
      break;
    case kLuminanceAlpha:
      if (is_float) {
        h.format = kRg;
        h.internal_format = full ? 0x8230 : 0x822F;  // GL_RG32F / GL_RG16F
        swizzle(int32_t(kRed), int32_t(kRed), int32_t(kRed), int32_t(kGreen));
      }
      break;
    case kRgb:
      if (is_float) h.internal_format = full ? 0x8815 : 0x881B;  // GL_RGB32F / GL_RGB16F
      break;
    case kRgba:
      if (is_float) h.internal_format = full ? 0x8814 : 0x881A;  // GL_RGBA32F / GL_RGBA16F
      break;
    case kBgraExt:
      // Declaring the data RGBA is right only if its bytes are reordered too, which
      // gl_tex_swap_bgra does.
      h.format = kRgba;
      h.internal_format = kRgba;
      break;
    case kDepthStencil:
      if (type == kUnsignedInt248) h.internal_format = 0x88F0;  // GL_DEPTH24_STENCIL8
      break;
    default: break;
  }
  return h;
}

// Swaps the first and third byte of each 4-byte pixel in place; a second call undoes it. A tail
// shorter than 4 bytes is left alone.
void gl_tex_swap_bgra(std::span<uint8_t> bytes) {
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) std::swap(bytes[i], bytes[i + 2]);
}

// Returns a mask with one bit per level down to 1x1: 8x2 has levels 0 to 3, so 15. The guard
// avoids a shift by 32, which is undefined.
uint32_t gl_texture_full_chain(int32_t width, int32_t height) {
  int32_t m = std::max(width, height);
  uint32_t top = m < 2 ? 0 : floor_log2(uint32_t(m));
  return top >= 31 ? 0xFFFFFFFFu : (1u << (top + 1)) - 1;
}

GlTextureCompleteness gl_texture_record_complete(const GlTextureRecord& r) {
  if (!(r.level_mask & 1) || r.width <= 0 || r.height <= 0) return {};
  // GL_NEAREST and GL_LINEAR differ only in the lowest bit and use no mipmaps, so level 0 alone is
  // enough for them.
  if ((r.min_filter & ~1u) == kNearest) return {true, r.format};
  uint32_t top = floor_log2(uint32_t(std::max(r.width, r.height)));
  // The maximum level is held within the real chain: 16x4 has top level 4, so a maximum of 2 needs
  // levels 0 to 2 (mask 7), while one of 1000 needs all five.
  uint32_t n = uint32_t(std::clamp<int32_t>(r.max_level, 0, int32_t(top)));
  uint32_t need = n >= 31 ? 0xFFFFFFFFu : (1u << (n + 1)) - 1;
  if ((r.level_mask & need) == need) return {true, r.format};
  return {};
}

int32_t gl_float_to_int(float v) {
  if (std::isnan(v)) return 0;
  // INT32_MAX has no exact float, so the test is against 2^31 itself. Casting a value out of range
  // would be undefined, hence the saturation; others truncate towards zero.
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}

const GlPaletteFormat* gl_palette_format(uint32_t internal_format) {
  for (const GlPaletteFormat& f : kPaletteFormats)
    if (f.internal_format == internal_format) return &f;
  return nullptr;
}

// With 16 entries two pixels share a byte and rows are not padded, so only the level's total
// rounds up: 3x3 takes 5 bytes.
uint64_t gl_palette_level_bytes(const GlPaletteFormat& f, uint32_t w, uint32_t h) {
  uint64_t pixels = uint64_t(w) * h;
  return f.entries == 16 ? (pixels + 1) / 2 : pixels;
}

uint64_t gl_palette_data_size(const GlPaletteFormat& f, uint32_t width, uint32_t height, uint32_t levels) {
  uint64_t size = uint64_t(f.entries) * f.entry_size;
  // The palette is counted once, then each level: 4x4 with two levels and 16 two-byte entries
  // needs 32 + 8 + 2 = 42 bytes. Stopping at 32 keeps the shifts defined.
  for (uint32_t j = 0; j < levels && j < 32; ++j)
    size += gl_palette_level_bytes(f, std::max(width >> j, 1u), std::max(height >> j, 1u));
  return size;
}

std::array<uint8_t, 4> gl_palette_entry(const GlPaletteFormat& f, const uint8_t* e) {
  if (f.entry_size == 3) return {e[0], e[1], e[2], 255};
  if (f.entry_size == 4) return {e[0], e[1], e[2], e[3]};
  // Two-byte entries are read low byte first, whatever the host's byte order. As RGB5_A1, 0x8001
  // becomes 132, 0, 0, 255.
  uint32_t v = uint32_t(e[0]) | uint32_t(e[1]) << 8;
  switch (f.internal_format) {
    case 0x8B92: case 0x8B97:  // R5_G6_B5
      return {widen5(v >> 11), widen6((v >> 5) & 63), widen5(v & 31), 255};
    case 0x8B93: case 0x8B98:  // RGBA4
      return {widen4(v >> 12), widen4((v >> 8) & 15), widen4((v >> 4) & 15), widen4(v & 15)};
    default:  // RGB5_A1
      return {widen5(v >> 11), widen5((v >> 6) & 31), widen5((v >> 1) & 31), uint8_t(v & 1 ? 255 : 0)};
  }
}

std::vector<uint8_t> gl_palette_expand(const GlPaletteFormat& f, std::span<const uint8_t> palette,
                                       std::span<const uint8_t> indices, uint32_t w, uint32_t h) {
  // Zero-filled, so an entry missing from a short palette comes out as transparent black.
  std::array<std::array<uint8_t, 4>, 256> colours{};
  for (uint32_t e = 0; e < f.entries && (uint64_t(e) + 1) * f.entry_size <= palette.size(); ++e)
    colours[e] = gl_palette_entry(f, palette.data() + size_t(e) * f.entry_size);
  const uint64_t pixels = uint64_t(w) * h;
  std::vector<uint8_t> out(size_t(pixels) * 4);
  for (uint64_t p = 0; p < pixels; ++p) {
    uint32_t index = 0;
    if (f.entries == 16) {
      uint64_t byte = p / 2;
      // The high four bits hold the left pixel: 0x2A gives index 2, then 10. Pixels past the end
      // of the indices use entry 0.
      if (byte < indices.size()) index = p % 2 == 0 ? indices[byte] >> 4 : indices[byte] & 15;
    } else if (p < indices.size()) {
      index = indices[p];
    }
    std::copy_n(colours[index].begin(), 4, out.begin() + ptrdiff_t(p * 4));
  }
  return out;
}

// Turns a paletted level argument into a count, with 0 meaning invalid. For 8x8, -3 gives 4
// levels, the full chain, and -4 is refused. Negating in 64 bits keeps the smallest int from
// overflowing.
uint32_t gl_palette_level_count(int32_t level, int32_t width, int32_t height) {
  if (level > 0) return 0;
  uint64_t levels = 1 + uint64_t(-int64_t(level));
  uint32_t m = uint32_t(std::max({width, height, 1}));
  if (levels > floor_log2(m) + 1) return 0;
  return uint32_t(levels);
}

}  // namespace vh
