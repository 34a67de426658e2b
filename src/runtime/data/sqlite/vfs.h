// The file layer under the app's databases: a VFS of our own over the library's default one, used
// for every connection the app opens (never the default VFS). The library works with guest paths
// throughout (the names of the two opens, those of ATTACH and VACUUM INTO, journals, -wal and -shm
// files), so what it shows the app (PRAGMA database_list, sqlite3_db_filename) is the guest's own
// path; each name is mapped through the guest file system only when a file is opened, deleted or
// tested, the app folder read-only, and a name that does not map cannot be opened. Temporary
// files go to the sandbox's "tmp" folder.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vh {

struct GuestFileSystem;
struct MappedPath;

// The clean guest path the library is given for a name, when the name maps.
std::optional<std::string> sqlite_vfs_guest_name(const GuestFileSystem& fs, const char* name);
// Where a name the library uses lies on the host (with whether it may be written); nothing when
// it does not map.
std::optional<MappedPath> sqlite_vfs_host_name(const GuestFileSystem& fs, const char* name);

// The name of a new temporary file in the sandbox's "tmp" folder (made when missing).
std::string sqlite_vfs_temp_name(const GuestFileSystem& fs, uint64_t serial);

// One registered VFS over the guest file system; unregistered when destroyed. Connections opened
// on it must be closed first.
class SqliteGuestVfs {
 public:
  explicit SqliteGuestVfs(const GuestFileSystem& fs);
  ~SqliteGuestVfs();
  SqliteGuestVfs(const SqliteGuestVfs&) = delete;
  SqliteGuestVfs& operator=(const SqliteGuestVfs&) = delete;

  // The registered name, for sqlite3_open_v2.
  const char* name() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vh
