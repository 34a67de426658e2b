// The first 41 bytes as struct tm fields and an output limit, the rest as a strftime format: the
// text never grows much past its limit, and the fields' seconds turn back into the same fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/libc/calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  if (size < 41) return 0;
  int32_t f[10];
  std::memcpy(f, data, sizeof f);
  LibcTm tm{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], 0};
  size_t limit = data[40];
  std::string_view format(reinterpret_cast<const char*>(data + 41), size - 41);
  std::string text = libc_strftime_text(format, tm, "UTC", limit);
  if (text.size() > limit + 1) std::abort();
  int64_t t = libc_seconds_from_tm(tm);
  LibcTm back = libc_tm_from_seconds(t);
  if (back.year == int64_t(tm.year) && libc_seconds_from_tm(back) != t) std::abort();
  return 0;
}
