#include "runtime/libc/calendar.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/civil.h"
#include "common/text.h"
#include "runtime/libc/time.h"

namespace vh {
namespace {

// Every day of 400 years either side of 1970: the fields step by one day, agree with the civil
// conversion and turn back into the same count of seconds.
TEST(Calendar, BrokenDownTimeOverEightHundredYears) {
  const int64_t span = 146097;  // days in 400 years
  LibcTm prev = libc_tm_from_seconds((-span - 1) * 86400 + 45296);
  for (int64_t days = -span; days <= span; days++) {
    const int64_t t = days * 86400 + 45296;  // 12:34:56
    LibcTm tm = libc_tm_from_seconds(t);
    ASSERT_EQ(libc_seconds_from_tm(tm), t) << days;
    ASSERT_EQ(tm.hour * 3600 + tm.min * 60 + tm.sec, 45296);
    ASSERT_EQ(tm.wday, (prev.wday + 1) % 7) << days;
    CivilDate d = civil_from_days(days);
    ASSERT_EQ(days_from_civil(d.year, d.month, d.day), days);
    ASSERT_EQ(tm.year + 1900, d.year);
    ASSERT_EQ(tm.mon + 1, int32_t(d.month));
    ASSERT_EQ(tm.mday, int32_t(d.day));
    if (tm.yday == 0) {
      ASSERT_EQ(tm.year, prev.year + 1);
      ASSERT_EQ(prev.yday, is_leap_year(prev.year + 1900) ? 365 : 364);
    } else {
      ASSERT_EQ(tm.yday, prev.yday + 1);
    }
    prev = tm;
  }
}

// Both words of a struct timespec are signed; only 0..999,999,999 nanoseconds are valid.
TEST(Timespec, FieldsAreSignedAndNanosecondsBounded) {
  struct C {
    uint32_t sec, nsec;
    int32_t seconds;
    bool valid;
    double total;
  } cases[] = {
      {0, 0, 0, true, 0.0},
      {0xFFFFFFFF, 0, -1, true, -1.0},  // -1, not 2^32 - 1 seconds
      {0x80000000, 0, INT32_MIN, true, -2147483648.0},
      {0x7FFFFFFF, 999999999, INT32_MAX, true, 2147483647.999999999},
      {1, 500000000, 1, true, 1.5},
      {0, 1000000000, 0, false, 1.0},
      {0, 1500000000, 0, false, 1.5},
      {0, 0xFFFFFFFF, 0, false, -1e-9},  // -1 nanosecond
  };
  for (const C& c : cases) {
    LibcTimespec t = libc_timespec_from_words(c.sec, c.nsec);
    EXPECT_EQ(t.seconds, c.seconds) << c.sec;
    EXPECT_EQ(t.valid(), c.valid) << c.sec << " " << c.nsec;
    EXPECT_DOUBLE_EQ(t.total_seconds(), c.total) << c.sec << " " << c.nsec;
  }
}

TEST(Calendar, SecondsFromOutOfRangeFields) {
  struct C {
    LibcTm tm;
    int64_t seconds;
  } cases[] = {
      {{0, 0, 0, 30, 1, 100}, 951868800},   // 2000-02-30 is March 1
      {{0, 0, 25, 1, 0, 70}, 90000},        // hour 25
      {{-1, 0, 0, 1, 0, 70}, -1},           // a negative second
      {{0, 0, 0, 1, 14, 99}, 951868800},    // month 14 of 1999 carries into 2000
      {{0, 0, 0, 1, -1, 70}, -31 * 86400},  // month -1 is December of the year before
      {{0, 0, 0, 0, 0, 70}, -86400},        // day 0 is the last day of the month before
  };
  for (const C& c : cases) EXPECT_EQ(libc_seconds_from_tm(c.tm), c.seconds) << c.seconds;
  // Extreme fields stay in 64-bit arithmetic; extreme counts still give fields.
  LibcTm big{INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  EXPECT_GT(libc_seconds_from_tm(big), 0);
  LibcTm lo = libc_tm_from_seconds(INT64_MIN), hi = libc_tm_from_seconds(INT64_MAX);
  EXPECT_EQ(lo.wday, 0);  // INT64_MIN seconds fall on a Sunday
  EXPECT_GE(hi.yday, 0);
}

TEST(Calendar, StrftimeOverUnusualFields) {
  struct C {
    const char* format;
    LibcTm tm;
    const char* text;
  } cases[] = {
      {"%a %b", {0, 0, 0, 1, 13, 70, -1}, "Sat Feb"},      // names taken modulo 7 and 12
      {"%C %y %Y", {0, 0, 0, 1, 0, -2000}, "-1 00 -100"},  // truncating divisions of a negative year
      {"%I %l %p", {0, 0, 13, 1, 0, 70}, "01  1 PM"},
      {"%j %e %u", {0, 0, 0, 7, 0, 70, 0, 364}, "365  7 7"},
      {"%V %U %W", {0, 0, 0, 31, 11, 120, 4, 365}, "53 52 52"},
      {"%", {}, "%"},
      {"%E", {}, "%E"},
      {"%Oe", {0, 0, 0, 9}, " 9"},
      {"a%Qb", {}, "a%Qb"},
      {"%Z %z", {}, "ZONE +0000"},
  };
  for (const C& c : cases) EXPECT_EQ(libc_strftime_text(c.format, c.tm, "ZONE", 100), c.text) << c.format;
  // The text stops growing once it passes the limit.
  EXPECT_LE(libc_strftime_text("%A%A%A%A%A%c%c%c", LibcTm{}, "UTC", 10).size(), 11u);
  EXPECT_EQ(libc_strftime_text("%Y-%m-%d", LibcTm{}, "UTC", 10), "1970-01-01");
}

TEST(Utf8, MaximalInvalidSubsequencesAndCuts) {
  struct C {
    const char* bytes;
    std::vector<uint32_t> points;
  } cases[] = {
      {"\xC3\x28", {0xFFFD, '('}},
      {"\xE2\x82\x41", {0xFFFD, 'A'}},          // a cut three-byte sequence is one U+FFFD
      {"\xF0\x9F\x98", {0xFFFD}},               // so is a cut four-byte one at the end
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate: the lead cannot start it
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},           // overlong
      {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // above U+10FFFF
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", {0x20AC, 0x1F600}},
  };
  for (const C& c : cases) EXPECT_EQ(utf8_decode(c.bytes), c.points) << c.bytes;
  const std::string e_acute_x = "\xC3\xA9x";
  EXPECT_EQ(utf8_cut(e_acute_x, 1), 0u);
  EXPECT_EQ(utf8_cut(e_acute_x, 2), 2u);
  EXPECT_EQ(utf8_cut(e_acute_x, 9), 3u);
}

}  // namespace
}  // namespace vh
