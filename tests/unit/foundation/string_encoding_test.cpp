#include "runtime/foundation/string_encoding.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Every byte of both tables decodes to a character that encodes back to that byte, so no two
// bytes share a character; characters outside the tables have no byte.
TEST(StringEncoding, SingleByteTablesInvert) {
  for (int b = 0; b < 256; b++) {
    EXPECT_EQ(ns_windows1252_from_scalar(ns_windows1252_to_scalar(uint8_t(b))), uint8_t(b)) << b;
    EXPECT_EQ(ns_mac_roman_from_scalar(ns_mac_roman_to_scalar(uint8_t(b))), uint8_t(b)) << b;
  }
  EXPECT_EQ(ns_windows1252_to_scalar(0x80), U'\u20AC');
  EXPECT_EQ(ns_mac_roman_to_scalar(0x8E), U'\u00E9');
  EXPECT_EQ(ns_mac_roman_to_scalar(0xF0), U'\uF8FF');
  EXPECT_FALSE(ns_windows1252_from_scalar(U'\u0100'));
  EXPECT_FALSE(ns_mac_roman_from_scalar(U'\u00A4'));
  EXPECT_EQ(ns_text_from_mac_roman(bytes_of("\xA5\xCA")), "\xE2\x80\xA2\xC2\xA0");
}

TEST(StringEncoding, StrictAndLossyUnicodeForms) {
  EXPECT_EQ(ns_text_from_utf16_strict(u"a\U0001F600"), "a\xF0\x9F\x98\x80");
  EXPECT_FALSE(ns_text_from_utf16_strict(std::u16string(1, char16_t(0xDE00))));
  EXPECT_FALSE(ns_text_from_utf16_strict(u"a\xD83D"));
  EXPECT_EQ(ns_text_from_utf16_lossy(u"a\xD83D"), "a\xEF\xBF\xBD");
  struct Case {
    std::string_view bytes;
    bool big_endian;
    std::optional<std::string> strict;
    std::string lossy;
  } cases[] = {
      {std::string_view("\x00\x01\xF6\x00", 4), true, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {std::string_view("\x00\xD8\x00\x00", 4), false, std::nullopt, "\xEF\xBF\xBD"},
      {std::string_view("\x00\x00\x11\x00", 4), false, std::nullopt, "\xEF\xBF\xBD"},
      {std::string_view("\x41\x00\x00\x00\x42", 5), false, std::nullopt, "A"},
      {std::string_view("", 0), false, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ns_text_from_utf32_strict(bytes_of(c.bytes), c.big_endian), c.strict);
    EXPECT_EQ(ns_text_from_utf32_lossy(bytes_of(c.bytes), c.big_endian), c.lossy);
  }
  EXPECT_FALSE(ns_text_from_utf8_strict(bytes_of("\xF4\x90\x80\x80")));
  EXPECT_FALSE(ns_text_from_utf8_strict(bytes_of("\xE0\x80\x80")));
}

TEST(StringEncoding, EncodeScalarRefusesWhatTheEncodingCannotHold) {
  struct Case {
    char32_t c;
    uint32_t encoding;
    std::vector<uint8_t> want;  // empty: refused
  } cases[] = {
      {U'\u00E9', kNsEncodingAscii, {}},
      {U'\u00E9', kNsEncodingNonLossyAscii, {}},
      {U'\u00E9', kNsEncodingLatin1, {0xE9}},
      {U'\u20AC', kNsEncodingLatin1, {}},
      {U'\u20AC', kNsEncodingWindows1252, {0x80}},
      {U'\u20AC', kNsEncodingMacRoman, {0xDB}},
      {U'\U0001F600', kNsEncodingUtf8, {0xF0, 0x9F, 0x98, 0x80}},
      {U'\U0001F600', kNsEncodingUtf16BE, {0xD8, 0x3D, 0xDE, 0x00}},
      {U'\U0001F600', kNsEncodingUtf16, {0x3D, 0xD8, 0x00, 0xDE}},
      {U'A', kNsEncodingUtf32, {0x41, 0, 0, 0}},
      {U'A', kNsEncodingUtf32BE, {0, 0, 0, 0x41}},
      {U'A', 999, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(ns_encode_scalar(out, c.c, c.encoding), !c.want.empty()) << c.encoding;
    EXPECT_EQ(out, c.want) << c.encoding;
  }
}

}  // namespace
}  // namespace vh
