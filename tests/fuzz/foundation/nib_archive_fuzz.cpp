// Any bytes after the NIB signature read into an archive or a failure text; every object's value
// range and class list stay inside the archive's pools.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/archive_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(10 + size);
  std::memcpy(bytes.data(), "NIBArchive", 10);
  if (size) std::memcpy(bytes.data() + 10, data, size);
  vh::ArchiveReadResult r = vh::nib_archive_read(bytes);
  if (auto* a = std::get_if<vh::DecodedArchive>(&r)) {
    if (a->objects.empty() || !a->from_nib) abort();
    for (uint64_t i = 0; i < a->objects.size(); i++) {
      for (const vh::ArchiveEntry& e : a->object_values(i))
        if (e.key >= a->keys.size()) abort();
      (void)a->object_class_names(i);
      (void)a->lookup(i, "UINibEncoderEmptyKey");
    }
  } else if (std::get<std::string>(r).empty()) {
    abort();
  }
  return 0;
}
