// Each compression method on arbitrary data: the first byte picks the method, the rest is the
// entry's stored bytes, declared to inflate to 1500 bytes.
#include <cstddef>
#include <cstdint>

#include "common/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const uint16_t methods[] = {0, 8, 9, 12, 14, 93, 95};
  uint16_t method = methods[data[0] % 7];
  for (uint16_t m : methods)
    if (m == data[0]) method = m;
  std::vector<uint8_t> out;
  std::string error;
  bool ok = vh::zip_decompress(method, 2, std::span<const uint8_t>(data + 1, size - 1), 1500, out, error);
  if (ok && out.size() != 1500) __builtin_trap();
  if (!ok && error.empty()) __builtin_trap();
  return 0;
}
