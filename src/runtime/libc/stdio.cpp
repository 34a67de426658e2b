#include "runtime/libc/stdio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/host_file.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/fs.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/dispatch.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdlib.h"
#include "runtime/libc/string.h"
#include "common/text.h"

namespace vh {

namespace {
// Host transfers move through guest memory in pieces of this size.
constexpr uint64_t kChunk = 64 * 1024;
}  // namespace

void libc_write_host_stderr(std::string_view bytes) { host_write_stderr(bytes); }

void libc_write_host_stdout(std::string_view bytes) {
  size_t nl = bytes.rfind('\n');
  if (nl == std::string_view::npos) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return;
  }
  std::fwrite(bytes.data(), 1, nl + 1, stdout);
  std::fflush(stdout);
  std::fwrite(bytes.data() + nl + 1, 1, bytes.size() - nl - 1, stdout);
}

void libc_flush_host_stdout() { std::fflush(stdout); }

std::optional<std::string_view> libc_error_message(int32_t n) {
  switch (n) {
    case 0: return "Undefined error: 0";
    case 1: return "Operation not permitted";
    case 2: return "No such file or directory";
    case 3: return "No such process";
    case 4: return "Interrupted system call";
    case 5: return "Input/output error";
    case 9: return "Bad file descriptor";
    case 11: return "Resource deadlock avoided";
    case 12: return "Cannot allocate memory";
    case 13: return "Permission denied";
    case 14: return "Bad address";
    case 16: return "Resource busy";
    case 17: return "File exists";
    case 20: return "Not a directory";
    case 21: return "Is a directory";
    case 22: return "Invalid argument";
    case 24: return "Too many open files";
    case 25: return "Inappropriate ioctl for device";
    case 28: return "No space left on device";
    case 29: return "Illegal seek";
    case 30: return "Read-only file system";
    case 34: return "Result too large";
    case 35: return "Resource temporarily unavailable";
    case 36: return "Operation now in progress";
    case 38: return "Socket operation on non-socket";
    case 47: return "Address family not supported by protocol family";
    case 49: return "Can't assign requested address";
    case 50: return "Network is down";
    case 51: return "Network is unreachable";
    case 54: return "Connection reset by peer";
    case 57: return "Socket is not connected";
    case 60: return "Operation timed out";
    case 61: return "Connection refused";
    case 63: return "File name too long";
    case 65: return "No route to host";
    case 66: return "Directory not empty";
    case 93: return "Attribute not found";
    default: return std::nullopt;
  }
}

void libc_standard_streams(Environment& env) {
  LibcState& st = env_libc(env);
  if (st.std_stream_array) return;
  GuestAddr array = mem_static_alloc(env, 12);
  const GuestMemory& mem = env_cpu(env).memory();
  const StdioStreamKind kinds[3] = {StdioStreamKind::StandardInput, StdioStreamKind::StandardOutput,
                                    StdioStreamKind::StandardError};
  for (int i = 0; i < 3; i++) {
    GuestAddr f = mem_static_alloc(env, kFileRecordSize);
    st.std_files[i] = f;
    mem.write_u32(array + 4 * i, f);
    StdioStream s;
    s.kind = kinds[i];
    st.streams[f] = std::move(s);
  }
  st.std_stream_array = array;
}

StdioStream& libc_stdio_stream(Environment& env, GuestAddr file) {
  libc_standard_streams(env);
  LibcState& st = env_libc(env);
  auto it = st.streams.find(file);
  if (it == st.streams.end()) env_guest_crash(env, "stdio call on invalid FILE* " + hex_text(file));
  return it->second;
}

std::optional<HostOpenFlags> libc_parse_fopen_mode(std::string_view mode) {
  if (mode.empty()) return std::nullopt;
  bool plus = mode.find('+') != std::string_view::npos;
  HostOpenFlags f;
  switch (mode[0]) {
    case 'r':
      f.read = true;
      f.write = plus;
      break;
    case 'w':
      f.write = f.create = f.truncate = true;
      f.read = plus;
      f.exclusive = mode.find('x') != std::string_view::npos;
      break;
    case 'a':
      f.write = f.append = f.create = true;
      f.read = plus;
      break;
    default:
      return std::nullopt;
  }
  return f;
}

HostWriteTarget libc_write_target(Environment& env, std::string_view guest_path) {
  std::optional<MappedPath> mapped = fs_host_path(env_fs(env), guest_path);
  if (!mapped) return {{}, kEacces, false};
  if (!mapped->writable) {
    std::error_code ec;
    return {{}, std::filesystem::exists(mapped->host, ec) ? kEacces : kErofs, true};
  }
  return {std::move(mapped->host), 0, true};
}

HostOpenResult libc_open_host_file(Environment& env, std::string_view guest_path, const HostOpenFlags& f) {
  // The device's PATH_MAX counts the terminating NUL; NAME_MAX bounds each component.
  constexpr size_t kPathMax = 1024, kNameMax = 255;
  if (guest_path.size() >= kPathMax) return {-1, kEnametoolong};
  for (size_t at = 0; at < guest_path.size();) {
    size_t end = std::min(guest_path.find('/', at), guest_path.size());
    if (end - at > kNameMax) return {-1, kEnametoolong};
    at = end + 1;
  }
  bool needs_write = f.write || f.create || f.truncate || f.append;
  std::optional<MappedPath> mapped;
  if (needs_write) {
    HostWriteTarget target = libc_write_target(env, guest_path);
    if (target.error) return {-1, target.error};
    mapped = MappedPath{std::move(target.host), true};
  } else {
    mapped = fs_host_path(env_fs(env), guest_path);
    if (!mapped) return {-1, kEnoent};
  }
  std::error_code ec;
  int flags = O_CLOEXEC;
  if (std::filesystem::is_directory(mapped->host, ec)) {
    if (f.write) return {-1, kEisdir};
    flags |= O_RDONLY;
  } else {
    bool rd = f.read || !f.write;
    flags |= f.write ? (rd ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (f.append) flags |= O_APPEND;
    if (f.create) flags |= O_CREAT;
    if (f.create && f.exclusive) flags |= O_EXCL;
    if (f.truncate && !f.append) flags |= O_TRUNC;
  }
  int fd = ::open(mapped->host.c_str(), flags, 0644);
  if (fd >= 0) return {fd, 0};
  switch (errno) {
    case ENOENT: return {-1, kEnoent};
    case EACCES:
    case EPERM: return {-1, kEacces};
    case EEXIST: return {-1, kEexist};
    case ENAMETOOLONG: return {-1, kEnametoolong};
    default: return {-1, kEio};
  }
}

namespace {

// Fills dest from pushback, then from the host file; returns the count delivered and whether
// the source is exhausted.
size_t read_into(StdioStream& s, uint8_t* dest, size_t n, bool& done) {
  size_t got = 0;
  while (got < n && !s.pushback.empty()) {
    dest[got++] = s.pushback.back();
    s.pushback.pop_back();
  }
  if (s.kind == StdioStreamKind::Functions) {
    while (got < n) {
      int64_t r = libc_stream_function_read(s, dest + got, n - got);
      if (r < 0) s.error = true;
      if (r <= 0) {
        done = true;
        return got;
      }
      got += size_t(r);
    }
    return got;
  }
  if (s.kind != StdioStreamKind::Disk) {
    done = got < n;
    return got;
  }
  while (got < n) {
    ssize_t r = host_read(s.host_fd, dest + got, n - got);
    if (r < 0) s.error = true;
    if (r <= 0) {
      done = true;
      return got;
    }
    got += size_t(r);
  }
  return got;
}

}  // namespace

namespace {
// The host bytes of guest [at, at + n), where at may lie past 32 bits: a fault beyond memory.
const uint8_t* guest_chunk(const GuestMemory& mem, uint64_t at, uint64_t n) {
  return mem.check(GuestAddr(std::min<uint64_t>(at, 0xFFFFFFFFu)), n);
}
uint8_t* guest_out_chunk(const GuestMemory& mem, uint64_t at, uint64_t n) {
  return mem.check_write(GuestAddr(std::min<uint64_t>(at, 0xFFFFFFFFu)), n);
}
}  // namespace

uint64_t libc_stream_read_guest(Environment& env, StdioStream& s, GuestAddr buffer, uint64_t count) {
  const GuestMemory& mem = env_cpu(env).memory();
  uint64_t total = 0;
  bool done = false;
  while (total < count && !done) {
    uint64_t n = std::min(count - total, kChunk);
    uint8_t* p = guest_out_chunk(mem, buffer + total, n);
    total += read_into(s, p, size_t(n), done);
  }
  if (total < count) s.eof = true;
  return total;
}

std::string libc_stream_read(StdioStream& s, size_t count) {
  std::string out(count, '\0');
  bool done = false;
  size_t got = read_into(s, reinterpret_cast<uint8_t*>(out.data()), count, done);
  out.resize(got);
  if (got < count) s.eof = true;
  return out;
}

namespace {
uint64_t stream_write(StdioStream& s, std::string_view bytes) {
  switch (s.kind) {
    case StdioStreamKind::Disk:
      if (!host_write_all(s.host_fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        s.error = true;
        return 0;
      }
      return bytes.size();
    case StdioStreamKind::StandardOutput:
      libc_write_host_stdout(bytes);
      return bytes.size();
    case StdioStreamKind::StandardError:
      libc_write_host_stderr(bytes);
      return bytes.size();
    case StdioStreamKind::StandardInput:
      s.error = true;
      return 0;
    case StdioStreamKind::Functions:
      for (size_t done = 0; done < bytes.size();) {
        int64_t r = libc_stream_function_write(s, bytes.substr(done));
        if (r <= 0) {
          s.error = true;
          return done;
        }
        done += size_t(r);
      }
      return bytes.size();
  }
  return 0;
}

// The vnode sources watching a disk stream's file hear of each write that put bytes in it.
int64_t size_before_write(Environment& env, const StdioStream& s) {
  return s.kind == StdioStreamKind::Disk ? libdispatch_size_before_change(env, s.host_fd) : -1;
}
}  // namespace

uint64_t libc_stream_write(Environment& env, StdioStream& s, std::string_view bytes) {
  const int64_t size_before = size_before_write(env, s);
  const uint64_t written = stream_write(s, bytes);
  if (written) libdispatch_file_changed(env, s.host_fd, size_before, kVnodeWrite);
  return written;
}

uint64_t libc_stream_write_guest(Environment& env, StdioStream& s, GuestAddr buffer, uint64_t count) {
  if (s.kind == StdioStreamKind::StandardInput) {
    s.error = true;
    return 0;
  }
  const GuestMemory& mem = env_cpu(env).memory();
  // The whole range is checked first, then it goes out in pieces straight from guest memory.
  mem.check(buffer, count);
  const int64_t size_before = size_before_write(env, s);
  uint64_t done = 0;
  while (done < count) {
    uint64_t n = std::min(count - done, kChunk);
    const char* p = reinterpret_cast<const char*>(guest_chunk(mem, buffer + done, n));
    if (stream_write(s, std::string_view(p, size_t(n))) != n) break;
    done += n;
  }
  if (done) libdispatch_file_changed(env, s.host_fd, size_before, kVnodeWrite);
  return done == count ? count : 0;
}

namespace {

bool bad_path_address(GuestAddr a) { return a < kGuestLowLimit || a >= kGuestMemorySize; }

void close_host(StdioStream& s) {
  if (s.kind == StdioStreamKind::Disk && s.host_fd >= 0) ::close(s.host_fd);
  s.host_fd = -1;
}

// Enters a stream under a FILE block from the free list or a new heap block.
GuestAddr enter_stream(Environment& env, StdioStream stream) {
  LibcState& st = env_libc(env);
  GuestAddr f;
  if (!st.free_files.empty()) {
    f = st.free_files.back();
    st.free_files.pop_back();
  } else {
    f = env_heap(env).alloc(kFileRecordSize);
  }
  env_memory(env).fill(f, 0, kFileRecordSize);
  env_memory(env).write_u16(f + 12, 0x10);
  auto old = st.streams.find(f);
  if (old != st.streams.end()) close_host(old->second);
  st.streams[f] = std::move(stream);
  return f;
}

GuestAddr make_disk_stream(Environment& env, int fd) {
  StdioStream s;
  s.host_fd = fd;
  return enter_stream(env, std::move(s));
}

GuestAddr libc_fopen(Environment& env, GuestAddr path, GuestAddr mode) {
  libc_standard_streams(env);
  if (bad_path_address(path)) {
    libc_set_errno(env, kEfault);
    return 0;
  }
  std::string p = env_memory(env).read_cstring(path);
  std::string m = env_memory(env).read_cstring(mode);
  if (env_trace_enabled(env)) libc_write_host_stderr("[trace]   fopen " + p + " " + m + "\n");
  std::optional<HostOpenFlags> flags = libc_parse_fopen_mode(m);
  if (!flags) {
    libc_set_errno(env, kEinval);
    return 0;
  }
  if (libc_open_files_full(env)) {
    libc_set_errno(env, kEmfile);
    return 0;
  }
  HostOpenResult r = libc_open_host_file(env, p, *flags);
  if (r.fd < 0) {
    libc_set_errno(env, r.error);
    return 0;
  }
  return make_disk_stream(env, r.fd);
}

// fdopen: a stream over an open descriptor, which the stream takes over (fclose closes it);
// descriptors 0, 1 and 2 give a new stream of the console's.
GuestAddr libc_fdopen(Environment& env, int32_t fd, GuestAddr mode) {
  libc_standard_streams(env);
  if (!libc_parse_fopen_mode(env_memory(env).read_cstring(mode))) {
    libc_set_errno(env, kEinval);
    return 0;
  }
  if (fd >= 0 && fd <= 2) {
    GuestAddr f = make_disk_stream(env, -1);
    libc_stdio_stream(env, f).kind =
        fd == 0 ? StdioStreamKind::StandardInput : fd == 1 ? StdioStreamKind::StandardOutput : StdioStreamKind::StandardError;
    return f;
  }
  const int host = libc_descriptor_host_fd(env, fd);
  if (host < 0) {
    libc_set_errno(env, libc_find_descriptor(env, fd) ? kEinval : kEbadf);
    return 0;
  }
  const int own = ::fcntl(host, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    libc_set_errno(env, kEmfile);
    return 0;
  }
  libc_close_descriptor(env, fd);
  return make_disk_stream(env, own);
}

GuestAddr libc_freopen(Environment& env, GuestAddr path, GuestAddr mode, GuestAddr file) {
  if (path == 0) env_guest_crash(env, "freopen with a NULL path (mode change) is not implemented yet");
  if (bad_path_address(path)) {
    libc_set_errno(env, kEfault);
    return 0;
  }
  std::optional<HostOpenFlags> flags = libc_parse_fopen_mode(env_memory(env).read_cstring(mode));
  if (!flags) {
    libc_set_errno(env, kEinval);
    return 0;
  }
  HostOpenResult r = libc_open_host_file(env, env_memory(env).read_cstring(path), *flags);
  if (r.fd < 0) {
    libc_set_errno(env, r.error);
    return 0;
  }
  StdioStream& s = libc_stdio_stream(env, file);
  close_host(s);
  s = StdioStream{};
  s.host_fd = r.fd;
  return file;
}

// Opens a temporary file for reading and writing, created and truncated, through the same checked
// open as fopen's: a tmp folder the app replaced by a link into its bundle or a system bundle is
// refused like the bundle itself. 0 with errno on a failure.
GuestAddr open_temp_stream(Environment& env, std::string_view guest_path) {
  if (libc_open_files_full(env)) {
    libc_set_errno(env, kEmfile);
    return 0;
  }
  HostOpenFlags flags;
  flags.read = flags.write = flags.create = flags.truncate = true;
  HostOpenResult r = libc_open_host_file(env, guest_path, flags);
  if (r.fd < 0) {
    libc_set_errno(env, r.error);
    return 0;
  }
  return make_disk_stream(env, r.fd);
}

GuestAddr libc_tmpfile(Environment& env) {
  libc_standard_streams(env);
  uint64_t us = uint64_t(env_monotonic_seconds(env) * 1e6);
  return open_temp_stream(env, env_fs(env).home_path + "/tmp/tmpfile." + std::to_string(us));
}

GuestAddr libc_tmpnam(Environment& env, GuestAddr buffer) {
  LibcState& st = env_libc(env);
  st.tmpnam_counter++;
  char counter[16];
  std::snprintf(counter, sizeof counter, "%06u", st.tmpnam_counter);
  std::string name = env_fs(env).home_path + "/tmp/tmp." + counter + "." + std::to_string(getpid() % 100000);
  if (!buffer) {
    if (!st.tmpnam_buffer) st.tmpnam_buffer = mem_static_alloc(env, 1024);
    buffer = st.tmpnam_buffer;
  }
  env_memory(env).write_cstr(buffer, name);
  return buffer;
}

int32_t libc_fclose(Environment& env, GuestAddr file) {
  libc_standard_streams(env);
  if (file == 0) {
    libc_set_errno(env, kEfault);
    return -1;
  }
  LibcState& st = env_libc(env);
  auto it = st.streams.find(file);
  if (it == st.streams.end()) {
    if (std::find(st.free_files.begin(), st.free_files.end(), file) != st.free_files.end()) {
      libc_set_errno(env, kEbadf);
      return -1;
    }
    env_guest_crash(env, "fclose on invalid FILE* " + hex_text(file));
  }
  // A funopen stream's close function runs first; its failure is fclose's, the stream goes all
  // the same.
  int32_t result = 0;
  if (it->second.kind == StdioStreamKind::Functions) {
    StdioFunctions fn = it->second.functions;
    st.streams.erase(it);
    if (fn.close && int32_t(uint32_t(env_call_guest(env, fn.close, {fn.cookie}))) != 0) result = -1;
  } else {
    close_host(it->second);
    st.streams.erase(it);
  }
  if (env_heap(env).block_size(file)) {
    env_memory(env).fill(file, 0, kFileRecordSize);
    st.free_files.push_back(file);
  }
  return result;
}

uint64_t item_total(uint32_t size, uint32_t count) {
  uint64_t t = uint64_t(size) * count;
  return t > 0xFFFFFFFFu ? 0xFFFFFFFFu : t;
}

uint32_t libc_fread(Environment& env, GuestAddr buffer, uint32_t size, uint32_t count, GuestAddr file) {
  uint64_t total = item_total(size, count);
  if (total == 0) return 0;
  StdioStream& s = libc_stdio_stream(env, file);
  env_memory(env).check_write(buffer, total);  // the whole buffer before the stream is read
  return uint32_t(libc_stream_read_guest(env, s, buffer, total) / size);
}

uint32_t libc_fwrite(Environment& env, GuestAddr buffer, uint32_t size, uint32_t count, GuestAddr file) {
  uint64_t total = item_total(size, count);
  if (total == 0) return 0;
  StdioStream& s = libc_stdio_stream(env, file);
  return uint32_t(libc_stream_write_guest(env, s, buffer, total) / size);
}

int32_t read_byte(StdioStream& s) {
  std::string b = libc_stream_read(s, 1);
  return b.empty() ? -1 : uint8_t(b[0]);
}

int32_t libc_fgetc(Environment& env, GuestAddr file) { return read_byte(libc_stdio_stream(env, file)); }

int32_t libc_srget(Environment& env, GuestAddr file) {
  StdioStream& s = libc_stdio_stream(env, file);
  env_memory(env).write_u32(file + 4, 0);
  int32_t c = read_byte(s);
  if (c < 0) env_memory(env).write_u16(file + 12, uint16_t(env_memory(env).read_u16(file + 12) | 0x20));
  return c;
}

GuestAddr libc_fgets(Environment& env, GuestAddr buffer, int32_t n, GuestAddr file) {
  if (n < 1) return 0;
  StdioStream& s = libc_stdio_stream(env, file);
  std::string line;
  while (line.size() + 1 < size_t(n)) {
    int32_t c = read_byte(s);
    if (c < 0) break;
    line += char(c);
    if (c == '\n') break;
  }
  if (line.empty()) return 0;
  libc_write_string(env, buffer, line);
  return buffer;
}

// getdelim: one record up to and with the delimiter into *linep, which grows through the app's
// own realloc (so the app frees it) to the next power of two that holds the bytes and a NUL, and
// *capp with it. The bytes go to guest memory as they come, so the host holds none of a long
// line (the heap, smaller than 2 GiB, ends a longer one before the count could overflow). At the
// end of the stream with nothing read the buffer still gets its NUL and the answer is -1; without
// linep or capp it is EINVAL.
int32_t libc_getdelim(Environment& env, GuestAddr linep, GuestAddr capp, int32_t delim, GuestAddr file) {
  if (!linep || !capp) return posix_fail(env, kEinval);
  StdioStream& s = libc_stdio_stream(env, file);
  const GuestMemory& mem = env_memory(env);
  GuestAddr buffer = mem.read_u32(linep);
  uint64_t cap = buffer ? mem.read_u32(capp) : 0;
  auto fit = [&](uint64_t need) {
    if (need <= cap) return;
    uint64_t grown = std::bit_ceil(need);
    if (grown > 0xFFFFFFFFu) grown = need;
    buffer = libc_realloc_block(env, buffer, GuestSize(grown));
    cap = grown;
    mem.write_u32(linep, buffer);
    mem.write_u32(capp, GuestSize(cap));
  };
  uint64_t length = 0;
  for (int32_t c; (c = read_byte(s)) >= 0;) {
    fit(length + 2);
    mem.write_u8(GuestAddr(buffer + length++), uint8_t(c));
    if (c == uint8_t(delim)) break;
  }
  fit(length + 1);
  mem.write_u8(GuestAddr(buffer + length), 0);
  return length ? int32_t(length) : -1;
}

int32_t libc_getline(Environment& env, GuestAddr linep, GuestAddr capp, GuestAddr file) {
  return libc_getdelim(env, linep, capp, '\n', file);
}

int32_t libc_ungetc(Environment& env, int32_t c, GuestAddr file) {
  StdioStream& s = libc_stdio_stream(env, file);
  if (c < 0) return -1;
  s.pushback.push_back(uint8_t(c));
  s.eof = false;
  return c;
}

// The byte written, or EOF when the stream refused it.
int32_t libc_fputc(Environment& env, int32_t c, GuestAddr file) {
  char b = char(c);
  return libc_stream_write(env, libc_stdio_stream(env, file), std::string_view(&b, 1)) == 1 ? (c & 0xFF) : -1;
}

int32_t libc_swbuf(Environment& env, int32_t c, GuestAddr file) {
  libc_stdio_stream(env, file);
  env_memory(env).write_u32(file + 8, 0);
  return libc_fputc(env, c, file);
}

StdioStream& standard_output(Environment& env) {
  libc_standard_streams(env);
  return libc_stdio_stream(env, env_libc(env).std_files[1]);
}

int32_t libc_putchar(Environment& env, int32_t c) {
  char b = char(c);
  libc_stream_write(env, standard_output(env), std::string_view(&b, 1));
  return c & 0xFF;
}

int32_t libc_fputs(Environment& env, GuestAddr string, GuestAddr file) {
  StdioStream& s = libc_stdio_stream(env, file);
  libc_stream_write(env, s, env_memory(env).cstr_bytes(string));
  return 1;
}

int32_t libc_puts(Environment& env, GuestAddr string) {
  StdioStream& s = standard_output(env);
  std::string line(env_memory(env).cstr_bytes(string));
  line += '\n';
  libc_stream_write(env, s, line);
  return 1;
}

int32_t libc_fputws(Environment& env, GuestAddr wide, GuestAddr file) {
  StdioStream& s = libc_stdio_stream(env, file);
  std::string text;
  for (GuestAddr a = wide;; a += 4) {
    uint32_t u = env_memory(env).read_u32(a);
    if (u == 0) break;
    utf8_append(text, u);
  }
  libc_stream_write(env, s, text);
  return 0;
}

int32_t seek(Environment& env, GuestAddr file, int64_t offset, int32_t whence) {
  StdioStream& s = libc_stdio_stream(env, file);
  if (whence < 0 || whence > 2) {
    libc_set_errno(env, kEinval);
    return -1;
  }
  if (s.kind == StdioStreamKind::Functions) {
    int64_t pending = int64_t(s.pushback.size());
    s.pushback.clear();
    s.eof = false;
    return libc_stream_function_seek(s, whence == 1 ? offset - pending : offset, whence) < 0 ? -1 : 0;
  }
  if (s.kind != StdioStreamKind::Disk) {
    libc_set_errno(env, kEspipe);
    return -1;
  }
  int64_t pending = int64_t(s.pushback.size());
  s.pushback.clear();
  s.eof = false;
  off_t r;
  if (whence == 0) r = ::lseek(s.host_fd, offset < 0 ? 0 : offset, SEEK_SET);
  else if (whence == 1) r = ::lseek(s.host_fd, offset - pending, SEEK_CUR);
  else r = ::lseek(s.host_fd, offset, SEEK_END);
  if (r < 0) {
    libc_set_errno(env, kEinval);
    return -1;
  }
  return 0;
}

int32_t libc_fseek(Environment& env, GuestAddr file, int32_t offset, int32_t whence) {
  return seek(env, file, offset, whence);
}
int32_t libc_fseeko(Environment& env, GuestAddr file, int64_t offset, int32_t whence) {
  return seek(env, file, offset, whence);
}

int64_t tell(Environment& env, GuestAddr file) {
  StdioStream& s = libc_stdio_stream(env, file);
  if (s.kind == StdioStreamKind::Functions) {
    int64_t at = libc_stream_function_seek(s, 0, 1);
    return at < 0 ? -1 : at - int64_t(s.pushback.size());
  }
  if (s.kind != StdioStreamKind::Disk) return -1;
  off_t r = ::lseek(s.host_fd, 0, SEEK_CUR);
  if (r < 0) return -1;
  return int64_t(r) - int64_t(s.pushback.size());
}

int32_t libc_ftell(Environment& env, GuestAddr file) { return int32_t(tell(env, file)); }
int64_t libc_ftello(Environment& env, GuestAddr file) { return tell(env, file); }

int32_t libc_fgetpos(Environment& env, GuestAddr file, GuestAddr pos) {
  int64_t v = tell(env, file);
  env_memory(env).write_u64(pos, uint64_t(v));
  return v < 0 ? -1 : 0;
}

int32_t libc_fsetpos(Environment& env, GuestAddr file, GuestAddr pos) {
  StdioStream& s = libc_stdio_stream(env, file);
  int64_t v = int64_t(env_memory(env).read_u64(pos));
  if (s.kind != StdioStreamKind::Disk) return -1;
  s.pushback.clear();
  s.eof = false;
  return ::lseek(s.host_fd, v < 0 ? 0 : v, SEEK_SET) < 0 ? -1 : 0;
}

void libc_rewind(Environment& env, GuestAddr file) {
  StdioStream& s = libc_stdio_stream(env, file);
  if (s.kind == StdioStreamKind::Functions) {
    seek(env, file, 0, 0);
  } else if (s.kind == StdioStreamKind::Disk) {
    s.pushback.clear();
    s.eof = false;
    ::lseek(s.host_fd, 0, SEEK_SET);
  }
  s.error = false;
}

int32_t libc_feof(Environment& env, GuestAddr file) { return libc_stdio_stream(env, file).eof ? 1 : 0; }
int32_t libc_ferror(Environment& env, GuestAddr file) { return libc_stdio_stream(env, file).error ? 1 : 0; }
void libc_clearerr(Environment& env, GuestAddr file) {
  StdioStream& s = libc_stdio_stream(env, file);
  s.eof = s.error = false;
}

int32_t libc_fflush(Environment& env, GuestAddr file) {
  if (file == 0 || libc_stdio_stream(env, file).kind == StdioStreamKind::StandardOutput) libc_flush_host_stdout();
  return 0;
}

int32_t libc_fileno(Environment& env, GuestAddr file) {
  switch (libc_stdio_stream(env, file).kind) {
    case StdioStreamKind::Disk: return 3;
    case StdioStreamKind::StandardOutput: return 1;
    case StdioStreamKind::StandardError: return 2;
    case StdioStreamKind::StandardInput: return 0;
    case StdioStreamKind::Functions: return -1;
  }
  return 3;
}

// getchar reads the standard input, which gives end of file; setbuf has nothing to set, the
// streams being unbuffered on the guest side.
int32_t libc_getchar(Environment& env) {
  libc_standard_streams(env);
  return libc_fgetc(env, env_memory(env).read_u32(env_libc(env).std_stream_array));
}
void libc_setbuf(Environment& env, GuestAddr file, GuestAddr) { libc_stdio_stream(env, file); }

int32_t libc_setvbuf(Environment& env, GuestAddr, GuestAddr, int32_t mode, uint32_t) {
  if (mode >= 3) {
    libc_set_errno(env, kEinval);
    return -1;
  }
  return 0;
}

int32_t libc_remove(Environment& env, GuestAddr path) {
  if (bad_path_address(path)) {
    libc_set_errno(env, kEfault);
    return -1;
  }
  std::optional<MappedPath> m = fs_host_path(env_fs(env), env_memory(env).read_cstring(path));
  if (!m) {
    libc_set_errno(env, kEnoent);
    return -1;
  }
  if (!m->writable) {
    libc_set_errno(env, kEacces);
    return -1;
  }
  std::error_code ec;
  bool dir = std::filesystem::is_directory(std::filesystem::symlink_status(m->host, ec));
  const auto watched = libdispatch_watched_file(env, m->host.c_str());
  int r = dir ? ::rmdir(m->host.c_str()) : ::unlink(m->host.c_str());
  if (r != 0) {
    libc_set_errno(env, kEnoent);
    return -1;
  }
  libdispatch_file_id_event(env, watched, kVnodeDelete);
  return 0;
}

int32_t libc_rename(Environment& env, GuestAddr from, GuestAddr to) {
  bool bad = false;
  for (GuestAddr a : {from, to})
    if (bad_path_address(a)) {
      libc_set_errno(env, kEfault);
      bad = true;
    }
  if (bad) return -1;
  HostWriteTarget a = libc_write_target(env, env_memory(env).read_cstring(from));
  HostWriteTarget b = libc_write_target(env, env_memory(env).read_cstring(to));
  if (a.error || b.error) {
    libc_set_errno(env, kEacces);
    return -1;
  }
  const auto moved = libdispatch_watched_file(env, a.host.c_str());
  const auto replaced = libdispatch_watched_file(env, b.host.c_str());
  if (::rename(a.host.c_str(), b.host.c_str()) != 0) {
    libc_set_errno(env, kEnoent);
    return -1;
  }
  libdispatch_file_id_event(env, moved, kVnodeRename);
  libdispatch_file_id_event(env, replaced, kVnodeDelete);
  return 0;
}

void libc_perror(Environment& env, GuestAddr string) {
  std::optional<std::string_view> m = libc_error_message(int32_t(libc_errno(env)));
  std::string line;
  if (string) {
    std::string_view s = env_memory(env).cstr_bytes(string);
    if (!s.empty()) line = std::string(s) + ": ";
  }
  line += m ? *m : "Unknown error";
  line += '\n';
  libc_write_host_stderr(line);
}

GuestAddr std_pointer(Environment& env, int i) {
  libc_standard_streams(env);
  return env_libc(env).std_stream_array + 4 * i;
}
GuestAddr build_stdinp(Environment& env) { return std_pointer(env, 0); }
GuestAddr build_stdoutp(Environment& env) { return std_pointer(env, 1); }
GuestAddr build_stderrp(Environment& env) { return std_pointer(env, 2); }

constexpr HostFunctionEntry kStdioTable[] = {
    {"_fopen", host_fn<&libc_fopen>},
    {"_freopen", host_fn<&libc_freopen>},
    {"_tmpfile", host_fn<&libc_tmpfile>},
    {"_tmpnam", host_fn<&libc_tmpnam>},
    {"_fclose", host_fn<&libc_fclose>},
    {"_fread", host_fn<&libc_fread>},
    {"_fwrite", host_fn<&libc_fwrite>},
    {"_fgetc", host_fn<&libc_fgetc>},
    {"_getc", host_fn<&libc_fgetc>},
    {"___srget", host_fn<&libc_srget>},
    {"_fgets", host_fn<&libc_fgets>},
    {"_getline", host_fn<&libc_getline>},
    {"_getdelim", host_fn<&libc_getdelim>},
    {"_ungetc", host_fn<&libc_ungetc>},
    {"_fputc", host_fn<&libc_fputc>},
    {"_putc", host_fn<&libc_fputc>},
    {"___swbuf", host_fn<&libc_swbuf>},
    {"_putchar", host_fn<&libc_putchar>},
    {"_fputs", host_fn<&libc_fputs>},
    {"_puts", host_fn<&libc_puts>},
    {"_fputws", host_fn<&libc_fputws>},
    {"_fseek", host_fn<&libc_fseek>},
    {"_fseeko", host_fn<&libc_fseeko>},
    {"_ftell", host_fn<&libc_ftell>},
    {"_ftello", host_fn<&libc_ftello>},
    {"_fgetpos", host_fn<&libc_fgetpos>},
    {"_fsetpos", host_fn<&libc_fsetpos>},
    {"_rewind", host_fn<&libc_rewind>},
    {"_feof", host_fn<&libc_feof>},
    {"_ferror", host_fn<&libc_ferror>},
    {"_clearerr", host_fn<&libc_clearerr>},
    {"_fflush", host_fn<&libc_fflush>},
    {"_fileno", host_fn<&libc_fileno>},
    {"_fdopen", host_fn<&libc_fdopen>},
    {"_setvbuf", host_fn<&libc_setvbuf>},
    {"_getchar", host_fn<&libc_getchar>},
    {"_setbuf", host_fn<&libc_setbuf>},
    {"_remove", host_fn<&libc_remove>},
    {"_unlink", host_fn<&libc_remove>},
    {"_rename", host_fn<&libc_rename>},
    {"_perror", host_fn<&libc_perror>},
};

constexpr DataSymbolEntry kStdioData[] = {
    {"___stdinp", &build_stdinp},
    {"___stdoutp", &build_stdoutp},
    {"___stderrp", &build_stderrp},
};

}  // namespace

GuestAddr libc_new_stream(Environment& env, StdioStream stream) { return enter_stream(env, std::move(stream)); }

std::span<const HostFunctionEntry> libc_stdio_functions() { return kStdioTable; }
std::span<const DataSymbolEntry> libc_stdio_data_symbols() { return kStdioData; }

}  // namespace vh
