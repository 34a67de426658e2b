// The PNG reader and writer. The reader takes standard PNG, the lax files the phone accepts (no
// CRC check, no IEND needed, chunks in any order, later IHDR, PLTE and tRNS replacing earlier
// ones, every depth with every colour type) and the phone's optimised variant marked by a CgBI
// chunk (raw deflate data, BGRA order, premultiplied alpha). The writer makes 8-bit RGBA files.
// zlib does the inflating and deflating.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "common/image.h"

namespace vh {

// The image, or the reader's error text: "not a PNG file", "truncated PNG chunk", "PNG IHDR
// chunk is too short", "PNG without IHDR", "unsupported PNG color type <t> depth <d>", "PNG
// image is too large", "PNG zlib stream is corrupt", "PNG filter data is corrupt" or "PNG
// interlaced data is truncated".
std::variant<CgImageState, std::string> png_decode(std::span<const uint8_t> bytes);

// Undoes the per-row filters: rows of one filter-type byte and row_length bytes each; the
// result is rows × row_length bytes. None when the data holds fewer than rows × (row_length + 1)
// bytes or a filter type is above 4. `distance` is the bytes of one pixel, at least 1.
std::optional<std::vector<uint8_t>> png_unfilter(std::span<const uint8_t> data, uint32_t rows, uint32_t distance,
                                                    uint32_t row_length);

// The header values expansion needs, and where one pass's rows land in the image: column c of
// row r is pixel (x0 + c × dx, y0 + r × dy). The identity map is {0, 0, 1, 1}.
struct PngRowFormat {
  uint8_t depth = 8;       // 1, 2, 4, 8 or 16
  uint8_t color_type = 6;  // 0, 2, 3, 4 or 6
};
struct PngCoordinateMap {
  uint32_t x0 = 0, y0 = 0, dx = 1, dy = 1;
};

// Writes the RGBA8 pixels of `rows` unfiltered rows of `row_width` pixels into `out` (an image of
// image_width columns), with the palette and the transparency table.
void png_expand_rows(std::span<const uint8_t> unfiltered, uint32_t row_width, uint32_t rows, PngRowFormat format,
                        std::span<const uint8_t> palette, std::span<const uint8_t> transparency, CgImageState& out,
                        PngCoordinateMap map);

// An 8-bit RGBA PNG (filter None, one zlib stream at level 6) of at least width × height × 4
// bytes of rows from the top, written unchanged.
std::vector<uint8_t> png_encode(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

// Appends one chunk: the data length (big-endian), the four type bytes, the data and the CRC-32
// of type and data (big-endian). Every PNG the system writes is made of these.
void png_write_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data);

}  // namespace vh
