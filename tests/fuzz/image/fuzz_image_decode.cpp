// Decoding by content, aimed at the JPEG path: an input that starts with neither the JPEG start
// marker nor the PNG signature's first byte is given the JPEG start marker.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "runtime/cg/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes;
  if (size < 2 || (data[0] != 0x89 && !(data[0] == 0xFF && data[1] == 0xD8))) bytes = {0xFF, 0xD8};
  bytes.insert(bytes.end(), data, data + size);
  auto r = vh::cg_image_decode(bytes);
  if (auto* img = std::get_if<vh::CgImageState>(&r)) {
    if (img->pixels.size() != size_t(img->width) * img->height * 4) std::abort();
  }
  return 0;
}
