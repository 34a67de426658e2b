#include "runtime/data/sqlite/vfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include "common/panic.h"
#include "runtime/core/fs.h"

namespace vh {

namespace fsys = std::filesystem;

std::optional<std::string> sqlite_vfs_guest_name(const GuestFileSystem& fs, const char* name) {
  if (!name || !*name || !fs_host_path(fs, name)) return std::nullopt;
  return fs_normalize_path(fs, name);
}

std::optional<MappedPath> sqlite_vfs_host_name(const GuestFileSystem& fs, const char* name) {
  if (!name || !*name) return std::nullopt;
  return fs_host_path(fs, name);
}

std::string sqlite_vfs_temp_name(const GuestFileSystem& fs, uint64_t serial) {
  fsys::path dir = fs.sandbox_folder / "tmp";
  std::error_code ec;
  fsys::create_directories(dir, ec);
  char leaf[64];
  std::snprintf(leaf, sizeof leaf, "sqlite-temp-%ld-%llu", long(getpid()), (unsigned long long)serial);
  return (dir / leaf).string();
}

// The registered VFS; its pAppData leads back here.
struct SqliteGuestVfs::Impl {
  sqlite3_vfs vfs{};
  sqlite3_vfs* base = nullptr;
  const GuestFileSystem* fs = nullptr;
  std::string name;
  int base_size = 0;  // the base file object's size, rounded up to 8: our name buffer follows it
  uint64_t temp_serial = 0;
  uint64_t temp_salt = 0;

  static Impl& of(sqlite3_vfs* v) { return *static_cast<Impl*>(v->pAppData); }
  // Room for one name after the base file object: the library keeps the name of a file it opened
  // for the file's lifetime (shared-memory names derive from it).
  char* name_buffer(sqlite3_file* f) const { return reinterpret_cast<char*>(f) + base_size; }
  size_t name_room() const { return size_t(base->mxPathname) + 4; }

  static int open(sqlite3_vfs* v, sqlite3_filename zName, sqlite3_file* f, int flags, int* out_flags) {
    Impl& self = of(v);
    char* buffer = self.name_buffer(f);
    std::memset(buffer, 0, self.name_room());
    std::string host;
    if (!zName) {
      host = sqlite_vfs_temp_name(*self.fs, self.temp_salt ^ ++self.temp_serial);
      flags |= SQLITE_OPEN_DELETEONCLOSE;
    } else {
      auto mapped = sqlite_vfs_host_name(*self.fs, zName);
      if (!mapped) return SQLITE_CANTOPEN;
      // The app folder is read-only: its files open for reading only, and nothing is made there.
      if (!mapped->writable && (flags & SQLITE_OPEN_READWRITE)) {
        std::error_code ec;
        if (!fsys::exists(mapped->host, ec)) return SQLITE_CANTOPEN;
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
      }
      host = mapped->host.string();
    }
    if (host.size() + 2 > self.name_room()) return SQLITE_CANTOPEN;
    // A name of our own carries no URI parameters (the buffer ends in several NULs).
    std::memcpy(buffer, host.data(), host.size());
    return self.base->xOpen(self.base, buffer, f, flags & ~SQLITE_OPEN_URI, out_flags);
  }
  static int remove(sqlite3_vfs* v, const char* zName, int sync_dir) {
    Impl& self = of(v);
    auto mapped = sqlite_vfs_host_name(*self.fs, zName);
    if (!mapped) return SQLITE_CANTOPEN;
    if (!mapped->writable) return SQLITE_IOERR_DELETE;
    return self.base->xDelete(self.base, mapped->host.c_str(), sync_dir);
  }
  static int access(sqlite3_vfs* v, const char* zName, int flags, int* out) {
    Impl& self = of(v);
    auto mapped = sqlite_vfs_host_name(*self.fs, zName);
    if (!mapped) {
      *out = 0;  // a name outside is simply absent
      return SQLITE_OK;
    }
    if (flags == SQLITE_ACCESS_READWRITE && !mapped->writable) {
      *out = 0;
      return SQLITE_OK;
    }
    return self.base->xAccess(self.base, mapped->host.c_str(), flags, out);
  }
  // The library names a database, its journals and ATTACHed files by what this answers: the
  // guest's own clean path, so the app never sees where its files lie on the host.
  static int full_pathname(sqlite3_vfs* v, const char* zName, int n_out, char* out) {
    auto guest = sqlite_vfs_guest_name(*of(v).fs, zName);
    if (!guest || guest->size() + 1 > size_t(n_out)) return SQLITE_CANTOPEN;
    std::memcpy(out, guest->c_str(), guest->size() + 1);
    return SQLITE_OK;
  }
  // Extension loading stays off: no shared object is ever opened.
  static void* dl_open(sqlite3_vfs*, const char*) { return nullptr; }
  static void dl_error(sqlite3_vfs*, int n, char* out) {
    if (n > 0) std::snprintf(out, size_t(n), "%s", "extension loading is not available");
  }
  static void (*dl_sym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
  static void dl_close(sqlite3_vfs*, void*) {}
  static int randomness(sqlite3_vfs* v, int n, char* out) { return of(v).base->xRandomness(of(v).base, n, out); }
  static int sleep(sqlite3_vfs* v, int us) { return of(v).base->xSleep(of(v).base, us); }
  static int current_time(sqlite3_vfs* v, double* t) { return of(v).base->xCurrentTime(of(v).base, t); }
  static int last_error(sqlite3_vfs* v, int n, char* out) { return of(v).base->xGetLastError(of(v).base, n, out); }
  static int current_time64(sqlite3_vfs* v, sqlite3_int64* t) {
    return of(v).base->xCurrentTimeInt64(of(v).base, t);
  }
};

SqliteGuestVfs::SqliteGuestVfs(const GuestFileSystem& fs) : impl_(std::make_unique<Impl>()) {
  // URI file names could name another VFS ("?vfs=unix") and so reach past ours: they are read
  // as plain names everywhere. This must precede the library's initialisation.
  static std::once_flag uri_off;
  std::call_once(uri_off, [] {
    if (sqlite3_config(SQLITE_CONFIG_URI, 0) != SQLITE_OK) panic("sqlite: URI file names could not be turned off");
  });
  Impl& m = *impl_;
  m.base = sqlite3_vfs_find(nullptr);
  if (!m.base || m.base->iVersion < 2) panic("sqlite: no default VFS");
  m.fs = &fs;
  char name[48];
  std::snprintf(name, sizeof name, "vh-guest-%p", static_cast<void*>(&m));
  m.name = name;
  m.temp_salt = uint64_t(std::random_device{}()) << 32;
  m.base_size = (m.base->szOsFile + 7) & ~7;
  sqlite3_vfs& v = m.vfs;
  v.iVersion = 2;
  v.szOsFile = m.base_size + int(m.name_room());
  v.mxPathname = m.base->mxPathname;
  v.zName = m.name.c_str();
  v.pAppData = &m;
  v.xOpen = &Impl::open;
  v.xDelete = &Impl::remove;
  v.xAccess = &Impl::access;
  v.xFullPathname = &Impl::full_pathname;
  v.xDlOpen = &Impl::dl_open;
  v.xDlError = &Impl::dl_error;
  v.xDlSym = &Impl::dl_sym;
  v.xDlClose = &Impl::dl_close;
  v.xRandomness = &Impl::randomness;
  v.xSleep = &Impl::sleep;
  v.xCurrentTime = &Impl::current_time;
  v.xGetLastError = &Impl::last_error;
  v.xCurrentTimeInt64 = &Impl::current_time64;
  if (sqlite3_vfs_register(&v, 0) != SQLITE_OK) panic("sqlite: the guest VFS could not be registered");
}

SqliteGuestVfs::~SqliteGuestVfs() { sqlite3_vfs_unregister(&impl_->vfs); }

const char* SqliteGuestVfs::name() const { return impl_->name.c_str(); }

}  // namespace vh
