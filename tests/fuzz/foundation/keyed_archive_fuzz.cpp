// Any bytes read as a keyed archive give an archive whose synthetic top object comes last, or a
// failure text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/archive_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vh::ArchiveReadResult r = vh::keyed_archive_parse({data, size});
  if (auto* a = std::get_if<vh::DecodedArchive>(&r)) {
    if (a->from_nib || a->top + 1 != a->objects.size() || a->objects[a->top].plain) abort();
    for (uint64_t i = 0; i < a->objects.size(); i++) {
      (void)a->object_class_names(i);
      (void)a->lookup(i, "root");
    }
  } else if (std::get<std::string>(r).empty()) {
    abort();
  }
  return 0;
}
