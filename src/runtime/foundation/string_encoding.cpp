#include "runtime/foundation/string_encoding.h"

#include <array>

#include "runtime/foundation/string_text.h"
#include "common/text.h"

namespace vh {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Bytes 0x80-0x9F of Windows-1252 (0xA0-0xFF are ISO 8859-1); unassigned bytes keep their number.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes 0x80-0xFF of Mac OS Roman.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The byte of a character in a table of the high half, by a linear walk (128 entries at most).
template <size_t N>
std::optional<uint8_t> high_byte_of(const std::array<char16_t, N>& table, char32_t c) {
  for (size_t i = 0; i < N; i++)
    if (table[i] == c) return uint8_t(0x80 + i);
  return std::nullopt;
}

bool is_surrogate(char32_t c) { return c >= 0xD800 && c < 0xE000; }

template <typename ToScalar>
std::string text_from_bytes(std::span<const uint8_t> bytes, ToScalar to_scalar) {
  std::string out;
  out.reserve(bytes.size());
  for (uint8_t b : bytes) utf8_append(out, to_scalar(b));
  return out;
}

void put_u16(std::vector<uint8_t>& out, char16_t u, bool big_endian) {
  if (big_endian) out.push_back(uint8_t(u >> 8)), out.push_back(uint8_t(u));
  else out.push_back(uint8_t(u)), out.push_back(uint8_t(u >> 8));
}
void put_u32(std::vector<uint8_t>& out, char32_t c, bool big_endian) {
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(c >> (big_endian ? 24 - 8 * i : 8 * i)));
}

// A leading byte-order mark of a form whose order the bytes choose: the order it names, or the
// default (little-endian) with nothing to drop.
struct MarkedOrder {
  bool big_endian = false;
  size_t skip = 0;
};
MarkedOrder utf16_mark(std::span<const uint8_t> b) {
  if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) return {true, 2};
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) return {false, 2};
  return {};
}
MarkedOrder utf32_mark(std::span<const uint8_t> b) {
  if (b.size() >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return {true, 4};
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return {false, 4};
  return {};
}

char32_t read_u32(std::span<const uint8_t> b, size_t i, bool big_endian) {
  if (big_endian) return char32_t(b[i]) << 24 | char32_t(b[i + 1]) << 16 | char32_t(b[i + 2]) << 8 | b[i + 3];
  return char32_t(b[i + 3]) << 24 | char32_t(b[i + 2]) << 16 | char32_t(b[i + 1]) << 8 | b[i];
}

}  // namespace

char32_t ns_windows1252_to_scalar(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}
std::optional<uint8_t> ns_windows1252_from_scalar(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return uint8_t(c);
  return high_byte_of(kWindows1252High, c);
}
char32_t ns_mac_roman_to_scalar(uint8_t byte) { return byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80]; }
std::optional<uint8_t> ns_mac_roman_from_scalar(char32_t c) {
  if (c < 0x80) return uint8_t(c);
  return high_byte_of(kMacRomanHigh, c);
}

std::string ns_text_from_latin1(std::span<const uint8_t> bytes) {
  return text_from_bytes(bytes, [](uint8_t b) { return char32_t(b); });
}
std::string ns_text_from_windows1252(std::span<const uint8_t> bytes) {
  return text_from_bytes(bytes, ns_windows1252_to_scalar);
}
std::string ns_text_from_mac_roman(std::span<const uint8_t> bytes) {
  return text_from_bytes(bytes, ns_mac_roman_to_scalar);
}

std::string ns_text_from_utf16_lossy(std::u16string_view units) { return ns_text_from_units(units); }

std::optional<std::string> ns_text_from_utf16_strict(std::u16string_view units) {
  for (size_t i = 0; i < units.size(); i++) {
    char16_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) i++;
    else if (is_surrogate(u)) return std::nullopt;
  }
  return ns_text_from_units(units);
}

std::u16string ns_utf16_units_from_bytes(std::span<const uint8_t> bytes, bool big_endian) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); i++) {
    uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
    units[i] = char16_t(big_endian ? (a << 8 | b) : (b << 8 | a));
  }
  return units;
}

std::string ns_text_from_utf32_lossy(std::span<const uint8_t> bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    char32_t c = read_u32(bytes, i, big_endian);
    utf8_append(out, c > 0x10FFFF || is_surrogate(c) ? kReplacement : c);
  }
  return out;
}

std::optional<std::string> ns_text_from_utf32_strict(std::span<const uint8_t> bytes, bool big_endian) {
  if (bytes.size() % 4) return std::nullopt;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    char32_t c = read_u32(bytes, i, big_endian);
    if (c > 0x10FFFF || is_surrogate(c)) return std::nullopt;
  }
  return ns_text_from_utf32_lossy(bytes, big_endian);
}

std::optional<std::string> ns_text_from_utf8_strict(std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!utf8_is_valid(text)) return std::nullopt;
  return std::string(text);
}

std::u32string ns_scalars_of_utf8(std::string_view utf8) {
  std::vector<uint32_t> cps = utf8_decode(utf8);
  return std::u32string(cps.begin(), cps.end());
}

bool ns_encode_scalar(std::vector<uint8_t>& out, char32_t c, uint32_t encoding) {
  std::optional<uint8_t> byte;
  switch (encoding) {
    case kNsEncodingAscii:
    case kNsEncodingNonLossyAscii:
      if (c < 0x80) byte = uint8_t(c);
      break;
    case kNsEncodingLatin1:
      if (c <= 0xFF) byte = uint8_t(c);
      break;
    case kNsEncodingWindows1252: byte = ns_windows1252_from_scalar(c); break;
    case kNsEncodingMacRoman: byte = ns_mac_roman_from_scalar(c); break;
    case kNsEncodingUtf8: {
      std::string bytes;
      utf8_append(bytes, c);
      out.insert(out.end(), bytes.begin(), bytes.end());
      return true;
    }
    case kNsEncodingUtf16:
    case kNsEncodingUtf16LE:
    case kNsEncodingUtf16BE: {
      bool be = encoding == kNsEncodingUtf16BE;
      if (c >= 0x10000) {
        put_u16(out, char16_t(0xD800 + ((c - 0x10000) >> 10)), be);
        put_u16(out, char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), be);
      } else {
        put_u16(out, char16_t(c), be);
      }
      return true;
    }
    case kNsEncodingUtf32:
    case kNsEncodingUtf32LE:
    case kNsEncodingUtf32BE: put_u32(out, c, encoding == kNsEncodingUtf32BE); return true;
    default: break;
  }
  if (!byte) return false;
  out.push_back(*byte);
  return true;
}

std::optional<std::vector<uint8_t>> ns_string_encode(std::string_view utf8, uint32_t encoding) {
  std::vector<uint8_t> out;
  switch (encoding) {
    case kNsEncodingAscii:
      for (unsigned char c : utf8)
        if (c >= 0x80) return std::nullopt;
      [[fallthrough]];
    case kNsEncodingUtf8: return std::vector<uint8_t>(utf8.begin(), utf8.end());
    case kNsEncodingUtf16:
    case kNsEncodingUtf16LE:
    case kNsEncodingUtf16BE:
    case kNsEncodingUtf32:
    case kNsEncodingUtf32LE:
    case kNsEncodingUtf32BE:
    case kNsEncodingWindows1252:
    case kNsEncodingMacRoman:
      break;
    default: encoding = kNsEncodingLatin1; break;
  }
  out.reserve(utf8.size());
  for (char32_t c : ns_scalars_of_utf8(utf8))
    if (!ns_encode_scalar(out, c, encoding)) out.push_back('?');
  return out;
}

std::optional<std::string> ns_string_decode(std::span<const uint8_t> bytes, uint32_t encoding) {
  switch (encoding) {
    case kNsEncodingAscii:
      for (uint8_t b : bytes)
        if (b >= 0x80) return std::nullopt;
      return std::string(bytes.begin(), bytes.end());
    case kNsEncodingUtf8: return ns_text_from_utf8_strict(bytes);
    case kNsEncodingUtf16: {
      MarkedOrder m = utf16_mark(bytes);
      return ns_text_from_units(ns_utf16_units_from_bytes(bytes.subspan(m.skip), m.big_endian));
    }
    case kNsEncodingUtf16BE:
    case kNsEncodingUtf16LE:
      return ns_text_from_units(ns_utf16_units_from_bytes(bytes, encoding == kNsEncodingUtf16BE));
    case kNsEncodingUtf32: {
      MarkedOrder m = utf32_mark(bytes);
      return ns_text_from_utf32_lossy(bytes.subspan(m.skip), m.big_endian);
    }
    case kNsEncodingUtf32BE:
    case kNsEncodingUtf32LE: return ns_text_from_utf32_lossy(bytes, encoding == kNsEncodingUtf32BE);
    case kNsEncodingWindows1252: return ns_text_from_windows1252(bytes);
    case kNsEncodingMacRoman: return ns_text_from_mac_roman(bytes);
    default: return ns_text_from_latin1(bytes);
  }
}

bool ns_string_decoder_exists(uint32_t encoding) {
  switch (encoding) {
    case kNsEncodingAscii:
    case kNsEncodingUtf8:
    case kNsEncodingLatin1:
    case kNsEncodingUtf16:
    case kNsEncodingWindows1252:
    case kNsEncodingMacRoman:
    case kNsEncodingUtf16BE:
    case kNsEncodingUtf16LE:
    case kNsEncodingUtf32:
    case kNsEncodingUtf32BE:
    case kNsEncodingUtf32LE: return true;
    default: return false;
  }
}

uint32_t ns_encoding_terminator_size(uint32_t encoding) {
  switch (encoding) {
    case kNsEncodingUtf16:
    case kNsEncodingUtf16LE:
    case kNsEncodingUtf16BE: return 2;
    case kNsEncodingUtf32:
    case kNsEncodingUtf32LE:
    case kNsEncodingUtf32BE: return 4;
    default: return 1;
  }
}

}  // namespace vh
