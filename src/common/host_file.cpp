#include "common/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vh {

std::optional<std::vector<uint8_t>> host_read_own_file(const std::filesystem::path& path) {
  return host_read_regular_file_or_none(path, kHostOwnFileMaxBytes);
}

std::optional<std::vector<uint8_t>> host_read_regular_file_or_none(const std::filesystem::path& path,
                                                                  uint64_t max_bytes) {
  auto read = host_read_regular_file(path, max_bytes);
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&read)) return std::move(*bytes);
  return std::nullopt;
}

std::variant<std::vector<uint8_t>, std::string> host_read_regular_file(const std::filesystem::path& path,
                                                                       uint64_t max_bytes) {
  // Opened without waiting, so a FIFO with no writer cannot hold the caller; only then tested.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::string(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return std::string("not a regular file");
  }
  // Refused before a byte is read; errno tells the callers that keep only the failure why.
  const auto too_large = [&] {
    errno = EFBIG;
    return std::string("larger than " + std::to_string(max_bytes) + " bytes");
  };
  if (uint64_t(st.st_size) > max_bytes) return too_large();
  std::vector<uint8_t> bytes(size_t(st.st_size));
  size_t got = 0;
  for (;;) {
    // One byte beyond the end too: a file that grew since fstat is still held to the limit.
    if (got == bytes.size()) {
      if (got > max_bytes) return too_large();
      bytes.resize(std::min<uint64_t>(max_bytes + 1, std::max<size_t>(got * 2, got + 65536)));
    }
    ssize_t r = host_read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0) return std::string(std::strerror(errno));
    if (r == 0) break;
    got += size_t(r);
  }
  if (got > max_bytes) return too_large();
  bytes.resize(got);
  return bytes;
}

ssize_t host_read(int fd, uint8_t* p, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd, p, n);
    if (r >= 0 || errno != EINTR) return r;
  }
}

bool host_write_all(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

bool host_replace_file(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t mode) {
  std::string temporary = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  // Written in pieces of at most 8 KiB; a short write goes on where it stopped.
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 8192));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
  }
  return true;
}

bool host_is_temporary_of(std::string_view name, std::string_view file) {
  if (name.size() < file.size() + 7) return false;
  const std::string_view base = name.substr(0, name.size() - 7);
  if (file.starts_with('.') ? !(base.ends_with(file) && base.size() > file.size()) : base != file) return false;
  if (name[base.size()] != '.') return false;
  for (char c : name.substr(base.size() + 1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

void host_remove_stale_temporaries(const std::filesystem::path& folder, std::string_view file) {
  namespace fsys = std::filesystem;
  std::error_code ec;
  const auto cutoff = fsys::file_time_type::clock::now() - std::chrono::seconds(60);
  for (fsys::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!host_is_temporary_of(it->path().filename().native(), file) || !it->is_regular_file(entry_ec)) continue;
    if (it->last_write_time(entry_ec) < cutoff && !entry_ec) fsys::remove(it->path(), entry_ec);
  }
}

}  // namespace vh
