// stdio streams: the guest's FILE records and their host side, the standard streams, the shared
// opening of host files for guest paths, and the one writer of the emulator's standard error.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct StdioStream;

inline constexpr GuestSize kFileRecordSize = 88;

// Writes the bytes to the emulator's standard error under the one process-wide lock, then
// flushes. Every writer of standard error (NSLog, warnings, traces, the guest's stderr) uses it.
void libc_write_host_stderr(std::string_view bytes);
// The emulator's standard output, line-buffered: text up to the last newline is flushed at once.
void libc_write_host_stdout(std::string_view bytes);
void libc_flush_host_stdout();

// Makes the standard streams on first use.
void libc_standard_streams(Environment& env);
// The stream behind a FILE address; an unknown one is fatal.
StdioStream& libc_stdio_stream(Environment& env, GuestAddr file);

struct HostOpenFlags {
  bool read = false, write = false, append = false, create = false, truncate = false, exclusive = false;
};
std::optional<HostOpenFlags> libc_parse_fopen_mode(std::string_view mode);

// The one check of every call that creates or writes a file or folder: the host side of the guest
// path, its links applied, when it maps writable; otherwise the Darwin error of the refusal
// (EACCES for a path that maps nowhere or onto something that exists, EROFS for a new name in a
// read-only folder). A link the app planted in its sandbox leads to a read-only mapping like the
// folder it names, so the app folder and the system bundles are never written through one.
struct HostWriteTarget {
  std::string host;  // the host path, when error is 0
  uint32_t error = 0;
  bool mapped = false;  // whether the path maps at all (read-only or not)
};
HostWriteTarget libc_write_target(Environment& env, std::string_view guest_path);

// Opens the host file behind a guest path: a host descriptor, or a Darwin error number. Every
// opening that writes, creates or truncates goes through libc_write_target.
struct HostOpenResult {
  int fd = -1;
  uint32_t error = 0;
};
HostOpenResult libc_open_host_file(Environment& env, std::string_view guest_path, const HostOpenFlags& flags);

// Reads into guest memory, pushback first; fewer bytes than asked set the end-of-file flag.
// Returns the count delivered. Host reads go straight into the checked guest range in bounded
// chunks, so a large count never sizes a host buffer.
uint64_t libc_stream_read_guest(Environment& env, StdioStream& s, GuestAddr buffer, uint64_t count);
// Reads up to count bytes (count is small: the caller's own bound) into host memory.
std::string libc_stream_read(StdioStream& s, size_t count);
// Writes; returns the count reported as written (0 on a disk failure or to standard input).
uint64_t libc_stream_write(Environment& env, StdioStream& s, std::string_view bytes);
uint64_t libc_stream_write_guest(Environment& env, StdioStream& s, GuestAddr buffer, uint64_t count);

// The message table behind strerror and perror: nothing for unknown numbers.
std::optional<std::string_view> libc_error_message(int32_t number);

// A new FILE for the stream, from the recycled blocks or the heap.
GuestAddr libc_new_stream(Environment& env, StdioStream stream);
// A funopen stream's functions (stdio_more.cpp): read into host bytes, write from them, seek
// (whence 0, 1, 2). Bytes moved or the position, 0 at the end of input, -1 on failure (errno
// set by the app's function).
int64_t libc_stream_function_read(StdioStream& s, uint8_t* dest, size_t n);
int64_t libc_stream_function_write(StdioStream& s, std::string_view bytes);
int64_t libc_stream_function_seek(StdioStream& s, int64_t offset, int32_t whence);

std::span<const HostFunctionEntry> libc_stdio_functions();
std::span<const DataSymbolEntry> libc_stdio_data_symbols();

}  // namespace vh
