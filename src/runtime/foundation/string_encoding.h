// The platform's string encodings as plain functions over bytes, UTF-16 units and UTF-8 text:
// the single-byte tables (ASCII, ISO 8859-1, Windows-1252, Mac OS Roman), the UTF-16 and UTF-32
// forms in both byte orders, strict decoders that refuse malformed input and lossy ones that put
// U+FFFD in its place, and the two converters NSString uses for its encoding numbers. Nothing here
// touches the guest, so CoreFoundation's encodings and the fuzz targets call the same code.
//
//   auto bytes = ns_string_encode("caf\xC3\xA9", kNsEncodingMacRoman);  // 63 61 66 8E
//   auto text = ns_string_decode(bytes_span, kNsEncodingUtf16);          // nothing only for strict rows
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// NSStringEncoding numbers that the converters treat specially.
inline constexpr uint32_t kNsEncodingAscii = 1;
inline constexpr uint32_t kNsEncodingUtf8 = 4;
inline constexpr uint32_t kNsEncodingLatin1 = 5;
inline constexpr uint32_t kNsEncodingNonLossyAscii = 7;
inline constexpr uint32_t kNsEncodingUtf16 = 10;
inline constexpr uint32_t kNsEncodingWindows1252 = 12;
inline constexpr uint32_t kNsEncodingMacRoman = 30;
inline constexpr uint32_t kNsEncodingUtf16BE = 0x90000100;
inline constexpr uint32_t kNsEncodingUtf16LE = 0x94000100;
inline constexpr uint32_t kNsEncodingUtf32 = 0x8C000100;
inline constexpr uint32_t kNsEncodingUtf32BE = 0x98000100;
inline constexpr uint32_t kNsEncodingUtf32LE = 0x9C000100;

// ---- single-byte tables ----

// The character of a Windows-1252 byte. The five bytes the code page leaves unassigned (81, 8D,
// 8F, 90, 9D) stand for the C1 control of the same number, so every byte decodes.
char32_t ns_windows1252_to_scalar(uint8_t byte);
// The Windows-1252 byte of a character, or nothing when the code page has none.
std::optional<uint8_t> ns_windows1252_from_scalar(char32_t c);
// The character of a Mac OS Roman byte (bytes below 0x80 are ASCII).
char32_t ns_mac_roman_to_scalar(uint8_t byte);
// The Mac OS Roman byte of a character, or nothing.
std::optional<uint8_t> ns_mac_roman_from_scalar(char32_t c);

// Bytes read through the tables; every byte gives one character, so these never fail.
std::string ns_text_from_latin1(std::span<const uint8_t> bytes);
std::string ns_text_from_windows1252(std::span<const uint8_t> bytes);
std::string ns_text_from_mac_roman(std::span<const uint8_t> bytes);

// ---- Unicode forms ----

// UTF-16 units as text, an unpaired surrogate becoming U+FFFD.
std::string ns_text_from_utf16_lossy(std::u16string_view units);
// The same, or nothing when any surrogate is unpaired.
std::optional<std::string> ns_text_from_utf16_strict(std::u16string_view units);
// The units of bytes paired in the byte order (an odd last byte is dropped).
std::u16string ns_utf16_units_from_bytes(std::span<const uint8_t> bytes, bool big_endian);
// 32-bit values read in the byte order (a last group of fewer than four bytes is dropped) as text:
// lossy puts U+FFFD for a surrogate or a value above U+10FFFF, strict gives nothing for them or
// for a length that is not a multiple of four.
std::string ns_text_from_utf32_lossy(std::span<const uint8_t> bytes, bool big_endian);
std::optional<std::string> ns_text_from_utf32_strict(std::span<const uint8_t> bytes, bool big_endian);
// Strict UTF-8: the bytes themselves when they are valid UTF-8 (shortest forms, no surrogates,
// nothing above U+10FFFF), otherwise nothing.
std::optional<std::string> ns_text_from_utf8_strict(std::span<const uint8_t> bytes);

// The Unicode scalar values of valid UTF-8 text.
std::u32string ns_scalars_of_utf8(std::string_view utf8);
// Appends the bytes of one scalar value in the encoding; false when the encoding cannot hold it
// (nothing is appended). Single-byte encodings: 1 and 7 take below 0x80, 5 up to 0xFF, 12 and 30
// their tables; 4, 10 and the UTF-16 and UTF-32 numbers take every scalar (10 and 0x8C000100 as
// little-endian, no byte-order mark). Any other number holds nothing.
bool ns_encode_scalar(std::vector<uint8_t>& out, char32_t c, uint32_t encoding);

// ---- NSString's converters ----

// The text in the encoding. 1 gives nothing for any character above 0x7F; 4 the UTF-8 bytes; 10
// and 0x94000100 UTF-16 little-endian, 0x90000100 big-endian; the three UTF-32 numbers UTF-32
// (0x8C000100 little-endian); 12 and 30 their tables; every other number one byte per character,
// the character's number up to 0xFF. Characters an encoding cannot hold become '?' except for 1.
// No byte-order mark is written.
std::optional<std::vector<uint8_t>> ns_string_encode(std::string_view utf8, uint32_t encoding);
// The bytes read in the encoding. 1 gives nothing for a byte of 0x80 or above, 4 for invalid
// UTF-8; 10 and 0x8C000100 look for a leading byte-order mark (dropped) and default to
// little-endian; the explicit-order UTF-16 and UTF-32 numbers keep a leading mark as U+FEFF; the
// Unicode forms replace what does not decode with U+FFFD and never give nothing; 12 and 30 read
// their tables; every other number reads ISO 8859-1.
std::optional<std::string> ns_string_decode(std::span<const uint8_t> bytes, uint32_t encoding);
// Whether ns_string_decode has a reader of the encoding's own (1, 4, 5, 10, 12, 30 and the UTF-16
// and UTF-32 numbers) rather than the ISO 8859-1 row every other number falls back to.
bool ns_string_decoder_exists(uint32_t encoding);

// The width in bytes of one zero unit of the encoding, which ends its C strings: 2 for the UTF-16
// numbers, 4 for the UTF-32 ones, 1 for every other.
uint32_t ns_encoding_terminator_size(uint32_t encoding);

}  // namespace vh
