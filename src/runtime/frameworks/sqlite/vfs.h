// The file layer under the app's databases: a VFS of our own over the library's default one, used
// for every connection the app opens (never the default VFS). Every name the library hands it, the
// names of the two opens, those of ATTACH and VACUUM INTO, journals and temporary files alike,
// stays inside the app folder or the sandbox: a name already inside passes, any other name is a
// guest path mapped like the app's own file names, and a name that does not map cannot be opened.
// Temporary files go to the sandbox's "tmp" folder.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vh {

struct GuestFileSystem;

// The host path the library may use for a name: a host path lexically inside the app folder or
// the sandbox keeps its place (with host symbolic links that would lead out refused), every other
// name is mapped as a guest path; nothing when it does not map.
std::optional<std::string> sqlite_vfs_host_name(const GuestFileSystem& fs, const char* name);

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
