// Decoding any bytes in every encoding NSString lists (and one it does not) gives valid UTF-8 or,
// for the strict rows, nothing; text that decoded encodes again, and for the Unicode forms and the
// single-byte tables the bytes decode back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/text.h"
#include "runtime/foundation/string_encoding.h"
#include "runtime/foundation/string_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  static constexpr uint32_t kEncodings[] = {
      kNsEncodingAscii,   kNsEncodingUtf8,    kNsEncodingLatin1,   kNsEncodingNonLossyAscii, kNsEncodingUtf16,
      kNsEncodingWindows1252, kNsEncodingMacRoman, kNsEncodingUtf16BE, kNsEncodingUtf16LE, kNsEncodingUtf32,
      kNsEncodingUtf32BE, kNsEncodingUtf32LE, 0x12345678,
  };
  std::span<const uint8_t> bytes(data, size);
  for (uint32_t encoding : kEncodings) {
    std::optional<std::string> text = ns_string_decode(bytes, encoding);
    if (!text) {
      if (encoding != kNsEncodingAscii && encoding != kNsEncodingUtf8) abort();
      continue;
    }
    if (!utf8_is_valid(*text)) abort();
    std::optional<std::vector<uint8_t>> again = ns_string_encode(*text, encoding);
    if (!again) abort();
    // The explicit-order forms and the tables read back exactly what they wrote.
    bool round_trips = encoding == kNsEncodingUtf16BE || encoding == kNsEncodingUtf16LE ||
                       encoding == kNsEncodingUtf32BE || encoding == kNsEncodingUtf32LE ||
                       encoding == kNsEncodingWindows1252 || encoding == kNsEncodingMacRoman ||
                       encoding == kNsEncodingLatin1 || encoding == kNsEncodingUtf8 || encoding == kNsEncodingAscii;
    if (round_trips && ns_string_decode(*again, encoding) != text) abort();
  }
  std::u16string units = ns_utf16_units_from_bytes(bytes, false);
  if (auto strict = ns_text_from_utf16_strict(units); strict && *strict != ns_text_from_utf16_lossy(units)) abort();
  if (auto strict = ns_text_from_utf32_strict(bytes, true); strict && *strict != ns_text_from_utf32_lossy(bytes, true))
    abort();
  return 0;
}
