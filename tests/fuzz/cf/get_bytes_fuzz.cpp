// The CFStringGetBytes walker over any units, encoding, loss byte and limit: it never writes past
// the limit, never consumes more units than it was given or half a pair, and without a limit and
// with a loss byte it converts every unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/cf/encoding_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr uint32_t kEncodings[] = {vh::kCfMacRoman, vh::kCfUnicode, vh::kCfLatin1,  vh::kCfWindowsLatin1,
                                            vh::kCfAscii,    vh::kCfUtf8,    vh::kCfUtf32,   vh::kCfUtf16BE,
                                            vh::kCfUtf16LE,  vh::kCfUtf32BE, vh::kCfUtf32LE};
  if (size < 3) return 0;
  uint32_t encoding = kEncodings[data[0] % std::size(kEncodings)];
  uint8_t loss = data[1];
  bool external = data[2] & 0x80;
  std::optional<uint32_t> limit;
  if (data[2] & 0x40) limit = data[2] & 0x3F;
  std::u16string units;
  for (size_t i = 3; i + 1 < size; i += 2) units.push_back(char16_t(data[i] | data[i + 1] << 8));
  vh::CfConvertedUnits out = vh::cf_convert_units(units, encoding, loss, external, limit);
  if (limit && out.bytes.size() > *limit) abort();
  if (out.units > units.size()) abort();
  if (out.units > 0 && out.units < units.size() && units[out.units - 1] >= 0xD800 && units[out.units - 1] <= 0xDBFF &&
      units[out.units] >= 0xDC00 && units[out.units] <= 0xDFFF)
    abort();  // stopped inside a pair
  if (!limit && loss && out.units != units.size()) abort();
  return 0;
}
