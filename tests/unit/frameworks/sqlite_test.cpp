/*
 * Checks that SQLite, run over the guest file system, opens files in the app folder and the
 * sandbox and nowhere else. The first test asks for the host name behind a given name; the second
 * goes through the library itself with ATTACH. Both build a fresh Folders on disk, which its
 * destructor removes. The last test covers the pool that holds back released handle addresses
 * before they are used again.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/fs.h"
#include "runtime/frameworks/sqlite/handles.h"
#include "runtime/frameworks/sqlite/vfs.h"

namespace vh {
namespace {

namespace fsys = std::filesystem;

// An app folder and a sandbox in a temporary folder, reached through a symbolic link when asked
// (the library resolves links in the names it is given).
struct Folders {
  // root is the name the tests use, real the folder behind it; they differ only when a link was
  // asked for.
  fsys::path real, root, app, sandbox;
  GuestFileSystem fs;
  explicit Folders(bool via_link = false) {
    // The process id keeps test processes running side by side out of each other's folders.
    real = fsys::temp_directory_path() / ("vh_sqlite_test_" + std::to_string(getpid()));
    fsys::create_directories(real);
    root = real;
    if (via_link) {
      root = real.string() + "_link";
      fsys::create_directory_symlink(real, root);
    }
    app = root / "apps" / "Game.app";
    sandbox = root / "sandbox" / "org.example.game";
    fsys::create_directories(app);
    fs = fs_new(app, sandbox, "Game.app", "Game");
  }
  ~Folders() {
    std::error_code ec;
    // The link is a separate entry beside the real folder, so removing the tree at real would
    // leave it behind. The error codes keep a failed removal from throwing out of the destructor.
    if (root != real) fsys::remove(root, ec);
    fsys::remove_all(real, ec);
  }
};

TEST(SqliteVfs, NamesStayInsideTheAppFolderAndTheSandbox) {
  Folders f;
  const std::string sb = f.sandbox.string(), app = f.app.string();
  // A host link inside the sandbox that points at its outer folder: "Documents/out/outside.db"
  // looks like an inside name but lands beside the sandbox.
  fsys::create_symlink(f.root, f.sandbox / "Documents" / "out");
  // Relative names start here, so "rel.db" is expected in the sandbox's Documents.
  f.fs.current_dir = f.fs.home_path + "/Documents";
  struct Case {
    std::string name;
    std::optional<std::string> host;
  } cases[] = {
      {sb + "/Documents/a.db", sb + "/Documents/a.db"},
      {sb + "/Documents/a.db-journal", sb + "/Documents/a.db-journal"},
      {app + "/data.db", app + "/data.db"},
      {f.fs.home_path + "/Library/l.db", sb + "/Library/l.db"},            // a guest path
      {f.fs.bundle_path + "/data.db", app + "/data.db"},
      {"rel.db", sb + "/Documents/rel.db"},                                 // against the guest's folder
      {sb + "/Documents/../Documents/b.db", sb + "/Documents/b.db"},
      {sb + "/../outside.db", std::nullopt},                               // ".." climbs out
      {"../../../../../../../../etc/passwd", std::nullopt},
      {f.root.string() + "/outside.db", std::nullopt},                     // a host path outside
      {"/etc/passwd", std::nullopt},
      {sb + "/Documents/out/outside.db", std::nullopt},                    // a host link leading out
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sqlite_vfs_host_name(f.fs, c.name.c_str()), c.host) << c.name;
  // SQLite may pass a VFS a null name when it wants a temporary file; no host name comes of it
  // here.
  EXPECT_EQ(sqlite_vfs_host_name(f.fs, nullptr), std::nullopt);
  std::string temp = sqlite_vfs_temp_name(f.fs, 7);
  EXPECT_EQ(fsys::path(temp).parent_path(), f.sandbox / "tmp");
  EXPECT_TRUE(fsys::is_directory(f.sandbox / "tmp"));
  EXPECT_NE(temp, sqlite_vfs_temp_name(f.fs, 8));
}

// SQL that names files reaches only the app's folders: ATTACH outside fails with the library's
// message and creates nothing, and neither a URI naming another VFS nor a relative climb escapes.
TEST(SqliteVfs, AttachOutsideCreatesNothing) {
  for (bool via_link : {false, true}) {
    Folders f(via_link);
    // Declared before the connection and destroyed after sqlite3_close below, since a connection
    // keeps using the VFS it was opened with.
    SqliteGuestVfs vfs(f.fs);
    sqlite3* db = nullptr;
    std::string main_db = (f.sandbox / "Documents" / "main.db").string();
    ASSERT_EQ(sqlite3_open_v2(main_db.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs.name()),
              SQLITE_OK);
    std::string outside = (f.root / "outside.db").string();
    for (std::string name :
         {outside, "file:" + outside + "?vfs=unix", std::string("../../../../../../..") + outside}) {
      std::string sql = "ATTACH '" + name + "' AS o; CREATE TABLE o.t(x);";
      char* err = nullptr;
      // sqlite3_exec stops at the first statement that fails, so CREATE TABLE does not run after a
      // refused ATTACH.
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_CANTOPEN) << name;
      EXPECT_EQ(std::string(err ? err : ""), "unable to open database: " + name);
      // The message is allocated by SQLite and must go back through its own free, which accepts
      // null.
      sqlite3_free(err);
      EXPECT_FALSE(fsys::exists(outside)) << name;
      // Taken as a plain file name instead of a URI, the second name would be a relative path
      // beginning with "file:", so that spot is checked too.
      EXPECT_FALSE(fsys::exists("file:" + outside)) << name;
    }
    std::string inside = "ATTACH '" + f.fs.home_path + "/Documents/other.db' AS i; CREATE TABLE i.t(x);";
    EXPECT_EQ(sqlite3_exec(db, inside.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(fsys::exists(f.sandbox / "Documents" / "other.db"));
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
  }
}

TEST(SqliteHandles, ReleasedHandlesComeBackOldestFirstAfterTheQuarantine) {
  SqliteHandlePool pool;
  EXPECT_EQ(pool.reuse(), std::nullopt);
  pool.release(0x0F200000);
  // With the first release, kQuarantine addresses now wait. One more makes kQuarantine + 1, which
  // frees the oldest and leaves kQuarantine again, so the next reuse() gives nothing.
  for (GuestAddr i = 1; i < SqliteHandlePool::kQuarantine; i++) pool.release(0x0F300000 + 16 * i);
  EXPECT_EQ(pool.reuse(), std::nullopt);  // 4095 released after the first: not yet
  pool.release(0x0F400000);
  EXPECT_EQ(pool.reuse(), GuestAddr(0x0F200000));
  EXPECT_EQ(pool.reuse(), std::nullopt);
  EXPECT_EQ(pool.waiting(), SqliteHandlePool::kQuarantine);
}

}  // namespace
}  // namespace vh
