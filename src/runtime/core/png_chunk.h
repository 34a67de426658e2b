// The PNG chunk writer that every PNG the system writes (screenshots, icons, image data) is made
// of.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace vh {

// Appends one chunk: the data length (4 bytes, big-endian), the 4 type bytes, the data, and the
// CRC-32 of the type and the data (big-endian).
void env_png_write_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data);

}  // namespace vh
