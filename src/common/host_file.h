// Reading a host file whole, for every module that hands a file's bytes to the guest or a decoder,
// the descriptor reads and writes that retry on interruption, and replacing a file whole, so that
// a failed write leaves the previous file as it was.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vh {

// The bytes of a file the emulator or the host owns (a record of its own, a font, a fixture),
// never one the guest can name or write: a regular file of at most kHostOwnFileMaxBytes; none when
// it cannot be opened, is no regular file, is larger or a read fails. A guest file is read through
// the core's env_read_guest_file, whose limit is what the guest could hold.
inline constexpr uint64_t kHostOwnFileMaxBytes = 512u << 20;
std::optional<std::vector<uint8_t>> host_read_own_file(const std::filesystem::path& path);

// The bytes of a regular file of at most max_bytes, or an error text: a folder, a FIFO, a device
// or a larger file is refused without waiting on it or reading it (a sparse file may claim any
// size).
std::variant<std::vector<uint8_t>, std::string> host_read_regular_file(const std::filesystem::path& path,
                                                                       uint64_t max_bytes);
// host_read_regular_file's bytes, or none for any of its errors (errno EFBIG for a larger file).
std::optional<std::vector<uint8_t>> host_read_regular_file_or_none(const std::filesystem::path& path,
                                                                  uint64_t max_bytes);

// One read of at most n bytes into p, retried on interruption; the count, 0 at the end, -1 on error.
ssize_t host_read(int fd, uint8_t* p, size_t n);
// Writes all n bytes; false on an error or a write that takes nothing.
bool host_write_all(int fd, const uint8_t* p, size_t n);
// Writes the bytes to a temporary file beside the path and renames it over the path; false (the
// temporary removed, the file at the path untouched) when creating, writing or renaming fails,
// with errno telling why. The new file gets the permissions mode.
bool host_replace_file(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t mode = 0644);

// Whether `name` is a temporary that host_replace_file made for `file` ("<file>.XXXXXX", the six
// characters mkstemp chose). A `file` that begins with "." stands for every name ending in it.
bool host_is_temporary_of(std::string_view name, std::string_view file);
// Removes the temporaries of `file` in `folder` that a killed process left behind: those older
// than a minute, since a rewrite under way in another process is younger than that.
void host_remove_stale_temporaries(const std::filesystem::path& folder, std::string_view file);

}  // namespace vh
