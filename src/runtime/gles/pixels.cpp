#include "runtime/gles/pixels.h"

#include <algorithm>

namespace vh {

namespace {

constexpr uint32_t kUnsignedByte = 0x1401, kAlpha = 0x1906, kRgb = 0x1907, kRgba = 0x1908, kBgra = 0x80E1;
constexpr uint32_t k4444 = 0x8033, k5551 = 0x8034, k565 = 0x8363;

// An 8-bit channel scaled to `bits` bits, rounded to nearest.
uint32_t scale(uint8_t c, uint32_t bits) {
  uint32_t max = (1u << bits) - 1;
  return (uint32_t(c) * max + 127) / 255;
}

}  // namespace

std::optional<GlPixelFormat> gl_read_pixel_format(uint32_t format, uint32_t type) {
  if (type == k4444 || type == k5551 || type == k565) return GlPixelFormat{format, type, 2};
  if (type != kUnsignedByte) return std::nullopt;
  switch (format) {
    case kAlpha: return GlPixelFormat{format, type, 1};
    case kRgb: return GlPixelFormat{format, type, 3};
    case kRgba:
    case kBgra: return GlPixelFormat{format, type, 4};
    default: return std::nullopt;
  }
}

GlPixelLayout gl_pixel_layout(uint64_t width, uint64_t height, uint64_t bytes_per_pixel, uint64_t alignment) {
  GlPixelLayout l;
  if (alignment == 0) alignment = 1;
  l.row = width * bytes_per_pixel;
  l.stride = (l.row + alignment - 1) / alignment * alignment;
  l.total = height == 0 ? 0 : l.stride * (height - 1) + l.row;
  return l;
}

uint32_t gl_read_band_rows(uint64_t stride, uint32_t height) {
  uint64_t rows = stride == 0 ? height : kGlReadBandBytes / stride;
  return uint32_t(std::clamp<uint64_t>(rows, 1, std::max<uint32_t>(height, 1)));
}

void gl_convert_rgba_row(const GlPixelFormat& f, std::span<const uint8_t> rgba, std::span<uint8_t> out) {
  size_t n = std::min(rgba.size() / 4, out.size() / std::max<uint32_t>(f.bytes_per_pixel, 1));
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &rgba[i * 4];
    uint8_t* o = &out[i * f.bytes_per_pixel];
    uint32_t packed = 0;
    switch (f.type) {
      case k4444: packed = scale(p[0], 4) << 12 | scale(p[1], 4) << 8 | scale(p[2], 4) << 4 | scale(p[3], 4); break;
      case k5551: packed = scale(p[0], 5) << 11 | scale(p[1], 5) << 6 | scale(p[2], 5) << 1 | scale(p[3], 1); break;
      case k565: packed = scale(p[0], 5) << 11 | scale(p[1], 6) << 5 | scale(p[2], 5); break;
      default:
        switch (f.format) {
          case kAlpha: o[0] = p[3]; break;
          case kRgb: o[0] = p[0], o[1] = p[1], o[2] = p[2]; break;
          case kBgra: o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = p[3]; break;
          default: o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = p[3]; break;
        }
        continue;
    }
    o[0] = uint8_t(packed);
    o[1] = uint8_t(packed >> 8);
  }
}

}  // namespace vh
