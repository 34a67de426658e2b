/*
 * Covers the guest's view of files: how a guest path is normalised, led through guest links, and
 * mapped to a host path in the app folder (read-only), the sandbox (writable) or the system
 * frameworks (read-only), or refused. The fixture builds these folders afresh for each test, and
 * make() stands for a new start over the same sandbox. Links live in a table in memory and in a
 * journal file named "symlinks" in the sandbox, so many tests change fs, call make() and compare
 * the two.
 */
#include "runtime/core/fs.h"

#include "app/bundle.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace fsys = std::filesystem;
using vh::GuestFileSystem;

namespace {

// Home and bundle paths as the guest sees them. The expectations are built from these, and
// NewBuildsNamesAndSandboxFolders checks that fs_new yields them.
const std::string H = "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18";
const std::string B = H + "/Game.app";

// Binary mode keeps carriage returns and line feeds as they are, which the journal tests compare
// byte for byte. A file that cannot be opened reads as "".
std::string read_file(const fsys::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fsys::path& p, std::string_view text) {
  // The stream is a temporary, so the file is flushed and closed by the end of the statement;
  // earlier content is replaced.
  std::ofstream(p, std::ios::binary) << text;
}

// A temporary work area holding an app folder Game.app (with Info.plist and a Resources folder)
// and the path of a sandbox folder that fs_new creates.
class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name into its argument, so this must be an array and not a pointer
    // to a literal.
    char tmpl[] = "/tmp/vh-fs-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    work = tmpl;
    app = work / "Game.app";
    // The parent's name "sandbox" matters: the system frameworks folder is derived from it, and a
    // path such as work/box gets none.
    sandbox = work / "sandbox" / "com.example.game";
    fsys::create_directories(app / "Resources");
    write_file(app / "Info.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleExecutable</key><string>Game</string>"
               "<key>CFBundleIdentifier</key><string>com.example.game</string></dict></plist>\n");
    write_file(app / "Game", "exe");
    fs = make();
  }
  void TearDown() override { fsys::remove_all(work); }

  // Each call loads the link journal again, rewriting it when it is not compact, and makes the
  // sandbox folders that are lacking.
  GuestFileSystem make() { return vh::fs_new(app, sandbox, "Game.app", "Game"); }

  // "app:<rel>" / "box:<rel>" for a mapping into the app folder / sandbox, "none" for no mapping.
  std::string where(std::string_view guest) {
    // The answer tests folder and access together: a path in the app folder that came back
    // writable would read "elsewhere:" and not "app:".
    auto m = vh::fs_host_path(fs, guest);
    if (!m) return "none";
    auto in = [&](const fsys::path& root) -> std::optional<std::string> {
      std::string h = m->host.string(), r = root.string();
      if (h == r) return std::string();
      // Requiring the "/" keeps a sibling whose name merely starts like the root from counting as
      // inside it.
      if (h.starts_with(r + "/")) return h.substr(r.size() + 1);
      return std::nullopt;
    };
    if (auto rel = in(app); rel && !m->writable) return "app:" + *rel;
    if (auto rel = in(sandbox); rel && m->writable) return "box:" + *rel;
    return "elsewhere:" + m->host.string();
  }

  fsys::path work, app, sandbox;
  GuestFileSystem fs;
};

TEST_F(FsTest, NewBuildsNamesAndSandboxFolders) {
  EXPECT_EQ(fs.home_path, H);
  EXPECT_EQ(fs.bundle_path, B);
  EXPECT_EQ(fs.executable_name, "Game");
  EXPECT_EQ(fs.current_dir, "/");
  EXPECT_EQ(fs.symlinks_file, sandbox / "symlinks");
  EXPECT_TRUE(fs.symlinks.empty());
  for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
    EXPECT_TRUE(fsys::is_directory(sandbox / sub)) << sub;
}

TEST_F(FsTest, NewFromTheOpenedBundle) {
  // SetUp has already made the sandbox, so it is removed to prove that opening the bundle brings
  // it back.
  fsys::remove_all(work / "sandbox");
  auto opened = vh::bundle_open(app, work / "sandbox");
  // The message is evaluated only if the assertion fails, when the variant does hold the error
  // text; otherwise std::get would throw.
  ASSERT_TRUE(std::holds_alternative<vh::AppBundle>(opened)) << std::get<std::string>(opened);
  GuestFileSystem from_bundle = vh::fs_new(std::get<vh::AppBundle>(opened));
  EXPECT_EQ(from_bundle.bundle_path, B);
  EXPECT_EQ(from_bundle.executable_name, "Game");
  EXPECT_EQ(from_bundle.app_folder, app);
  // The last folder name, com.example.game, is the CFBundleIdentifier written to Info.plist in
  // SetUp.
  EXPECT_EQ(from_bundle.sandbox_folder, sandbox);
  EXPECT_TRUE(fsys::is_directory(sandbox / "Library" / "Preferences"));
}

TEST_F(FsTest, NormalizePath) {
  // Normalising works on the text alone: a relative path is joined to the current folder, ".."
  // stops at the root and a trailing "/" goes. From H/Documents, "../tmp/./t" becomes H/tmp/t, and
  // an empty path is the current folder itself.
  struct Case {
    std::string cwd, in, out;
  } cases[] = {
      {"/", "a/../../b", "/b"},
      {"/", "", "/"},
      {"/", "./x//y/", "/x/y"},
      {"/", "//var/mobile", "/var/mobile"},
      {"/", "/var/mobile\\Documents", "/var/mobile/Documents"},
      {"/", "/..", "/"},
      {"/", "/a/./b/../../..", "/"},
      {"/", "/a/b/", "/a/b"},
      {"/", "...", "/..."},
      {H + "/Documents", "f.txt", H + "/Documents/f.txt"},
      {H + "/Documents", "../tmp/./t", H + "/tmp/t"},
      {H + "/Documents", "", H + "/Documents"},
      {H + "/Documents", "/etc", "/etc"},
  };
  for (const auto& c : cases) {
    fs.current_dir = c.cwd;
    EXPECT_EQ(vh::fs_normalize_path(fs, c.in), c.out) << "cwd " << c.cwd << " path " << c.in;
  }
}

TEST_F(FsTest, MapsBundleReadOnlyHomeWritableRestAbsent) {
  // The bundle lies inside the home, so its prefix has to win over the home's for B to be
  // read-only. Prefixes end at a component, which leaves "Game.apps" in the sandbox. ".." is taken
  // out before mapping: B + "/.." is the home, and the last row ends at /var/etc.
  struct Case {
    std::string guest, expect;
  } cases[] = {
      {"", "none"},
      {"/", "none"},
      {"/var", "none"},
      {"/var/mobile", "none"},
      {"/var/mobile/Applications", "none"},
      {"/var/mobile/Applications/other", "none"},
      {H + "x", "none"},  // shares the home's prefix but is a sibling of it
      {"/usr/lib", "none"},
      {"/etc/passwd", "none"},
      {B, "app:"},
      {B + "/Info.plist", "app:Info.plist"},
      {B + "//Resources/", "app:Resources"},
      {B + "/..", "box:"},
      {H, "box:"},
      {H + "/Documents/a.txt", "box:Documents/a.txt"},
      {H + "/Game.apps/x", "box:Game.apps/x"},
      {H + "/Documents/../../../../etc", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(where(c.guest), c.expect) << c.guest;
}

// The link table and the keychain lie in the sandbox folder beside the home's folders, but no
// guest path reaches them, through a link or "..", and a listing of the home leaves them out.
TEST_F(FsTest, TheEmulatorsOwnFilesAreOutOfTheGuestsReach) {
  write_file(sandbox / "keychain.plist", "k");
  // The relative target starts from the link's folder, so this points at H/keychain.plist.
  // Creating the link succeeds; the refusal comes when the path is mapped.
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/kc", "../keychain.plist"));
  // The reserved names count directly under the home and in exact case. A suffix is reserved only
  // in the shape of a temporary, a dot and six characters, so ".old" stays an ordinary file.
  struct Case {
    std::string guest, expect;
  } cases[] = {
      {H + "/keychain.plist", "none"},
      {H + "/symlinks", "none"},
      {H + "/keychain.plist.Ab12Cd", "none"},  // a rewrite's temporary
      {H + "/Library/Preferences/../../keychain.plist", "none"},
      {H + "/Documents/kc", "none"},
      {H + "/Keychain.plist", "box:Keychain.plist"},
      {H + "/keychain.plist.old", "box:keychain.plist.old"},
      {H + "/Documents/keychain.plist", "box:Documents/keychain.plist"},
      {H + "/Documents/symlinks", "box:Documents/symlinks"},
  };
  for (const auto& c : cases) EXPECT_EQ(where(c.guest), c.expect) << c.guest;
  EXPECT_TRUE(vh::fs_is_home(fs, H));
  EXPECT_TRUE(vh::fs_is_home(fs, H + "/Documents/../"));
  EXPECT_FALSE(vh::fs_is_home(fs, H + "/Documents"));
  for (const char* name : {"keychain.plist", "symlinks", "symlinks.a1B2c3"})
    EXPECT_TRUE(vh::fs_is_own_file_name(name)) << name;
  // "symlinks.a1B2c" has five characters after the dot, one too few for a temporary.
  for (const char* name : {"Documents", "keychain.plist.old", "Keychain.plist", "symlinks.a1B2c"})
    EXPECT_FALSE(vh::fs_is_own_file_name(name)) << name;
}

// What a killed rewrite left beside the emulator's own files and the preferences domains goes at
// the next start when it is older than a minute; young temporaries and the app's files stay.
TEST_F(FsTest, StaleTemporariesOfOwnFilesGoAtStart) {
  // Five minutes back is well past the one-minute limit, so slow test runs do not change the
  // outcome.
  const auto old_time = fsys::file_time_type::clock::now() - std::chrono::minutes(5);
  // To be removed, a file must be old, end in a six-character suffix, and belong to an own file in
  // the sandbox's top folder or to a preferences domain. "notes.txt.a1B2c3" lacks ".plist" before
  // the suffix, and ".plist.a1B2c3" lacks a domain name.
  struct Case {
    fsys::path file;
    bool old, gone;
  } cases[] = {
      {sandbox / "keychain.plist.Q1w2E3", true, true},
      {sandbox / "symlinks.zzzzzz", true, true},
      {sandbox / "Library/Preferences/com.example.game.plist.a1B2c3", true, true},
      {sandbox / "Library/Preferences/.GlobalPreferences.plist.XyZ123", true, true},
      {sandbox / "keychain.plist.Q1w2E4", false, false},  // a save under way elsewhere
      {sandbox / "keychain.plist.toolong1", true, false},
      {sandbox / "Documents/keychain.plist.Q1w2E3", true, false},
      {sandbox / "Library/Preferences/notes.txt.a1B2c3", true, false},
      {sandbox / "Library/Preferences/.plist.a1B2c3", true, false},
  };
  for (const auto& c : cases) {
    write_file(c.file, "x");
    if (c.old) fsys::last_write_time(c.file, old_time);
  }
  // The clean-up happens inside this call, so the files have to be written and dated before it.
  fs = make();
  for (const auto& c : cases) EXPECT_EQ(!fsys::exists(c.file), c.gone) << c.file;
}

TEST_F(FsTest, MapToHostRefusesPiecesThatAreNotPlainNames) {
  // fs_map_to_host expects a path already normalised and refuses "." and ".." instead of resolving
  // them. The explicit length 4 keeps the zero byte in the last name, which a C string would cut
  // off.
  for (const std::string& bad : std::vector<std::string>{H + "/./x", H + "/a/../x", H + "/..", B + "/.", H + std::string("/a\0b", 4)})
    EXPECT_FALSE(vh::fs_map_to_host(fs, bad)) << bad;
  // An empty piece between two slashes is skipped, not refused.
  auto m = vh::fs_map_to_host(fs, H + "/a//b");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->host, sandbox / "a" / "b");
}

// The system frameworks' bundles: the guest's /System/Library/Frameworks, read-only, onto the
// work folder's system/Frameworks beside its sandbox folder; no mapping for another layout.
TEST_F(FsTest, SystemFrameworksMapReadOnlyIntoTheWorkFolder) {
  const fsys::path root = work / "system" / "Frameworks";
  EXPECT_EQ(fs.system_frameworks_folder, root);
  struct Case {
    std::string guest;
    std::optional<fsys::path> host;
  } cases[] = {
      {"/System/Library/Frameworks", root},
      {"/System/Library/Frameworks/UIKit.framework/Tock.aiff", root / "UIKit.framework" / "Tock.aiff"},
      {"/System/Library/Frameworks//UIKit.framework/./", root / "UIKit.framework"},
      {"/System/Library/Frameworks/a/../../Fonts", std::nullopt},
      {"/System/Library/FrameworksX", std::nullopt},
      {"/System/Library", std::nullopt},
      {"/System", std::nullopt},
  };
  for (const Case& c : cases) {
    auto m = vh::fs_host_path(fs, c.guest);
    // Fatal on purpose: the lines below dereference both optionals, so they must agree on whether
    // there is a value.
    ASSERT_EQ(m.has_value(), c.host.has_value()) << c.guest;
    if (!m) continue;
    EXPECT_EQ(m->host, *c.host) << c.guest;
    EXPECT_FALSE(m->writable) << c.guest;
  }
  // These ancestors count as folders although the table above gives them no host path, so a guest
  // can walk down to the frameworks.
  EXPECT_TRUE(vh::fs_is_dir(fs, "/System"));
  EXPECT_TRUE(vh::fs_is_dir(fs, "/System/Library"));
  // A folder is derived only from an absolute path of the form work/sandbox/name with a work
  // folder below the root; "/sandbox/a" has just the root there. Anything else yields an empty
  // path.
  for (const char* sandbox_folder : {"/tmp/box", "/sandbox/a", "sandbox/a", "/"})
    EXPECT_EQ(vh::fs_system_frameworks_folder(sandbox_folder), fsys::path()) << sandbox_folder;
  GuestFileSystem elsewhere = vh::fs_new(app, work / "box", "Game.app", "Game");
  EXPECT_FALSE(vh::fs_host_path(elsewhere, "/System/Library/Frameworks/UIKit.framework"));
  // Without a frameworks folder, the ancestors that led to it are no folders either.
  EXPECT_FALSE(vh::fs_is_dir(elsewhere, "/System"));
}

TEST_F(FsTest, IsDir) {
  fsys::remove_all(work / "sandbox");  // ancestors of the home answer without the host
  EXPECT_TRUE(vh::fs_is_dir(fs, "/"));
  EXPECT_TRUE(vh::fs_is_dir(fs, "/var"));
  EXPECT_TRUE(vh::fs_is_dir(fs, "/var/mobile/"));
  EXPECT_TRUE(vh::fs_is_dir(fs, "/var/mobile/Applications"));
  EXPECT_TRUE(vh::fs_is_dir(fs, H));
  // Below the home the host decides, and its folder has just been removed; make() brings it back
  // for the checks that follow.
  EXPECT_FALSE(vh::fs_is_dir(fs, H + "/Documents"));
  fs = make();
  // The empty path is refused here, although fs_normalize_path turns it into the current folder
  // "/", which is a folder.
  EXPECT_FALSE(vh::fs_is_dir(fs, ""));
  EXPECT_TRUE(vh::fs_is_dir(fs, H + "/Documents"));
  EXPECT_TRUE(vh::fs_is_dir(fs, B));
  EXPECT_TRUE(vh::fs_is_dir(fs, B + "/Resources"));
  EXPECT_FALSE(vh::fs_is_dir(fs, B + "/Info.plist"));
  EXPECT_FALSE(vh::fs_is_dir(fs, "/usr"));
  EXPECT_FALSE(vh::fs_is_dir(fs, "/var/mobile/Applications/other"));
}

TEST_F(FsTest, LinksResolveAndMap) {
  // A relative target starts from the link's own folder. From H/Documents, "../Game.app" is the
  // bundle, but "../../Game.app" climbs above the home and maps to nothing. An empty target stands
  // for the link's folder, so "l/y" becomes "Documents/y".
  struct Case {
    std::string link, dest, guest, expect;
  } cases[] = {
      {H + "/Documents/l", "x", H + "/Documents/l/y", "box:Documents/x/y"},
      {H + "/Documents/l", "../x", H + "/Documents/l/y", "box:x/y"},
      {H + "/Documents/l", H + "/tmp", H + "/Documents/l/y", "box:tmp/y"},
      {H + "/Documents/l", "", H + "/Documents/l/y", "box:Documents/y"},
      {H + "/Documents/app", B, H + "/Documents/app/Info.plist", "app:Info.plist"},
      {H + "/Documents/out", "/etc", H + "/Documents/out/passwd", "none"},
      {H + "/Documents/up", "../../../../../etc", H + "/Documents/up/passwd", "none"},
      {H + "/Documents/up", "../../Game.app", H + "/Documents/up", "none"},
      {H + "/Documents/up", "../Game.app", H + "/Documents/up/Info.plist", "app:Info.plist"},
      {H + "/Documents/l", "x", H + "/Documents/lx", "box:Documents/lx"},  // not a link
  };
  for (const auto& c : cases) {
    // Several rows use the same link path, and creating a link that exists is refused.
    fs.symlinks.clear();
    ASSERT_TRUE(vh::fs_create_symlink(fs, c.link, c.dest)) << c.link;
    EXPECT_EQ(where(c.guest), c.expect) << c.link << " -> " << c.dest << ", " << c.guest;
  }
}

TEST_F(FsTest, LinksToLinksAndLoops) {
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/a", "b"));
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/b", "Documents/c"));
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/c", "/etc"));
  // Each pass swaps one link: H/a/f, H/b/f, H/Documents/c/f, then /etc/f. Resolving may leave the
  // home; the mapping is what refuses the result.
  EXPECT_EQ(vh::fs_resolve_symlinks(fs, H + "/a/f"), "/etc/f");
  EXPECT_EQ(where(H + "/a/f"), "none");

  fs.symlinks.clear();
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/x", "y"));
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/y", "x"));
  // 32 substitutions alternate x -> y -> x ...; an even count ends back at x.
  EXPECT_EQ(vh::fs_resolve_symlinks(fs, H + "/Documents/x/f"), H + "/Documents/x/f");
  EXPECT_EQ(vh::fs_resolve_symlinks(fs, H + "/Documents/y"), H + "/Documents/y");
  // A loop is no error: the path left after the last substitution is mapped like any other.
  EXPECT_EQ(where(H + "/Documents/x/f"), "box:Documents/x/f");

  // A link to its own child grows the path on each pass; it still ends after 32.
  fs.symlinks.clear();
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/g", "g/g"));
  std::string grown = H;
  // Each pass turns H/g into H/g/g and so adds one "/g". With the one at the start, 32 passes give
  // 33, hence the "<=".
  for (int i = 0; i <= vh::kFsMaxLinkSubstitutions; ++i) grown += "/g";
  EXPECT_EQ(vh::fs_resolve_symlinks(fs, H + "/g"), grown);
}

TEST_F(FsTest, OuterLinkAppliesBeforeInnerOne) {
  // The table is filled directly because fs_create_symlink resolves the folder first and would
  // store the second link as H/Documents/x. Once "d" is replaced, the entry for H/d/x no longer
  // matches, so /etc is not reached.
  fs.symlinks = {{H + "/d", "Documents"}, {H + "/d/x", "/etc"}};
  EXPECT_EQ(vh::fs_resolve_symlinks(fs, H + "/d/x"), H + "/Documents/x");
}

TEST_F(FsTest, HostSymlinksNeverLeadOutOfTheirFolder) {
  fsys::create_directories(sandbox / "Documents" / "real");
  write_file(sandbox / "Documents" / "real" / "f", "x");
  fsys::create_directory_symlink("/etc", sandbox / "Documents" / "etc");
  fsys::create_symlink("../../../../../../../../etc/passwd", sandbox / "Documents" / "up");
  // "nothere" does not exist, and dropping "nothere/.." from the text leaves Documents/etc, the
  // link to /etc made above. A missing piece must therefore not end the check early.
  fsys::create_symlink("nothere/../etc", sandbox / "Documents" / "sneak");
  fsys::create_symlink("real", sandbox / "Documents" / "rel");
  // The temporary folder may itself be reached through a link, so the absolute target is spelled
  // by its canonical path.
  fsys::create_symlink(fsys::canonical(sandbox) / "Documents" / "real", sandbox / "Documents" / "abs");
  fsys::create_symlink("loop2", sandbox / "Documents" / "loop1");
  fsys::create_symlink("loop1", sandbox / "Documents" / "loop2");
  fsys::create_symlink(fsys::canonical(app), sandbox / "Documents" / "toapp");
  fsys::create_directory_symlink("/etc", app / "Resources" / "etc");

  // The host path returned is the resolved one, so "rel/f" is reported under "real". A tail that
  // does not exist yet is kept, as needed for creating files.
  struct Case {
    std::string guest, expect;
  } cases[] = {
      {H + "/Documents/etc", "none"},
      {H + "/Documents/etc/passwd", "none"},
      {H + "/Documents/up", "none"},
      {H + "/Documents/sneak/passwd", "none"},
      {H + "/Documents/loop1", "none"},
      {H + "/Documents/toapp/Info.plist", "none"},  // the app folder is outside the sandbox
      {B + "/Resources/etc/hosts", "none"},
      {H + "/Documents/rel/f", "box:Documents/real/f"},
      {H + "/Documents/abs/f", "box:Documents/real/f"},
      {H + "/Documents/rel/missing/more", "box:Documents/real/missing/more"},
  };
  for (const auto& c : cases) EXPECT_EQ(where(c.guest), c.expect) << c.guest;
  EXPECT_FALSE(vh::fs_is_dir(fs, H + "/Documents/etc"));
  EXPECT_TRUE(vh::fs_is_dir(fs, H + "/Documents/rel"));
  // A guest link may not sit where a host entry (even a dangling link) already is.
  EXPECT_FALSE(vh::fs_create_symlink(fs, H + "/Documents/etc", "x"));
}

TEST_F(FsTest, CreateRefusals) {
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/l", "x"));
  // Kept to show below that a refused change adds nothing to the journal.
  std::string before = read_file(fs.symlinks_file);
  EXPECT_EQ(before, H + "/Documents/l\tx\n");
  write_file(sandbox / "Documents" / "file", "");
  // Refused are the bundle, places outside the home, and names already taken by a host entry or a
  // link. The last one matches the existing link only after normalising.
  for (const std::string& link : std::vector<std::string>{B + "/l", B, "/tmp/l", "/var/mobile/l", "/", H + "/Documents/file", H + "/Documents",
                           H + "/Documents/l", H + "/Documents/./l"})
    EXPECT_FALSE(vh::fs_create_symlink(fs, link, "y")) << link;
  EXPECT_FALSE(vh::fs_remove_symlink(fs, H + "/Documents/absent"));
  EXPECT_EQ(read_file(fs.symlinks_file), before);
  EXPECT_EQ(fs.symlinks.size(), 1u);
}

TEST_F(FsTest, TextsTheFileCannotCarryAreRefused) {
  // A journal line is link, tab, target, line feed, or the link alone for a removal. A tab or line
  // feed in the link would split it wrongly, while a target may hold tabs because the first one
  // divides the line. A carriage return is lost before a line feed, so neither text may end in
  // one. Bytes that are not UTF-8 would make the whole file load as empty.
  struct Case {
    std::string link, dest;
    bool ok;
  } cases[] = {
      {"a\tb", "x", false},   {"a\nb", "x", false},  {"a\r", "x", false},
      {"a", "x\ny", false},   {"a", "x\r", false},   {"a", "\xff", false},
      {"\xc0\xaf", "x", false},
      {"a\rb", "x", true},    {"a", "x\ty", true},   {"a", "x\ry", true},
      {"a", "", true},        {"caf\xc3\xa9", "\xe2\x82\xac", true},
  };
  fs.current_dir = H + "/Documents";
  for (const auto& c : cases) {
    // The check and the creation must agree, so both are tested on each row.
    EXPECT_EQ(vh::fs_symlink_text_storable(fs, c.link, c.dest), c.ok) << c.link << " -> " << c.dest;
    EXPECT_EQ(vh::fs_create_symlink(fs, c.link, c.dest), c.ok) << c.link << " -> " << c.dest;
    // Forgets the link in memory so that the next row can use the name "a" again.
    fs.symlinks.clear();
  }
  // A tab reached through a linked folder counts too: the stored link path would hold it.
  ASSERT_TRUE(vh::fs_create_symlink(fs, "d", "x\ty"));
  // "d/l" resolves to a path under "x\ty", which holds a tab although the argument does not.
  EXPECT_FALSE(vh::fs_symlink_text_storable(fs, "d/l", "z"));
  EXPECT_FALSE(vh::fs_create_symlink(fs, "d/l", "z"));
}

// Each change appends one line to the journal; loading compacts it into one line per link in
// ascending order, leaving no temporary behind.
TEST_F(FsTest, JournalAppendsEachChangeAndLoadingCompactsIt) {
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/b", "2"));
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/a", "1\t1"));
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/B", ""));
  EXPECT_EQ(read_file(fs.symlinks_file),
            H + "/Documents/b\t2\n" + H + "/Documents/a\t1\t1\n" + H + "/Documents/B\t\n");
  GuestFileSystem again = make();
  EXPECT_EQ(again.symlinks, fs.symlinks);
  EXPECT_EQ(vh::fs_read_link(again, H + "/Documents/a"), "1\t1");
  // Only removals or overridden lines make a rewrite: these lines stay as they were appended.
  EXPECT_EQ(read_file(fs.symlinks_file),
            H + "/Documents/b\t2\n" + H + "/Documents/a\t1\t1\n" + H + "/Documents/B\t\n");

  ASSERT_TRUE(vh::fs_remove_symlink(fs, H + "/Documents/a"));
  // The path is normalised before the lookup, so this removes H/Documents/b, and the journal gets
  // the normalised name.
  ASSERT_TRUE(vh::fs_remove_symlink(fs, "/var/mobile/../mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/Documents/b"));
  EXPECT_EQ(read_file(fs.symlinks_file), H + "/Documents/b\t2\n" + H + "/Documents/a\t1\t1\n" + H + "/Documents/B\t\n" +
                                             H + "/Documents/a\n" + H + "/Documents/b\n");
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/a", "again"));
  again = make();
  EXPECT_EQ(again.symlinks, fs.symlinks);
  // Six appended lines shrink to two. Order is by byte value, so "B" comes before "a".
  EXPECT_EQ(read_file(fs.symlinks_file), H + "/Documents/B\t\n" + H + "/Documents/a\tagain\n");
  for (const auto& e : fsys::directory_iterator(sandbox))
    EXPECT_TRUE(e.is_directory() || e.path().filename() == "symlinks") << e.path();

  // Removed through the reloaded table; the next make() then finds only cancelled links and
  // rewrites the file as empty.
  ASSERT_TRUE(vh::fs_remove_symlink(again, H + "/Documents/B"));
  ASSERT_TRUE(vh::fs_remove_symlink(again, H + "/Documents/a"));
  EXPECT_TRUE(make().symlinks.empty());
  EXPECT_EQ(read_file(fs.symlinks_file), "");
}

// An append cut short (the process killed inside its write) leaves a last line without its line
// feed: it counts for nothing, and loading drops it so the next append starts a line of its own.
TEST_F(FsTest, AnInterruptedAppendIsDroppedWhenLoaded) {
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/a", "1"));
  // Written past the API to imitate the torn line: a link and part of its target, with no line
  // feed.
  std::ofstream(fs.symlinks_file, std::ios::binary | std::ios::app) << H << "/Documents/b\tpart";
  GuestFileSystem again = make();
  EXPECT_EQ(again.symlinks, (std::map<std::string, std::string>{{H + "/Documents/a", "1"}}));
  // Had the fragment stayed, this line would join it and read as a link b with a garbled target.
  ASSERT_TRUE(vh::fs_create_symlink(again, H + "/Documents/c", "3"));
  EXPECT_EQ(read_file(fs.symlinks_file), H + "/Documents/a\t1\n" + H + "/Documents/c\t3\n");
  EXPECT_EQ(make().symlinks.size(), 2u);
}

TEST(FsLinkJournal, LinesRemovalsAndCompactness) {
  // compact tells whether a rewrite would gain anything: a removal, an overridden line or a cut
  // last line makes it false. "/gone\n" removes a link that was not there, which leaves the table
  // empty but still is not compact.
  struct Case {
    std::string text;
    std::map<std::string, std::string> table;
    bool compact;
  } cases[] = {
      {"", {}, true},
      {"/b\t2\n/a\t1\n", {{"/a", "1"}, {"/b", "2"}}, true},  // appended order is compact too
      {"/a\t1\n/b\t2\n/a\n/a\t3\n/b\n", {{"/a", "3"}}, false},
      {"/a\t1\n/a\t2\n", {{"/a", "2"}}, false},
      {"/a\t1\n/b\t2", {{"/a", "1"}}, false},
      {"/gone\n", {}, false},
  };
  for (const Case& c : cases) {
    vh::FsLinkJournal j = vh::fs_parse_link_journal(c.text);
    EXPECT_EQ(j.table, c.table) << c.text;
    EXPECT_EQ(j.compact, c.compact) << c.text;
    // Text written from a table must load as compact, or each start would rewrite the file again.
    EXPECT_TRUE(vh::fs_parse_link_journal(vh::fs_link_journal_text(j.table)).compact) << c.text;
  }
}

TEST_F(FsTest, LoadTakesLinesAsTheyStand) {
  // Lines are taken literally: "/c\tx\ty" splits at its first tab, spaces around "/e" stay, a line
  // without a tab removes a link that may not exist, and the last line is dropped for want of a
  // line feed.
  struct Case {
    std::string name, text;
    std::map<std::string, std::string> table;
  } cases[] = {
      {"empty file", "", {}},
      {"crlf, removal lines, duplicates, last line without LF",
       "/a\t1\r\nno tab here\n\n/b\tfirst\n/b\tsecond\n/c\tx\ty\n/d\t\n /e \t./e/\n/f\tcut sho",
       {{"/a", "1"}, {"/b", "second"}, {"/c", "x\ty"}, {"/d", ""}, {" /e ", "./e/"}}},
      {"a carriage return not before a line feed stays", "/a\tx\ry\n/b\tz\r\n", {{"/a", "x\ry"}, {"/b", "z"}}},
      {"not UTF-8", "/a\t1\n/b\t\xff\n", {}},
      {"entries are not normalised", "a//b/\t../x\n", {{"a//b/", "../x"}}},
  };
  for (const auto& c : cases) {
    write_file(sandbox / "symlinks", c.text);
    EXPECT_EQ(make().symlinks, c.table) << c.name;
    // The first make() may have rewritten the file, so a second load checks that the rewritten
    // text gives the same table.
    EXPECT_EQ(make().symlinks, c.table) << c.name << " (compacted)";
  }
  fsys::remove(sandbox / "symlinks");
  EXPECT_TRUE(make().symlinks.empty());
  // With a folder where the file should be, loading ends in an empty table instead of an error.
  fsys::create_directory(sandbox / "symlinks");  // unreadable as a file
  EXPECT_TRUE(make().symlinks.empty());
}

TEST_F(FsTest, FailedRewriteKeepsThePreviousFile) {
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/a", "1"));
  std::string before = read_file(fs.symlinks_file);
  // Cap the size of files this process may write, so the next append (and the rewrite that
  // follows its failure) fails midway.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process; ignored, the write
  // reports an error instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit cap = old;
  // Four bytes of room let the append start and then fail partway. Only the soft limit is lowered,
  // so it can be raised again afterwards.
  cap.rlim_cur = before.size() + 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cap), 0);
  bool created = vh::fs_create_symlink(fs, H + "/Documents/b", std::string(200, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Limit and handler are put back before the expectations, so that the test's own output is not
  // affected.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(created);  // the table in memory holds the change
  EXPECT_EQ(fs.symlinks.size(), 2u);
  // The few bytes that fitted must be gone again, not left behind as a partial line.
  EXPECT_EQ(read_file(fs.symlinks_file), before);
  for (const auto& e : fsys::directory_iterator(sandbox))
    EXPECT_TRUE(e.is_directory() || e.path().filename() == "symlinks") << e.path();
}

TEST_F(FsTest, LinkLookupsResolveTheFolderOnly) {
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/d", "sub"));
  fsys::create_directory(sandbox / "Documents" / "sub");
  // The last component is left alone because it names the link itself; only the folder before it
  // is resolved, as the next line shows.
  EXPECT_EQ(vh::fs_normalize_link_path(fs, H + "/Documents/d"), H + "/Documents/d");
  EXPECT_EQ(vh::fs_normalize_link_path(fs, H + "/Documents/d/m"), H + "/Documents/sub/m");
  EXPECT_EQ(vh::fs_normalize_link_path(fs, "/"), "/");
  EXPECT_EQ(vh::fs_normalize_link_path(fs, "/x"), "/x");
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/d/m", "target"));
  // The table is keyed by the resolved folder, so the link is found through "d" and through "sub"
  // alike.
  EXPECT_TRUE(fs.symlinks.contains(H + "/Documents/sub/m"));
  EXPECT_EQ(vh::fs_read_link(fs, H + "/Documents/d/m"), "target");
  EXPECT_EQ(vh::fs_read_link(fs, H + "/Documents/sub/m"), "target");
  EXPECT_EQ(vh::fs_read_link(fs, H + "/Documents/d"), "sub");
  // "sub" is a real folder, not a link, so there is no target to read.
  EXPECT_EQ(vh::fs_read_link(fs, H + "/Documents/sub"), std::nullopt);
  // Unlike reading a link, this follows the last component too: "d" leads to "sub", which exists.
  EXPECT_TRUE(vh::fs_is_dir(fs, H + "/Documents/d"));

  // The folder "deeper" does not exist on the host, and the link is accepted all the same.
  ASSERT_TRUE(vh::fs_create_symlink(fs, H + "/Documents/sub/deeper/n", "z"));
  // Direct children only: "sub/m" and "sub/deeper/n" lie further down and are left out.
  EXPECT_EQ(vh::fs_symlink_names_in_dir(fs, H + "/Documents"), std::vector<std::string>{"d"});
  EXPECT_EQ(vh::fs_symlink_names_in_dir(fs, H + "/Documents/d/"), std::vector<std::string>{"m"});
  EXPECT_TRUE(vh::fs_symlink_names_in_dir(fs, "/").empty());
  // Set directly, since fs_create_symlink refuses places outside the home. It checks the root,
  // where the parent of "/top" is "/" and not an empty string.
  fs.symlinks["/top"] = "x";
  EXPECT_EQ(vh::fs_symlink_names_in_dir(fs, "/"), std::vector<std::string>{"top"});
}

}  // namespace
