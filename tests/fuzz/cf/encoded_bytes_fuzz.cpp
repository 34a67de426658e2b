// The CF byte decoder over every supported encoding: what it accepts is valid UTF-8, and the
// encoder writes it back (with the encoding's mark) into bytes that decode to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/text.h"
#include "runtime/foundation/string_encoding.h"
#include "runtime/foundation/string_text.h"
#include "runtime/cf/encoding_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr uint32_t kEncodings[] = {vh::kCfMacRoman, vh::kCfUnicode, vh::kCfLatin1,  vh::kCfWindowsLatin1,
                                            vh::kCfAscii,    vh::kCfUtf8,    vh::kCfUtf32,   vh::kCfUtf16BE,
                                            vh::kCfUtf16LE,  vh::kCfUtf32BE, vh::kCfUtf32LE};
  if (size == 0) return 0;
  bool external = data[0] & 1;
  std::span<const uint8_t> bytes(data + 1, size - 1);
  for (uint32_t encoding : kEncodings) {
    std::optional<std::string> text = vh::cf_decode_bytes(bytes, encoding, external);
    if (!text) continue;
    if (!vh::utf8_is_valid(*text)) abort();
    std::span<const uint8_t> mark = vh::cf_byte_order_mark(encoding);
    std::vector<uint8_t> back(mark.begin(), mark.end());
    for (char32_t c : vh::ns_scalars_of_utf8(*text))
      if (!vh::cf_encode_character(back, c, encoding)) abort();
    if (vh::cf_decode_bytes(back, encoding, false) != text) abort();
  }
  return 0;
}
