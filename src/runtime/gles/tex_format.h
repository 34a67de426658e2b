// Host-side rules of texture uploads that need no GL context: the formats and types OpenGL ES 3.0
// no longer takes and what replaces them, data sizes, the BGRA byte exchange, the paletted formats
// and their expansion, and the completeness of a texture record.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vh {

struct GlTextureRecord;

// Components of an app pixel format (0: not an upload format).
uint32_t gl_tex_components(uint32_t format);
// Bytes per pixel of an app type with that many components (0: not an upload type).
uint32_t gl_tex_bytes_per_pixel(uint32_t type, uint32_t components);
// The bytes an upload reads: rows padded to the unpack alignment (below 1 counts as 4), the last
// row unpadded; 0 for an empty image. 64-bit, so no guest size wraps.
uint64_t gl_tex_data_size(int32_t width, int32_t height, uint32_t bytes_per_pixel, int32_t unpack_alignment);

// What the host receives for an app format and type.
struct GlTexHostFormat {
  uint32_t format = 0;
  uint32_t internal_format = 0;
  uint32_t type = 0;
  bool swizzled = false;
  std::array<int32_t, 4> swizzle{};  // R, G, B, A sources when swizzled
};
GlTexHostFormat gl_tex_host_format(uint32_t format, uint32_t type, int32_t internal_format);

// Exchanges bytes 0 and 2 of every whole 4-byte group (a shorter tail stays as it is).
void gl_tex_swap_bgra(std::span<uint8_t> bytes);

// The mask of levels 0 to floor(log2(max(width, height))); 0x1 below 2.
uint32_t gl_texture_full_chain(int32_t width, int32_t height);

struct GlTextureCompleteness {
  bool complete = false;
  uint32_t format = 0;
};
GlTextureCompleteness gl_texture_record_complete(const GlTextureRecord& record);

// The float-to-int conversion of texture parameters: truncation toward zero, saturating, NaN 0.
int32_t gl_float_to_int(float v);

// One of the ten paletted formats of OpenGL ES 1.1.
struct GlPaletteFormat {
  uint32_t internal_format;
  uint32_t entries;        // 16 (4-bit indices) or 256 (8-bit indices)
  uint32_t entry_size;     // bytes per entry
  uint32_t recorded_format;  // GL_RGB or GL_RGBA
};
const GlPaletteFormat* gl_palette_format(uint32_t internal_format);
// Index bytes of one level of w x h pixels.
uint64_t gl_palette_level_bytes(const GlPaletteFormat& f, uint32_t w, uint32_t h);
// Palette plus the index images of `levels` levels of a width x height texture.
uint64_t gl_palette_data_size(const GlPaletteFormat& f, uint32_t width, uint32_t height, uint32_t levels);
// The w x h RGBA8 pixels of one level: `indices` holds at least its index bytes.
std::vector<uint8_t> gl_palette_expand(const GlPaletteFormat& f, std::span<const uint8_t> palette,
                                       std::span<const uint8_t> indices, uint32_t w, uint32_t h);
// The RGBA8 of one palette entry.
std::array<uint8_t, 4> gl_palette_entry(const GlPaletteFormat& f, const uint8_t* entry);

// The levels a paletted upload at `level` (0 or negative) holds, or 0 when the count is refused:
// a positive level, or more levels than floor(log2(max(width, height))) + 1.
uint32_t gl_palette_level_count(int32_t level, int32_t width, int32_t height);

}  // namespace vh
