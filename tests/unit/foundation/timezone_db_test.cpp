// The TZif reader, the POSIX TZ rules of its footer and the database over a zoneinfo tree that
// the test writes (a zone compiled by zic, a link, a broken file), so nothing here depends on the
// host's own zones or its local time zone.
#include "runtime/foundation/timezone_db.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/civil.h"

namespace vh {
namespace {

namespace fs = std::filesystem;

int64_t unix_at(int64_t y, unsigned m, unsigned d, int64_t seconds_of_day) {
  return days_from_civil(y, m, d) * 86400 + seconds_of_day;
}

std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A zone one hour east of UTC with summer time from the last Sunday of March, 02:00 local, to the
// last Sunday of October, 03:00 local, compiled by zic into a fresh zoneinfo folder.
class ZoneTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vh_tz_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    write_file(root_ / "src", "Rule T 1990 max - Mar lastSun 2:00 1:00 S\n"
                              "Rule T 1990 max - Oct lastSun 3:00 0 -\n"
                              "Zone Test/Zone 1:00 T X%sT\n");
    std::string cmd = "zic -d '" + root_.string() + "' '" + (root_ / "src").string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0 || !fs::exists(root_ / "Test/Zone")) GTEST_SKIP() << "zic is not available";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(ZoneTree, ReaderFollowsTheTransitionsAndThenTheFooterRule) {
  auto zone = tzif_parse(read_file(root_ / "Test/Zone"));
  ASSERT_TRUE(zone);
  ASSERT_TRUE(zone->footer);
  EXPECT_EQ(zone->footer->standard.abbreviation, "XT");
  struct Case {
    int64_t unix;
    int32_t utoff;
    const char* abbr;
  } cases[] = {
      {unix_at(2013, 1, 15, 0), 3600, "XT"},
      {unix_at(2013, 7, 15, 0), 7200, "XST"},
      // 2100: the footer's rule. Summer starts on Sunday 28 March at 01:00 UTC.
      {unix_at(2100, 3, 28, 3600) - 1, 3600, "XT"},
      {unix_at(2100, 3, 28, 3600), 7200, "XST"},
      {unix_at(2100, 10, 31, 3600) - 1, 7200, "XST"},
      {unix_at(2100, 10, 31, 3600), 3600, "XT"},
      // Year 100000, far past any transition the file lists.
      {unix_at(100000, 1, 10, 0), 3600, "XT"},
      {unix_at(100000, 7, 10, 0), 7200, "XST"},
  };
  for (const Case& c : cases) {
    TzLocalType t = tzif_local_type_at(*zone, c.unix);
    EXPECT_EQ(t.utoff, c.utoff) << c.unix;
    EXPECT_EQ(t.isdst, c.utoff == 7200) << c.unix;
    EXPECT_EQ(t.abbreviation, c.abbr) << c.unix;
  }
}

TEST_F(ZoneTree, MalformedFilesAreRejected) {
  std::vector<uint8_t> good = read_file(root_ / "Test/Zone");
  ASSERT_TRUE(tzif_parse(good));
  std::vector<uint8_t> v1 = good;
  v1[4] = 0;  // version 1: no 64-bit data
  std::vector<uint8_t> no_footer(good.begin(), good.end() - 1);
  std::vector<uint8_t> bad_footer = good;
  bad_footer[bad_footer.size() - 2] = '!';
  std::vector<uint8_t> huge_count = good;
  huge_count[32] = 0xFF;  // the first header's transition count
  for (auto* bytes : {&v1, &no_footer, &bad_footer, &huge_count})
    EXPECT_FALSE(tzif_parse(*bytes));
  for (size_t n = 0; n < good.size(); n += 7) EXPECT_FALSE(tzif_parse(std::span(good.data(), n))) << n;
}

TEST_F(ZoneTree, DatabaseReadsNamesInOrderAndZonesOnFirstUse) {
  fs::copy_file(root_ / "Test/Zone", root_ / "Test/Link");
  write_file(root_ / "Bad/Zone", "TZif2 but nothing more");
  write_file(root_ / "tzdata.zi", "# version test\nR T 1990 ma - Mar lastSu 2 1 S\n"
                                  "Z Test/Zone 1 T X%sT\nZ Bad/Zone 0 - B\nL Test/Zone Test/Link\n");
  TimeZoneDatabase db(root_.string());
  EXPECT_EQ(db.names(), (std::vector<std::string>{"Test/Zone", "Bad/Zone", "Test/Link"}));
  EXPECT_EQ(db.find("Test/Link"), std::optional<uint16_t>(2));
  EXPECT_FALSE(db.find("Bad/Zone"));
  EXPECT_FALSE(db.find("test/zone"));
  auto t = db.local_type(*db.find("Test/Zone"), unix_at(2013, 7, 1, 0));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->utoff, 7200);
  EXPECT_FALSE(db.local_type(1, 0));
}

TEST(TzdataZi, MalformedListsGiveNoNames) {
  EXPECT_EQ(tzdata_zi_names("Z A/B 0 - X\nL A/B C\n"), (std::vector<std::string>{"A/B", "C"}));
  for (const char* text : {"Z\n", "L A/B\n", "L A B C\n", "Z ../etc/passwd 0\n", "Z /abs 0\n", "Z A//B 0\n"})
    EXPECT_FALSE(tzdata_zi_names(text)) << text;
}

TEST(PosixRule, RulesAndTheirSwitches) {
  struct Case {
    const char* rule;
    int64_t unix;
    int32_t utoff;
    const char* abbr;
  } cases[] = {
      {"EST5EDT,M3.2.0,M11.1.0", unix_at(2013, 3, 10, 7 * 3600) - 1, -18000, "EST"},
      {"EST5EDT,M3.2.0,M11.1.0", unix_at(2013, 3, 10, 7 * 3600), -14400, "EDT"},
      {"EST5EDT,M3.2.0,M11.1.0", unix_at(2013, 11, 3, 6 * 3600) - 1, -14400, "EDT"},
      {"EST5EDT,M3.2.0,M11.1.0", unix_at(2013, 11, 3, 6 * 3600), -18000, "EST"},
      {"EST5EDT", unix_at(2013, 7, 1, 0), -14400, "EDT"},  // the default switches
      {"<-03>3", unix_at(2013, 7, 1, 0), -10800, "-03"},
      {"<+0530>-5:30", 0, 19800, "+0530"},
      // Southern hemisphere: summer spans the turn of the year.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", unix_at(2013, 1, 15, 0), 39600, "AEDT"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", unix_at(2013, 7, 15, 0), 36000, "AEST"},
      // Summer all year.
      {"<+00>0<+01>,0/0,J365/25", unix_at(2013, 12, 31, 23 * 3600), 3600, "+01"},
      {"<+00>0<+01>,0/0,J365/25", unix_at(2013, 1, 1, 0), 3600, "+01"},
      // J counts no 29 February: J60 is 1 March in a leap year too.
      {"XXX0YYY,J60/0,J300/0", unix_at(2012, 2, 29, 43200), 0, "XXX"},
      {"XXX0YYY,J60/0,J300/0", unix_at(2012, 3, 1, 0), 3600, "YYY"},
      {"XXX0YYY,59/0,J300/0", unix_at(2012, 2, 29, 0), 3600, "YYY"},
  };
  for (const Case& c : cases) {
    auto rule = tz_posix_parse(c.rule);
    ASSERT_TRUE(rule) << c.rule;
    TzLocalType t = tz_posix_at(*rule, c.unix);
    EXPECT_EQ(t.utoff, c.utoff) << c.rule << " @" << c.unix;
    EXPECT_EQ(t.abbreviation, c.abbr) << c.rule << " @" << c.unix;
  }
  for (const char* bad : {"", "5", "EST", "<>5", "<E5", "EST25", "EST5EDT,M13.1.0,M1.1.0", "EST5EDT,M3.2.0",
                          "EST5EDT,M3.6.0,M11.1.0", "EST5EDT,J0,J10", "EST5EDT,M3.2.0,M11.1.0/168", "EST5 "})
    EXPECT_FALSE(tz_posix_parse(bad)) << bad;
  // Extreme instants clamp instead of overflowing.
  auto ny = tz_posix_parse("EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(tz_posix_at(*ny, INT64_MAX).abbreviation.size(), 3u);
  EXPECT_EQ(tz_posix_at(*ny, INT64_MIN).abbreviation.size(), 3u);
}

}  // namespace
}  // namespace vh
