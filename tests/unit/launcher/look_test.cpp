// The launcher's colour and text rules.
#include <gtest/gtest.h>

#include <fstream>

#include "launcher/look.h"
#include "launcher_test_util.h"

namespace vh {
namespace {

// Scaling multiplies all four channels, alpha included, and rounds to the nearest whole number: an
// alpha of 255 at 0.7 is 178.5 and comes out as 179. The result is therefore premultiplied, which
// is why a straight-alpha blender needs launcher_straight first. A product above 255 stops there
// instead of wrapping.
TEST(LauncherLook, ScalingAndBadgeTints) {
  struct Case {
    LauncherColor in;
    float f;
    LauncherColor out;
  };
  for (const Case& c : std::initializer_list<Case>{
           {color_accent, 0.8f, {135, 102, 196, 204}},
           {color_accent, 0.7f, {118, 89, 172, 179}},
           {color_accent, 0.6f, {101, 76, 147, 153}},
           {color_muted, 0.14f, {20, 20, 22, 36}},
           {color_muted, 0.55f, {77, 77, 88, 140}},
           {color_success, 0.14f, {13, 30, 21, 36}},
           {color_success, 0.55f, {53, 118, 83, 140}},
           {color_warning, 0.14f, {36, 25, 10, 36}},
           {color_warning, 0.55f, {140, 97, 40, 140}},
           {color_hot, 0.14f, {36, 0, 15, 36}},
           {color_hot, 0.55f, {140, 0, 58, 140}},
           {color_white, 2.0f, {255, 255, 255, 255}},
       })
    EXPECT_EQ(launcher_scale_color(c.in, c.f), c.out) << int(c.in.r) << " x " << c.f;
  // The muted badge's fill over a card, composed the way a straight-alpha blender does it.
  LauncherStraight s = launcher_straight(launcher_badge_fill(color_muted));
  // The straight colour runs from 0 to 1 and the surface is in bytes, so the source is weighted by
  // alpha and brought to bytes with 255, while the surface keeps the share 1 - alpha. Adding 0.5
  // rounds, since the cast drops the fraction.
  auto over = [&](float src, uint8_t dst) { return int(src * s.a * 255 + dst * (1 - s.a) + 0.5f); };
  EXPECT_EQ(over(s.r, color_surface.r), 31);
  EXPECT_EQ(over(s.g, color_surface.g), 31);
  EXPECT_EQ(over(s.b, color_surface.b), 43);
}

TEST(LauncherLook, RelativeTimes) {
  const uint64_t now = 1'000'000;
  // Each unit takes over exactly at its boundary and drops the rest: 3599 / 60 is 59.98 and reads
  // 59 min. A span of -500 is a time stamp of 1000500, later than now; an unsigned subtraction
  // would wrap to a huge age, so this case has to read as just now.
  for (auto [ago, text] : std::initializer_list<std::pair<int64_t, const char*>>{
           {0, "just now"}, {59, "just now"}, {60, "1 min ago"}, {3599, "59 min ago"},
           {3600, "1 h ago"}, {86399, "23 h ago"}, {86400, "1 days ago"}, {-500, "just now"}})
    EXPECT_EQ(launcher_relative_time(now, uint64_t(int64_t(now) - ago)), text) << ago;
}

// The first word of a reason picks the wording and the name after it decides on "yet":
// UIDatePicker, iconv_open and MapKit go without it. A method follows the class in its brackets. A
// reason without a known word and a space in front keeps its text, with a capital first letter, as
// "functionx" shows.
TEST(LauncherLook, StatusSentences) {
  // In plain words, never the reason's key; "yet" only for what the system may answer later.
  for (auto [reason, sentence] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Function CGPDFPageGetBox()", "Needs the function CGPDFPageGetBox(), which this system does not have yet"},
           {"Function iconv_open()", "Needs the function iconv_open(), which this system does not have"},
           {"Class GLKMeshBuffer", "Needs the class GLKMeshBuffer, which this system does not have yet"},
           {"Class UIDatePicker", "Needs the class UIDatePicker, which this system does not have"},
           {"Framework MapKit", "Needs MapKit, which this system does not have"},
           {"Framework CoreImage", "Needs CoreImage, which this system does not have yet"},
           {"Method -[NSString foo]", "Needs the method -[NSString foo], which this system does not answer yet"},
           {"Method -[UIDatePicker setDate:]", "Needs the method -[UIDatePicker setDate:], which this system does not have"},
           {"CFLocale is not implemented yet", "CFLocale is not implemented yet"},
           {"functionx", "Functionx"}})
    EXPECT_EQ(launcher_unsupported_sentence(reason), sentence) << reason;

  // The text after the first "reason: '" is taken, then repeated "*** " marks and the closing
  // quotes are dropped, then the first letter is capitalised: "x reason: '*** *** deep'''" ends as
  // "Deep". Without that marker only the capital changes. Upper-casing works on characters, not
  // bytes, and may lengthen the text, as "ß" becomes "SS".
  for (auto [in, out] : std::initializer_list<std::pair<const char*, const char*>>{
           {"'NSInvalidArgumentException', reason: '*** -[NSArray objectAtIndex:]: index 3 beyond bounds'",
            "-[NSArray objectAtIndex:]: index 3 beyond bounds"},
           {"x reason: '*** *** deep'''", "Deep"},
           {"reason: 'a reason: 'b'", "A reason: 'b"},
           {"reason: ''", ""},
           {"", ""},
           {"segmentation fault at 0x10", "Segmentation fault at 0x10"},
           {"\u00dfe", "SSe"},
           {"\u00e9t\u00e9", "\u00c9t\u00e9"}})
    EXPECT_EQ(launcher_shorten_crash_reason(in), out) << in;
}

TEST(LauncherLook, BadgesFollowTheStatus) {
  LibraryEntry e;
  // Only the Played row shows this time: the badge is asked for at 250, so 150 s have passed and
  // 150 / 60 gives 2 whole minutes.
  e.last_played = 100;
  struct Case {
    AppStatus status;
    bool checking;
    const char* text;
    LauncherColor color;
    const char* sentence;
  };
  // The badge and its sentence must agree: "Not supported yet" goes with a sentence ending in
  // "yet". A crash text with no known cause, such as "boom", gets the general sentence. In the
  // last row the running check hides the damaged status, its colour and its sentence.
  for (const Case& c : std::initializer_list<Case>{
           {{AppStatusKind::New, ""}, false, "Ready", color_muted, ""},
           {{AppStatusKind::Played, ""}, false, "Opened 2 min ago", color_success, ""},
           {{AppStatusKind::Unsupported, "Class Foo"}, false, "Not supported yet", color_warning,
            "Needs the class Foo, which this system does not have yet"},
           {{AppStatusKind::Unsupported, "Class UIDatePicker"}, false, "Not supported", color_warning,
            "Needs the class UIDatePicker, which this system does not have"},
           {{AppStatusKind::Crashed, "boom"}, false, "Stopped", color_hot, "The app stopped unexpectedly."},
           {{AppStatusKind::Crashed, "INSN_INVALID at pc 0x2126"}, false, "Stopped", color_hot,
            "The app ran an instruction the emulated processor does not have."},
           {{AppStatusKind::Unsupported, "Framework MapKit"}, false, "Not supported", color_warning,
            "Needs MapKit, which this system does not have"},
           {{AppStatusKind::Damaged, ""}, false, "Damaged file", color_hot, "This copy is damaged and cannot run."},
           {{AppStatusKind::Unsupported, std::string(kLauncher64BitReason)}, false, "Not supported", color_warning,
            "64-bit (arm64) app: only 32-bit apps run"},
           {{AppStatusKind::Damaged, ""}, true, "Checking\u2026", color_muted, ""}}) {
    e.status = c.status;
    LauncherBadge b = launcher_status_badge(e, c.checking, 100 + 150);
    EXPECT_EQ(b.text, c.text);
    EXPECT_EQ(b.color, c.color);
    EXPECT_EQ(b.sentence, c.sentence);
  }
}

// One plain sentence for each kind of stop the emulator reports, a general one for the rest.
TEST(LauncherLook, CrashSentences) {
  // More than one wording can fit a text, so precedence matters: the unrecognized selector text is
  // also an uncaught exception with a reason, yet must give the sentence on the app's own class.
  // Other exceptions give their shortened reason, or the bare sentence when there is none. The
  // "called with" sentence takes the function's name from the front, but the phrase "AddressBook
  // record function" falls to the general one.
  for (auto [technical, sentence] : std::initializer_list<std::pair<const char*, const char*>>{
           {"INSN_INVALID at pc 0x2126", "The app ran an instruction the emulated processor does not have."},
           {"WRITE_PROTECTED to 0x4000 at pc 0x2126", "The app tried to write to memory it may only read."},
           {"WRITE_UNMAPPED at pc 0x10", "The app tried to write to memory that does not exist."},
           {"READ_UNMAPPED at pc 0x10", "The app tried to read memory that does not exist."},
           {"FETCH_UNMAPPED at pc 0x10", "The app jumped to code that does not exist."},
           {"memory fault: access of 4 bytes at 0x00000010", "The app reached for memory outside what it may use."},
           {"called unimplemented function _foo from 0x10", "The app called a function this system does not have yet."},
           {"Terminating app due to uncaught exception 'NSInvalidArgumentException', reason: '-[Foo bar]: unrecognized "
            "selector sent to instance 0x10'; the app's own class Foo does not answer it",
            "The app sent a message its own class does not answer: -[Foo bar]."},
           {"CFRelease called with NULL", "The app called CFRelease with NULL."},
           {"CFHTTPMessageCopyVersion called with 0x2014, which is not a CFHTTPMessage",
            "The app called CFHTTPMessageCopyVersion with 0x2014, which is not a CFHTTPMessage."},
           {"AddressBook record function called with 0x10", "The app stopped unexpectedly."},
           {"Terminating app due to uncaught exception 'NSRangeException', reason: '*** -[NSArray objectAtIndex:]: "
            "index 3 beyond bounds'",
            "The app stopped on an error it did not handle: -[NSArray objectAtIndex:]: index 3 beyond bounds"},
           {"terminate called after throwing an instance of 'int'", "The app stopped on an error it did not handle."},
           {"deadlock: the main thread waits on a lock and no other thread can run",
            "The app's threads wait on each other for ever."},
           {"pthread_mutex_lock: deadlock, mutex 0x10 is already held by this thread",
            "The app's threads wait on each other for ever."},
           {"guest heap exhausted allocating 16 bytes", "The app ran out of memory."},
           {"message retain sent to invalid object pointer 0x10", "The app used an object that no longer exists."},
           {"out of guest thread stacks", "The app stopped unexpectedly."}})
    EXPECT_EQ(launcher_crash_sentence(technical), sentence) << technical;
}

// Launch is disabled, with the reason as its tooltip, only on cards whose app cannot start.
TEST(LauncherLook, LaunchBlockers) {
  LibraryEntry e;
  e.path = "/a/Game.ipa";
  // The second argument is a problem with the file itself; without one, the entry's status alone
  // decides.
  EXPECT_EQ(launcher_launch_blocker(e, std::nullopt), std::nullopt);
  EXPECT_EQ(launcher_launch_blocker(e, "the file /a/Game.ipa is missing"), "Cannot launch: the file /a/Game.ipa is missing");
  // A framework the system lacks blocks the launch, whereas the missing function in the loop below
  // does not: such an app can start and may not reach the call.
  e.status = {AppStatusKind::Unsupported, "Framework MapKit"};
  EXPECT_EQ(launcher_launch_blocker(e, std::nullopt), "Cannot launch: the app needs MapKit, which this system does not have");
  e.status = {AppStatusKind::Unsupported, std::string(kLauncher64BitReason)};
  EXPECT_EQ(launcher_launch_blocker(e, std::nullopt), "Cannot launch: a 64-bit (arm64) app: only 32-bit apps run");
  e.status = {AppStatusKind::Damaged, ""};
  EXPECT_TRUE(launcher_launch_blocker(e, std::nullopt));
  for (AppStatus runs : {AppStatus{AppStatusKind::Unsupported, "Function foo()"}, AppStatus{AppStatusKind::Crashed, "x"},
                         AppStatus{AppStatusKind::Played, ""}}) {
    e.status = runs;
    EXPECT_EQ(launcher_launch_blocker(e, std::nullopt), std::nullopt) << runs.reason;
  }
}

// A notice wraps at spaces (a word longer than the line inside it), on at most three lines, the
// last cut with "…" when the text goes on.
TEST(LauncherLook, NoticesWrapOnThreeLinesAtMost) {
  auto chars = [](std::string_view t) {  // one unit a character
    float n = 0;
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so counting the other bytes
    // counts characters. By bytes, the eleven "é" of the table would measure 22 and break after
    // five instead of ten.
    for (char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  // At a width of 10, "three four" fills its line exactly and still fits. The "…" counts towards
  // the width: the line of ten "c" gives up its last one for it, while "five six" has room. Empty
  // text gives no line at all, not one empty line.
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    bool cut;
  } cases[] = {
      {"short", {"short"}, false},
      {"could not add the file", {"could not", "add the", "file"}, false},
      {"abcdefghijklmnopqrstuvwxyz", {"abcdefghij", "klmnopqrst", "uvwxyz"}, false},
      {"one two three four five six seven", {"one two", "three four", "five six…"}, true},
      {"aaaaaaaaaa bbbbbbbbbb cccccccccc dd", {"aaaaaaaaaa", "bbbbbbbbbb", "ccccccccc…"}, true},
      {"ééééééééééé", {"éééééééééé", "é"}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the test fails if the call leaves the flag
    // unset.
    bool cut = !c.cut;
    EXPECT_EQ(launcher_wrap_text(c.text, 10, 3, chars, cut), c.lines) << c.text;
    EXPECT_EQ(cut, c.cut) << c.text;
  }
}

TEST(LauncherLook, NoticeAndLogTexts) {
  EXPECT_EQ(launcher_home_relative("could not add /home/ann/Games/A.ipa: bad", "/home/ann"), "could not add ~/Games/A.ipa: bad");
  // The home folder must match up to the end of a path part, so /home/anna stays although it
  // begins with /home/ann. The end of the text counts as such an end, and the slash closing the
  // given folder makes no difference.
  EXPECT_EQ(launcher_home_relative("/home/anna/x and /home/ann", "/home/ann/"), "/home/anna/x and ~");
  EXPECT_EQ(launcher_home_relative("/x", ""), "/x");
  std::string log;
  for (int i = 1; i <= 30; ++i) log += "line " + std::to_string(i) + "\n";
  EXPECT_TRUE(launcher_last_lines(log, 20).starts_with("line 11\n"));
  EXPECT_TRUE(launcher_last_lines(log, 20).ends_with("line 30\n"));
  EXPECT_EQ(launcher_last_lines("a\nb", 20), "a\nb");
  // The message drops the spaces around the query, though the search itself keeps them.
  EXPECT_EQ(launcher_no_match_text(" zork "), "No app in your library matches \u201czork\u201d");
}

TEST(LauncherLook, DetailsReportAndCounts) {
  LibraryEntry e;
  EXPECT_EQ(launcher_details_line(e), "");
  e.min_os = "4.3";
  EXPECT_EQ(launcher_details_line(e), "iOS 4.3+");
  e.version = "1.2";
  EXPECT_EQ(launcher_details_line(e), "Version 1.2   \u00b7   iOS 4.3+");
  e.min_os.clear();
  EXPECT_EQ(launcher_details_line(e), "Version 1.2");

  ReportView view{"Game", {{"Function a()", "Class b"}, "It needs 2 things.", true, false}, "", {}};
  // The title, the message and a "- " line for each item, each closed by a break. Items read as on
  // the cards, without the opening "Needs".
  EXPECT_EQ(launcher_report_text(view), "Game\nIt needs 2 things.\n- the function a(), which this system does not have "
                                        "yet\n- the class b, which this system does not have yet\n");
  view.report.items.clear();
  EXPECT_EQ(launcher_report_text(view), "Game\nIt needs 2 things.\n");

  EXPECT_EQ(launcher_report_heading({"Class b"}), "The app needs one thing this system does not have yet:");
  // One item that is missing for good is enough to drop "yet" from the heading, even though Class
  // b alone would keep it.
  EXPECT_EQ(launcher_report_heading({"Class b", "Framework MapKit"}), "The app needs 2 things this system does not have:");
  // The window's badge follows its items: a limit for good is "Not supported".
  view.report.items = {"Class b"};
  EXPECT_EQ(launcher_report_badge(view).text, "Not supported yet");
  view.report.items = {"Class b", "Framework MapKit"};
  // Set together with items to show which wins: the badge still speaks of support, not of damage.
  view.report.damaged = true;
  EXPECT_EQ(launcher_report_badge(view).text, "Not supported");
  EXPECT_EQ(launcher_adding_text(1), "Adding 1 app\u2026");
  EXPECT_EQ(launcher_adding_text(3), "Adding 3 apps\u2026");
  EXPECT_EQ(launcher_initial(""), "?");
  EXPECT_EQ(launcher_initial("\u00e9clair"), "\u00e9");
  // The literal is split because a hex escape would run on through b, a and d, which are hex
  // digits too. A first byte that starts no character yields the replacement character.
  EXPECT_EQ(launcher_initial("\xff" "bad"), "\ufffd");
}

TEST(LauncherLook, SearchLowerCasesFullyAndKeepsSpaces) {
  LibraryEntry e;
  e.name = "Stra\u00dfe Racer";
  e.bundle_id = "com.example.racer";
  struct Case {
    const char* query;
    bool match;
  };
  // The query may match anywhere in the name or the bundle id. "e r" matches across the space in
  // "straße racer", while "racer " fails because nothing follows the last word; trimming the query
  // would change that. An empty query matches, so an empty search hides nothing.
  for (const Case& c : std::initializer_list<Case>{{"", true},
                                                   {"RACER", true},
                                                   {"STRASSE", false},  // lower-casing keeps ß
                                                   {"stra\u00dfe", true},
                                                   {"com.example", true},
                                                   {"racer ", false},
                                                   {"e r", true},
                                                   {"\u0130", false}})
    EXPECT_EQ(launcher_search_matches(e, launcher_lower(c.query)), c.match) << c.query;
  EXPECT_EQ(launcher_lower("\u00c9COLE"), "\u00e9cole");
  EXPECT_EQ(launcher_lower("a\xff"), "a\ufffd");
}

// The file dialog lists an .app folder that holds an Info.plist as an app beside the .ipa files, in
// any letter case (one without is a folder): one click selects any line, a double click enters a
// folder and adds an app.
// Presses are counted on the events' clock, not the frames': two presses 250 ms apart are a double
// click even when the frames between them took a second, and a release taken by a frame is kept
// even if the next press has come in already.
TEST(LauncherPointerTest, CountsPressesOnTheirOwnClock) {
  struct Press {
    uint32_t ms;
    int x, y, clicks;
  };
  struct Case {
    const char* what;
    std::vector<Press> presses;
  } cases[] = {
      {"double", {{1000, 10, 10, 1}, {1250, 12, 11, 2}}},
      {"triple", {{1000, 10, 10, 1}, {1200, 10, 10, 2}, {1400, 10, 10, 3}}},
      {"too slow", {{1000, 10, 10, 1}, {1300, 10, 10, 1}}},
      {"too far", {{1000, 10, 10, 1}, {1100, 17, 10, 1}}},
      {"over the clock's wrap", {{0xffffff80u, 5, 5, 1}, {0x40, 5, 5, 2}}},
      {"a slow pair then a new click", {{1000, 0, 0, 1}, {1100, 0, 0, 2}, {2000, 0, 0, 1}}},
  };
  // The gap is taken from the press before, not from the first: the triple spans 400 ms in steps
  // of 200. A gap of 250 ms counts and 300 does not; a move by (2, 1) counts and one of 7 does
  // not. Times must be subtracted as unsigned 32-bit values, so that 0x40 - 0xffffff80 gives 0xC0,
  // 192 ms, across the wrap.
  for (const Case& c : cases) {
    LauncherPointer p;
    for (const Press& press : c.presses) {
      // A new frame clears the visible count but not the memory of the last press, which the next
      // press needs to reach 2.
      p.begin_frame();
      EXPECT_EQ(p.clicks, 0);
      p.press(0, press.ms, press.x, press.y);
      EXPECT_TRUE(p.down[0]);
      EXPECT_EQ(p.clicks, press.clicks) << c.what << " at " << press.ms;
      p.begin_frame();
      p.release(0);
      EXPECT_FALSE(p.down[0]) << c.what;
    }
  }
  LauncherPointer p;
  p.press(0, 100, 0, 0);
  p.release(0);
  p.press(1, 150, 0, 0);  // the right button neither counts nor breaks the count
  EXPECT_TRUE(p.down[1]);
  EXPECT_FALSE(p.down[0]);
  p.press(0, 200, 0, 0);
  EXPECT_EQ(p.clicks, 2);
  p.press(7, 210, 0, 0);  // a button beyond the three is ignored
  p.release(-1);
  EXPECT_EQ(p.clicks, 2);
}

TEST(LauncherDialog, AppFoldersAreAppsAndClicksSelectEnterOrAdd) {
  namespace fs = std::filesystem;
  fs::path dir = test::fresh_folder("dialog");
  // Empty.app gets no Info.plist below, so it must be listed as a folder despite its name. The
  // hidden names and the two .txt files must not be listed at all.
  for (const char* folder : {"Game.app", "Other.APP", "games", ".hidden", "Empty.app"}) fs::create_directories(dir / folder);
  for (const char* app : {"Game.app", "Other.APP"}) std::ofstream(dir / app / "Info.plist") << "x";
  for (const char* file : {"b.ipa", "C.IPA", "notes.txt", "x.app.txt", ".secret.ipa"}) std::ofstream(dir / file) << "x";
  // Starts true so that the check after the listing proves the call clears it.
  bool unreadable = true;
  using K = LauncherDialogKind;
  // The parent comes first, then folders, then apps, where files and app folders share one group.
  // Sorting is by bytes, so capitals precede small letters and b.ipa comes after Other.APP. Only
  // folders to enter show a slash at the end.
  EXPECT_EQ(launcher_dialog_list(dir, unreadable),
            (std::vector<LauncherDialogItem>{{dir.parent_path(), "..", K::Folder},
                                             {dir / "Empty.app", "Empty.app/", K::Folder},
                                             {dir / "games", "games/", K::Folder},
                                             {dir / "C.IPA", "C.IPA", K::App},
                                             {dir / "Game.app", "Game.app", K::App},
                                             {dir / "Other.APP", "Other.APP", K::App},
                                             {dir / "b.ipa", "b.ipa", K::App}}));
  EXPECT_FALSE(unreadable);
  launcher_dialog_list(dir / "gone", unreadable);
  EXPECT_TRUE(unreadable);
  using A = LauncherDialogAction;
  struct Case {
    K kind;
    bool twice;
    A action;
  } cases[] = {{K::App, false, A::Select}, {K::App, true, A::Add}, {K::Folder, false, A::Select}, {K::Folder, true, A::Enter}};
  for (const Case& c : cases) EXPECT_EQ(launcher_dialog_click(c.kind, c.twice), c.action) << int(c.kind) << c.twice;

  LibraryEntry folder, archive;
  folder.path = "/apps/Game.APP/";
  archive.path = "/apps/Game.ipa";
  EXPECT_EQ(launcher_remove_tooltip(folder), "Remove from the library (your .app folder is kept)");
  EXPECT_EQ(launcher_remove_tooltip(archive), "Remove from the library (your .ipa file is kept)");
  std::string log(20000, 'x');
  // The last 16 KiB of these 20000 bytes begin at 20000 - 16384 = 3616, inside the first line. The
  // tail skips on past the break at 10000 to start with a whole line, which leaves 19999 - 10000 =
  // 9999 bytes.
  log[10000] = '\n';
  EXPECT_EQ(launcher_log_tail("short\n"), "short\n");
  EXPECT_EQ(launcher_log_tail(log), std::string(9999, 'x')) << "the last lines within 16 KiB";
}

}  // namespace
}  // namespace vh
