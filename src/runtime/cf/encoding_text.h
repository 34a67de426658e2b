// The byte forms of CF strings in the CFStringEncodings this system knows: pure functions over
// bytes, UTF-16 units and UTF-8 text (on the shared encoding tables and strict decoders of
// runtime/foundation/string_encoding.h), so the fuzz targets drive them directly.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// The CFStringEncoding values the byte conversions serve.
inline constexpr uint32_t kCfMacRoman = 0x0000;
inline constexpr uint32_t kCfUnicode = 0x0100;
inline constexpr uint32_t kCfLatin1 = 0x0201;
inline constexpr uint32_t kCfWindowsLatin1 = 0x0500;
inline constexpr uint32_t kCfAscii = 0x0600;
inline constexpr uint32_t kCfUtf8 = 0x08000100;
inline constexpr uint32_t kCfUtf32 = 0x0C000100;
inline constexpr uint32_t kCfUtf16BE = 0x10000100;
inline constexpr uint32_t kCfUtf16LE = 0x14000100;
inline constexpr uint32_t kCfUtf32BE = 0x18000100;
inline constexpr uint32_t kCfUtf32LE = 0x1C000100;

// Whether the encoding is one of the eleven above.
bool cf_encoding_supported(uint32_t encoding);
// Appends the bytes of one character in the encoding; false (nothing appended) when the encoding
// cannot represent it. Mac OS Roman maps through its table above 0x7F; the two Latin-1 numbers
// take below 0x100, ASCII below 0x80; the UTF-16 forms write surrogate pairs (0x0100 and UTF-16LE
// little-endian), the UTF-32 forms one word (0x0C000100 little-endian); surrogate code points and
// unknown encodings have no bytes.
bool cf_encode_character(std::vector<uint8_t>& out, char32_t c, uint32_t encoding);
// The byte-order mark an external representation starts with: FF FE for 0x0100, FF FE 00 00 for
// 0x0C000100, none otherwise.
std::span<const uint8_t> cf_byte_order_mark(uint32_t encoding);
// The text of the bytes in a supported encoding, or nothing when they are not valid in it. A
// leading mark selects the order of 0x0100 and 0x0C000100 (and is dropped); a UTF-8 mark is
// dropped only with `external`; UTF-16, UTF-32, UTF-8 and ASCII are decoded strictly.
std::optional<std::string> cf_decode_bytes(std::span<const uint8_t> bytes, uint32_t encoding, bool external);

// The conversion of a run of UTF-16 units into bytes: the bytes made and the units they consumed.
struct CfConvertedUnits {
  std::vector<uint8_t> bytes;
  uint32_t units = 0;
};
// Converts units in order (a high surrogate followed by a low one is one character, any other
// surrogate a character no encoding holds). A character without bytes stops the conversion when
// loss is 0, else loss stands for it. With a limit (a buffer of that many bytes), the conversion
// stops before the character that would pass it, and a mark that does not fit makes nothing.
CfConvertedUnits cf_convert_units(std::u16string_view units, uint32_t encoding, uint8_t loss, bool external,
                                  std::optional<uint32_t> limit);

}  // namespace vh
