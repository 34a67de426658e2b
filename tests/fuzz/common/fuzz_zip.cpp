// Archives from anywhere: the directory, each entry's name and data, every method.
#include <cstddef>
#include <cstdint>

#include "common/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = vh::ZipArchive::from_bytes(std::vector<uint8_t>(data, data + size));
  if (!r) return 0;
  int n = 0;
  for (const auto& e : r.archive->entries()) {
    (void)vh::zip_safe_name(e.name);
    auto d = r.archive->read(e);
    if (d && d.data.size() != e.uncompressed_size) __builtin_trap();
    if (++n == 16) break;
  }
  return 0;
}
