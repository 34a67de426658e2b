// Any bytes as a strings file: a table, never a crash, and no key longer than the input allows.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/foundation/strings_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vh::StringsTable t = vh::ns_strings_table_from_bytes(std::span<const uint8_t>(data, size));
  for (const auto& [k, v] : t) {
    if (k.size() > 4 * size + 16) std::abort();
  }
  return 0;
}
