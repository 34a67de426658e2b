// Arbitrary bytes as UTF-8 text and as 32-bit wide units: decoding and re-encoding gives the
// repaired text, whose decoding is the same code points again; every cut ends between characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<uint32_t> points = utf8_decode(bytes);
  std::string encoded;
  for (uint32_t cp : points) utf8_append(encoded, cp);
  if (encoded != utf8_lossy(bytes) || utf8_decode(encoded) != points) std::abort();

  std::string wide;
  std::vector<uint32_t> scalars;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t unit;
    std::memcpy(&unit, data + i, 4);
    utf8_append(wide, unit);
    scalars.push_back(utf8_is_scalar(unit) ? unit : 0xFFFD);
  }
  if (utf8_decode(wide) != scalars) std::abort();
  for (size_t n = 0; n <= wide.size() + 1; n++) {
    size_t len = utf8_cut(wide, n);
    if (len > n || utf8_lossy(wide.substr(0, len)) != wide.substr(0, len)) std::abort();
  }
  return 0;
}
