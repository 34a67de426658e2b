#include "runtime/foundation/string_search.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(StringSearch, CompareTable) {
  struct Case {
    const char* a;
    const char* b;
    uint32_t options;
    int want;
  } cases[] = {
      {"file9", "file10", kNsNumeric, -1},
      {"x007", "x7", kNsNumeric, 0},
      {"x007y", "x7", kNsNumeric, 1},
      {"1a", "1b", kNsNumeric, -1},
      {"9999999999999999999999999999999999999999", "5", kNsNumeric, -1},  // too long: counts as 0
      {"340282366920938463463374607431768211455", "1", kNsNumeric, 1},   // 2^128 - 1 still fits
      {"\xF0\x9F\x98\x80", "\xEF\xBF\xBF", kNsNumeric, 1},             // scalar values
      {"\xF0\x9F\x98\x80", "\xEF\xBF\xBF", 0, -1},                     // UTF-16 units: D83D < FFFF
      {"STRASSE", "stra\xC3\x9F" "e", kNsCaseInsensitive, -1},
      {"Z", "a", 0, -1},
      {"ab", "abc", 0, -1},
      {"", "", kNsNumeric, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ns_string_compare(c.a, c.b, c.options), c.want) << c.a << " / " << c.b;
}

TEST(StringSearch, FindTable) {
  std::u16string hay = u"abXab";
  struct Case {
    const char16_t* needle;
    uint32_t options, start, end;
    std::optional<uint32_t> want;
  } cases[] = {
      {u"ab", 0, 0, 5, 0},
      {u"ab", kNsBackwards, 0, 5, 3},
      {u"ab", kNsBackwards, 0, 4, 0},
      {u"ab", kNsAnchored, 1, 5, std::nullopt},
      {u"ab", kNsAnchored | kNsBackwards, 0, 5, 3},
      {u"ab", kNsAnchored | kNsBackwards, 0, 4, std::nullopt},
      {u"x", kNsCaseInsensitive, 0, 5, 2},
      {u"", 0, 0, 5, std::nullopt},
      {u"ab", 0, 4, 3, std::nullopt},
      {u"abXabab", 0, 0, 5, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ns_string_find_units(hay, c.needle, c.options, c.start, c.end), c.want)
        << "options " << c.options << " [" << c.start << ", " << c.end << ")";
}

// ASCII texts take the byte path, others ICU's full mappings; both agree at the letters' edges.
TEST(StringSearch, CaseMappingTable) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"@AZ[`az{", "@az[`az{", "@AZ[`AZ{"},
      {"", "", ""},
      {"Stra\xC3\x9F" "e", "stra\xC3\x9F" "e", "STRASSE"},
      {"\xCE\xA3\xCE\xA3 \xCE\xA3", "\xCF\x83\xCF\x82 \xCF\x83", "\xCE\xA3\xCE\xA3 \xCE\xA3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ns_text_lowercase(c.in), c.lower) << c.in;
    EXPECT_EQ(ns_text_uppercase(c.in), c.upper) << c.in;
  }
}

}  // namespace
}  // namespace vh
