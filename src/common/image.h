// The one host form of every picture: 8-bit RGBA with straight (not premultiplied) alpha, rows
// from the top, width × 4 bytes a row, rows back to back. It is the host state of every CGImage
// and what the PNG and JPEG readers produce; once made it never changes.
#pragma once
#include <cstdint>
#include <vector>

#include "common/host_charge.h"

namespace vh {

struct CgImageState {
  std::vector<uint8_t> pixels;  // width × height × 4 bytes from every producer
  uint32_t width = 0, height = 0;
  bool has_alpha = false;  // when false every alpha byte is 255
  bool is_gray = false;    // R = G = B in every pixel
  HostCharge charge;       // a CGImage's pixels against the budget of the app's host objects
};

// Every pixel count a file or the app asks for stays within this many pixels (4096 × 4096), so
// one image never holds more than 64 MiB of host pixels.
inline constexpr uint64_t kImageMaxPixels = uint64_t(1) << 24;

// Undoes premultiplied alpha in one RGBA pixel: for 1 ≤ a ≤ 254 each colour channel c becomes
// min(255, (c × 255 + a / 2) / a); alpha 0 and 255 leave the pixel as it is.
inline void image_unpremultiply(uint8_t* px) {
  uint32_t a = px[3];
  if (a == 0 || a == 255) return;
  for (int k = 0; k < 3; k++) {
    uint32_t v = (uint32_t(px[k]) * 255 + a / 2) / a;
    px[k] = uint8_t(v > 255 ? 255 : v);
  }
}

}  // namespace vh
