// The CF byte conversions: Mac OS Roman both ways, byte-order marks, the strict decoders and the
// bounded unit walker of CFStringGetBytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/cf/encoding_text.h"

namespace vh {
namespace {

std::vector<uint8_t> encode(char32_t c, uint32_t encoding) {
  std::vector<uint8_t> out;
  if (!cf_encode_character(out, c, encoding)) return {0xDE, 0xAD};  // marks "no bytes"
  return out;
}

std::optional<std::string> decode(std::vector<uint8_t> bytes, uint32_t encoding, bool external = false) {
  return cf_decode_bytes(bytes, encoding, external);
}

TEST(CfEncoding, MacRomanBothWays) {
  struct Case {
    uint8_t byte;
    char32_t c;
    const char* utf8;
  };
  for (Case k : {Case{0xDB, 0x20AC, "\xE2\x82\xAC"}, Case{0xF0, 0xF8FF, "\xEF\xA3\xBF"}, Case{0x80, 0xC4, "\xC3\x84"},
                 Case{0xCA, 0xA0, "\xC2\xA0"}, Case{0xFF, 0x2C7, "\xCB\x87"}, Case{0x41, 'A', "A"}}) {
    EXPECT_EQ(encode(k.c, kCfMacRoman), std::vector<uint8_t>{k.byte}) << int(k.byte);
    EXPECT_EQ(decode({k.byte}, kCfMacRoman), k.utf8) << int(k.byte);
  }
  EXPECT_EQ(encode(0xA4, kCfMacRoman), (std::vector<uint8_t>{0xDE, 0xAD}));  // the currency sign: not in the table
}

TEST(CfEncoding, CharactersPerEncoding) {
  EXPECT_EQ(encode(0x1F600, kCfUnicode), (std::vector<uint8_t>{0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(encode(0x1F600, kCfUtf16BE), (std::vector<uint8_t>{0xD8, 0x3D, 0xDE, 0x00}));
  EXPECT_EQ(encode(0x1F600, kCfUtf32BE), (std::vector<uint8_t>{0x00, 0x01, 0xF6, 0x00}));
  EXPECT_EQ(encode(0x1F600, kCfUtf32), (std::vector<uint8_t>{0x00, 0xF6, 0x01, 0x00}));
  EXPECT_EQ(encode(0xFF, kCfWindowsLatin1), std::vector<uint8_t>{0xFF});
  EXPECT_EQ(encode(0x20AC, kCfWindowsLatin1), (std::vector<uint8_t>{0xDE, 0xAD}));  // treated as Latin-1
  EXPECT_EQ(encode(0x80, kCfAscii), (std::vector<uint8_t>{0xDE, 0xAD}));
  EXPECT_EQ(encode(0xD800, kCfUtf8), (std::vector<uint8_t>{0xDE, 0xAD}));
  EXPECT_EQ(encode('a', 0x0A01), (std::vector<uint8_t>{0xDE, 0xAD}));
}

TEST(CfEncoding, StrictDecodersAndMarks) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t encoding;
    bool external;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {{0xFE, 0xFF, 0x00, 0x41}, kCfUnicode, false, "A"},
      {{0xFF, 0xFE, 0x41, 0x00}, kCfUnicode, false, "A"},
      {{0xFE, 0xFF, 0x00, 0x41}, kCfUtf16LE, false, "\xEF\xBF\xBE\xE4\x84\x80"},  // no mark rule: U+FFFE U+4100
      {{0x41, 0x00, 0x42}, kCfUnicode, false, std::nullopt},
      {{0x00, 0xDC}, kCfUtf16LE, false, std::nullopt},
      {{0xEF, 0xBB, 0xBF, 0x41}, kCfUtf8, true, "A"},
      {{0xEF, 0xBB, 0xBF, 0x41}, kCfUtf8, false, "\xEF\xBB\xBF" "A"},
      {{0xC0, 0x80}, kCfUtf8, false, std::nullopt},
      {{0xF4, 0x90, 0x80, 0x80}, kCfUtf8, false, std::nullopt},
      {{0xE2, 0x82}, kCfUtf8, false, std::nullopt},
      {{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}, kCfUtf32, false, "A"},
      {{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}, kCfUtf32LE, false, std::nullopt},  // 0xFFFE0000
      {{0x00, 0x00, 0x11, 0x00}, kCfUtf32LE, false, std::nullopt},
      {{0x41, 0x00, 0x00}, kCfUtf32LE, false, std::nullopt},
      {{0x7F, 0x80}, kCfAscii, false, std::nullopt},
      {{0x80}, kCfLatin1, false, "\xC2\x80"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decode(c.bytes, c.encoding, c.external), c.text) << c.encoding << " " << c.bytes.size();
}

TEST(CfEncoding, UnitWalkerStopsAtLossAndLimit) {
  std::u16string ae = u"a\u00E9b";
  CfConvertedUnits lossy = cf_convert_units(ae, kCfAscii, '?', false, 10);
  EXPECT_EQ(lossy.bytes, (std::vector<uint8_t>{'a', '?', 'b'}));
  EXPECT_EQ(lossy.units, 3u);
  CfConvertedUnits strict = cf_convert_units(ae, kCfAscii, 0, false, 10);
  EXPECT_EQ(strict.bytes, std::vector<uint8_t>{'a'});
  EXPECT_EQ(strict.units, 1u);
  // A pair is one character: it fits whole or not at all.
  CfConvertedUnits cut = cf_convert_units(u"a\U0001F600", kCfUtf8, 0, false, 4);
  EXPECT_EQ(cut.units, 1u);
  EXPECT_EQ(cf_convert_units(u"a\U0001F600", kCfUtf8, 0, false, std::nullopt).units, 3u);
  // The mark counts against the limit.
  EXPECT_EQ(cf_convert_units(u"ab", kCfUtf32, 0, true, 3).bytes.size(), 0u);
  CfConvertedUnits marked = cf_convert_units(u"ab", kCfUnicode, 0, true, 4);
  EXPECT_EQ(marked.bytes, (std::vector<uint8_t>{0xFF, 0xFE, 'a', 0}));
  EXPECT_EQ(marked.units, 1u);
}

}  // namespace
}  // namespace vh
