/*
 * Answers the guest's calls that name files and folders, along with a few about the process and
 * the device. A typical path call refuses a bad pointer, reads the path, and has GuestFileSystem
 * map it to a host path that also tells whether the app may write there; only then does it touch
 * the host. Failures go through posix_fail with the errno value. The current folder is a field of
 * GuestFileSystem, not the host process's own, and a guest folder need not have a host file. The
 * volume, process and sysconf calls answer with fixed values, whatever the host is.
 */
#include "runtime/libc/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/fs.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/dispatch.h"
#include "runtime/libc/format.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/signal.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/string.h"

namespace vh {

void libc_write_statfs(const GuestMemory& mem, GuestAddr a) {
  // Cleared first, so the gaps between the fields written below read as zero.
  mem.fill(a, 0, kStatfsSize);
  mem.write_u32(a + 0, 4096);
  mem.write_u32(a + 4, 1048576);
  mem.write_u64(a + 8, 3906250);
  mem.write_u64(a + 16, 1953125);
  mem.write_u64(a + 24, 1953125);
  mem.write_u64(a + 32, 4194304);
  mem.write_u64(a + 40, 2097152);
  mem.write_u32(a + 48, 0x1000004);
  mem.write_u32(a + 52, 17);
  mem.write_u32(a + 56, 501);
  mem.write_u32(a + 60, 17);
  mem.write_u32(a + 64, 0x1000);
  // The texts have fixed places: the first has 16 bytes before the second starts, and the second
  // 1024 before the third.
  mem.write_cstr(a + 72, "hfs");
  mem.write_cstr(a + 88, "/private/var");
  mem.write_cstr(a + 1112, "/dev/disk0s2s1");
}

void libc_write_statvfs(const GuestMemory& mem, GuestAddr a) {
  // The block size and the block counts repeat those of libc_write_statfs; change both together,
  // or the app sees two different volumes.
  const uint32_t words[11] = {4096, 4096, 3906250, 1953125, 1953125, 1000000, 900000, 900000, 0x1000004, 0, 255};
  for (GuestAddr i = 0; i < 11; i++) mem.write_u32(a + 4 * i, words[i]);
}

uint32_t libc_make_folder(Environment& env, std::string_view guest_path, uint32_t host_mode) {
  HostWriteTarget target = libc_write_target(env, guest_path);
  if (target.error) return kEacces;
  struct ::stat st;
  // lstat does not follow links, so a host link that leads nowhere still makes the name taken.
  if (::lstat(target.host.c_str(), &st) == 0) return kEexist;
  return ::mkdir(target.host.c_str(), host_mode) == 0 ? 0 : kEnoent;
}

namespace {

bool host_exists(const MappedPath& m) {
  std::error_code ec;
  // With the error code the call returns false on a failure instead of throwing.
  return std::filesystem::exists(m.host, ec);
}

// stat and lstat (links of the table are always followed).
int32_t libc_stat(Environment& env, GuestAddr path, GuestAddr buf) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const std::string p = posix_read_path(env, path);
  const GuestFileSystem& fs = env_fs(env);
  int32_t result = 0;
  std::optional<HostFileMetadata> meta;
  if (auto m = fs_host_path(fs, p)) meta = libc_host_metadata_path(m->host.c_str());
  // A folder known to the guest file system may have no host file; it then borrows the metadata of
  // the host's current folder and is marked as a folder.
  if (!meta && fs_is_dir(fs, p)) {
    meta = libc_host_metadata_path(".");
    if (meta) meta->directory = true;
  }
  if (meta) libc_fill_stat(posix_memory(env), buf, *meta);
  else result = posix_fail(env, kEnoent);
  if (env_trace_enabled(env))
    libc_write_host_stderr("[trace]   stat " + std::string(posix_memory(env).cstr_bytes(path)) + " -> " +
                           std::to_string(result) + "\n");
  return result;
}

int32_t libc_access(Environment& env, GuestAddr path, uint32_t mode) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const std::string p = posix_read_path(env, path);
  const GuestFileSystem& fs = env_fs(env);
  auto m = fs_host_path(fs, p);
  // Only the write bit is checked against the mapping; for reading or executing it is enough that
  // the file exists.
  if (m && host_exists(*m)) return (mode & 2) && !m->writable ? posix_fail(env, kEacces) : 0;
  return fs_is_dir(fs, p) ? 0 : posix_fail(env, kEnoent);
}


int32_t libc_mkdir(Environment& env, GuestAddr path, uint32_t) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  // The mode the app passes is ignored; each folder is asked for with 0755.
  uint32_t error = libc_make_folder(env, posix_read_path(env, path), 0755);
  return error ? posix_fail(env, error) : 0;
}

// A second name for a file: both names in the sandbox (a hard link to a bundle file would be a
// writable name for it), the new one free; folders are not linked.
int32_t libc_link(Environment& env, GuestAddr existing, GuestAddr new_path) {
  if (posix_bad_path_pointer(existing) || posix_bad_path_pointer(new_path)) return posix_fail(env, kEfault);
  const GuestFileSystem& fs = env_fs(env);
  const std::string from_path = posix_read_path(env, existing), to_path = posix_read_path(env, new_path);
  auto from = fs_host_path(fs, from_path);
  struct ::stat st;
  if (!from || ::stat(from->host.c_str(), &st) != 0) return posix_fail(env, kEnoent);
  if (S_ISDIR(st.st_mode)) return posix_fail(env, kEperm);
  HostWriteTarget to = libc_write_target(env, to_path);
  if (to.error) return posix_fail(env, to.error);
  if (!from->writable) return posix_fail(env, kEacces);
  // A name can be taken by a link of the guest file system as well as by a host file, so both are
  // looked up.
  if (fs_read_link(fs, to_path) || ::lstat(to.host.c_str(), &st) == 0) return posix_fail(env, kEexist);
  if (::link(from->host.c_str(), to.host.c_str()) != 0) return posix_fail(env, kEnoent);
  libdispatch_file_id_event(env, libdispatch_watched_file(env, from->host.c_str()), kVnodeLink);
  return 0;
}

int32_t libc_rmdir(Environment& env, GuestAddr path) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  auto m = fs_host_path(env_fs(env), posix_read_path(env, path));
  if (!m) return posix_fail(env, kEnoent);
  if (!m->writable) return posix_fail(env, kEacces);
  std::error_code ec;
  auto status = std::filesystem::status(m->host, ec);
  // The order picks the error: ENOENT for a missing name, ENOTDIR for a file, ENOTEMPTY for a
  // folder with entries.
  if (!std::filesystem::exists(status)) return posix_fail(env, kEnoent);
  if (!std::filesystem::is_directory(status)) return posix_fail(env, kEnotdir);
  std::filesystem::directory_iterator it(m->host, ec);
  if (!ec && it != std::filesystem::directory_iterator()) return posix_fail(env, kEnotempty);
  // The host refuses a folder that gained an entry since the check, which then comes out as
  // EACCES.
  return ::rmdir(m->host.c_str()) == 0 ? 0 : posix_fail(env, kEacces);
}

int32_t libc_chdir(Environment& env, GuestAddr path) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const std::string p = posix_read_path(env, path);
  GuestFileSystem& fs = env_fs(env);
  if (!fs_is_dir(fs, p)) return posix_fail(env, kEnoent);
  // Only this field moves; the host process keeps its own current folder, so host paths must not
  // rely on the guest's.
  fs.current_dir = fs_normalize_path(fs, p);
  return 0;
}

// A NULL buffer gets a new heap block of max(size, length + 1) bytes, which the app frees.
GuestAddr libc_getcwd(Environment& env, GuestAddr buffer, uint32_t size) {
  const std::string& cwd = env_fs(env).current_dir;
  // The terminator counts: a path of 12 characters needs 13 bytes, and a size of 12 gives ERANGE.
  const uint64_t needed = uint64_t(cwd.size()) + 1;
  if (buffer == 0) buffer = env_heap(env).alloc(GuestSize(std::max<uint64_t>(size, needed)));
  else if (size < needed) {
    libc_set_errno(env, kErange);
    return 0;
  }
  posix_memory(env).write_cstr(buffer, cwd);
  return buffer;
}

// getwd: getcwd into the caller's buffer of the device's MAXPATHLEN (1024) bytes; on failure the
// buffer receives the error's text, cut to that size, and the result is NULL.
GuestAddr libc_getwd(Environment& env, GuestAddr buffer) {
  constexpr uint32_t kMaxPathLen = 1024;
  if (GuestAddr p = libc_getcwd(env, buffer, kMaxPathLen)) return p;
  // libc_getcwd has just set errno, so the text must be taken before another call can change it.
  std::string text = libc_strerror_text(int32_t(libc_errno(env)));
  if (text.size() >= kMaxPathLen) text.resize(kMaxPathLen - 1);
  posix_memory(env).write_cstr(buffer, text);
  return 0;
}

int32_t libc_symlink(Environment& env, GuestAddr destination, GuestAddr link_path) {
  const std::string dest(posix_memory(env).cstr_bytes(destination));
  if (posix_bad_path_pointer(link_path)) return posix_fail(env, kEfault);
  const std::string link = posix_read_path(env, link_path);
  GuestFileSystem& fs = env_fs(env);
  if (fs_create_symlink(fs, link, dest)) return 0;
  // The link was not made, and the checks from here on find out why: the name is already a link,
  // the text cannot be stored, the path has no place on the host, or a host entry holds the name.
  // What is left is reported as EACCES.
  if (fs_read_link(fs, link)) return posix_fail(env, kEexist);
  if (!fs_symlink_text_storable(fs, link, dest)) return posix_fail(env, kEinval);
  auto m = fs_map_to_host(fs, fs_normalize_link_path(fs, link));
  if (!m) return posix_fail(env, kEacces);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(m->host, ec))) return posix_fail(env, kEexist);
  return posix_fail(env, kEacces);
}

int32_t libc_readlink(Environment& env, GuestAddr path, GuestAddr buffer, uint32_t size) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const std::string p = posix_read_path(env, path);
  const GuestFileSystem& fs = env_fs(env);
  if (auto dest = fs_read_link(fs, p)) {
    // The text is cut to the buffer and gets no terminator, so the count is the only measure of
    // its length: 12 characters into 5 bytes write and return 5.
    const size_t n = std::min<size_t>(size, dest->size());
    posix_memory(env).write_bytes(buffer, std::string_view(*dest).substr(0, n));
    return int32_t(n);
  }
  // A name that exists but is no link gives EINVAL, a missing one ENOENT.
  if (fs_is_dir(fs, p)) return posix_fail(env, kEinval);
  auto m = fs_host_path(fs, p);
  return posix_fail(env, m && host_exists(*m) ? kEinval : kEnoent);
}

int32_t libc_utimes(Environment& env, GuestAddr path, GuestAddr times) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  auto m = fs_host_path(env_fs(env), posix_read_path(env, path));
  if (!m) return posix_fail(env, kEnoent);
  if (!m->writable) return posix_fail(env, kEacces);
  struct timespec ts[2];
  // Only the modification time is changed; the access time stays as it is on the host.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[0].tv_sec = 0;
  if (times == 0) {
    ts[1].tv_sec = 0;
    ts[1].tv_nsec = UTIME_NOW;
  } else {
    const GuestMemory& mem = posix_memory(env);
    // The second pair of 32-bit words, at 8 and 12, holds the modification time.
    int64_t sec = std::max<int32_t>(int32_t(mem.read_u32(times + 8)), 0);
    int64_t usec = int32_t(mem.read_u32(times + 12));
    // Joined in microseconds so that a part outside 0 to 999999 is carried over: 10 s and -250000
    // us make 9750000, which splits into 9 s and 750000000 ns. futimens refuses nanoseconds out of
    // range.
    int64_t total_us = sec * 1000000 + usec;
    if (total_us < 0) total_us = 0;
    ts[1].tv_sec = time_t(total_us / 1000000);
    ts[1].tv_nsec = long(total_us % 1000000) * 1000;
  }
  int fd = ::open(m->host.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return posix_fail(env, kEnoent);
  int r = ::futimens(fd, ts);
  // The event needs the open descriptor, so it goes out before the close.
  if (r == 0) libdispatch_file_event(env, fd, kVnodeAttrib);
  ::close(fd);
  return r == 0 ? 0 : posix_fail(env, kEnoent);
}

int32_t libc_statfs(Environment& env, GuestAddr path, GuestAddr buf) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  auto m = fs_host_path(env_fs(env), posix_read_path(env, path));
  if (!m || !host_exists(*m)) return posix_fail(env, kEnoent);
  libc_write_statfs(posix_memory(env), buf);
  return 0;
}

int32_t libc_statvfs(Environment& env, GuestAddr path, GuestAddr buf) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const std::string p = posix_read_path(env, path);
  const GuestFileSystem& fs = env_fs(env);
  auto m = fs_host_path(fs, p);
  if (!fs_is_dir(fs, p) && !(m && host_exists(*m))) return posix_fail(env, kEnoent);
  libc_write_statvfs(posix_memory(env), buf);
  return 0;
}

// For NULL, 0 says that there is no command processor; any other command is refused and nothing
// runs.
int32_t libc_system(Environment& env, GuestAddr command) { return command == 0 ? 0 : posix_fail(env, kEperm); }

GuestAddr libc_basename(Environment& env, GuestAddr path) {
  PosixState& st = libc_posix_state(env);
  // Allocated on first use and kept in the state, so each call overwrites the text returned
  // before.
  if (!st.basename_buffer) st.basename_buffer = mem_static_alloc(env, 1024);
  const GuestMemory& mem = posix_memory(env);
  std::string last = libc_last_path_component(path ? mem.cstr_bytes(path) : std::string_view());
  mem.write_cstr(st.basename_buffer, std::string_view(last).substr(0, 1023));
  return st.basename_buffer;
}

int32_t libc_ns_get_executable_path(Environment& env, GuestAddr buffer, GuestAddr sizep) {
  const GuestFileSystem& fs = env_fs(env);
  const std::string path = fs.bundle_path + "/" + fs.executable_name;
  const GuestMemory& mem = posix_memory(env);
  if (mem.read_u32(sizep) < path.size() + 1) {
    // The size needed, terminator included, goes back to the app, which can call again with a
    // larger buffer.
    mem.write_u32(sizep, uint32_t(path.size() + 1));
    return -1;
  }
  mem.write_cstr(buffer, path);
  return 0;
}

int32_t libc_getpid(Environment&) { return kLibcProcessId; }
int32_t libc_getppid(Environment&) { return 1; }
// The table uses this for the user and the group names alike, real and effective, so a change here
// moves all four.
uint32_t libc_getuid(Environment&) { return 501; }
int32_t libc_getpagesize(Environment&) { return 4096; }

// The device's limits by sysconf name (the system's _SC_ numbers); -1 with EINVAL for a name it
// does not know.
int32_t libc_sysconf(Environment& env, int32_t name) {
  switch (name) {
    case 1: return 262144;   // _SC_ARG_MAX
    case 2: return 266;      // _SC_CHILD_MAX
    case 3: return 100;      // _SC_CLK_TCK
    case 4: return 16;       // _SC_NGROUPS_MAX
    case 5: return int32_t(kMaxGuestOpenFiles);  // _SC_OPEN_MAX
    case 6:                  // _SC_JOB_CONTROL
    case 7: return 200112;   // _SC_SAVED_IDS
    case 8: return 200112;   // _SC_VERSION
    case 29: return 4096;    // _SC_PAGESIZE
    case 57:                 // _SC_NPROCESSORS_CONF
    case 58: return 1;       // _SC_NPROCESSORS_ONLN
    // 512 MB in pages of 4096 bytes, 131072; the page size must agree with name 29 and
    // libc_getpagesize.
    case 200: return 512 * 1024 * 1024 / 4096;  // _SC_PHYS_PAGES
    default: return posix_fail(env, kEinval);
  }
}

constexpr HostFunctionEntry kPathsTable[] = {
    {"_stat", host_fn<&libc_stat>},
    {"_lstat", host_fn<&libc_stat>},
    {"_access", host_fn<&libc_access>},
    {"_mkdir", host_fn<&libc_mkdir>},
    {"_link", host_fn<&libc_link>},
    {"_rmdir", host_fn<&libc_rmdir>},
    {"_chdir", host_fn<&libc_chdir>},
    {"_getcwd", host_fn<&libc_getcwd>},
    {"_getwd", host_fn<&libc_getwd>},
    {"_symlink", host_fn<&libc_symlink>},
    {"_readlink", host_fn<&libc_readlink>},
    {"_utimes", host_fn<&libc_utimes>},
    {"_statfs", host_fn<&libc_statfs>},
    {"_statvfs", host_fn<&libc_statvfs>},
    {"_system", host_fn<&libc_system>},
    {"_basename", host_fn<&libc_basename>},
    {"__NSGetExecutablePath", host_fn<&libc_ns_get_executable_path>},
    {"_getpid", host_fn<&libc_getpid>, HostCallKind::leaf},
    {"_getppid", host_fn<&libc_getppid>, HostCallKind::leaf},
    {"_getuid", host_fn<&libc_getuid>, HostCallKind::leaf},
    {"_geteuid", host_fn<&libc_getuid>, HostCallKind::leaf},
    {"_getgid", host_fn<&libc_getuid>, HostCallKind::leaf},
    {"_getegid", host_fn<&libc_getuid>, HostCallKind::leaf},
    {"_getpagesize", host_fn<&libc_getpagesize>, HostCallKind::leaf},
    {"_sysconf", host_fn<&libc_sysconf>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> libc_paths_functions() { return kPathsTable; }

}  // namespace vh
