/*
 * Converts between Unicode text and bytes for a fixed set of CFStringEncoding values, without
 * touching guest memory. Encoding goes character by character: cf_convert_units joins surrogate
 * pairs, has cf_encode_character make the bytes of each character, and applies the loss byte and
 * the limit. Decoding takes the whole input at once, settles byte order and marks, and passes the
 * rest to the shared decoders. No state is kept between calls.
 */
#include "runtime/cf/encoding_text.h"

#include "runtime/foundation/string_encoding.h"

namespace vh {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t u, bool big_endian) {
  if (big_endian) out.insert(out.end(), {uint8_t(u >> 8), uint8_t(u)});
  else out.insert(out.end(), {uint8_t(u), uint8_t(u >> 8)});
}

// For 0x0001F600, big-endian shifts by 24, 16, 8, 0 and gives 00 01 F6 00; little-endian gives 00
// F6 01 00.
void put32(std::vector<uint8_t>& out, uint32_t v, bool big_endian) {
  for (int k = 0; k < 4; k++) out.push_back(uint8_t(v >> (big_endian ? 24 - 8 * k : 8 * k)));
}

bool starts_with(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> prefix) {
  // Input shorter than the prefix is refused first, so the loop can't index past its end.
  if (bytes.size() < prefix.size()) return false;
  size_t i = 0;
  for (uint8_t b : prefix)
    if (bytes[i++] != b) return false;
  return true;
}

constexpr uint8_t kMark16[] = {0xFF, 0xFE};
constexpr uint8_t kMark32[] = {0xFF, 0xFE, 0x00, 0x00};

}  // namespace

// The switches in cf_encode_character and cf_decode_bytes must cover the same values, or a
// supported encoding would fall into their default.
bool cf_encoding_supported(uint32_t encoding) {
  switch (encoding) {
    case kCfMacRoman: case kCfUnicode: case kCfLatin1: case kCfWindowsLatin1: case kCfAscii: case kCfUtf8:
    case kCfUtf32: case kCfUtf16BE: case kCfUtf16LE: case kCfUtf32BE: case kCfUtf32LE:
      return true;
    default:
      return false;
  }
}

bool cf_encode_character(std::vector<uint8_t>& out, char32_t c, uint32_t encoding) {
  // Tested before the switch because the UTF-16 and UTF-32 cases would write such values out
  // without complaint.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  switch (encoding) {
    case kCfMacRoman:
      if (c < 0x80) {
        out.push_back(uint8_t(c));
        return true;
      }
      if (std::optional<uint8_t> b = ns_mac_roman_from_scalar(c)) {
        out.push_back(*b);
        return true;
      }
      return false;
    case kCfUnicode: case kCfUtf16LE: case kCfUtf16BE: {
      bool be = encoding == kCfUtf16BE;
      if (c < 0x10000) {
        put16(out, uint16_t(c), be);
      } else {
        // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D and its low ten bits 0x200
        // give DE00.
        put16(out, uint16_t(0xD800 + ((c - 0x10000) >> 10)), be);
        put16(out, uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), be);
      }
      return true;
    }
    case kCfLatin1: case kCfWindowsLatin1: case kCfAscii:
      if (c >= (encoding == kCfAscii ? 0x80u : 0x100u)) return false;
      out.push_back(uint8_t(c));
      return true;
    case kCfUtf8:
      return ns_encode_scalar(out, c, kNsEncodingUtf8);
    case kCfUtf32: case kCfUtf32LE: case kCfUtf32BE:
      put32(out, uint32_t(c), encoding == kCfUtf32BE);
      return true;
    default:
      return false;
  }
}

std::span<const uint8_t> cf_byte_order_mark(uint32_t encoding) {
  if (encoding == kCfUnicode) return kMark16;
  if (encoding == kCfUtf32) return kMark32;
  return {};
}

std::optional<std::string> cf_decode_bytes(std::span<const uint8_t> bytes, uint32_t encoding, bool external) {
  switch (encoding) {
    case kCfMacRoman:
      return ns_text_from_mac_roman(bytes);
    case kCfLatin1: case kCfWindowsLatin1:
      return ns_text_from_latin1(bytes);
    case kCfAscii:
      for (uint8_t b : bytes)
        if (b >= 0x80) return std::nullopt;
      return std::string(bytes.begin(), bytes.end());
    case kCfUtf8:
      if (external && starts_with(bytes, {0xEF, 0xBB, 0xBF})) bytes = bytes.subspan(3);
      return ns_text_from_utf8_strict(bytes);
    case kCfUnicode: case kCfUtf16LE: case kCfUtf16BE: {
      bool be = encoding == kCfUtf16BE;
      // Only kCfUnicode looks for a mark, and without one it reads little-endian. The encodings
      // with a fixed order leave a mark in the input.
      if (encoding == kCfUnicode && starts_with(bytes, {0xFF, 0xFE})) {
        bytes = bytes.subspan(2);
      } else if (encoding == kCfUnicode && starts_with(bytes, {0xFE, 0xFF})) {
        bytes = bytes.subspan(2);
        be = true;
      }
      if (bytes.size() % 2) return std::nullopt;
      return ns_text_from_utf16_strict(ns_utf16_units_from_bytes(bytes, be));
    }
    case kCfUtf32: case kCfUtf32LE: case kCfUtf32BE: {
      bool be = encoding == kCfUtf32BE;
      if (encoding == kCfUtf32 && starts_with(bytes, {0xFF, 0xFE, 0x00, 0x00})) {
        bytes = bytes.subspan(4);
      } else if (encoding == kCfUtf32 && starts_with(bytes, {0x00, 0x00, 0xFE, 0xFF})) {
        bytes = bytes.subspan(4);
        be = true;
      }
      if (bytes.size() % 4) return std::nullopt;
      return ns_text_from_utf32_strict(bytes, be);
    }
    default:
      return std::nullopt;
  }
}

CfConvertedUnits cf_convert_units(std::u16string_view units, uint32_t encoding, uint8_t loss, bool external,
                                  std::optional<uint32_t> limit) {
  CfConvertedUnits out;
  if (external) {
    std::span<const uint8_t> mark = cf_byte_order_mark(encoding);
    if (limit && mark.size() > *limit) return out;
    out.bytes.assign(mark.begin(), mark.end());
  }
  std::vector<uint8_t> ch;
  // The step is at the end of the body, because a character takes one unit or two.
  for (size_t i = 0; i < units.size();) {
    char32_t c = units[i];
    uint32_t n = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      n = 2;
    }
    ch.clear();
    if (!cf_encode_character(ch, c, encoding)) {
      if (!loss) break;
      ch.push_back(loss);
    }
    // The character is made in ch first, so it goes in whole or not at all: "€€" in UTF-8 with
    // limit 5 stops after 3 bytes and one unit.
    if (limit && out.bytes.size() + ch.size() > *limit) break;
    out.bytes.insert(out.bytes.end(), ch.begin(), ch.end());
    out.units += n;
    i += n;
  }
  return out;
}

}  // namespace vh
