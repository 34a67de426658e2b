/*
 * Tests the regex layer from pattern to replaced text. Patterns are rewritten with their options
 * and compiled, searches give ranges for each match, and templates are expanded from those ranges.
 * Positions are UTF-16 units throughout, so several cases check that surrogate pairs are not
 * split.
 */
#include <gtest/gtest.h>

#include <variant>

#include "runtime/foundation/regex_engine.h"

namespace vh {
namespace {

std::u16string expand(std::u16string_view text, std::vector<NsRange> ranges, std::u16string_view tmpl) {
  std::u16string out;
  ns_regex_expand_template(text, ranges, tmpl, out);
  return out;
}

// Meant for valid patterns only: after a failed compile the check is recorded, but std::get then
// throws.
std::unique_ptr<RegexProgram> compiled(std::u16string_view pattern, uint32_t options = 0) {
  auto c = RegexProgram::compile(pattern, options);
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<RegexProgram>>(c));
  return std::move(std::get<std::unique_ptr<RegexProgram>>(c));
}

TEST(RegexTemplate, DollarDigitsBackslashesAndLiterals) {
  // "xaby" matched by (a)(b): three ranges.
  const std::vector<NsRange> r = {{1, 2}, {1, 1}, {2, 1}};
  struct Case {
    std::u16string_view tmpl, expected;
  } cases[] = {
      {u"<$0>", u"<ab>"},   {u"$2$1", u"ba"},     {u"\\$1", u"$1"},   {u"$12", u"a2"},
      {u"$7", u""},         {u"$70", u"0"},       {u"$01", u"a"},     {u"$", u"$"},
      {u"$x", u"$x"},       {u"a$", u"a$"},       {u"z\\", u"z\\"},   {u"\\\\$1", u"\\a"},
      {u"\\n", u"n"},       {u"", u""},           {u"$$1", u"$a"},
  };
  // With three ranges there is no group 12, so "$12" is group 1 followed by a literal 2. "$70"
  // names a missing group 7, which adds nothing, and keeps the 0.
  for (const Case& c : cases) EXPECT_EQ(expand(u"xaby", r, c.tmpl), c.expected) << std::string(c.tmpl.begin(), c.tmpl.end());
}

TEST(RegexTemplate, TwoDigitGroupNeedsThatManyRanges) {
  // Thirteen ranges make index 12 valid. After the resize the last index is 11, so the same
  // template falls back to group 1 and a literal 2.
  std::vector<NsRange> r(13, NsRange{0, 1});
  r[1] = {1, 1};
  r[12] = {2, 1};
  EXPECT_EQ(expand(u"abc", r, u"$12"), u"c");
  r.resize(12);
  EXPECT_EQ(expand(u"abc", r, u"$12"), u"b2");
}

TEST(RegexTemplate, AbsentGroupsAndGroupsOutsideTheTextAddNothing) {
  const std::vector<NsRange> r = {{0, 1}, {kRegexNotFound, 0}, {2, 5}, {0xFFFFFFF0u, 0x20}};
  EXPECT_EQ(expand(u"abc", r, u"[$1][$2][$3]$0"), u"[][][]a");
}

TEST(RegexSurrogates, PositionsInsideAPairMoveToItsStart) {
  const std::u16string text = u"a\U0001F600b";  // a D83D DE00 b
  const uint32_t expected[] = {0, 1, 1, 3, 4};
  for (uint32_t pos = 0; pos <= text.size(); pos++) EXPECT_EQ(ns_regex_character_start(text, pos), expected[pos]) << pos;
  const std::u16string lone = {u'a', char16_t(0xDE00), u'b'};
  // A low surrogate with no high one before it is a character of its own, so the position stays.
  EXPECT_EQ(ns_regex_character_start(lone, 1), 1u);
}

TEST(RegexSurrogates, RangeEdgesInsideAPairSearchFromItsStart) {
  const std::u16string text = u"\U0001F600x\U0001F601";
  auto dot = compiled(u".");
  // The range covers units 1 up to 4. Its start moves back to 0 and its end to 3, so the dot finds
  // the first pair and the x but not the second pair.
  RegexMatches m = ns_regex_search(*dot, text, {1, 3}, false, 0);
  ASSERT_EQ(m.count(), 2u);
  EXPECT_EQ(m.match(0)[0].location, 0u);
  EXPECT_EQ(m.match(0)[0].length, 2u);
  EXPECT_EQ(m.match(1)[0].location, 2u);  // the range's end, inside the second pair, moved to 3
}

TEST(RegexPattern, OptionsBecomeInlineFlagsAndEscapes) {
  EXPECT_EQ(ns_regex_rewrite_pattern(u"^b", kRegexCaseInsensitive | kRegexAnchorsMatchLines), u"(?im)^b");
  EXPECT_EQ(ns_regex_rewrite_pattern(u"a b", kRegexAllowComments | kRegexDotMatchesLineSeparators), u"(?xs)a b");
  EXPECT_EQ(ns_regex_rewrite_pattern(u"a.b", kRegexIgnoreMetacharacters | 32 | 64), u"a\\.b");
  auto err = RegexProgram::compile(u"(ab", 0);
  ASSERT_TRUE(std::holds_alternative<std::string>(err));
  EXPECT_EQ(std::get<std::string>(err), "U_REGEX_MISMATCHED_PAREN");
}

TEST(RegexReplace, EveryMatchReplacedAndTheRestKept) {
  auto p = compiled(u"x*");
  const std::u16string text = u"ab";
  RegexMatches m = ns_regex_search(*p, text, {0, 2}, false, 0);
  // The pattern matches empty at 0, 1 and 2, the end of the text included, which gives three
  // dashes.
  EXPECT_EQ(ns_regex_replace_matches(text, m, u"-"), u"-a-b-");
  auto q = compiled(u"(b)");
  const std::u16string abab = u"abab";
  // The range stops before the second b, so only the first is replaced and the tail is copied as
  // it was.
  m = ns_regex_search(*q, abab, {0, 3}, false, 0);
  EXPECT_EQ(ns_regex_replace_matches(abab, m, u"[$1]"), u"a[b]ab");
}

}  // namespace
}  // namespace vh
