// The PNG reader over arbitrary bytes: every result is an image of exactly width × height × 4
// bytes or an error text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "common/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = vh::png_decode(std::span(data, size));
  if (auto* img = std::get_if<vh::CgImageState>(&r)) {
    if (img->pixels.size() != size_t(img->width) * img->height * 4) std::abort();
  }
  return 0;
}
