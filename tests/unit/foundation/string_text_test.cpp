#include <gtest/gtest.h>

#include "common/text.h"
#include "runtime/foundation/string_text.h"

namespace vh {
namespace {

TEST(StringText, HashOfEmptyAndA) {
  EXPECT_EQ(ns_string_hash(""), 0u);
  EXPECT_EQ(ns_string_hash("a"), 1770u);
  // Characters outside the basic plane enter as their two surrogate units.
  uint32_t h = 2;
  h = h * 257 + 0xD83D;
  h = h * 257 + 0xDE00;
  EXPECT_EQ(ns_string_hash("\xF0\x9F\x98\x80"), h + (h << (h & 7)));
}

TEST(StringText, LengthCountsUtf16Units) {
  struct Case {
    const char* text;
    uint32_t units;
  } cases[] = {{"", 0}, {"abc", 3}, {"\xC3\xA9", 1}, {"\xE2\x82\xAC", 1}, {"a\xF0\x9F\x98\x80", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(ns_utf16_length(c.text), c.units) << c.text;
    EXPECT_EQ(ns_utf16_units(c.text).size(), c.units) << c.text;
  }
  EXPECT_EQ(ns_utf16_units("a\xF0\x9F\x98\x80"), (std::u16string{u'a', 0xD83D, 0xDE00}));
}

TEST(StringText, UnitsBackToTextReplaceUnpairedSurrogates) {
  EXPECT_EQ(ns_text_from_units(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  // A lone high, a lone low, a low before a high: each half becomes U+FFFD, the count of units
  // stays the same.
  std::string lone = ns_text_from_units(std::u16string{0xD800, u'x', 0xDC00, 0xDE00, 0xD83D});
  EXPECT_EQ(lone, "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(ns_utf16_length(lone), 5u);
}

TEST(StringText, BytesAreUtf8WhenValidElseLatin1) {
  EXPECT_EQ(ns_text_from_utf8_or_latin1("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(ns_text_from_utf8_or_latin1("\xE9"), "\xC3\xA9");
  // Overlong forms, surrogates and truncated sequences are not UTF-8.
  for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80"})
    EXPECT_FALSE(utf8_is_valid(bad)) << bad;
  EXPECT_EQ(ns_text_from_utf8_or_latin1("\xC0\x80"), "\xC3\x80\xC2\x80");
}

}  // namespace
}  // namespace vh
