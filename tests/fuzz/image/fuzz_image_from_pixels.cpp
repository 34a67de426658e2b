// Raw layout conversion over random layouts and sizes: the first 28 bytes choose the layout
// (width and height kept within the pixel limit as the callers keep them), the rest are pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <variant>

#include "runtime/cg/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 28) return 0;
  uint32_t w[7];
  std::memcpy(w, data, sizeof w);
  vh::CgRawLayout layout;
  layout.width = w[0] % 300;
  layout.height = w[1] % 300;
  layout.bits_per_component = (w[2] & 1) ? 8 : w[2] % 17;
  layout.bits_per_pixel = w[3] % 41;
  layout.bytes_per_row = w[4];
  layout.components = w[5] % 5;
  layout.bitmap_info = w[6];
  auto r = vh::cg_image_from_pixels(std::span(data + 28, size - 28), layout);
  if (auto* img = std::get_if<vh::CgImageState>(&r)) {
    if (img->pixels.size() != size_t(img->width) * img->height * 4) std::abort();
  }
  return 0;
}
