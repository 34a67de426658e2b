// The host side of images that needs no guest: decoding PNG and JPEG bytes into the canonical
// RGBA form (common/image.h), converting the app's raw pixel layouts into it, and encoding JPEG.
// Pure functions over host bytes, so the fuzz targets call them directly.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "common/image.h"

namespace vh {

// PNG by its first four bytes (the PNG reader judges the rest), JPEG by 0xFF 0xD8, else
// "unrecognised image format". JPEG failures are "JPEG: " + the decoder's message, "JPEG
// without header" or "JPEG image is too large".
std::variant<CgImageState, std::string> cg_image_decode(std::span<const uint8_t> bytes);

// A raw pixel layout as _CGImageCreate and bitmap snapshots describe it.
struct CgRawLayout {
  uint32_t width = 0, height = 0;
  uint32_t bits_per_component = 8, bits_per_pixel = 32, bytes_per_row = 0;
  uint32_t components = 3;  // 0 (no colour space), 1 or 3
  uint32_t bitmap_info = 0;
};

// The image of the bytes in that layout, or the text of the fatal error an unsupported layout
// stops the emulation with. Pixels whose bytes lie past the end of the data are (0, 0, 0, 0).
// width × height must lie within kImageMaxPixels (the callers check before copying anything).
std::variant<CgImageState, std::string> cg_image_from_pixels(std::span<const uint8_t> bytes, const CgRawLayout& layout);

// A baseline JPEG (4:2:0) of the image's colour at quality 1 to 100, or the encoder's error text.
// The width and height must lie within 1 to 65535.
std::variant<std::vector<uint8_t>, std::string> cg_jpeg_encode(const CgImageState& image, int quality);

}  // namespace vh
