// Reading a host file whole, for every module that hands a file's bytes to the guest or a decoder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vh {

// The file's bytes; none when it cannot be opened or a read fails.
std::optional<std::vector<uint8_t>> host_read_file(const std::filesystem::path& path);

}  // namespace vh
