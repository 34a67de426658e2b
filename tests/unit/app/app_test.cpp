/*
 * Checks how an app is opened from an .ipa archive or an .app folder, on real files in a temporary
 * folder per scenario. Archives are unpacked under a work folder named after the file's stem,
 * while folders are used where they are. The helpers turn a load into its error text and a folder
 * into a sorted name list, so that both results and leftovers can be compared. Later tests load
 * repeatedly from one work folder to pin down when an unpacking is reused, replaced or refused.
 */
#include "app/app.h"

#include "app/test_apps.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vh;
using namespace vh::test;

namespace {

// The loader returns either the app or an error string. A success becomes "(loaded)", so a case
// that expects an error fails with a readable mismatch.
std::string load_error(const fs::path& input, const fs::path& work) {
  auto loaded = app_load(input, work);
  if (auto* text = std::get_if<std::string>(&loaded)) return *text;
  return "(loaded)";
}

// The folder is only named here, not created, so tests can check whether loading made it.
fs::path work_of(const TempDir& t) { return t / "work"; }

// Nothing but the named entries in a folder (no leftover unpacking folders).
std::vector<std::string> names_in(const fs::path& folder) {
  // Directory iteration has no defined order, so the names are sorted before comparison. A missing
  // folder throws, which fails the test.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The file name carries an extra dot and an upper-case extension: only the last extension is
// dropped, giving "My.Game", and its case does not matter.
TEST(AppLoad, IpaIsUnpackedIntoItsStemFolder) {
  TempDir t;
  game_ipa().write(t / "My.Game.IPA");
  auto loaded = app_load(t / "My.Game.IPA", work_of(t));
  ASSERT_TRUE(std::holds_alternative<LoadedApp>(loaded)) << std::get<std::string>(loaded);
  const LoadedApp& app = std::get<LoadedApp>(loaded);
  EXPECT_EQ(app.bundle.folder, work_of(t) / "My.Game" / "Payload" / "Game.app");
  EXPECT_EQ(app.bundle.executable, app.bundle.folder / "Game");
  EXPECT_EQ(app.bundle.sandbox, work_of(t) / "sandbox" / "com.example.game");
  // The entry is an address and not a file offset: 0x4000 + 0x1234 = 0x5234.
  EXPECT_EQ(app.image.entry, 0x4000u + 0x1234u);
  // The sandbox path is worked out above, but loading does not create the folder.
  EXPECT_EQ(names_in(work_of(t)), std::vector<std::string>{"My.Game"});

  // An archive that has gone is missing, whatever its unpacking left behind.
  fs::remove(t / "My.Game.IPA");
  // The earlier unpacking is still in the work folder here, so this shows that the archive's
  // existence is checked before any reuse.
  EXPECT_EQ(load_error(t / "My.Game.IPA", work_of(t)), "the file " + (t / "My.Game.IPA").string() + " does not exist");
}

// Nothing is unpacked for a folder, so the returned path keeps the given spelling and no work
// folder appears.
TEST(AppLoad, AppFolderIsUsedInPlaceAsGiven) {
  TempDir t;
  make_app(t / "Game.App");
  auto folder = app_open_input(t / "Game.App", work_of(t));
  ASSERT_TRUE(std::holds_alternative<fs::path>(folder));
  EXPECT_EQ(std::get<fs::path>(folder), t / "Game.App");
  // A trailing separator still names the folder.
  EXPECT_TRUE(std::holds_alternative<fs::path>(app_open_input((t / "Game.App").string() + "/", work_of(t))));
  EXPECT_FALSE(fs::exists(work_of(t)));
}

// Each row builds one bad input and gives the error it must produce, from unreadable archives to
// unsupported executables. Exact texts matter because they name the path or value at fault.
TEST(AppLoad, EachFailureGivesItsText) {
  // The first four bytes, read as a little-endian word, give the 0x464c457f expected in the
  // message.
  Bytes elf = {0x7f, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // A big-endian fat header with one slice: CPU type 7 is x86. The slice offset is 28, just past
  // the 8-byte header and one 20-byte entry, and its size is 0.
  Bytes fat_x86 = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 28, 0, 0, 0, 28, 0, 0, 0, 0};
  Bytes truncated = tiny_macho();
  // Shorter than the 28 bytes of a 32-bit Mach-O header, so the magic can be read but the header
  // cannot.
  truncated.resize(20);
  PlistArray not_a_dict{PlistValue("x")};
  // A 64-bit ARM header with no load commands, thin and as the one slice of a fat file.
  Bytes arm64_header;
  // Eight words make the 32 bytes of a 64-bit header, the size stated in the fat entry below.
  for (uint32_t word : {0xFEEDFACFu, 0x0100000Cu, 0u, 2u, 0u, 0u, 0u, 0u}) put32(arm64_header, word);
  Bytes fat_arm64 = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 1, 1, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 28, 0, 0, 0, 32, 0, 0, 0, 0};
  fat_arm64.insert(fat_arm64.end(), arm64_header.begin(), arm64_header.end());
  static const std::string kArm64 = "is a 64-bit (arm64) executable: only 32-bit ARM apps (armv6, armv7, armv7s) run";
  std::string long_utf8;
  // Two UTF-8 bytes for each of 128 characters. The row using this expects a refusal whose message
  // counts 128, so the text reports characters although the encoded name is 256 bytes long.
  for (int i = 0; i < 128; ++i) long_utf8 += "\u00e9";  // 256 bytes

  struct Case {
    const char* name;
    // Runs inside the loop, since the temporary folder does not exist yet when the table is built.
    std::function<fs::path(const TempDir&)> make;  // returns the input
    // A function as well, because many messages contain the full path inside that folder.
    std::function<std::string(const TempDir&)> expected;
  };
  auto text = [](std::string s) { return [s](const TempDir&) { return s; }; };
  // The archive is captured by value, so each row keeps its own copy after the local writer
  // changes or goes away.
  auto ipa = [](ZipWriter z) {
    return [z](const TempDir& t) {
      z.write(t / "Game.ipa");
      return t / "Game.ipa";
    };
  };
  auto app = [](Bytes exe, PlistValue info) {
    return [exe, info](const TempDir& t) {
      make_app(t / "Game.app", exe, info);
      return t / "Game.app";
    };
  };
  ZipWriter no_payload;
  no_payload.add("Game.app/Info.plist", "x");
  ZipWriter upper_app;
  // Inside Payload the extension must be lower case, although the input path itself may end in
  // ".App".
  upper_app.add("Payload/Game.APP/Info.plist", "x");
  ZipWriter climbing = game_ipa();
  climbing.add("../evil", "x");
  ZipWriter absolute;
  absolute.add("/etc/x", "x");
  ZipWriter drive;
  drive.add("C:\\x", "x");

  std::vector<Case> cases = {
      {"garbage ipa", [](const TempDir& t) { write_file(t / "Game.ipa", std::string(100, 'z')); return t / "Game.ipa"; },
       text("zip:")},
      {"truncated ipa", [](const TempDir& t) {
         // Half the bytes lose the directory at the end of a zip, which readers need to find the
         // entries.
         Bytes b = game_ipa().finish();
         b.resize(b.size() / 2);
         write_file(t / "Game.ipa", b);
         return t / "Game.ipa"; }, text("zip:")},
      {"missing ipa", [](const TempDir& t) { return t / "Game.ipa"; },
       [](const TempDir& t) { return "the file " + (t / "Game.ipa").string() + " does not exist"; }},
      {"missing app", [](const TempDir& t) { return t / "Game.app"; },
       [](const TempDir& t) { return "the folder " + (t / "Game.app").string() + " does not exist"; }},
      {"no Payload", ipa(no_payload), text("IPA missing Payload/")},
      {"Payload without .app", ipa(upper_app), text("no .app in Payload")},
      {"climbing entry", ipa(climbing), text("bad zip path")},
      {"absolute entry", ipa(absolute), text("bad zip path")},
      {"drive entry", ipa(drive), text("bad zip path")},
      {"Info.plist not a dictionary", app(tiny_macho(), not_a_dict),
       [](const TempDir& t) { return (t / "Game.app" / "Info.plist").string() + ": root is not a dictionary"; }},
      {"missing executable", app(tiny_macho(), info_dict("Other")),
       [](const TempDir& t) { return "executable missing: " + (t / "Game.app" / "Other").string(); }},
      {"ELF executable", app(elf, info_dict("Game")), text("unsupported mach-o magic 0x464c457f")},
      {"truncated executable", app(truncated, info_dict("Game")), text("truncated mach-o")},
      {"fat without ARM slice", app(fat_x86, info_dict("Game")), text("no suitable arm slice in fat binary")},
      {"zip extension", [](const TempDir& t) { game_ipa().write(t / "Game.zip"); return t / "Game.zip"; },
       [](const TempDir& t) { return "unsupported input " + (t / "Game.zip").string() + " (expected .ipa or .app)"; }},
      {"only .ipa", [](const TempDir& t) { game_ipa().write(t / ".ipa"); return t / ".ipa"; },
       [](const TempDir& t) { return "unsupported input " + (t / ".ipa").string() + " (expected .ipa or .app)"; }},
      {".app that is a file", [](const TempDir& t) { write_file(t / "Game.app", "x"); return t / "Game.app"; },
       [](const TempDir& t) { return (t / "Game.app").string() + " is a file, not an app folder"; }},
      {"arm64 header without an entry", app(arm64_header, info_dict("Game")),
       [](const TempDir& t) { return (t / "Game.app" / "Game").string() + " " + kArm64; }},
      {"fat with an arm64 header only", app(fat_arm64, info_dict("Game")),
       [](const TempDir& t) { return (t / "Game.app" / "Game").string() + " " + kArm64; }},
      {"identifier too long for a folder name", app(tiny_macho(), info_dict("Game", std::string(5000, 'a'))),
       text("the bundle identifier is too long (5000 characters)")},
      {"identifier of 128 two-byte characters", app(tiny_macho(), info_dict("Game", long_utf8)),
       text("the bundle identifier is too long (128 characters)")},
  };
  for (const Case& c : cases) {
    // A fresh folder per row keeps one row's unpacking from being reused by the next.
    TempDir t;
    fs::path input = c.make(t);
    std::string got = load_error(input, work_of(t));
    std::string want = c.expected(t);
    // These two markers stand for a prefix, as the wording after them is not pinned down; the
    // other rows must match in full.
    if (want == "zip:" || want == "io:")
      EXPECT_EQ(got.rfind(want + " ", 0), 0u) << c.name << ": " << got;
    else
      EXPECT_EQ(got, want) << c.name;
    // Errors must stay on one line, whichever row produced them.
    EXPECT_EQ(got.find('\n'), std::string::npos) << c.name;
  }
}

TEST(AppLoad, IpaWhoseStemCannotNameAWorkFolderIsRefused) {
  // Dropping ".ipa" leaves the stems ".", ".." and "sandbox": the work folder itself, its parent,
  // and the folder that holds app data.
  for (const char* file : {"..ipa", "...ipa", "sandbox.ipa"}) {
    TempDir t;
    game_ipa().write(t / file);
    // A Payload planted in the sandbox folder would look like an earlier unpacking if the name
    // "sandbox" were accepted.
    fs::create_directories(work_of(t) / "sandbox" / "Payload" / "Evil.app");
    std::string got = load_error(t / file, work_of(t));
    EXPECT_EQ(got.rfind("cannot unpack ", 0), 0u) << file << ": " << got;
    // With the stem "..", unpacking would have put Payload here, beside the work folder.
    EXPECT_FALSE(fs::exists(t / "Payload")) << file;
  }
}

TEST(AppLoad, FailedUnpackingLeavesNoPayloadToReuseAndNothingOutside) {
  TempDir t;
  ZipWriter z = game_ipa();
  // Added after the valid entries, so the archive also holds a complete app that must not be left
  // behind.
  z.add("../evil", "x");
  z.write(t / "Game.ipa");
  EXPECT_EQ(load_error(t / "Game.ipa", work_of(t)), "bad zip path");
  EXPECT_FALSE(fs::exists(work_of(t) / "Game" / "Payload"));
  EXPECT_FALSE(fs::exists(work_of(t) / "evil"));
  // The listing needs the work folder to exist, so a failed load leaves that folder in place but
  // empty, with no partial folders.
  EXPECT_TRUE(names_in(work_of(t)).empty());
  // Mended archive: the next start unpacks it afresh.
  game_ipa().write(t / "Game.ipa");
  EXPECT_TRUE(std::holds_alternative<LoadedApp>(app_load(t / "Game.ipa", work_of(t))));
}

TEST(AppLoad, ExistingSymbolicLinksUnderTheDestinationAreNeverFollowed) {
  TempDir t;
  fs::create_directories(work_of(t) / "Game");
  // The link's target does not exist, so anything that appears there can only have come from
  // following the link.
  fs::create_directory_symlink(t / "outside", work_of(t) / "Game" / "Payload");
  game_ipa().write(t / "Game.ipa");
  std::string got = load_error(t / "Game.ipa", work_of(t));
  // The load must fail with a file error rather than replace the link or write through it.
  EXPECT_EQ(got.rfind("io: ", 0), 0u) << got;
  EXPECT_FALSE(fs::exists(t / "outside"));
}

TEST(AppLoad, LeftoversWithoutPayloadAreKeptAndThePayloadAdded) {
  TempDir t;
  // Placed in the destination before the first load, without a Payload, so there is nothing to
  // reuse but something to preserve.
  write_file(work_of(t) / "Game" / "notes.txt", "mine");
  ZipWriter z = game_ipa();
  z.add("iTunesMetadata.plist", "meta");
  z.write(t / "Game.ipa");
  EXPECT_TRUE(std::holds_alternative<LoadedApp>(app_load(t / "Game.ipa", work_of(t))));
  // The names are in byte order: the dot, then upper case, then lower case. The record of the
  // unpacking sits beside Payload, not inside it.
  EXPECT_EQ(names_in(work_of(t) / "Game"),
            (std::vector<std::string>{".vornhaven-unpacked", "Payload", "iTunesMetadata.plist", "notes.txt"}));
}

TEST(AppLoad, FolderEntriesSymlinkEntriesAndImplicitParents) {
  TempDir t;
  ZipWriter z = game_ipa();  // no folder entries: parents are made per file
  z.add_folder("Payload/Game.app/Empty/");
  // Mode 0120777 marks the entry as a symbolic link, whose data is its target, "/etc".
  z.add("Payload/Game.app/Link", Bytes{'/', 'e', 't', 'c'}, 0120777);
  z.write(t / "Game.ipa");
  ASSERT_TRUE(std::holds_alternative<LoadedApp>(app_load(t / "Game.ipa", work_of(t))));
  fs::path app = work_of(t) / "Game" / "Payload" / "Game.app";
  EXPECT_TRUE(fs::is_directory(app / "Empty"));
  // A link entry is written as a file holding its target, never as a link.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(app / "Link")));
  // Four bytes are the length of "/etc", so the target was stored as data and not resolved.
  EXPECT_EQ(fs::file_size(app / "Link"), 4u);
}

// An unpacking is reused while it came from the archive as it is now; a replaced archive, another
// one of the same name or an unpacking without its record are unpacked afresh, and nothing of the
// earlier Payload outlives it.
TEST(AppLoad, AnUnpackingIsReusedOnlyForTheArchiveItCameFrom) {
  TempDir t;
  // The name sets both the .app folder and the identifier, and the version tells builds apart, so
  // one string can show which archive was loaded.
  auto app_ipa = [](const std::string& name, const std::string& version) {
    ZipWriter z;
    PlistDict info = info_dict("Game", "com.example." + name);
    info.set("CFBundleVersion", version);
    z.add("Payload/" + name + ".app/Info.plist", plist_bytes(info));
    z.add("Payload/" + name + ".app/Game", tiny_macho());
    return z;
  };
  // Gives results such as "Game.app 1", or the error text, so a failed load shows up in the
  // comparison.
  auto version_of = [&](const fs::path& ipa) {
    auto loaded = app_load(ipa, work_of(t));
    if (auto* text = std::get_if<std::string>(&loaded)) return "error: " + *text;
    const AppBundle& b = std::get<LoadedApp>(loaded).bundle;
    return bundle_folder_name(b) + " " + bundle_info_string(b, "CFBundleVersion").value_or("");
  };
  fs::path payload = work_of(t) / "Game" / "Payload";
  // A file that no archive contains: it survives a reuse and disappears when Payload is replaced.
  fs::path marker = payload / "Game.app" / "marker";
  struct Step {
    const char* what;
    std::function<void()> change;  // before the load
    fs::path ipa;
    const char* loads;
    // False on the first step because no marker has been written yet, and later because Payload
    // was replaced.
    bool marker_kept;  // the marker written after the previous load is still there
  };
  // The steps depend on their order. "The first one again" expects version 2 because the third
  // step rewrote that archive, and it expects no marker because the other app took over the shared
  // "Game" work folder in between.
  std::vector<Step> steps = {
      {"first start", [] {}, t / "a" / "Game.ipa", "Game.app 1", false},
      {"unchanged archive", [] {}, t / "a" / "Game.ipa", "Game.app 1", true},
      {"replaced by a newer build", [&] { app_ipa("Game", "2").write(t / "a" / "Game.ipa"); }, t / "a" / "Game.ipa",
       "Game.app 2", false},
      {"another app of the same file name", [&] { app_ipa("Other", "7").write(t / "b" / "Game.ipa"); },
       t / "b" / "Game.ipa", "Other.app 7", false},
      {"the first one again", [] {}, t / "a" / "Game.ipa", "Game.app 2", false},
      {"an unpacking without its record", [&] { fs::remove(work_of(t) / "Game" / ".vornhaven-unpacked"); },
       t / "a" / "Game.ipa", "Game.app 2", false},
  };
  // Written before the loop, so the first two steps can load an archive that nobody changes
  // between them.
  app_ipa("Game", "1").write(t / "a" / "Game.ipa");
  for (const Step& s : steps) {
    // The change comes before the load, and the checks after it see the effect of that load alone.
    s.change();
    EXPECT_EQ(version_of(s.ipa), s.loads) << s.what;
    EXPECT_EQ(fs::exists(marker), s.marker_kept) << s.what;
    // One app in Payload: nothing of an earlier unpacking is left to be found first.
    EXPECT_EQ(names_in(payload).size(), 1u) << s.what;
    // Set up for the next step. After the other app's step there is no Game.app, and so no marker
    // is written.
    if (fs::exists(payload / "Game.app")) write_file(marker, "x");
  }
}
