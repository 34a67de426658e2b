// Reading a host file whole, for every module that hands a file's bytes to the guest or a decoder,
// and replacing one whole, so that a failed write leaves the previous file as it was.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace vh {

// The file's bytes; none when it cannot be opened or a read fails.
std::optional<std::vector<uint8_t>> host_read_file(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside the path and renames it over the path; false (the
// temporary removed, the file at the path untouched) when creating, writing or renaming fails.
bool host_replace_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace vh
