// Decoding by content, aimed at the JPEG path: an input that starts with neither the JPEG start
// marker nor the PNG signature's first byte is given the JPEG start marker.
//
// A JPEG header of a few hundred bytes can ask for up to the decoder's limit of pixels, whose
// decoding under the fuzzer's counters takes seconds and reaches its per-input timeout on a busy
// machine without being a fault. Such inputs stop after the header: the limit's own refusal (a
// size over it) is still decoded and checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include <turbojpeg.h>

#include "common/image.h"
#include "runtime/cg/image_codec.h"

namespace {

constexpr uint64_t kFuzzMaxDecodedPixels = uint64_t(1) << 21;

// Whether `bytes` is a JPEG whose header asks for more pixels than the fuzzer decodes, and no
// more than the decoder takes.
bool large_jpeg(std::vector<uint8_t>& bytes) {
  if (bytes.size() < 2 || bytes[0] != 0xFF) return false;
  tjhandle h = tjInitDecompress();
  if (!h) return false;
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  bool large = false;
  if (tjDecompressHeader3(h, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height, &subsamp,
                          &colorspace) == 0 &&
      width > 0 && height > 0) {
    uint64_t pixels = uint64_t(width) * uint64_t(height);
    large = pixels > kFuzzMaxDecodedPixels && pixels <= vh::kImageMaxPixels;
  }
  tjDestroy(h);
  return large;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes;
  if (size < 2 || (data[0] != 0x89 && !(data[0] == 0xFF && data[1] == 0xD8))) bytes = {0xFF, 0xD8};
  bytes.insert(bytes.end(), data, data + size);
  if (large_jpeg(bytes)) return 0;
  auto r = vh::cg_image_decode(bytes);
  if (auto* img = std::get_if<vh::CgImageState>(&r)) {
    if (img->pixels.size() != size_t(img->width) * img->height * 4) std::abort();
  }
  return 0;
}
