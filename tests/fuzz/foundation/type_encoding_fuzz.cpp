// Any encoding text gives a size; the cursor moves forward and ends at most one past the end,
// and parsing the rest of the text from there keeps making progress.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/foundation/value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t cursor = 0;
  while (cursor < text.size()) {
    size_t before = cursor;
    vh::TypeSizeAlign r = vh::ns_type_encoding_size_align(text, cursor);
    if (cursor <= before || cursor > text.size() + 1 || r.align == 0) abort();
  }
  return 0;
}
