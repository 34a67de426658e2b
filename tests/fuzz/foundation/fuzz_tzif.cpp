// Arbitrary bytes as a TZif file (and as a POSIX TZ string): the reader accepts or refuses
// without reading out of bounds, and a zone it accepts answers every instant.
#include <cstdint>
#include <string_view>

#include "runtime/foundation/timezone_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  if (auto zone = tzif_parse(std::span(data, size))) {
    for (int64_t t : {INT64_MIN, int64_t(-1) << 40, int64_t(0), int64_t(1) << 31, int64_t(1) << 40, INT64_MAX})
      tzif_local_type_at(*zone, t);
  }
  if (auto rule = tz_posix_parse(std::string_view(reinterpret_cast<const char*>(data), size)))
    for (int64_t t : {INT64_MIN, int64_t(0), int64_t(4102444800), INT64_MAX}) tz_posix_at(*rule, t);
  return 0;
}
