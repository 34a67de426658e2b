// The host-side arithmetic of glReadPixels: the app's format and type, the row layout of the
// app's buffer in 64 bits, the bands the host reads, and the conversion of the host's RGBA bytes
// into the app's format.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace vh {

struct GlPixelFormat {
  uint32_t format = 0;
  uint32_t type = 0;
  uint32_t bytes_per_pixel = 0;
};
// The read formats the device offers; none for another pair.
std::optional<GlPixelFormat> gl_read_pixel_format(uint32_t format, uint32_t type);

struct GlPixelLayout {
  uint64_t row = 0;     // bytes of one row's pixels
  uint64_t stride = 0;  // the row rounded up to the alignment
  uint64_t total = 0;   // stride × (height − 1) + row; 0 for an empty rectangle
};
GlPixelLayout gl_pixel_layout(uint64_t width, uint64_t height, uint64_t bytes_per_pixel, uint64_t alignment);

// The host reads rectangles of at most this many pixels across and as many rows as fit a band.
inline constexpr uint32_t kGlReadTileWidth = 4096;
inline constexpr uint64_t kGlReadBandBytes = 4u << 20;
// Rows per band for host rows of `stride` bytes: at least 1, at most height.
uint32_t gl_read_band_rows(uint64_t stride, uint32_t height);

// One row of RGBA bytes (4 per pixel) into the app's format (bytes_per_pixel per pixel).
void gl_convert_rgba_row(const GlPixelFormat& f, std::span<const uint8_t> rgba, std::span<uint8_t> out);

}  // namespace vh
