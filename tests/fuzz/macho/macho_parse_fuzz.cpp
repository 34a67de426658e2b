// Any byte string given to the Mach-O reader yields an image or an error, never a fault.
#include <cstdint>
#include <cstdlib>

#include "macho/macho.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  auto r = vh::macho_parse_bytes(bytes);
  if (r) {
    // The image's bytes are the chosen slice: within the input and of the announced offset.
    if (r->slice_offset + r->bytes.size() > size) std::abort();
    (void)vh::macho_cpu_type_display(r->cpu);
  } else {
    (void)vh::macho_error_display(r.error());
  }
  return 0;
}
