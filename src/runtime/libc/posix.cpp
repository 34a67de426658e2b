#include "runtime/libc/posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/fs.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/dispatch.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/paths.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/stdlib.h"

namespace vh {

namespace {
// Host transfers move straight into or out of guest memory in pieces of this size, so an
// app-chosen count never sizes a host buffer.
constexpr uint64_t kChunk = 64 * 1024;
constexpr uint32_t kPageSize = 4096;

// The host bytes of guest [at, at + n), where at may lie past 32 bits: a fault beyond memory.
const uint8_t* guest_piece(const GuestMemory& mem, uint64_t at, uint64_t n) {
  return mem.check(GuestAddr(std::min<uint64_t>(at, 0xFFFFFFFFu)), n);
}
uint8_t* guest_out_piece(const GuestMemory& mem, uint64_t at, uint64_t n) {
  return mem.check_write(GuestAddr(std::min<uint64_t>(at, 0xFFFFFFFFu)), n);
}

ssize_t retry_read(int fd, uint8_t* p, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd, p, n);
    if (r >= 0 || errno != EINTR) return r;
  }
}
ssize_t retry_pread(int fd, uint8_t* p, size_t n, off_t at) {
  for (;;) {
    ssize_t r = ::pread(fd, p, n, at);
    if (r >= 0 || errno != EINTR) return r;
  }
}
ssize_t retry_write(int fd, const uint8_t* p, size_t n) {
  for (;;) {
    ssize_t r = ::write(fd, p, n);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Reads up to count bytes into guest memory, piece by piece, with pread from offset (or read at
// the position when offset is negative); stops at end of file. The count, or -1 when the first
// host read failed.
int64_t host_read_guest(Environment& env, int fd, GuestAddr buffer, uint64_t count, int64_t offset) {
  const GuestMemory& mem = posix_memory(env);
  uint64_t total = 0;
  while (total < count) {
    uint64_t n = std::min(count - total, kChunk);
    uint8_t* p = guest_out_piece(mem, uint64_t(buffer) + total, n);
    ssize_t r = offset < 0 ? retry_read(fd, p, size_t(n)) : retry_pread(fd, p, size_t(n), off_t(offset + int64_t(total)));
    if (r < 0) return total ? int64_t(total) : -1;
    total += uint64_t(r);
    if (uint64_t(r) < n) break;
  }
  return int64_t(total);
}

// Writes guest bytes to a host file at its position (offset < 0) or at offset; the count written,
// or -1 when the first host write failed.
int64_t write_guest_bytes(Environment& env, int fd, GuestAddr buffer, uint64_t count, int64_t offset) {
  const GuestMemory& mem = posix_memory(env);
  uint64_t total = 0;
  while (total < count) {
    uint64_t n = std::min(count - total, kChunk);
    const uint8_t* p = guest_piece(mem, uint64_t(buffer) + total, n);
    ssize_t r;
    if (offset < 0) {
      r = retry_write(fd, p, size_t(n));
    } else {
      do r = ::pwrite(fd, p, size_t(n), off_t(offset + int64_t(total)));
      while (r < 0 && errno == EINTR);
    }
    if (r <= 0) return total ? int64_t(total) : -1;
    total += uint64_t(r);
  }
  return int64_t(total);
}

// The bytes go out, and the vnode sources watching the file hear of the write (and of the file
// growing).
int64_t host_write_guest(Environment& env, int fd, GuestAddr buffer, uint64_t count, int64_t offset) {
  const int64_t size_before = libdispatch_size_before_change(env, fd);
  const int64_t written = write_guest_bytes(env, fd, buffer, count, offset);
  if (written > 0) libdispatch_file_changed(env, fd, size_before, kVnodeWrite);
  return written;
}

struct GuestRange {
  GuestAddr addr;
  uint64_t length;
};

// Whether a pipe end can go on: ready, again (a non-blocking end that would block: EAGAIN), or
// yielded (a secondary thread's call runs again later; the caller returns at once).
enum class StreamWait { ready, again, yielded };

bool host_poll(int host_fd, short events) {
  struct pollfd p{host_fd, events, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (events | POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace

bool libc_stream_would_block(Environment& env, int32_t fd, bool write) {
  const DescriptorEntry* e = libc_find_descriptor(env, fd);
  return e && e->stream_end && !host_poll(e->host_fd, write ? POLLOUT : POLLIN);
}

namespace {

StreamWait wait_stream_end(Environment& env, const DescriptorEntry& e, short events, std::string_view what) {
  const int host = e.host_fd;
  if (host_poll(host, events)) return StreamWait::ready;
  if (e.nonblocking) return StreamWait::again;
  return sched_block_until(env, what, [host, events](Environment&) { return host_poll(host, events); })
             ? StreamWait::ready
             : StreamWait::yielded;
}

// Reads the guest's iovec array (count records of base and length) after bounding its count.
std::optional<std::vector<GuestRange>> read_iovecs(Environment& env, GuestAddr iov, uint32_t count) {
  if (count > 1024) return std::nullopt;
  const GuestMemory& mem = posix_memory(env);
  std::vector<GuestRange> ranges;
  ranges.reserve(count);
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; i++) {
    GuestRange r{mem.read_u32(iov + 8 * i), mem.read_u32(iov + 8 * i + 4)};
    total += r.length;
    ranges.push_back(r);
  }
  if (total > 0x7FFFFFFF) return std::nullopt;
  return ranges;
}

// The common body of write and writev over guest ranges.
std::optional<int32_t> write_ranges(Environment& env, int32_t fd, std::span<const GuestRange> ranges) {
  const GuestMemory& mem = posix_memory(env);
  if (fd == 1 || fd == 2) {
    uint64_t total = 0;
    for (const GuestRange& r : ranges)
      for (uint64_t done = 0; done < r.length;) {
        uint64_t n = std::min(r.length - done, kChunk);
        std::string_view piece(reinterpret_cast<const char*>(guest_piece(mem, uint64_t(r.addr) + done, n)), n);
        if (fd == 1) libc_write_host_stdout(piece);
        else libc_write_host_stderr(piece);
        done += n;
        total += n;
      }
    return int32_t(uint32_t(total));
  }
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  if (e->socket) return posix_fail(env, kEnotconn);
  if (e->stream_end) {
    // A pipe whose reading end is gone gives EPIPE (the host's signal for it never comes).
    struct pollfd p{e->host_fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP))) return posix_fail(env, 32);
    switch (wait_stream_end(env, *e, POLLOUT, "write() on a full pipe")) {
      case StreamWait::ready: break;
      case StreamWait::again: return posix_fail(env, kEagain);
      case StreamWait::yielded: return std::nullopt;
    }
    e = libc_find_descriptor(env, fd);
  }
  uint64_t total = 0;
  for (const GuestRange& r : ranges) {
    int64_t w = host_write_guest(env, e->host_fd, r.addr, r.length, -1);
    if (w < 0) return total ? int32_t(uint32_t(total)) : -1;
    total += uint64_t(w);
    if (uint64_t(w) < r.length) break;
  }
  return int32_t(uint32_t(total));
}

}  // namespace

// ---- the table ----

bool libc_open_files_full(Environment& env) {
  LibcState& st = env_libc(env);
  size_t open = st.descriptors.entries.size() + libc_posix_state(env).dirs.size();
  for (const auto& [_, s] : st.streams) open += s.kind == StdioStreamKind::Disk ? 1 : 0;
  return open >= kMaxGuestOpenFiles;
}

int32_t libc_alloc_descriptor(Environment& env, DescriptorEntry entry) {
  if (libc_open_files_full(env)) {
    if (entry.host_fd >= 0) ::close(entry.host_fd);
    return posix_fail(env, kEmfile);
  }
  auto& table = env_libc(env).descriptors.entries;
  int32_t fd = 3;
  for (const auto& [n, _] : table) {
    if (n < fd) continue;
    if (n != fd) break;
    fd++;
  }
  table.emplace(fd, std::move(entry));
  return fd;
}

DescriptorEntry* libc_find_descriptor(Environment& env, int32_t fd) {
  auto& table = env_libc(env).descriptors.entries;
  auto it = table.find(fd);
  return it == table.end() ? nullptr : &it->second;
}

int libc_descriptor_host_fd(Environment& env, int32_t fd) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  return e && !e->socket ? e->host_fd : -1;
}

bool libc_close_descriptor(Environment& env, int32_t fd) {
  auto& table = env_libc(env).descriptors.entries;
  auto it = table.find(fd);
  if (it == table.end()) return false;
  if (it->second.host_fd >= 0) ::close(it->second.host_fd);
  table.erase(it);
  return true;
}

std::optional<int32_t> libc_write_descriptor(Environment& env, int32_t fd, GuestAddr buffer, uint64_t count) {
  const GuestRange range{buffer, count};
  return write_ranges(env, fd, std::span(&range, 1));
}

std::optional<int32_t> libc_write_descriptor_text(Environment& env, int32_t fd, std::string_view text) {
  if (text.empty()) return libc_write_descriptor(env, fd, 0, 0);
  struct Block {
    GuestHeap& heap;
    GuestAddr at;
    ~Block() { heap.free(at); }
  } block{env_heap(env), env_heap(env).alloc(GuestSize(text.size()))};
  env_memory(env).write_bytes(block.at, text);
  return libc_write_descriptor(env, fd, block.at, text.size());
}

std::optional<int32_t> libc_read_descriptor(Environment& env, int32_t fd, GuestAddr buffer, uint64_t count) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return fd == 0 ? 0 : posix_fail(env, kEbadf);
  if (e->socket) return posix_fail(env, kEnotconn);
  // The kernel's copy into a buffer the app may not write fails, and nothing is read.
  if (posix_memory(env).first_read_only(buffer, count)) return posix_fail(env, kEfault);
  if (e->stream_end && count > 0) {
    switch (wait_stream_end(env, *e, POLLIN, "read() on an empty pipe")) {
      case StreamWait::ready: break;
      case StreamWait::again: return posix_fail(env, kEagain);
      case StreamWait::yielded: return std::nullopt;
    }
    e = libc_find_descriptor(env, fd);
    // One read of what the pipe holds: a pipe read never waits for the whole count.
    uint8_t* p = guest_out_piece(posix_memory(env), buffer, std::min<uint64_t>(count, kChunk));
    ssize_t r = retry_read(e->host_fd, p, size_t(std::min<uint64_t>(count, kChunk)));
    return r < 0 ? posix_fail(env, kEagain) : int32_t(r);
  }
  return int32_t(host_read_guest(env, e->host_fd, buffer, count, -1));
}

PreadResult libc_pread_descriptor(Environment& env, int32_t fd, GuestAddr buffer, uint64_t count, int64_t offset) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return {-1, kEbadf};
  if (e->socket) return {-1, kEspipe};
  if (posix_memory(env).first_read_only(buffer, count)) return {-1, kEfault};
  int64_t r = host_read_guest(env, e->host_fd, buffer, count, std::max<int64_t>(offset, 0));
  if (r < 0) return {-1, kEio};
  return {int32_t(r), 0};
}

// ---- metadata ----

namespace {
HostFileMetadata metadata_of(const struct ::stat& st) {
  return {S_ISDIR(st.st_mode), uint64_t(std::max<off_t>(st.st_size, 0)), int64_t(st.st_mtime)};
}
}  // namespace

std::optional<HostFileMetadata> libc_host_metadata_fd(int host_fd) {
  struct ::stat st;
  if (host_fd < 0 || ::fstat(host_fd, &st) != 0) return std::nullopt;
  return metadata_of(st);
}

std::optional<HostFileMetadata> libc_host_metadata_path(const char* host_path) {
  struct ::stat st;
  if (::stat(host_path, &st) != 0) return std::nullopt;
  return metadata_of(st);
}

void libc_fill_stat(const GuestMemory& mem, GuestAddr a, const HostFileMetadata& meta) {
  mem.fill(a, 0, kStatSize);
  const uint32_t t = meta.mtime < 0 ? 0 : uint32_t(uint64_t(meta.mtime));
  mem.write_u32(a + 0, 1);
  mem.write_u16(a + 4, meta.directory ? 040755 : 0100644);
  mem.write_u16(a + 6, 1);
  mem.write_u64(a + 8, 1);
  mem.write_u32(a + 16, 501);
  mem.write_u32(a + 20, 501);
  for (GuestAddr at = 28; at <= 52; at += 8) mem.write_u32(a + at, t);
  mem.write_u64(a + 60, meta.size);
  mem.write_u64(a + 68, (meta.size + 511) / 512);
  mem.write_u32(a + 76, 4096);
}

namespace {

// ---- calls ----

}  // namespace

int32_t libc_open_path(Environment& env, std::string_view p, uint32_t flags) {
  uint32_t access = flags & 3;
  HostOpenFlags f;
  f.read = access != 1;
  f.write = access == 1 || access == 2;
  f.append = flags & 0x8;
  f.create = flags & 0x200;
  f.truncate = flags & 0x400;
  f.exclusive = flags & 0x800;
  GuestFileSystem& fs = env_fs(env);
  if (!f.write && fs_is_dir(fs, p)) {
    if (auto m = fs_host_path(fs, p)) {
      int fd = ::open(m->host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) return libc_alloc_descriptor(env, DescriptorEntry{fd, std::nullopt, fs_normalize_path(fs, p), std::string(p)});
    }
  }
  HostOpenResult r = libc_open_host_file(env, p, f);
  if (r.fd < 0) return posix_fail(env, r.error);
  return libc_alloc_descriptor(env, DescriptorEntry{r.fd, std::nullopt, fs_normalize_path(fs, p), std::string(p)});
}

namespace {

int32_t libc_open(Environment& env, GuestAddr path, uint32_t flags) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  return libc_open_path(env, posix_read_path(env, path), flags);
}

// open(path, O_CREAT | O_TRUNC | O_WRONLY, mode).
int32_t libc_creat(Environment& env, GuestAddr path, uint32_t) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  HostOpenFlags f;
  f.write = f.create = f.truncate = true;
  HostOpenResult r = libc_open_host_file(env, posix_read_path(env, path), f);
  if (r.fd < 0) return posix_fail(env, r.error);
  return libc_alloc_descriptor(env, DescriptorEntry{r.fd, std::nullopt});
}

// dup and dup2: a second descriptor for the same open file (a socket's record copied). The
// console descriptors 0, 1 and 2 have no entry to copy and are left to the console.
int32_t libc_dup(Environment& env, int32_t fd) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  DescriptorEntry copy = *e;
  copy.host_fd = -1;
  if (e->host_fd >= 0 && (copy.host_fd = ::fcntl(e->host_fd, F_DUPFD_CLOEXEC, 0)) < 0) return posix_fail(env, kEmfile);
  return libc_alloc_descriptor(env, std::move(copy));
}
int32_t libc_dup2(Environment& env, int32_t fd, int32_t target) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e || target < 0 || uint32_t(target) >= kMaxGuestOpenFiles) return posix_fail(env, kEbadf);
  if (target == fd) return fd;
  if (target <= 2) return posix_fail(env, kEbadf);
  DescriptorEntry copy = *e;
  copy.host_fd = -1;
  if (e->host_fd >= 0 && (copy.host_fd = ::fcntl(e->host_fd, F_DUPFD_CLOEXEC, 0)) < 0) return posix_fail(env, kEmfile);
  libc_close_descriptor(env, target);
  env_libc(env).descriptors.entries[target] = std::move(copy);
  return target;
}
// No descriptor of the app is a terminal.
int32_t libc_isatty(Environment& env, int32_t fd) {
  libc_set_errno(env, (fd >= 0 && fd <= 2) || libc_find_descriptor(env, fd) ? kEnotty : kEbadf);
  return 0;
}

int32_t libc_close(Environment& env, int32_t fd) {
  return libc_close_descriptor(env, fd) ? 0 : posix_fail(env, kEbadf);
}

std::optional<int32_t> libc_read(Environment& env, int32_t fd, GuestAddr buffer, uint32_t count) {
  return libc_read_descriptor(env, fd, buffer, count);
}

std::optional<int32_t> libc_write(Environment& env, int32_t fd, GuestAddr buffer, uint32_t count) {
  return libc_write_descriptor(env, fd, buffer, count);
}

std::optional<int32_t> libc_writev(Environment& env, int32_t fd, GuestAddr iov, uint32_t count) {
  auto ranges = read_iovecs(env, iov, count);
  if (!ranges) return posix_fail(env, kEinval);
  return write_ranges(env, fd, *ranges);
}

// readv: the records filled in order, each as far as the file goes; a short one ends the call.
std::optional<int32_t> libc_readv(Environment& env, int32_t fd, GuestAddr iov, uint32_t count) {
  auto ranges = read_iovecs(env, iov, count);
  if (!ranges) return posix_fail(env, kEinval);
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return fd == 0 ? 0 : posix_fail(env, kEbadf);
  if (e->socket) return posix_fail(env, kEnotconn);
  if (e->stream_end) return ranges->empty() ? 0 : libc_read_descriptor(env, fd, (*ranges)[0].addr, (*ranges)[0].length);
  for (const GuestRange& r : *ranges)
    if (posix_memory(env).first_read_only(r.addr, r.length)) return posix_fail(env, kEfault);
  uint64_t total = 0;
  for (const GuestRange& r : *ranges) {
    int64_t n = host_read_guest(env, e->host_fd, r.addr, r.length, -1);
    if (n < 0) return total ? int32_t(uint32_t(total)) : -1;
    total += uint64_t(n);
    if (uint64_t(n) < r.length) break;
  }
  return int32_t(uint32_t(total));
}

// pread and pwrite: at the offset, the descriptor's own position left where it was.
int32_t libc_pread(Environment& env, int32_t fd, GuestAddr buffer, uint32_t count, int64_t offset) {
  if (offset < 0) return posix_fail(env, kEinval);
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (e && e->stream_end) return posix_fail(env, kEspipe);
  PreadResult r = libc_pread_descriptor(env, fd, buffer, count, offset);
  return r.count < 0 ? posix_fail(env, r.error) : r.count;
}

int32_t libc_pwrite(Environment& env, int32_t fd, GuestAddr buffer, uint32_t count, int64_t offset) {
  if (offset < 0) return posix_fail(env, kEinval);
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  if (e->socket || e->stream_end) return posix_fail(env, kEspipe);
  int64_t w = host_write_guest(env, e->host_fd, buffer, count, offset);
  return w < 0 ? posix_fail(env, kEio) : int32_t(w);
}

// pipe and socketpair: host ends made non-blocking, so a read of an empty pipe waits for another
// guest thread (or is a deadlock on the main thread) instead of stopping the emulator.
int32_t make_stream_pair(Environment& env, GuestAddr fds, int host[2]) {
  const int32_t a = libc_alloc_descriptor(env, DescriptorEntry{host[0], std::nullopt, {}, {}, true});
  if (a < 0) {
    ::close(host[1]);
    return -1;
  }
  const int32_t b = libc_alloc_descriptor(env, DescriptorEntry{host[1], std::nullopt, {}, {}, true});
  if (b < 0) {
    libc_close_descriptor(env, a);
    return -1;
  }
  posix_memory(env).write_u32(fds, uint32_t(a));
  posix_memory(env).write_u32(fds + 4, uint32_t(b));
  return 0;
}

int32_t libc_pipe(Environment& env, GuestAddr fds) {
  posix_memory(env).check_write(fds, 8);
  int host[2];
  if (::pipe2(host, O_NONBLOCK | O_CLOEXEC) != 0) return posix_fail(env, kEmfile);
  return make_stream_pair(env, fds, host);
}

// Only the local domain (AF_UNIX, 1) pairs; the types are the device's SOCK_STREAM 1 and
// SOCK_DGRAM 2.
int32_t libc_socketpair(Environment& env, int32_t domain, int32_t type, int32_t protocol, GuestAddr fds) {
  if (domain != 1) return posix_fail(env, kEafnosupport);
  if ((type != 1 && type != 2) || protocol != 0) return posix_fail(env, 43);  // EPROTONOSUPPORT
  posix_memory(env).check_write(fds, 8);
  int host[2];
  if (::socketpair(AF_UNIX, (type == 1 ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, host) != 0)
    return posix_fail(env, kEmfile);
  return make_stream_pair(env, fds, host);
}

int64_t libc_lseek(Environment& env, int32_t fd, int64_t offset, int32_t whence) {
  int host = libc_descriptor_host_fd(env, fd);
  if (host < 0) return posix_fail(env, kEbadf);
  off_t r;
  if (whence == 0) r = ::lseek(host, off_t(std::max<int64_t>(offset, 0)), SEEK_SET);
  else r = ::lseek(host, off_t(offset), whence == 1 ? SEEK_CUR : SEEK_END);
  return r < 0 ? -1 : int64_t(r);
}

int32_t libc_fsync(Environment& env, int32_t fd) {
  int host = libc_descriptor_host_fd(env, fd);
  if (host < 0) return posix_fail(env, kEbadf);
  return ::fsync(host) == 0 ? 0 : -1;
}

int32_t libc_ftruncate(Environment& env, int32_t fd, int64_t length) {
  if (length < 0) return posix_fail(env, kEinval);
  int host = libc_descriptor_host_fd(env, fd);
  if (host < 0) return posix_fail(env, kEbadf);
  const int64_t before = libdispatch_size_before_change(env, host);
  if (::ftruncate(host, off_t(length)) != 0) return posix_fail(env, kEinval);
  libdispatch_file_changed(env, host, before, kVnodeAttrib);
  return 0;
}

int32_t libc_fcntl(Environment& env, int32_t fd, int32_t command, uint32_t argument) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  if (command == 3) return (e->socket && e->socket->nonblocking) || (e->stream_end && e->nonblocking) ? 2 | 4 : 2;
  if (command == 4 && e->socket) e->socket->nonblocking = argument & 4;
  if (command == 4 && e->stream_end) e->nonblocking = argument & 4;
  return 0;
}

int32_t libc_ioctl(Environment& env, int32_t fd, uint32_t request, GuestAddr argp) {
  const GuestMemory& mem = posix_memory(env);
  bool readable = argp >= kGuestLowLimit && argp <= kGuestMemorySize - 4;
  bool flag = readable && mem.read_u32(argp) != 0;
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return posix_fail(env, kEbadf);
  if (request == 0x8004667E && e->socket) {
    e->socket->nonblocking = flag;
    return 0;
  }
  if (request == 0x4004667F && e->socket) {
    mem.write_u32(argp, 0);
    return 0;
  }
  return posix_fail(env, kEnotty);
}

int32_t libc_fstat(Environment& env, int32_t fd, GuestAddr buf) {
  auto meta = libc_host_metadata_fd(libc_descriptor_host_fd(env, fd));
  if (!meta) return posix_fail(env, kEbadf);
  libc_fill_stat(posix_memory(env), buf, *meta);
  return 0;
}

// ---- temporary names: mkstemps, mkstemp, mkdtemp and mktemp share one template road ----

namespace {

// What one attempt at a candidate name gives: done, or the name is taken (try the next), or
// another failure that ends the call with its error number.
enum class TemplateTry { done, taken, failed };

// Fills the run of at least six X before the suffix of the guest template with letters and
// digits, at most 100 attempts, until try_name(candidate, error) answers done; then writes the
// candidate over the template (same length, the suffix unchanged) and answers 0. Otherwise the
// error number: EINVAL for a template without the run, EEXIST after 100 taken names, or what the
// failed attempt gave. The template is written only on success.
template <class Try>
uint32_t fill_template(Environment& env, GuestAddr templ, int32_t suffix_length, Try&& try_name) {
  const GuestMemory& mem = posix_memory(env);
  const std::string original(mem.cstr_bytes(templ));
  const size_t suffix = size_t(std::max(suffix_length, 0));
  if (original.size() < suffix + 6) return kEinval;
  const size_t end = original.size() - suffix;
  size_t start = end;
  while (start > 0 && original[start - 1] == 'X') start--;
  if (end - start < 6) return kEinval;
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const uint64_t now_ns = uint64_t(env_monotonic_seconds(env) * 1e9);
  for (uint64_t attempt = 0; attempt < 100; attempt++) {
    std::string candidate = original;
    uint64_t state = now_ns ^ ((attempt << 32) + templ);
    for (size_t i = start; i < end; i++) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      candidate[i] = kAlphabet[(state >> 33) % 62];
    }
    uint32_t error = 0;
    TemplateTry r = try_name(candidate, error);
    if (r == TemplateTry::done) {
      mem.write_bytes(templ, candidate);
      return 0;
    }
    if (r == TemplateTry::failed) return error;
  }
  return kEexist;
}

// Creates the candidate file exclusively through the checked open; its descriptor in fd.
int32_t make_temp_file(Environment& env, GuestAddr templ, int32_t suffix_length) {
  int32_t fd = -1;
  uint32_t error = fill_template(env, templ, suffix_length, [&](const std::string& name, uint32_t& err) {
    // A name that maps nowhere reads as a missing folder, one that maps read-only as a refusal.
    HostWriteTarget target = libc_write_target(env, name);
    if (target.error) return err = target.mapped ? kEacces : kEnoent, TemplateTry::failed;
    HostOpenFlags f;
    f.read = f.write = f.create = f.exclusive = true;
    HostOpenResult r = libc_open_host_file(env, name, f);
    if (r.fd >= 0) {
      ::fchmod(r.fd, 0600);
      fd = libc_alloc_descriptor(env, DescriptorEntry{r.fd, std::nullopt});
      return TemplateTry::done;
    }
    if (r.error == kEexist) return TemplateTry::taken;
    // Any other host failure reads as a missing folder.
    err = kEnoent;
    return TemplateTry::failed;
  });
  return error ? posix_fail(env, error) : fd;
}

}  // namespace

int32_t libc_mkstemps(Environment& env, GuestAddr templ, int32_t suffix_length) {
  return make_temp_file(env, templ, suffix_length);
}
int32_t libc_mkstemp(Environment& env, GuestAddr templ) { return make_temp_file(env, templ, 0); }

GuestAddr libc_mkdtemp(Environment& env, GuestAddr templ) {
  uint32_t error = fill_template(env, templ, 0, [&](const std::string& name, uint32_t& err) {
    err = libc_make_folder(env, name, 0700);
    return err == 0 ? TemplateTry::done : err == kEexist ? TemplateTry::taken : TemplateTry::failed;
  });
  if (!error) return templ;
  libc_set_errno(env, error);
  return 0;
}

// A name nothing holds yet, in a folder that exists; nothing is created, so the caller's later
// open meets every check of its own.
GuestAddr libc_mktemp(Environment& env, GuestAddr templ) {
  const GuestFileSystem& fs = env_fs(env);
  uint32_t error = fill_template(env, templ, 0, [&](const std::string& name, uint32_t& err) {
    const std::string path = fs_normalize_path(fs, name);
    const std::string folder = path.substr(0, std::max<size_t>(path.rfind('/'), 1));
    if (!fs_is_dir(fs, folder)) return err = kEnoent, TemplateTry::failed;
    if (fs_read_link(fs, path) || fs_is_dir(fs, path)) return TemplateTry::taken;
    auto m = fs_host_path(fs, path);
    struct ::stat st;
    return m && ::lstat(m->host.c_str(), &st) == 0 ? TemplateTry::taken : TemplateTry::done;
  });
  if (!error) return templ;
  libc_set_errno(env, error);
  return 0;
}

// A fresh heap block (the app frees it) holding a name nothing holds yet for a temporary file:
// folder + "/" + prefix ("tmp." for NULL) + six letters and digits, in the first of TMPDIR's
// folder, the given folder, "/var/tmp/" and "/tmp/" that exists. NULL with errno when none does.
GuestAddr libc_tempnam(Environment& env, GuestAddr dir, GuestAddr prefix) {
  const GuestMemory& mem = posix_memory(env);
  const std::string pfx = prefix ? std::string(mem.cstr_bytes(prefix)) : std::string("tmp.");
  std::vector<std::string> folders;
  if (GuestAddr tmpdir = libc_environment_value(env, "TMPDIR")) folders.emplace_back(mem.cstr_bytes(tmpdir));
  if (dir) folders.emplace_back(mem.cstr_bytes(dir));
  folders.emplace_back("/var/tmp/");
  folders.emplace_back("/tmp/");
  constexpr size_t kPathMax = 1024;  // the device's PATH_MAX, the NUL included
  uint32_t error = kEnoent;
  for (const std::string& folder : folders) {
    std::string name = folder;
    if (name.empty() || name.back() != '/') name += '/';
    name += pfx + "XXXXXX";
    if (name.size() >= kPathMax) {
      error = kEnametoolong;
      continue;
    }
    GuestAddr block = env_heap(env).alloc(GuestSize(name.size() + 1));
    mem.write_cstr(block, name);
    if (libc_mktemp(env, block)) return block;
    error = libc_errno(env);
    env_heap(env).free(block);
  }
  libc_set_errno(env, error);
  return 0;
}

// ---- asynchronous reads: done at once ----

int32_t libc_aio_read(Environment& env, GuestAddr aiocb) {
  const GuestMemory& mem = posix_memory(env);
  int32_t fd = int32_t(mem.read_u32(aiocb));
  int64_t offset = int64_t(mem.read_u64(aiocb + 4));
  PreadResult r = libc_pread_descriptor(env, fd, mem.read_u32(aiocb + 12), mem.read_u32(aiocb + 16), offset);
  libc_posix_state(env).aio[aiocb] = AioRecord{r.count, r.error};
  return 0;
}

uint32_t libc_aio_error(Environment& env, GuestAddr aiocb) {
  auto& aio = libc_posix_state(env).aio;
  auto it = aio.find(aiocb);
  return it == aio.end() ? kEinprogress : it->second.error;
}

int32_t libc_aio_return(Environment& env, GuestAddr aiocb) {
  auto& aio = libc_posix_state(env).aio;
  auto it = aio.find(aiocb);
  if (it == aio.end()) return posix_fail(env, kEinval);
  AioRecord r = it->second;
  aio.erase(it);
  if (r.result < 0) return posix_fail(env, r.error);
  return r.result;
}

int32_t libc_mprotect(Environment&) { return 0; }

// ---- mappings ----

uint32_t libc_mmap(Environment& env, GuestAddr, uint32_t length, uint32_t, uint32_t flags, int32_t fd, uint64_t offset) {
  // A mapping lands wherever the heap has room, so a fixed address can never be kept.
  constexpr uint32_t kMapFixed = 0x10;
  if (length == 0 || (flags & kMapFixed)) return uint32_t(posix_fail(env, kEinval));
  int dup_fd = -1;
  if (!(flags & 0x1000)) {
    int host = libc_descriptor_host_fd(env, fd);
    if (host < 0 || (dup_fd = ::fcntl(host, F_DUPFD_CLOEXEC, 0)) < 0) return uint32_t(posix_fail(env, kEbadf));
  }
  const uint64_t size = (uint64_t(length) + kPageSize - 1) / kPageSize * kPageSize;
  GuestHeap& heap = env_heap(env);
  if (size + kPageSize > kHeapEnd - kHeapBase || !heap.can_alloc(GuestSize(size + kPageSize))) {
    if (dup_fd >= 0) ::close(dup_fd);
    return uint32_t(posix_fail(env, kEnomem));
  }
  GuestAddr block = heap.alloc(GuestSize(size + kPageSize));
  GuestAddr region = GuestAddr((uint64_t(block) + kPageSize - 1) / kPageSize * kPageSize);
  posix_memory(env).fill(region, 0, GuestSize(size));
  if (dup_fd >= 0 && offset <= uint64_t(INT64_MAX)) host_read_guest(env, dup_fd, region, length, int64_t(offset));
  libc_posix_state(env).mappings[region] = MemoryMapping{dup_fd, offset, length, (flags & 1) != 0, block};
  return region;
}

int32_t libc_munmap(Environment& env, GuestAddr address) {
  auto& mappings = libc_posix_state(env).mappings;
  auto it = mappings.find(address);
  if (it == mappings.end()) return posix_fail(env, kEinval);
  MemoryMapping m = it->second;
  mappings.erase(it);
  if (m.host_fd >= 0) {
    // Only what lies within the file goes back: a region longer than the file never grows it.
    auto meta = libc_host_metadata_fd(m.host_fd);
    if (m.shared && meta && m.offset < meta->size && m.offset <= uint64_t(INT64_MAX))
      host_write_guest(env, m.host_fd, address, std::min<uint64_t>(m.length, meta->size - m.offset), int64_t(m.offset));
    ::close(m.host_fd);
  }
  env_heap(env).free(m.block);
  return 0;
}

// msync: a shared file mapping's region goes to its file now, as munmap would write it; other
// memory is always in step. MS_ASYNC (1) with MS_SYNC (0x10), or an address off a page, is EINVAL.
int32_t libc_msync(Environment& env, GuestAddr address, uint32_t, uint32_t flags) {
  if ((flags & 1) && (flags & 0x10)) return posix_fail(env, kEinval);
  if ((flags & ~0x13u) || address % kPageSize) return posix_fail(env, kEinval);
  auto& mappings = libc_posix_state(env).mappings;
  auto it = mappings.find(address);
  if (it == mappings.end()) return 0;
  const MemoryMapping& m = it->second;
  auto meta = libc_host_metadata_fd(m.host_fd);
  if (m.host_fd >= 0 && m.shared && meta && m.offset < meta->size && m.offset <= uint64_t(INT64_MAX))
    host_write_guest(env, m.host_fd, address, std::min<uint64_t>(m.length, meta->size - m.offset), int64_t(m.offset));
  return 0;
}

constexpr HostFunctionEntry kPosixTable[] = {
    {"_readv", host_fn<&libc_readv>},
    {"_pread", host_fn<&libc_pread>},
    {"_pwrite", host_fn<&libc_pwrite>},
    {"_pipe", host_fn<&libc_pipe>},
    {"_socketpair", host_fn<&libc_socketpair>},
    {"_msync", host_fn<&libc_msync>},
    {"_open", host_fn<&libc_open>},
    {"_creat", host_fn<&libc_creat>},
    {"_dup", host_fn<&libc_dup>},
    {"_dup2", host_fn<&libc_dup2>},
    {"_isatty", host_fn<&libc_isatty>},
    {"_close", host_fn<&libc_close>},
    {"_read", host_fn<&libc_read>},
    {"_write", host_fn<&libc_write>},
    {"_writev", host_fn<&libc_writev>},
    {"_lseek", host_fn<&libc_lseek>},
    {"_fsync", host_fn<&libc_fsync>},
    {"_ftruncate", host_fn<&libc_ftruncate>},
    {"_fcntl", host_fn<&libc_fcntl>},
    {"_ioctl", host_fn<&libc_ioctl>},
    {"_fstat", host_fn<&libc_fstat>},
    {"_mkstemps", host_fn<&libc_mkstemps>},
    {"_mkstemp", host_fn<&libc_mkstemp>},
    {"_mkdtemp", host_fn<&libc_mkdtemp>},
    {"_mktemp", host_fn<&libc_mktemp>},
    {"_tempnam", host_fn<&libc_tempnam>},
    {"_aio_read", host_fn<&libc_aio_read>},
    {"_aio_error", host_fn<&libc_aio_error>},
    {"_aio_return", host_fn<&libc_aio_return>},
    {"_mprotect", host_fn<&libc_mprotect>},
    {"_mmap", host_fn<&libc_mmap>},
    {"_munmap", host_fn<&libc_munmap>},
};

}  // namespace

PosixState& libc_posix_state(Environment& env) { return env_libc(env).posix.get(); }

GuestAddr libc_posix_static_text(Environment& env, std::string_view text) {
  auto& texts = libc_posix_state(env).static_texts;
  auto it = texts.find(text);
  if (it != texts.end()) return it->second;
  GuestAddr a = mem_static_alloc(env, GuestSize(text.size() + 1));
  posix_memory(env).write_cstr(a, text);
  texts.emplace(std::string(text), a);
  return a;
}

std::span<const HostFunctionEntry> libc_posix_functions() { return kPosixTable; }

}  // namespace vh
