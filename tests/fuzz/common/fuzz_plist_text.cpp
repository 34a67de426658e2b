// The text property-list reader on arbitrary bytes, then the writers on what it accepts.
#include "fuzz_plist_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_plist_check(vh::plist_parse_text(std::span<const uint8_t>(data, size)));
  return 0;
}
