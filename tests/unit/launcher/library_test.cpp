#include "launcher/library.h"

#include <fstream>
#include <gtest/gtest.h>

#include "launcher_test_util.h"
#include <sstream>
#include <unistd.h>

#include "common/plist.h"

namespace vh {
namespace {
namespace fs = std::filesystem;
using test::hex;
constexpr auto fresh = test::fresh_folder;

void write(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> kept_aside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().native().starts_with("library.damaged-")) out.push_back(e.path());
  return out;
}

TEST(LauncherLibrary, StatusTextsReadBack) {
  struct Case {
    const char* text;
    AppStatus status;
  } cases[] = {
      {"new", {}},
      {"played", {AppStatusKind::Played, ""}},
      {"Played", {}},
      {"damaged", {AppStatusKind::Damaged, ""}},
      {"unsupported:", {AppStatusKind::Unsupported, ""}},
      {"unsupported", {}},
      {"crashed:a:b", {AppStatusKind::Crashed, "a:b"}},
      {" played", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(launcher_status_read(c.text), c.status) << c.text;
    AppStatus s = launcher_status_read(c.text);
    EXPECT_EQ(launcher_status_read(launcher_status_text(s)), s);
  }
}

TEST(LauncherLibrary, SanitiserWorksOnCharacters) {
  EXPECT_EQ(launcher_sanitize_file_name("com.example.my app/1"), "com.example.my_app_1");
  EXPECT_EQ(launcher_sanitize_file_name("café"), "caf_");
  EXPECT_EQ(launcher_sanitize_file_name("a_b-C.9\xf0\x9f\x98\x80"), "a_b-C.9_");
  LibraryEntry e;
  EXPECT_EQ(launcher_log_path(e, "/d"), "/d/logs/.log");
}

TEST(LauncherLibrary, IntegersAndStringsOfTheWrongKindAreDefaults) {
  PlistDict d;
  d.set("real", PlistValue(5.0));
  d.set("text", PlistValue("7"));
  d.set("negative", PlistValue::integer(-1));
  d.set("huge", PlistValue::unsigned_integer(UINT64_MAX));
  d.set("fine", PlistValue::integer(42));
  EXPECT_EQ(launcher_dict_integer(d, "real"), 0u);
  EXPECT_EQ(launcher_dict_integer(d, "text"), 0u);
  EXPECT_EQ(launcher_dict_integer(d, "negative"), 0u);
  EXPECT_EQ(launcher_dict_integer(d, "huge"), UINT64_MAX);
  EXPECT_EQ(launcher_dict_integer(d, "fine"), 42u);
  EXPECT_EQ(launcher_dict_string(d, "fine"), "");
  EXPECT_EQ(launcher_dict_string(d, "text"), "7");
}

TEST(LauncherLibrary, SavesXmlInKeyOrderAndReadsItBack) {
  fs::path dir = fresh("save") / "deeper" / "Vornhaven";
  LibraryEntry e;
  e.path = "/apps/Game.ipa";
  e.name = "Ga<me>\x01";  // a control character XML cannot carry
  e.bundle_id = "com.x";
  e.version = "1.0";
  e.min_os = "3.0";
  e.added = 1700000000;
  e.last_played = 0;
  e.status = {AppStatusKind::Crashed, "memory fault: x"};
  e.checked_with = "1-2";
  e.file_stamp = "size 1\nmodified 2.000000003\n";
  ASSERT_FALSE(launcher_save_library(dir, {e}));
  std::string xml = read(dir / "library.plist");
  const char* keys[] = {"path", "name", "bundle_id", "version", "min_os", "icon", "added", "last_played", "status",
                        "checked_with", "file_stamp"};
  size_t at = 0;
  for (const char* k : keys) {
    size_t found = xml.find(std::string("<key>") + k + "</key>", at);
    ASSERT_NE(found, std::string::npos) << k;
    at = found;
  }
  EXPECT_NE(xml.find("<string>Ga&lt;me&gt;\xEF\xBF\xBD</string>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<key>icon</key>\n\t\t<string></string>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<integer>1700000000</integer>"), std::string::npos);

  LibraryLoad back = launcher_load_library(dir);
  ASSERT_EQ(back.entries.size(), 1u);
  EXPECT_FALSE(back.notice);
  e.name = "Ga<me>\xEF\xBF\xBD";
  EXPECT_EQ(back.entries[0], e);
  for (auto& f : fs::directory_iterator(dir)) EXPECT_EQ(f.path().filename(), "library.plist");  // no temporary left
}

TEST(LauncherLibrary, ReadsAnyFormAndFillsDefaults) {
  fs::path dir = fresh("forms");
  PlistDict only_path;
  only_path.set("path", PlistValue("/a.app"));
  PlistDict wrong;
  wrong.set("path", PlistValue("/b.ipa"));
  wrong.set("added", PlistValue(3.5));
  wrong.set("last_played", PlistValue("9"));
  wrong.set("status", PlistValue("unsupported:Class X"));
  ASSERT_EQ(plist_write_file(dir / "library.plist", PlistValue(PlistArray{only_path, wrong}), PlistFormat::Binary), "");
  LibraryLoad load = launcher_load_library(dir);
  ASSERT_EQ(load.entries.size(), 2u);
  LibraryEntry expected;
  expected.path = "/a.app";
  EXPECT_EQ(load.entries[0], expected);
  EXPECT_EQ(load.entries[1].added, 0u);
  EXPECT_EQ(load.entries[1].last_played, 0u);
  EXPECT_EQ(load.entries[1].status, (AppStatus{AppStatusKind::Unsupported, "Class X"}));
  EXPECT_FALSE(load.notice);
  EXPECT_TRUE(kept_aside(dir).empty());
}

TEST(LauncherLibrary, AnUnreadableFileIsKeptAsideNeverOverwritten) {
  const char* damaged[] = {"<?xml version=\"1.0\"?><plist><array><dict><key>path</key>", "<dict></dict>",
                           "not a list at all (", ""};
  for (const char* bytes : damaged) {
    fs::path dir = fresh("damaged");
    write(dir / "library.plist", bytes);
    LibraryLoad load = launcher_load_library(dir);
    EXPECT_TRUE(load.entries.empty());
    EXPECT_FALSE(load.save_blocked);
    std::vector<fs::path> aside = kept_aside(dir);
    ASSERT_EQ(aside.size(), 1u) << bytes;
    EXPECT_EQ(read(aside[0]), bytes);
    ASSERT_TRUE(load.notice);
    EXPECT_TRUE(load.notice->starts_with("the library file could not be read (")) << *load.notice;
    EXPECT_TRUE(load.notice->ends_with("); it was kept as " + aside[0].filename().string())) << *load.notice;
    ASSERT_FALSE(launcher_save_library(dir, {}));
    EXPECT_EQ(read(aside[0]), bytes);  // the next save writes library.plist anew, the kept file stays
  }
}

TEST(LauncherLibrary, APartlyValidFileIsCopiedAside) {
  fs::path dir = fresh("partial");
  PlistDict good;
  good.set("path", PlistValue("/g.app"));
  ASSERT_EQ(plist_write_file(dir / "library.plist", PlistValue(PlistArray{PlistValue("stray"), good})), "");
  std::string before = read(dir / "library.plist");
  LibraryLoad load = launcher_load_library(dir);
  ASSERT_EQ(load.entries.size(), 1u);
  std::vector<fs::path> aside = kept_aside(dir);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read(aside[0]), before);
  ASSERT_TRUE(load.notice);
  EXPECT_NE(load.notice->find("1 element is not a dictionary"), std::string::npos) << *load.notice;
}

TEST(LauncherLibrary, AFailedSaveReportsAndKeepsTheOldFile) {
  fs::path dir = fresh("fail");
  ASSERT_FALSE(launcher_save_library(dir, {LibraryEntry{}}));
  std::string before = read(dir / "library.plist");
  // The data folder below a plain file cannot be made.
  write(dir / "plain", "x");
  EXPECT_TRUE(launcher_save_library(dir / "plain" / "Vornhaven", {}));
  // A library.plist that is a folder cannot be replaced: the rename fails, nothing else changes.
  fs::create_directories(dir / "other" / "library.plist" / "inside");
  EXPECT_TRUE(launcher_save_library(dir / "other", {}));
  EXPECT_TRUE(fs::is_directory(dir / "other" / "library.plist" / "inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "other"), fs::directory_iterator()), 1);
  EXPECT_EQ(read(dir / "library.plist"), before);
}

}  // namespace
}  // namespace vh
