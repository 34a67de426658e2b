#include "runtime/cf/parse_rules.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(CfParseRules, BundleVersionNumbers) {
  struct Case {
    const char* text;
    uint32_t upper;
  } cases[] = {{"1.2.3", 0x0123}, {"10.4", 0x1040}, {"2.15", 0x0290}, {"1.0b5", 0x0100}, {"", 0},
               {" 3 . 4 ", 0x0340}, {"+5.+1", 0x0510}, {"123.1", 0x9910}, {"1.2.3.4", 0x0123},
               {"4294967296.1", 0x0010}, {"-1.2", 0x0020}};
  for (const Case& c : cases) EXPECT_EQ(cf_bundle_version_number(c.text), c.upper << 16 | 0x8000) << c.text;
}

TEST(CfParseRules, UuidTextAndHostLiterals) {
  auto b = cf_uuid_bytes_from_text("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}");
  EXPECT_EQ(b[0], 0x6B);
  EXPECT_EQ(b[15], 0xC8);
  b = cf_uuid_bytes_from_text("abc");
  EXPECT_EQ(b[0], 0xAB);
  EXPECT_EQ(b[1], 0xC0);
  // Only the first 100 characters count, a multi-byte character as one.
  std::string long_text = std::string(99, 'x') + "\xC3\xA9" "ab";
  EXPECT_EQ(cf_uuid_bytes_from_text(long_text)[0], 0);
  EXPECT_EQ(cf_uuid_bytes_from_text(std::string(99, 'x') + "ab")[0], 0xA0);

  EXPECT_EQ(cf_host_literal_address("+1.02.003.4"), (std::array<uint8_t, 4>{1, 2, 3, 4}));
  for (const char* bad : {"256.1.1.1", "1.2.3", "1..2.3", "-1.2.3.4", "www", "LOCALHOST", "1.2.3.4.", "+.1.2.3", ""})
    EXPECT_FALSE(cf_host_literal_address(bad)) << bad;
}

TEST(CfParseRules, PercentEscapes) {
  EXPECT_EQ(cf_replace_percent_escapes("a%20b", U""), "a b");
  EXPECT_EQ(cf_replace_percent_escapes("a%20b", U" "), "a%20b");
  EXPECT_EQ(cf_replace_percent_escapes("%C3%A9", U""), "\xC3\xA9");
  for (const char* bad : {"100%", "%zz", "%FF", "%2", "%+"}) EXPECT_FALSE(cf_replace_percent_escapes(bad, U"")) << bad;
}

}  // namespace
}  // namespace vh
