#include "runtime/libc/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/fs.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/paths.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/stdio.h"

namespace vh {

namespace {

constexpr uint32_t kPathMax = 1024;  // the device's PATH_MAX, the NUL included
constexpr int32_t kAtFdcwd = -2;
constexpr uint32_t kEnotsup = 45, kEwouldblock = 35, kE2big = 7, kEopnotsupp = 102;
// The largest extended attribute value kept; a larger one is E2BIG before anything is copied.
constexpr uint32_t kMaxXattrSize = 64 * 1024;

// Whether a descriptor is open: the console's three always are.
bool descriptor_open(Environment& env, int32_t fd) { return (fd >= 0 && fd <= 2) || libc_find_descriptor(env, fd); }

bool host_exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Where a guest path stands: absent, present in the app folder or another read-only place, or
// present and the app's own (writable).
enum class PathState { absent, read_only, own };

PathState path_state(Environment& env, std::string_view p) {
  const GuestFileSystem& fs = env_fs(env);
  auto m = fs_host_path(fs, p);
  if (m && host_exists(m->host)) return m->writable ? PathState::own : PathState::read_only;
  if (fs_is_dir(fs, p)) return PathState::read_only;
  return PathState::absent;
}

// The common start of the path calls: EFAULT for a bad pointer, ENOENT for nothing there; else
// the state of the path.
std::optional<PathState> existing_path(Environment& env, GuestAddr path, std::string& text) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault), std::nullopt;
  text = posix_read_path(env, path);
  PathState s = path_state(env, text);
  if (s == PathState::absent) return posix_fail(env, kEnoent), std::nullopt;
  return s;
}

// ---- modes, owners and flags ----
// The sandbox's files keep the modes struct stat reports (0644, folders 0755): a mode change is
// checked and answered, not applied, so the app can never lock itself or the emulator out of
// its own files. The app folder is the system's: changing anything there is EPERM.

int32_t libc_chmod(Environment& env, GuestAddr path, uint32_t) {
  std::string p;
  auto s = existing_path(env, path, p);
  if (!s) return -1;
  return *s == PathState::own ? 0 : posix_fail(env, kEperm);
}

// lchmod: a link itself is always the app's own (a link is only ever made where the app may
// write), so its mode change is answered at once; any other path as chmod answers it.
int32_t libc_lchmod(Environment& env, GuestAddr path, uint32_t mode) {
  if (!posix_bad_path_pointer(path) && fs_read_link(env_fs(env), posix_read_path(env, path))) return 0;
  return libc_chmod(env, path, mode);
}

int32_t libc_fchmod(Environment& env, int32_t fd, uint32_t) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  if (e->socket || e->stream_end) return posix_fail(env, kEinval);
  return path_state(env, e->guest_path) == PathState::read_only ? posix_fail(env, kEperm) : 0;
}

// The app runs as the mobile user (501) in the mobile group (501): giving a file to anyone else
// is EPERM; -1 keeps an id.
bool own_ids(uint32_t uid, uint32_t gid) {
  return (uid == 501 || uid == 0xFFFFFFFFu) && (gid == 501 || gid == 0xFFFFFFFFu);
}

int32_t libc_chown(Environment& env, GuestAddr path, uint32_t uid, uint32_t gid) {
  std::string p;
  auto s = existing_path(env, path, p);
  if (!s) return -1;
  return *s == PathState::own && own_ids(uid, gid) ? 0 : posix_fail(env, kEperm);
}

int32_t libc_fchown(Environment& env, int32_t fd, uint32_t uid, uint32_t gid) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  if (e->socket || e->stream_end) return posix_fail(env, kEinval);
  return own_ids(uid, gid) && path_state(env, e->guest_path) != PathState::read_only ? 0 : posix_fail(env, kEperm);
}

// The owner's flags (UF_*, the low 16 bits) are accepted on the app's own files and not kept;
// the super-user's (SF_*) are EPERM.
int32_t libc_chflags(Environment& env, GuestAddr path, uint32_t flags) {
  std::string p;
  auto s = existing_path(env, path, p);
  if (!s) return -1;
  return *s == PathState::own && !(flags & 0xFFFF0000u) ? 0 : posix_fail(env, kEperm);
}

int32_t libc_fchflags(Environment& env, int32_t fd, uint32_t flags) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  if (e->socket || e->stream_end) return posix_fail(env, kEinval);
  return !(flags & 0xFFFF0000u) && path_state(env, e->guest_path) == PathState::own ? 0 : posix_fail(env, kEperm);
}

// Special files: mknod needs the super-user (EPERM for the app, as on the device). A FIFO in the
// sandbox is refused too (EPERM), after the checks of any creating call: a host FIFO would stop
// every later opening of that name, the emulator's own included.
int32_t libc_mknod(Environment& env, GuestAddr path, uint32_t, uint32_t) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  return posix_fail(env, kEperm);
}

int32_t libc_mkfifo(Environment& env, GuestAddr path, uint32_t) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const std::string p = posix_read_path(env, path);
  HostWriteTarget t = libc_write_target(env, p);
  if (t.error) return posix_fail(env, t.error);
  if (host_exists(t.host) || fs_read_link(env_fs(env), p)) return posix_fail(env, kEexist);
  const std::filesystem::path parent = std::filesystem::path(t.host).parent_path();
  if (!std::filesystem::is_directory(parent)) return posix_fail(env, kEnoent);
  return posix_fail(env, kEperm);
}

// ---- length and times ----

int32_t libc_truncate(Environment& env, GuestAddr path, int64_t length) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  if (length < 0) return posix_fail(env, kEinval);
  const std::string p = posix_read_path(env, path);
  auto m = fs_host_path(env_fs(env), p);
  if (!m || !host_exists(m->host)) return posix_fail(env, fs_is_dir(env_fs(env), p) ? kEisdir : kEnoent);
  if (!m->writable) return posix_fail(env, kEacces);
  if (std::filesystem::is_directory(m->host)) return posix_fail(env, kEisdir);
  return ::truncate(m->host.c_str(), off_t(length)) == 0 ? 0 : posix_fail(env, kEio);
}

// Sets the host file's modification time (now for nullopt); the access time is kept, as utimes
// keeps it.
bool set_mtime(int host_fd, std::optional<int64_t> micros) {
  struct timespec ts[2];
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  if (!micros) {
    ts[1].tv_sec = 0;
    ts[1].tv_nsec = UTIME_NOW;
  } else {
    const int64_t us = std::max<int64_t>(*micros, 0);
    ts[1].tv_sec = time_t(us / 1000000);
    ts[1].tv_nsec = long(us % 1000000) * 1000;
  }
  return ::futimens(host_fd, ts) == 0;
}

// utime: struct utimbuf (access time, modification time; 32-bit seconds), NULL for now.
int32_t libc_utime(Environment& env, GuestAddr path, GuestAddr times) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  auto m = fs_host_path(env_fs(env), posix_read_path(env, path));
  if (!m || !host_exists(m->host)) return posix_fail(env, kEnoent);
  if (!m->writable) return posix_fail(env, kEacces);
  std::optional<int64_t> micros;
  if (times) micros = int64_t(int32_t(posix_memory(env).read_u32(times + 4))) * 1000000;
  int fd = ::open(m->host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return posix_fail(env, kEacces);
  const bool ok = set_mtime(fd, micros);
  ::close(fd);
  return ok ? 0 : posix_fail(env, kEacces);
}

// futimes: two struct timeval (32-bit seconds and microseconds), the second the modification time.
int32_t libc_futimes(Environment& env, int32_t fd, GuestAddr times) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  if (e->socket || e->stream_end) return posix_fail(env, kEinval);
  if (path_state(env, e->guest_path) == PathState::read_only) return posix_fail(env, kEperm);
  std::optional<int64_t> micros;
  if (times) {
    const GuestMemory& mem = posix_memory(env);
    micros = int64_t(int32_t(mem.read_u32(times + 8))) * 1000000 + int32_t(mem.read_u32(times + 12));
  }
  return set_mtime(e->host_fd, micros) ? 0 : posix_fail(env, kEperm);
}

// ---- descriptors of folders ----

// The folder a descriptor names, for fchdir and openat: EBADF for an unknown descriptor, ENOTDIR
// for one that is no folder.
std::optional<std::string> folder_of(Environment& env, int32_t fd) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf), std::nullopt;
  if (e->guest_path.empty() || !fs_is_dir(env_fs(env), e->guest_path)) return posix_fail(env, kEnotdir), std::nullopt;
  return e->guest_path;
}

int32_t libc_fchdir(Environment& env, int32_t fd) {
  auto folder = folder_of(env, fd);
  if (!folder) return -1;
  env_fs(env).current_dir = *folder;
  return 0;
}

int32_t libc_openat(Environment& env, int32_t fd, GuestAddr path, uint32_t flags) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const std::string p = posix_read_path(env, path);
  if (fd == kAtFdcwd || (!p.empty() && p[0] == '/')) return libc_open_path(env, p, flags);
  auto folder = folder_of(env, fd);
  if (!folder) return -1;
  return libc_open_path(env, p.empty() ? p : *folder + "/" + p, flags);
}

// ---- names ----

// realpath: the guest's own absolute name of an existing path, its links followed and "." and
// ".." taken away; a path that climbs above "/" stays at "/", so no name outside the guest's
// file system comes back. A NULL buffer gets a fresh heap block of PATH_MAX bytes.
GuestAddr libc_realpath(Environment& env, GuestAddr path, GuestAddr resolved) {
  if (path == 0) return libc_set_errno(env, kEinval), 0;
  if (posix_bad_path_pointer(path)) return libc_set_errno(env, kEfault), 0;
  const std::string p = posix_read_path(env, path);
  if (p.empty()) return libc_set_errno(env, kEnoent), 0;
  if (p.size() >= kPathMax) return libc_set_errno(env, kEnametoolong), 0;
  const GuestFileSystem& fs = env_fs(env);
  const std::string full = fs_resolve_symlinks(fs, fs_normalize_path(fs, p));
  if (path_state(env, full) == PathState::absent) return libc_set_errno(env, kEnoent), 0;
  if (full.size() >= kPathMax) return libc_set_errno(env, kEnametoolong), 0;
  if (resolved == 0) resolved = env_heap(env).alloc(kPathMax);
  posix_memory(env).write_cstr(resolved, full);
  return resolved;
}

// dirname: the folder part of a path, in one buffer the calls share: "." for a path without a
// slash (or NULL or empty), "/" for one made of slashes.
GuestAddr libc_dirname(Environment& env, GuestAddr path) {
  PosixState& st = libc_posix_state(env);
  if (!st.dirname_buffer) st.dirname_buffer = mem_static_alloc(env, kPathMax);
  const GuestMemory& mem = posix_memory(env);
  std::string p = path ? std::string(mem.cstr_bytes(path)) : std::string();
  std::string out;
  size_t end = p.size();
  while (end > 1 && p[end - 1] == '/') end--;
  size_t slash = p.rfind('/', end ? end - 1 : 0);
  if (p.empty() || slash == std::string::npos) out = ".";
  else {
    while (slash > 0 && p[slash - 1] == '/') slash--;
    out = slash == 0 ? "/" : p.substr(0, slash);
  }
  if (out.size() >= kPathMax) return libc_set_errno(env, kEnametoolong), 0;
  mem.write_cstr(st.dirname_buffer, out);
  return st.dirname_buffer;
}

// ---- file-system information ----

int32_t libc_fstatfs(Environment& env, int32_t fd, GuestAddr buf) {
  if (!descriptor_open(env, fd)) return posix_fail(env, kEbadf);
  libc_write_statfs(posix_memory(env), buf);
  return 0;
}

// One volume, the data volume: NULL counts it, a buffer takes as many records as fit.
int32_t libc_getfsstat(Environment& env, GuestAddr buf, int32_t size, int32_t) {
  if (buf == 0) return 1;
  if (size < int32_t(kStatfsSize)) return 0;
  libc_write_statfs(posix_memory(env), buf);
  return 1;
}

// The data volume's limits by the device's _PC_ numbers; -1 with EINVAL for another name.
int32_t path_limit(Environment& env, int32_t name) {
  switch (name) {
    case 1: return 32767;   // _PC_LINK_MAX
    case 2:                 // _PC_MAX_CANON
    case 3: return 1024;    // _PC_MAX_INPUT
    case 4: return 255;     // _PC_NAME_MAX
    case 5: return 1024;    // _PC_PATH_MAX
    case 6: return 512;     // _PC_PIPE_BUF
    case 7:                 // _PC_CHOWN_RESTRICTED
    case 8: return 200112;  // _PC_NO_TRUNC
    case 9: return 0xFF;    // _PC_VDISABLE
    case 10: return 0;      // _PC_NAME_CHARS_MAX
    case 11: return 1;      // _PC_CASE_SENSITIVE
    case 12: return 1;      // _PC_CASE_PRESERVING
    case 18: return 64;     // _PC_FILESIZEBITS
    default: return posix_fail(env, kEinval);
  }
}

int32_t libc_pathconf(Environment& env, GuestAddr path, int32_t name) {
  std::string p;
  if (!existing_path(env, path, p)) return -1;
  return path_limit(env, name);
}

int32_t libc_fpathconf(Environment& env, int32_t fd, int32_t name) {
  if (!descriptor_open(env, fd)) return posix_fail(env, kEbadf);
  return path_limit(env, name);
}

// flock: LOCK_SH 1, LOCK_EX 2, LOCK_UN 8, with LOCK_NB 4. The host lock is always asked without
// waiting; a lock another descriptor holds makes a blocking call wait for another guest thread to
// let it go (on the main thread with nobody else to run, a deadlock) and a LOCK_NB call fail
// with EWOULDBLOCK.
std::optional<int32_t> libc_flock(Environment& env, int32_t fd, int32_t operation) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  if (e->socket || e->stream_end) return posix_fail(env, kEopnotsupp);
  const int kind = operation & ~4;
  if (kind != 1 && kind != 2 && kind != 8) return posix_fail(env, kEinval);
  const int host = e->host_fd;
  const int op = (kind == 1 ? LOCK_SH : kind == 2 ? LOCK_EX : LOCK_UN) | LOCK_NB;
  // The test takes the lock when it is free; the call then takes it again, which a holder may.
  auto try_lock = [host, op](Environment&) { return ::flock(host, op) == 0 || errno != EWOULDBLOCK; };
  if (::flock(host, op) == 0) return 0;
  if (errno != EWOULDBLOCK) return posix_fail(env, kEinval);
  if (operation & 4) return posix_fail(env, kEwouldblock);
  if (!sched_block_until(env, "flock()", try_lock)) return std::nullopt;
  return ::flock(host, op) == 0 ? 0 : posix_fail(env, kEinval);
}

// ---- extended attributes ----
// Kept in the process's memory, by the path text as the app gave it and the attribute's name
// (as getxattr and setxattr keep them): they last for the run and never reach the host's files.
// A descriptor's attributes are those of the path it was opened with. The position and options
// arguments are taken and not used (no resource forks, XATTR_NOFOLLOW has no links to meet).

using XattrTable = std::map<std::pair<std::string, std::string>, std::vector<uint8_t>>;

// The path text behind a descriptor for its attributes: EBADF for an unknown one, ENOTSUP for
// one with no path (pipes, sockets).
std::optional<std::string> xattr_path_of(Environment& env, int32_t fd) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf), std::nullopt;
  if (e->given_path.empty()) return posix_fail(env, kEnotsup), std::nullopt;
  return e->given_path;
}

int32_t xattr_get(Environment& env, const std::string& path, GuestAddr name, GuestAddr value, uint32_t size) {
  const GuestMemory& mem = posix_memory(env);
  XattrTable& table = libc_posix_state(env).xattrs;
  auto it = table.find({path, std::string(mem.cstr_bytes(name))});
  if (it == table.end()) return posix_fail(env, kEnoattr);
  const std::vector<uint8_t>& v = it->second;
  if (value == 0) return int32_t(v.size());
  if (size < v.size()) return posix_fail(env, kErange);
  mem.write_bytes(value, v);
  return int32_t(v.size());
}

int32_t xattr_set(Environment& env, const std::string& path, GuestAddr name, GuestAddr value, uint32_t size,
                  uint32_t options) {
  const GuestMemory& mem = posix_memory(env);
  if (size > kMaxXattrSize) return posix_fail(env, kE2big);
  const std::string key(mem.cstr_bytes(name));
  if (key.empty()) return posix_fail(env, kEinval);
  XattrTable& table = libc_posix_state(env).xattrs;
  const bool present = table.count({path, key});
  if ((options & 2) && present) return posix_fail(env, kEexist);      // XATTR_CREATE
  if ((options & 4) && !present) return posix_fail(env, kEnoattr);    // XATTR_REPLACE
  std::vector<uint8_t> bytes;
  if (value && size) {
    auto span = mem.bytes(value, size);
    bytes.assign(span.begin(), span.end());
  }
  table[{path, key}] = std::move(bytes);
  return 0;
}

int32_t xattr_remove(Environment& env, const std::string& path, GuestAddr name) {
  XattrTable& table = libc_posix_state(env).xattrs;
  return table.erase({path, std::string(posix_memory(env).cstr_bytes(name))}) ? 0 : posix_fail(env, kEnoattr);
}

// The names, each NUL-terminated, in name order; NULL asks for the length.
int32_t xattr_list(Environment& env, const std::string& path, GuestAddr names, uint32_t size) {
  std::string out;
  const XattrTable& table = libc_posix_state(env).xattrs;
  for (auto it = table.lower_bound({path, std::string()}); it != table.end() && it->first.first == path; ++it)
    out += it->first.second + '\0';
  if (names == 0) return int32_t(out.size());
  if (size < out.size()) return posix_fail(env, kErange);
  posix_memory(env).write_bytes(names, out);
  return int32_t(out.size());
}

std::optional<std::string> xattr_file(Environment& env, GuestAddr path) {
  std::string p;
  if (!existing_path(env, path, p)) return std::nullopt;
  return std::string(posix_memory(env).cstr_bytes(path));
}

int32_t libc_getxattr(Environment& env, GuestAddr path, GuestAddr name, GuestAddr value, uint32_t size, uint32_t,
                      uint32_t) {
  auto p = xattr_file(env, path);
  return p ? xattr_get(env, *p, name, value, size) : -1;
}
int32_t libc_setxattr(Environment& env, GuestAddr path, GuestAddr name, GuestAddr value, uint32_t size, uint32_t,
                      uint32_t options) {
  auto p = xattr_file(env, path);
  return p ? xattr_set(env, *p, name, value, size, options) : -1;
}
int32_t libc_listxattr(Environment& env, GuestAddr path, GuestAddr names, uint32_t size, uint32_t) {
  auto p = xattr_file(env, path);
  return p ? xattr_list(env, *p, names, size) : -1;
}
int32_t libc_removexattr(Environment& env, GuestAddr path, GuestAddr name, uint32_t) {
  auto p = xattr_file(env, path);
  return p ? xattr_remove(env, *p, name) : -1;
}
int32_t libc_fgetxattr(Environment& env, int32_t fd, GuestAddr name, GuestAddr value, uint32_t size, uint32_t,
                       uint32_t) {
  auto p = xattr_path_of(env, fd);
  return p ? xattr_get(env, *p, name, value, size) : -1;
}
int32_t libc_fsetxattr(Environment& env, int32_t fd, GuestAddr name, GuestAddr value, uint32_t size, uint32_t,
                       uint32_t options) {
  auto p = xattr_path_of(env, fd);
  return p ? xattr_set(env, *p, name, value, size, options) : -1;
}
int32_t libc_fremovexattr(Environment& env, int32_t fd, GuestAddr name, uint32_t) {
  auto p = xattr_path_of(env, fd);
  return p ? xattr_remove(env, *p, name) : -1;
}
int32_t libc_flistxattr(Environment& env, int32_t fd, GuestAddr names, uint32_t size, uint32_t) {
  auto p = xattr_path_of(env, fd);
  return p ? xattr_list(env, *p, names, size) : -1;
}

// ---- process file settings and memory advice ----

uint32_t libc_umask(Environment& env, uint32_t mask) {
  uint32_t& kept = libc_posix_state(env).umask;
  const uint32_t old = kept;
  kept = mask & 0777;
  return old;
}

// Every write already reached the host file.
void libc_sync(Environment&) {}

// Advice about memory is taken and changes nothing: every page of guest memory stays in place.
int32_t libc_madvise(Environment& env, GuestAddr, uint32_t, int32_t advice) {
  return advice >= 0 && advice <= 9 ? 0 : posix_fail(env, kEinval);
}
int32_t libc_memory_noop(Environment&, GuestAddr, uint32_t) { return 0; }
int32_t libc_minherit(Environment&, GuestAddr, uint32_t, int32_t) { return 0; }

// mincore: every page is resident (MINCORE_INCORE), one byte per page of [address, address + length).
int32_t libc_mincore(Environment& env, GuestAddr address, uint32_t length, GuestAddr vec) {
  const uint64_t first = address / 4096, last = (uint64_t(address) + length + 4095) / 4096;
  if (uint64_t(address) + length > 0x100000000ull) return posix_fail(env, kEnomem);
  posix_memory(env).fill(vec, 1, GuestSize(last - first));
  return 0;
}

// valloc: a page-aligned heap block.
GuestAddr libc_valloc(Environment& env, uint32_t size) {
  GuestHeap& heap = env_heap(env);
  if (uint64_t(size) + 4096 > kHeapEnd - kHeapBase || !heap.can_alloc(GuestSize(size + 4096)))
    return libc_set_errno(env, kEnomem), 0;
  return heap.alloc_aligned(std::max<GuestSize>(size, 1), 4096);
}

// ---- terminals: an app has none ----

GuestAddr libc_ctermid(Environment& env, GuestAddr buffer) {
  if (buffer == 0) return libc_posix_static_text(env, "/dev/tty");
  posix_memory(env).write_cstr(buffer, "/dev/tty");
  return buffer;
}

uint32_t terminal_error(Environment& env, int32_t fd) { return descriptor_open(env, fd) ? kEnotty : kEbadf; }

GuestAddr libc_ttyname(Environment& env, int32_t fd) { return libc_set_errno(env, terminal_error(env, fd)), 0; }
uint32_t libc_ttyname_r(Environment& env, int32_t fd, GuestAddr, uint32_t) { return terminal_error(env, fd); }

// No device node of the phone is visible to the app: every number reads as unknown, "??".
GuestAddr libc_devname(Environment& env, uint32_t, uint32_t) { return libc_posix_static_text(env, "??"); }
GuestAddr libc_devname_r(Environment& env, uint32_t, uint32_t, GuestAddr buffer, int32_t length) {
  if (length < 3) return 0;
  posix_memory(env).write_cstr(buffer, "??");
  return buffer;
}

// Pseudo-terminals: the sandbox denies the master device (EPERM); a descriptor is never one.
int32_t libc_posix_openpt(Environment& env, int32_t) { return posix_fail(env, kEperm); }
int32_t libc_grantpt(Environment& env, int32_t fd) {
  return posix_fail(env, descriptor_open(env, fd) ? kEinval : kEbadf);
}
GuestAddr libc_ptsname(Environment& env, int32_t fd) {
  return libc_set_errno(env, descriptor_open(env, fd) ? kEinval : kEbadf), 0;
}

constexpr HostFunctionEntry kFilesTable[] = {
    {"_chmod", host_fn<&libc_chmod>},
    {"_lchmod", host_fn<&libc_lchmod>},
    {"_fchmod", host_fn<&libc_fchmod>},
    {"_chown", host_fn<&libc_chown>},
    {"_lchown", host_fn<&libc_chown>},
    {"_fchown", host_fn<&libc_fchown>},
    {"_chflags", host_fn<&libc_chflags>},
    {"_lchflags", host_fn<&libc_chflags>},
    {"_fchflags", host_fn<&libc_fchflags>},
    {"_mknod", host_fn<&libc_mknod>},
    {"_mkfifo", host_fn<&libc_mkfifo>},
    {"_truncate", host_fn<&libc_truncate>},
    {"_utime", host_fn<&libc_utime>},
    {"_futimes", host_fn<&libc_futimes>},
    {"_fchdir", host_fn<&libc_fchdir>},
    {"_openat", host_fn<&libc_openat>},
    {"_realpath", host_fn<&libc_realpath>},
    {"_dirname", host_fn<&libc_dirname>},
    {"_fstatfs", host_fn<&libc_fstatfs>},
    {"_getfsstat", host_fn<&libc_getfsstat>},
    {"_pathconf", host_fn<&libc_pathconf>},
    {"_fpathconf", host_fn<&libc_fpathconf>},
    {"_flock", host_fn<&libc_flock>},
    {"_getxattr", host_fn<&libc_getxattr>},
    {"_setxattr", host_fn<&libc_setxattr>},
    {"_listxattr", host_fn<&libc_listxattr>},
    {"_removexattr", host_fn<&libc_removexattr>},
    {"_fgetxattr", host_fn<&libc_fgetxattr>},
    {"_fsetxattr", host_fn<&libc_fsetxattr>},
    {"_fremovexattr", host_fn<&libc_fremovexattr>},
    {"_flistxattr", host_fn<&libc_flistxattr>},
    {"_umask", host_fn<&libc_umask>},
    {"_sync", host_fn<&libc_sync>},
    {"_madvise", host_fn<&libc_madvise>},
    {"_mlock", host_fn<&libc_memory_noop>},
    {"_munlock", host_fn<&libc_memory_noop>},
    {"_minherit", host_fn<&libc_minherit>},
    {"_mincore", host_fn<&libc_mincore>},
    {"_valloc", host_fn<&libc_valloc>},
    {"_ctermid", host_fn<&libc_ctermid>},
    {"_ttyname", host_fn<&libc_ttyname>},
    {"_ttyname_r", host_fn<&libc_ttyname_r>},
    {"_devname", host_fn<&libc_devname>},
    {"_devname_r", host_fn<&libc_devname_r>},
    {"_posix_openpt", host_fn<&libc_posix_openpt>},
    {"_grantpt", host_fn<&libc_grantpt>},
    {"_unlockpt", host_fn<&libc_grantpt>},
    {"_ptsname", host_fn<&libc_ptsname>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_files_functions() { return kFilesTable; }

}  // namespace vh
