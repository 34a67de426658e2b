// The guest's descriptor table: descriptor number -> an open host file or a socket placeholder.
// Descriptors are host bookkeeping only; nothing of them lives in guest memory. Numbers are handed
// out lowest-free from 3; 0, 1 and 2 are never entered (read and write answer them directly).
//
// Other modules (file handles, streams) reach descriptors only through the functions below.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;
class GuestMemory;

struct SocketOption {
  uint32_t level = 0;
  uint32_t name = 0;
  std::vector<uint8_t> value;
};

// A socket of the offline device: it never connects and nothing ever arrives.
struct SocketPlaceholder {
  std::vector<SocketOption> options;  // bound addresses too, under (0xFFFFFFFF, 0xFFFFFFFF)
  uint32_t domain = 0;
  uint32_t type = 0;
  bool nonblocking = false;
};

struct DescriptorEntry {
  DescriptorEntry() = default;
  DescriptorEntry(int fd, std::optional<SocketPlaceholder> placeholder, std::string guest = {}, std::string given = {},
                  bool pipe_end = false)
      : host_fd(fd), socket(std::move(placeholder)), guest_path(std::move(guest)), given_path(std::move(given)),
        stream_end(pipe_end) {}

  int host_fd = -1;                       // the open host file (closed with the entry)
  std::optional<SocketPlaceholder> socket;  // set for a socket; host_fd is then -1
  // The guest path the descriptor was opened with, normalised (openat, fchdir, futimes), and as
  // the app gave it (the extended attributes are kept by that text); empty for other descriptors.
  std::string guest_path;
  std::string given_path;
  // One end of a pipe or a local socket pair: the host end is non-blocking, and a read or write
  // that would block waits for another guest thread instead of blocking the emulator.
  bool stream_end = false;
  bool nonblocking = false;  // O_NONBLOCK of a pipe end
  uint64_t kqueue = 0;       // the event queue a kqueue descriptor names (shared by its copies); 0 for others
};

struct FileDescriptorTable {
  std::map<int32_t, DescriptorEntry> entries;
};

// The most descriptors, FILE streams and directory streams the guest holds open together: an app
// that never closes runs out of its own, not of the host's, and the emulator's own files (saved
// defaults, stores, databases) keep opening.
inline constexpr size_t kMaxGuestOpenFiles = 256;
// Whether the guest holds kMaxGuestOpenFiles open (the EMFILE case).
bool libc_open_files_full(Environment& env);
// Enters the entry under the lowest free number from 3 and returns the number; when the table is
// full, closes the entry's host file and answers -1 with errno EMFILE.
int32_t libc_alloc_descriptor(Environment& env, DescriptorEntry entry);
// The entry of a number, or null (0, 1 and 2 are never in the table).
DescriptorEntry* libc_find_descriptor(Environment& env, int32_t fd);
// The host file behind a descriptor, or -1 for a socket or an unknown number.
int libc_descriptor_host_fd(Environment& env, int32_t fd);
// Removes the entry and closes its host file; false for an unknown number.
bool libc_close_descriptor(Environment& env, int32_t fd);

// The body of write: fd 1 and 2 go to the console, a host file gets the bytes at its position
// (in bounded pieces straight from guest memory). Bytes written, or -1 with errno set the
// platform's way (a host failure leaves errno alone); nothing when a secondary thread's write to
// a full pipe yielded (the call runs again).
std::optional<int32_t> libc_write_descriptor(Environment& env, int32_t fd, GuestAddr buffer, uint64_t count);
// The same for host bytes (dprintf's text, backtrace_symbols_fd's lines), through a guest block
// the write reads from and that is freed after.
std::optional<int32_t> libc_write_descriptor_text(Environment& env, int32_t fd, std::string_view text);
// The body of read: bytes read into guest memory, 0 at end of file, or -1; nothing when a
// secondary thread's read of an empty pipe yielded.
std::optional<int32_t> libc_read_descriptor(Environment& env, int32_t fd, GuestAddr buffer, uint64_t count);
// Whether a read (or write) of the descriptor, a pipe or socket-pair end, would wait now: a caller
// that cannot run again after a yield checks this first.
bool libc_stream_would_block(Environment& env, int32_t fd, bool write);
// A positioned read that leaves the descriptor's position alone: bytes read, or an error number.
struct PreadResult {
  int32_t count = -1;
  uint32_t error = 0;
};
PreadResult libc_pread_descriptor(Environment& env, int32_t fd, GuestAddr buffer, uint64_t count, int64_t offset);

// The body of open: a new descriptor for the guest path (O_RDONLY, O_WRONLY, O_RDWR, O_APPEND,
// O_CREAT, O_TRUNC, O_EXCL in the device's numbers), or -1 with errno.
int32_t libc_open_path(Environment& env, std::string_view guest_path, uint32_t flags);

// The host metadata the guest's struct stat is made from.
struct HostFileMetadata {
  bool directory = false;
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since 1970
};
std::optional<HostFileMetadata> libc_host_metadata_fd(int host_fd);
std::optional<HostFileMetadata> libc_host_metadata_path(const char* host_path);
// The 108-byte struct stat (64-bit inode layout) at addr.
inline constexpr GuestSize kStatSize = 108;
void libc_fill_stat(const GuestMemory& mem, GuestAddr addr, const HostFileMetadata& meta);

}  // namespace vh
