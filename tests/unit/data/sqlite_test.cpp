#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/fs.h"
#include "runtime/data/sqlite/handles.h"
#include "runtime/data/sqlite/vfs.h"

namespace vh {
namespace {

namespace fsys = std::filesystem;

// An app folder and a sandbox in a temporary folder, reached through a symbolic link when asked
// (the library resolves links in the names it is given).
struct Folders {
  fsys::path real, root, app, sandbox;
  GuestFileSystem fs;
  explicit Folders(bool via_link = false) {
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
    if (root != real) fsys::remove(root, ec);
    fsys::remove_all(real, ec);
  }
};

// The library is given guest paths and the VFS maps each one when a file is used: host paths,
// even those of the app's own folders, name nothing, and the app folder is read-only.
TEST(SqliteVfs, NamesAreGuestPathsThatStayInsideTheAppFolderAndTheSandbox) {
  Folders f;
  const std::string sb = f.sandbox.string(), app = f.app.string(), H = f.fs.home_path;
  fsys::create_symlink(f.root, f.sandbox / "Documents" / "out");
  f.fs.current_dir = H + "/Documents";
  struct Case {
    std::string name;
    std::optional<std::string> guest, host;
    bool writable = true;
  } cases[] = {
      {H + "/Documents/a.db", H + "/Documents/a.db", sb + "/Documents/a.db"},
      {H + "/Documents/a.db-journal", H + "/Documents/a.db-journal", sb + "/Documents/a.db-journal"},
      {H + "/Library/l.db-wal", H + "/Library/l.db-wal", sb + "/Library/l.db-wal"},
      {f.fs.bundle_path + "/data.db", f.fs.bundle_path + "/data.db", app + "/data.db", false},
      {"rel.db", H + "/Documents/rel.db", sb + "/Documents/rel.db"},  // against the guest's folder
      {H + "/Documents/../Documents/b.db", H + "/Documents/b.db", sb + "/Documents/b.db"},
      {sb + "/Documents/a.db", std::nullopt, std::nullopt},  // the sandbox's host path
      {app + "/data.db", std::nullopt, std::nullopt},
      {"../../../../../../../../etc/passwd", std::nullopt, std::nullopt},
      {f.root.string() + "/outside.db", std::nullopt, std::nullopt},
      {"/etc/passwd", std::nullopt, std::nullopt},
      {H + "/Documents/out/outside.db", std::nullopt, std::nullopt},  // a host link leading out
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sqlite_vfs_guest_name(f.fs, c.name.c_str()), c.guest) << c.name;
    auto mapped = sqlite_vfs_host_name(f.fs, c.name.c_str());
    EXPECT_EQ(mapped ? std::optional(mapped->host.string()) : std::nullopt, c.host) << c.name;
    if (mapped) {
      EXPECT_EQ(mapped->writable, c.writable) << c.name;
    }
  }
  EXPECT_EQ(sqlite_vfs_host_name(f.fs, nullptr), std::nullopt);
  std::string temp = sqlite_vfs_temp_name(f.fs, 7);
  EXPECT_EQ(fsys::path(temp).parent_path(), f.sandbox / "tmp");
  EXPECT_TRUE(fsys::is_directory(f.sandbox / "tmp"));
  EXPECT_NE(temp, sqlite_vfs_temp_name(f.fs, 8));
}

// What the library shows of its files is the guest's path: the main database and an ATTACHed
// one in PRAGMA database_list and sqlite3_db_filename, with a journal in WAL mode beside them.
TEST(SqliteVfs, TheLibraryShowsGuestPaths) {
  Folders f;
  SqliteGuestVfs vfs(f.fs);
  const std::string H = f.fs.home_path;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((H + "/Documents/main.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            vfs.name()),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, ("PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1); ATTACH '" + H +
                              "/Library/side.db' AS side; CREATE TABLE side.u(y);")
                                 .c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(std::string(sqlite3_db_filename(db, "main")), H + "/Documents/main.db");
  EXPECT_EQ(std::string(sqlite3_db_filename(db, "side")), H + "/Library/side.db");
  std::string listed;
  sqlite3_exec(
      db, "PRAGMA database_list",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += std::string(values[1]) + "=" + (values[2] ? values[2] : "") + ";";
        return 0;
      },
      &listed, nullptr);
  EXPECT_EQ(listed, "main=" + H + "/Documents/main.db;side=" + H + "/Library/side.db;");
  EXPECT_TRUE(fsys::exists(f.sandbox / "Documents" / "main.db-wal"));
  EXPECT_TRUE(fsys::exists(f.sandbox / "Library" / "side.db"));
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// A database in the app folder opens for reading only.
TEST(SqliteVfs, TheAppFolderIsReadOnly) {
  Folders f;
  SqliteGuestVfs vfs(f.fs);
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((f.app / "data.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t(x); INSERT INTO t VALUES(7);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((f.fs.bundle_path + "/data.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            vfs.name()),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_db_readonly(db, "main"), 1);
  EXPECT_EQ(sqlite3_exec(db, "INSERT INTO t VALUES(8)", nullptr, nullptr, nullptr), SQLITE_READONLY);
  sqlite3_close(db);
  db = nullptr;
  EXPECT_EQ(sqlite3_open_v2((f.fs.bundle_path + "/new.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            vfs.name()),
            SQLITE_CANTOPEN);
  sqlite3_close(db);
  EXPECT_FALSE(fsys::exists(f.app / "new.db"));
}

// SQL that names files reaches only the app's folders: ATTACH outside fails with the library's
// message and creates nothing, and neither a URI naming another VFS nor a relative climb escapes.
TEST(SqliteVfs, AttachOutsideCreatesNothing) {
  for (bool via_link : {false, true}) {
    Folders f(via_link);
    SqliteGuestVfs vfs(f.fs);
    sqlite3* db = nullptr;
    std::string main_db = f.fs.home_path + "/Documents/main.db";
    ASSERT_EQ(sqlite3_open_v2(main_db.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs.name()),
              SQLITE_OK);
    std::string outside = (f.root / "outside.db").string();
    for (std::string name :
         {outside, "file:" + outside + "?vfs=unix", std::string("../../../../../../..") + outside}) {
      std::string sql = "ATTACH '" + name + "' AS o; CREATE TABLE o.t(x);";
      char* err = nullptr;
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_CANTOPEN) << name;
      EXPECT_EQ(std::string(err ? err : ""), "unable to open database: " + name);
      sqlite3_free(err);
      EXPECT_FALSE(fsys::exists(outside)) << name;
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
  for (GuestAddr i = 1; i < SqliteHandlePool::kQuarantine; i++) pool.release(0x0F300000 + 16 * i);
  EXPECT_EQ(pool.reuse(), std::nullopt);  // 4095 released after the first: not yet
  pool.release(0x0F400000);
  EXPECT_EQ(pool.reuse(), GuestAddr(0x0F200000));
  EXPECT_EQ(pool.reuse(), std::nullopt);
  EXPECT_EQ(pool.waiting(), SqliteHandlePool::kQuarantine);
}

}  // namespace
}  // namespace vh
