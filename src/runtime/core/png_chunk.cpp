#include "runtime/core/png_chunk.h"

#include <array>

namespace vh {

namespace {

constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

uint32_t crc_update(uint32_t c, std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c;
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

}  // namespace

void env_png_write_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  std::span<const uint8_t> type_bytes(reinterpret_cast<const uint8_t*>(type), 4);
  put_be32(out, uint32_t(data.size()));
  out.insert(out.end(), type_bytes.begin(), type_bytes.end());
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, ~crc_update(crc_update(0xFFFFFFFFu, type_bytes), data));
}

}  // namespace vh
