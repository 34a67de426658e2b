#include "launcher/launcher.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>

#include "launcher_test_util.h"
#include <thread>
#include <unistd.h>

#include "app/app.h"
#include "app/test_apps.h"
#include "common/host_file.h"
#include "common/png.h"
#include "launcher/look.h"

namespace vh {
namespace {
namespace fs = std::filesystem;
using test::hex;
constexpr auto fresh = test::fresh_folder;

// An entry read from the file at the path as it is now.
LibraryEntry entry(const char* path, const char* id, uint64_t added = 0) {
  LibraryEntry e;
  e.path = path;
  e.file_stamp = app_input_stamp(path);
  e.bundle_id = id;
  e.name = path;
  e.added = added;
  return e;
}

// The footer's last line, if any.
std::optional<std::string> last_notice(const LauncherState& s) {
  if (s.notices.empty()) return std::nullopt;
  return s.notices.back();
}

// Ticks until nothing is pending (a minute at most: a loaded machine is slow, never that slow).
void settle(LauncherState& s) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (launcher_tick(s) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(LauncherPaths, ExtensionsAndSameness) {
  EXPECT_EQ(launcher_path_extension("Game.IPA"), "IPA");
  EXPECT_EQ(launcher_path_extension("/x/Game.app/"), "app");
  EXPECT_EQ(launcher_path_extension("Game"), std::nullopt);
  EXPECT_EQ(launcher_path_extension(".ipa"), std::nullopt);
  EXPECT_EQ(launcher_path_extension("a.b/Game"), std::nullopt);
  EXPECT_TRUE(launcher_same_path("/a//b/Game.app/", "/a/b/Game.app"));
  EXPECT_FALSE(launcher_same_path("/a/b/game.app", "/a/b/Game.app"));
  EXPECT_FALSE(launcher_same_path("/a/b", "/a/b/c"));
}

TEST(LauncherAdd, RefusedFilesNameThemselvesInTheNotice) {
  LauncherState s;
  s.data_folder = fresh("refuse");
  struct Case {
    const char* path;
    const char* notice;
  } cases[] = {
      {"Game.zip", "Game.zip is not an .ipa or .app"},
      {"Game", "Game is not an .ipa or .app"},
      {".ipa", ".ipa is not an .ipa or .app"},
      {"/x/G\xff.ipa", "could not add /x/G\xEF\xBF\xBD.ipa: its name cannot be kept in the library"},
      {"/x/G\x01.ipa", "could not add /x/G\x01.ipa: its name cannot be kept in the library"},
  };
  s.pending_play = "/x/G\x01.ipa";  // a play of a path that cannot be kept is cancelled
  for (const Case& c : cases) {
    launcher_add_files(s, {c.path});
    EXPECT_EQ(last_notice(s), c.notice);
    EXPECT_EQ(s.pending_adds, 0u);
  }
  EXPECT_FALSE(s.pending_play);
  launcher_add_files(s, {"/nonexistent/Game.IPA"});
  EXPECT_EQ(s.pending_adds, 1u);
  settle(s);
  ASSERT_TRUE(last_notice(s));
  EXPECT_TRUE(last_notice(s)->starts_with("could not add /nonexistent/Game.IPA: ")) << *last_notice(s);
  EXPECT_EQ(s.notices.size(), kLauncherNoticeLines) << "each refusal has its own line, the last four kept";
  // A folder without an Info.plist is named as what it is not.
  fs::path empty = s.data_folder / "Empty.app";
  fs::create_directories(empty);
  launcher_add_files(s, {empty});
  settle(s);
  EXPECT_EQ(last_notice(s), "could not add " + empty.string() + ": " + empty.string() + " is not an app bundle (no Info.plist)");
  EXPECT_TRUE(s.library.empty());
}

TEST(LauncherAdd, MergeKeepsLastPlayedAndEmptyIdsMatchByPath) {
  LauncherState s;
  s.data_folder = fresh("merge");
  s.library = {entry("/a.ipa", "com.a", 10), entry("/n1.ipa", "", 11)};
  s.library[0].status = {AppStatusKind::Crashed, "x"};
  s.library[0].last_played = 50;
  s.library[0].checked_with = "1-1";
  s.pending_adds = 3;
  LibraryEntry moved = entry("/b.ipa", "com.a", 99);
  moved.version = "2";
  launcher_apply_add(s, {moved.path, moved});
  launcher_apply_add(s, {"/n2.ipa", entry("/n2.ipa", "", 12)});  // no identifier: a new entry
  launcher_apply_add(s, {"/n1.ipa", entry("//n1.ipa/", "", 13)});  // same path: merged
  EXPECT_EQ(s.pending_adds, 0u);
  ASSERT_EQ(s.library.size(), 3u);
  EXPECT_EQ(s.library[0].path, "/b.ipa");
  EXPECT_EQ(s.library[0].version, "2");
  EXPECT_EQ(s.library[0].added, 99u);
  EXPECT_EQ(s.library[0].last_played, 50u);
  EXPECT_EQ(s.library[0].status, AppStatus{});  // another file: its status starts afresh
  EXPECT_EQ(s.library[0].checked_with, "");
  EXPECT_EQ(s.library[1].added, 13u);
  EXPECT_EQ(s.library[2].path, "/n2.ipa");
  EXPECT_EQ(launcher_load_library(s.data_folder).entries, s.library);  // each change was saved
}

TEST(LauncherAdd, ReadsTheRealAppsInfo) {
  if (!fs::exists(VH_HELLO_APP)) GTEST_SKIP();
  fs::path data = fresh("real");
  auto r = launcher_add_app(VH_HELLO_APP, data);
  ASSERT_TRUE(std::holds_alternative<LibraryEntry>(r)) << std::get<std::string>(r);
  const LibraryEntry& e = std::get<LibraryEntry>(r);
  EXPECT_EQ(e.name, "Hello");
  EXPECT_EQ(e.bundle_id, "com.vornhaven.test.Hello");
  EXPECT_EQ(e.status, AppStatus{});
  EXPECT_GT(e.added, 0u);
  EXPECT_EQ(e.path, VH_HELLO_APP);
}

TEST(LauncherOrder, NewestFirstAndStable) {
  std::vector<LibraryEntry> lib = {entry("/a", "a", 5), entry("/b", "b", 9), entry("/c", "c", 1),
                                   entry("/d", "d", 9)};
  lib[2].last_played = 20;
  EXPECT_EQ(launcher_list_order(lib), (std::vector<size_t>{2, 1, 3, 0}));
}

TEST(LauncherCheck, ResultsSetStatusesAndLogs) {
  LauncherState s;
  s.data_folder = fresh("check");
  s.identity = "5-5";
  s.library = {entry("/a.ipa", "com.a"), entry("/b.ipa", "com.b"), entry("/c.ipa", "com.c")};
  s.library[0].status = {AppStatusKind::Crashed, "old"};
  s.library[1].status = {AppStatusKind::Damaged, ""};
  s.library[2].status = {AppStatusKind::Unsupported, "Class X"};
  s.library[2].checked_with = "5-5";
  EXPECT_EQ(launcher_recheck_paths(s.library, s.identity), (std::vector<fs::path>{"/a.ipa", "/b.ipa"}));
  s.checking = {"/a.ipa", "/b.ipa", "/gone.ipa"};
  EXPECT_TRUE(launcher_apply_check(s, {"/a.ipa", "ok: the app loads\n", true}));
  EXPECT_TRUE(launcher_apply_check(s, {"/b.ipa", "missing Objective-C class UIFoo\n", false}));
  EXPECT_FALSE(launcher_apply_check(s, {"/gone.ipa", "", false}));
  EXPECT_TRUE(s.checking.empty());
  EXPECT_EQ(s.library[0].status, AppStatus{});
  EXPECT_EQ(s.library[1].status, (AppStatus{AppStatusKind::Unsupported, "Class UIFoo"}));
  EXPECT_EQ(s.library[1].checked_with, "5-5");
  std::ifstream log(s.data_folder / "logs" / "com.b.log");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(text, "missing Objective-C class UIFoo\n");
  EXPECT_FALSE(fs::exists(s.data_folder / "logs" / "com.a.log"));
  EXPECT_FALSE(s.report);
}

TEST(LauncherRun, RunEndsBecomeStatuses) {
  LauncherState s;
  s.data_folder = fresh("runend");
  s.identity = "7-7";
  s.library = {entry("/a.ipa", "com.a")};
  launcher_on_run_exit(s, {"guest crash: boom\n", 0, true, false});
  EXPECT_EQ(s.library[0].status.kind, AppStatusKind::Played);  // exit 0 wins over markers
  EXPECT_FALSE(s.report);
  launcher_on_run_exit(s, {"guest crash: boom\n", 0, false, false});
  EXPECT_EQ(s.library[0].status, (AppStatus{AppStatusKind::Crashed, "boom"}));
  ASSERT_TRUE(s.report);
  EXPECT_EQ(s.report->report.message, "boom");
  EXPECT_EQ(s.library[0].checked_with, "7-7");
  launcher_on_run_exit(s, {"x", 0, true, true});
  EXPECT_EQ(s.library[0].status.kind, AppStatusKind::Played);
  launcher_on_run_exit(s, {"x", 5, false, false});  // an index outside the library is dropped
  EXPECT_EQ(s.library.size(), 1u);
}

TEST(LauncherRun, PlayLaunchesTheChildAndRecordsItsEnd) {
  fs::path data = fresh("play");
  std::string script = "o" + hex("hello\n") + ":e" + hex("guest memory fault: access of 4 bytes at 0x10\n") + ":x101";
  fs::path app = data / (script + ".app");  // the test child reads its steps from the app argument
  fs::create_directories(app);
  LauncherState s;
  s.data_folder = data;
  s.emulator = VH_TEST_CHILD;
  s.library = {entry(app.c_str(), "com.play")};
  s.pending_play = app;
  LibraryEntry again = s.library[0];
  again.name = "Play";
  s.pending_adds = 1;
  launcher_apply_add(s, {app, again});
  EXPECT_FALSE(s.pending_play);
  ASSERT_TRUE(s.running);
  EXPECT_GT(s.library[0].last_played, 0u);
  launcher_launch(s, 0);  // ignored while running
  settle(s);
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.library[0].status.kind, AppStatusKind::Crashed);
  ASSERT_TRUE(s.report);
  EXPECT_EQ(s.report->app_name, "Play");
  std::ifstream log(data / "logs" / "com.play.log");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("hello\n"), std::string::npos);
  EXPECT_NE(text.find("guest memory fault"), std::string::npos);
}

TEST(LauncherRun, ClosingStopsTheRunAsPlayed) {
  LauncherState s;
  s.data_folder = fresh("close");
  s.emulator = VH_TEST_CHILD;
  fs::create_directories(s.data_folder / "o68690a:L");  // the test child reads its steps from the name
  s.library = {entry((s.data_folder / "o68690a:L").c_str(), "com.loop")};
  launcher_launch(s, 0);
  ASSERT_TRUE(s.running);
  // Closed once the app is under way, its first line read.
  RunLog& output = *s.running->log;
  EXPECT_TRUE(test::await_true([&] {
    std::lock_guard lock(output.mutex);
    return output.text == "hi\n";
  }));
  launcher_on_exit(s);
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.library[0].status.kind, AppStatusKind::Played);
  std::ifstream log(s.data_folder / "logs" / "com.loop.log");
  EXPECT_NE(std::string((std::istreambuf_iterator<char>(log)), {}).find("hi\n"), std::string::npos);
  s.emulator = "/nonexistent/vornhaven";
  launcher_launch(s, 0);
  EXPECT_EQ(last_notice(s), "the emulator executable was not found next to the launcher (/nonexistent/vornhaven)");
}

// A pending play whose add comes while another app runs starts nothing: one app runs at a time.
TEST(LauncherRun, APlayArrivingWhileAnotherRunsStartsNothing) {
  LauncherState s;
  s.data_folder = fresh("playbusy");
  s.emulator = VH_TEST_CHILD;
  fs::path loop = s.data_folder / "o6869:L", other = s.data_folder / "o6869:x0.app";
  fs::create_directories(loop);
  fs::create_directories(other);
  s.library = {entry(loop.c_str(), "com.loop")};
  launcher_launch(s, 0);
  ASSERT_TRUE(s.running);
  s.pending_play = other;
  s.pending_adds = 1;
  launcher_apply_add(s, {other, entry(other.c_str(), "com.other")});
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->entry, 0u);
  EXPECT_EQ(s.library.size(), 2u);
  launcher_on_exit(s);
}

TEST(LauncherStart, SecondLauncherOnOneFolderSavesNothing) {
  fs::path data = fresh("lock");
  LauncherState first, second;
  launcher_start(first, {data, "/nonexistent/vornhaven", {}, [] {}});
  launcher_start(second, {data, "/nonexistent/vornhaven", {"--play"}, [] {}});
  EXPECT_FALSE(first.save_refusal);
  ASSERT_TRUE(second.save_refusal);
  EXPECT_FALSE(second.notices.empty());
  EXPECT_FALSE(second.pending_play);
  second.library = {entry("/x.ipa", "x")};
  launcher_save_and_report(second);
  EXPECT_FALSE(fs::exists(data / "library.plist"));
  close(first.lock_fd);
  close(second.lock_fd);
}

TEST(LauncherStart, UnmovableDamagedFileBlocksEverySave) {
  LauncherState s;
  s.data_folder = fresh("blocked");
  s.save_refusal = std::string(kLibraryBlockedText);
  launcher_save_and_report(s);
  EXPECT_EQ(last_notice(s), "could not save the library: the unreadable library file could not be moved aside");
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

TEST(LauncherAdd, IconsAreStoredAtMost128PixelsWide) {
  fs::path greeter = VH_LAUNCHER_APPS "/LauncherGreeter.app";
  if (!fs::exists(greeter)) GTEST_SKIP() << "guest apps not built";
  struct Case {
    uint32_t side, stored;
  } cases[] = {{57, 57}, {512, 128}};
  for (const Case& c : cases) {
    fs::path dir = fresh("icon" + std::to_string(c.side));
    fs::path app = dir / "Icons.app";
    fs::copy(greeter, app, fs::copy_options::recursive);
    std::vector<uint8_t> red(size_t(c.side) * c.side * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 200, red[i + 3] = 255;
    std::vector<uint8_t> png = png_encode(c.side, c.side, red);
    std::ofstream(app / "Icon.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    auto r = launcher_add_app(app, dir / "data");
    ASSERT_TRUE(std::holds_alternative<LibraryEntry>(r));
    const LibraryEntry& e = std::get<LibraryEntry>(r);
    ASSERT_TRUE(e.icon);
    EXPECT_EQ(*e.icon, dir / "data" / "icons" / "com.vornhaven.test.LauncherGreeter.png");
    auto decoded = png_decode(host_read_own_file(*e.icon).value_or(std::vector<uint8_t>()));
    ASSERT_TRUE(std::holds_alternative<CgImageState>(decoded));
    EXPECT_EQ(std::get<CgImageState>(decoded).width, c.stored);
    EXPECT_EQ(std::get<CgImageState>(decoded).height, c.stored);
    EXPECT_EQ(e.name, "Greeter");
  }
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// The card of an app follows the file it was made from: a file of the same app added from
// elsewhere starts its status afresh and says so, a file that has gone is named as missing, and a
// 64-bit-only file gets a card that says it cannot run, also after a check or run of it.
TEST(LauncherCards, ReplacedMissingAnd64BitFiles) {
  fs::path data = fresh("cards");
  fs::path apps = data / "apps";
  test::make_app(apps / "Game.app");
  test::make_app(apps / "Wide.app", test::tiny_macho(0x0100000C, 0), test::info_dict("Game", "com.example.wide"));
  test::Bytes header;  // a 64-bit ARM header alone
  for (uint32_t word : {0xFEEDFACFu, 0x0100000Cu, 0u, 2u, 0u, 0u, 0u, 0u}) test::put32(header, word);
  test::make_app(apps / "Header.app", header, test::info_dict("Game", "com.example.header"));
  const std::string refused = "error: " + (apps / "Wide.app" / "Game").string() +
                              " is a 64-bit (arm64) executable: only 32-bit ARM apps (armv6, armv7, armv7s) run\n";

  struct Case {
    const char* what;
    std::function<void(LauncherState&)> act;
    const char* badge;
    std::string sentence;
    std::optional<std::string> notice;
  };
  LibraryEntry old = entry("/old/Game.ipa", "com.example.game");
  old.name = "Game";
  old.status = {AppStatusKind::Crashed, "boom"};
  auto add = [&](const fs::path& path) {
    return [&, path](LauncherState& s) {
      auto made = launcher_add_app(path, data);
      ASSERT_TRUE(std::holds_alternative<LibraryEntry>(made)) << std::get<std::string>(made);
      launcher_apply_add(s, {path, std::get<LibraryEntry>(made)});
    };
  };
  const Case cases[] = {
      {"the same app from another file", add(apps / "Game.app"), "Ready", "",
       "Game now uses " + (apps / "Game.app").string() + " in place of /old/Game.ipa"},
      {"a file that has gone", [&](LauncherState& s) { launcher_launch(s, 0); }, "Missing file",
       "the file /old/Game.ipa is missing", "the file /old/Game.ipa is missing"},
      {"a 64-bit app", add(apps / "Wide.app"), "Not supported", std::string(kLauncher64BitReason), std::nullopt},
      {"a 64-bit header without an entry", add(apps / "Header.app"), "Not supported",
       std::string(kLauncher64BitReason), std::nullopt},
      {"a 64-bit app checked", [&](LauncherState& s) {
         s.library.back().path = apps / "Wide.app";
         launcher_apply_check(s, {apps / "Wide.app", refused, false});
       }, "Not supported", std::string(kLauncher64BitReason), std::nullopt},
      {"a 64-bit app run", [&](LauncherState& s) {
         s.library.back().path = apps / "Wide.app";
         launcher_on_run_exit(s, {refused, s.library.size() - 1, false, false});
       },
       "Not supported", std::string(kLauncher64BitReason), std::nullopt},
  };
  for (const Case& c : cases) {
    LauncherState s;
    s.data_folder = data;
    s.emulator = "/nonexistent/vornhaven";
    s.library = {old};
    s.pending_adds = 1;
    c.act(s);
    const LibraryEntry& e = s.library.back();
    LauncherBadge b = launcher_status_badge(e, false, 0, launcher_missing_file(e));
    EXPECT_EQ(b.text, c.badge) << c.what;
    EXPECT_EQ(b.sentence, c.sentence) << c.what;
    EXPECT_EQ(last_notice(s), c.notice) << c.what;
    EXPECT_FALSE(s.running) << c.what;
  }
}

// A run that ended normally has no failure to report: its Details show its log as a normal end.
// One that exited with status 0 but printed a failure, or crashed, shows that failure.
TEST(LauncherCards, DetailsOfANormalEnd) {
  struct Case {
    const char* output;
    bool clean, stopped;
    bool normal;
    const char* badge;
    const char* message;
  } cases[] = {
      {"hello\n", true, false, true, "Ended", "The app ended normally."},
      {"", false, true, true, "Ended", "The app ended normally."},
      {"guest crash: boom\n", true, false, false, "Stopped", "boom"},
      {"guest crash: boom\n", false, false, false, "Stopped", "boom"},
      {"quiet\n", false, false, false, "Stopped", "The emulator stopped without a report"},
  };
  for (const Case& c : cases) {
    LauncherState s;
    s.data_folder = fresh("details");
    s.library = {entry("/a.ipa", "com.a")};
    launcher_on_run_exit(s, {c.output, 0, c.clean, c.stopped});
    s.report.reset();
    launcher_show_details(s, 0);
    ASSERT_TRUE(s.report) << c.output;
    EXPECT_EQ(s.report->normal_end, c.normal) << c.output;
    EXPECT_EQ(launcher_report_badge(*s.report).text, c.badge) << c.output;
    EXPECT_EQ(s.report->report.message, c.message) << c.output;
    EXPECT_EQ(s.report->log_text, c.output) << "the log stays reachable";
  }
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// A card belongs to the file it was read from. Another file of the app takes its place with a
// fresh status and without the old log and report, and says so in its own footer line; of files
// given together the last one wins whichever is read first; a file changed in place is read
// again before it runs; a 64-bit-only file does not take the place of one that runs.
TEST(LauncherCards, FollowTheirFiles) {
  fs::path data = fresh("follow");
  fs::path apps = data / "apps";
  for (const char* name : {"A", "B", "C"}) test::make_app(apps / (std::string(name) + ".app"));
  test::make_app(apps / "Wide.app", test::tiny_macho(0x0100000C, 0));
  auto read = [&](const char* name) {
    auto made = launcher_add_app(apps / name, data);
    EXPECT_TRUE(std::holds_alternative<LibraryEntry>(made)) << name;
    return std::holds_alternative<LibraryEntry>(made) ? std::get<LibraryEntry>(made) : LibraryEntry{};
  };
  auto path = [&](const char* name) { return (apps / name).string(); };
  auto now_uses = [&](const char* old_name, const char* from, const char* to) {
    return std::string(old_name) + " now uses " + path(to) + " in place of " + path(from);
  };
  // Each case starts from a card of A.app that crashed, with its log and its report open.
  auto crashed_card = [&](LauncherState& s) {
    s.library = {read("A.app")};
    launcher_on_run_exit(s, {"guest crash: boom\n", 0, false, false});
    ASSERT_TRUE(s.report);
  };
  // Outcomes sent in the order given, as if the add threads ended in that order.
  auto arrive = [&](LauncherState& s, std::vector<std::pair<uint64_t, const char*>> outcomes) {
    s.adds_ordered += outcomes.size();
    s.pending_adds += outcomes.size();
    for (auto& [order, name] : outcomes) s.adds->send({apps / name, read(name), order});
    launcher_tick(s);
  };
  struct Case {
    const char* what;
    std::function<void(LauncherState&)> act;
    std::string path, name, badge;
    bool log_kept;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {"another file of the app", [&](LauncherState& s) { arrive(s, {{1, "B.app"}}); }, path("B.app"), "B", "Ready",
       false, {now_uses("A", "A.app", "B.app")}},
      {"the same file again", [&](LauncherState& s) { arrive(s, {{1, "A.app"}}); }, path("A.app"), "A", "Stopped",
       true, {}},
      {"three files given together, read in another order",
       [&](LauncherState& s) { arrive(s, {{3, "C.app"}, {1, "A.app"}, {2, "B.app"}}); }, path("C.app"), "C", "Ready",
       false, {now_uses("A", "A.app", "B.app"), now_uses("B", "B.app", "C.app")}},
      {"three files given together, through the add threads",
       [&](LauncherState& s) {
         launcher_add_files(s, {apps / "B.app", apps / "A.app", apps / "C.app"});
         settle(s);
       },
       path("C.app"), "C", "Ready", false, {now_uses("A", "A.app", "B.app"), now_uses("B", "B.app", "A.app"),
                                            now_uses("A", "A.app", "C.app")}},
      {"a 64-bit file over one that runs", [&](LauncherState& s) { arrive(s, {{1, "Wide.app"}}); }, path("A.app"), "A",
       "Stopped", true,
       {"A keeps " + path("A.app") + ": " + path("Wide.app") + " is a " + std::string(kLauncher64BitReason)}},
      {"a 64-bit file over one that has gone",
       [&](LauncherState& s) {
         s.library[0].path = s.report->path = apps / "Gone.app";  // read from a file since gone
         arrive(s, {{1, "Wide.app"}});
       },
       path("Wide.app"), "Wide", "Not supported", false, {now_uses("A", "Gone.app", "Wide.app")}},
      {"the file changed in place, then launched",
       [&](LauncherState& s) {
         PlistDict info = test::info_dict("Game", "com.example.renamed");
         info.set("CFBundleDisplayName", "Renamed");
         test::write_file(apps / "A.app" / "Info.plist", test::plist_bytes(info));
         launcher_launch(s, 0);
         EXPECT_TRUE(s.pending_play) << "read again before it runs";
         settle(s);
       },
       path("A.app"), "Renamed", "Ready", false,
       {"the emulator executable was not found next to the launcher (/nonexistent/vornhaven)"}},
  };
  for (const Case& c : cases) {
    test::make_app(apps / "A.app");
    LauncherState s;
    s.data_folder = data;
    s.emulator = "/nonexistent/vornhaven";
    crashed_card(s);
    const fs::path log = launcher_log_path(s.library[0], data);
    c.act(s);
    ASSERT_EQ(s.library.size(), 1u) << c.what;
    const LibraryEntry& e = s.library[0];
    EXPECT_EQ(e.path, c.path) << c.what;
    EXPECT_EQ(e.name, c.name) << c.what;
    EXPECT_EQ(launcher_status_badge(e, false, 0, launcher_missing_file(e)).text, c.badge) << c.what;
    EXPECT_EQ(fs::exists(log), c.log_kept) << c.what;
    EXPECT_EQ(s.report.has_value(), c.log_kept) << c.what << ": the report of the old file goes with its log";
    EXPECT_EQ(s.notices, c.notices) << c.what;
    EXPECT_EQ(e.file_stamp, app_input_stamp(e.path)) << c.what;
    EXPECT_FALSE(s.pending_play) << c.what;
    EXPECT_EQ(launcher_load_library(data).entries, s.library) << c.what;
  }
  // The changed file's card took its new identifier and version; its log goes under it.
  LauncherState s;
  s.data_folder = data;
  s.emulator = VH_TEST_CHILD;
  test::make_app(apps / "o6869:x0.app");  // the test child prints "hi" and ends
  s.library = {entry((apps / "o6869:x0.app").c_str(), "com.example.game")};
  PlistDict info = test::info_dict("Game", "com.example.other");
  info.set("CFBundleShortVersionString", "3.1");
  test::write_file(apps / "o6869:x0.app" / "Info.plist", test::plist_bytes(info));
  launcher_launch(s, 0);
  settle(s);
  EXPECT_EQ(s.library[0].bundle_id, "com.example.other");
  EXPECT_EQ(s.library[0].version, "3.1");
  EXPECT_EQ(s.library[0].status.kind, AppStatusKind::Played);
  EXPECT_TRUE(fs::exists(data / "logs" / "com.example.other.log"));
}

// The footer keeps each notice on its own line, the newest last, at most four, without repeating
// the last one; the history keeps the last 50, the newest first, whatever leaves the footer.
TEST(LauncherNotices, QueueOneLineEachAndAHistoryOfFifty) {
  LauncherState s;
  for (const char* text : {"one", "two", "two", "three", "four", "five"}) launcher_notify(s, text);
  EXPECT_EQ(s.notices, (std::vector<std::string>{"two", "three", "four", "five"}));
  EXPECT_EQ(s.notice_history, (std::deque<std::string>{"five", "four", "three", "two", "one"}));
  launcher_expire_notices(s, std::chrono::steady_clock::now(), true);
  EXPECT_TRUE(s.notices.empty());
  EXPECT_EQ(s.notice_history.size(), 5u);
  for (int i = 0; i < 60; ++i) launcher_notify(s, std::to_string(i));
  ASSERT_EQ(s.notice_history.size(), kLauncherNoticeHistory);
  EXPECT_EQ(s.notice_history.front(), "59");
  EXPECT_EQ(s.notice_history.back(), "10");
}

// Each notice goes 10 seconds after it came (the window takes it away), or at the user's next action.
TEST(LauncherNotices, GoAfterTenSecondsOrTheNextAction) {
  LauncherState s;
  launcher_notify(s, "old");
  auto now = std::chrono::steady_clock::now();
  s.notice_times[0] = now - std::chrono::seconds(7);
  launcher_notify(s, "new");
  launcher_expire_notices(s, now + std::chrono::seconds(4));
  EXPECT_EQ(s.notices, (std::vector<std::string>{"new"}));
  launcher_expire_notices(s, now + std::chrono::seconds(11));
  EXPECT_TRUE(s.notices.empty());
  launcher_notify(s, "a");
  launcher_notify(s, "b");
  launcher_expire_notices(s, std::chrono::steady_clock::now(), true);
  EXPECT_TRUE(s.notices.empty());
  EXPECT_TRUE(s.notice_times.empty());
}

// While the pointer is over the list it keeps the order it showed: a card played meanwhile stays
// where it was, an entry added since comes after them.
TEST(LauncherOrder, HeldWhileThePointerIsOverTheList) {
  std::vector<LibraryEntry> lib = {entry("/a", "a", 5), entry("/b", "b", 9), entry("/c", "c", 1)};
  std::vector<fs::path> shown;
  for (size_t i : launcher_list_order(lib)) shown.push_back(lib[i].path);  // b, a, c
  lib[2].last_played = 20;                                                // c is played
  EXPECT_EQ(launcher_list_order(lib), (std::vector<size_t>{2, 1, 0}));
  EXPECT_EQ(launcher_held_order(lib, shown), (std::vector<size_t>{1, 0, 2}));
  lib.push_back(entry("/d", "d", 30));
  EXPECT_EQ(launcher_held_order(lib, shown), (std::vector<size_t>{1, 0, 2, 3}));
  // Entries of one path keep their places one by one; a path is the same with repeated and
  // trailing separators.
  lib = {entry("/x", "1", 5), entry("/y", "2", 4), entry("/x", "3", 3)};
  shown = {"/x/", "//y", "/x"};
  lib[2].last_played = 20;
  EXPECT_EQ(launcher_held_order(lib, shown), (std::vector<size_t>{2, 1, 0}));
}

// The check made when an app is added: an app that cannot start is named so before any launch,
// with the check's output as its log; a check that could not run at all says nothing of the app.
TEST(LauncherAdd, TheAddsCheckSetsTheStatusOfAnAppThatCannotStart) {
  LauncherState s;
  s.data_folder = fresh("addcheck");
  s.identity = "7-7";
  s.pending_adds = 2;
  const std::string needs_mapkit =
      "error: unresolved imports:\n"
      "  missing class MKAnnotationView (MapKit): the system has no MapKit, so the app cannot start\n";
  AddOutcome maps{"/maps.ipa", entry("/maps.ipa", "com.maps", 1)};
  maps.check = CheckResult{false, needs_mapkit};
  launcher_apply_add(s, maps);
  AddOutcome quiet{"/quiet.ipa", entry("/quiet.ipa", "com.quiet", 2)};
  quiet.check = CheckResult{false, "error: could not start the emulator: No such file or directory"};
  launcher_apply_add(s, quiet);
  ASSERT_EQ(s.library.size(), 2u);
  EXPECT_EQ(s.library[0].status, (AppStatus{AppStatusKind::Unsupported, "Framework MapKit"}));
  EXPECT_EQ(s.library[0].checked_with, "7-7");
  EXPECT_EQ(launcher_status_badge(s.library[0], false, 0).text, "Not supported");
  EXPECT_EQ(launcher_status_badge(s.library[0], false, 0).sentence, "Needs MapKit, which this system does not have");
  EXPECT_TRUE(launcher_launch_blocker(s.library[0], std::nullopt));
  auto log = host_read_own_file(launcher_log_path(s.library[0], s.data_folder));
  ASSERT_TRUE(log);
  EXPECT_EQ(std::string(log->begin(), log->end()), needs_mapkit);
  EXPECT_EQ(s.library[1].status, AppStatus{});
}

// The watch wakes the window when a watched file goes or comes back, not while nothing changes.
TEST(LauncherWatch, WakesWhenAFileComesOrGoes) {
  fs::path dir = fresh("watch");
  fs::path app = dir / "Game.app";
  fs::create_directories(app);
  std::atomic<int> wakes{0};
  LauncherFileWatch watch([&] { ++wakes; }, std::chrono::milliseconds(5));
  watch.watch({app, dir / "Other.ipa"});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(wakes, 0);
  fs::rename(app, dir / "Moved.app");
  EXPECT_TRUE(test::await_true([&] { return wakes == 1; }));
  fs::rename(dir / "Moved.app", app);
  EXPECT_TRUE(test::await_true([&] { return wakes == 2; }));
}

}  // namespace
}  // namespace vh
