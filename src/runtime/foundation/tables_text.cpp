// The host-only parts of the tables and UUIDs: options checks and the UUID text, parsing, hash
// and generator steps.
#include <bit>

#include "common/text.h"
#include "runtime/foundation/tables.h"

namespace vh {

bool ns_table_options_accepted(uint32_t options) {
  auto ok = [](uint32_t b) { return b == 0 || b == 1 || b == 2 || b == 5; };
  return ok(options & 0xFF) && ok((options >> 8) & 0xFF) && options < 0x20000;
}

NsUuidBytes ns_uuid_bytes_for_time(uint64_t t) {
  uint64_t x = t ^ 0x9E3779B97F4A7C15ull;
  NsUuidBytes out{};
  for (int k = 0; k < 16; k++) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    out[size_t(k)] = uint8_t(x >> 24);
  }
  out[6] = uint8_t((out[6] & 0x0F) | 0x40);
  out[8] = uint8_t((out[8] & 0x3F) | 0x80);
  return out;
}

std::string ns_uuid_text(const NsUuidBytes& b) {
  std::string out;
  for (size_t i = 0; i < 16; i++) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    hex_append_byte(out, b[i], true);
  }
  return out;
}

std::optional<NsUuidBytes> ns_uuid_parse(std::string_view text) {
  static constexpr size_t kGroups[] = {8, 4, 4, 4, 12};
  std::string digits;
  size_t at = 0;
  for (size_t g = 0; g < 5; g++) {
    size_t end = text.find('-', at);
    if (g == 4) end = text.size();
    if (end == std::string_view::npos || end - at != kGroups[g]) return std::nullopt;
    digits += text.substr(at, end - at);
    at = end + 1;
  }
  if (at != text.size() + 1) return std::nullopt;
  NsUuidBytes out{};
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < 16; i++) {
    int hi = value(digits[2 * i]), lo = value(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = uint8_t(hi * 16 + lo);
  }
  return out;
}

uint32_t ns_uuid_hash(const NsUuidBytes& b) {
  auto word = [&](size_t i) {
    return uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 | uint32_t(b[4 * i + 2]) << 16 | uint32_t(b[4 * i + 3]) << 24;
  };
  uint32_t h = word(0);
  for (size_t i = 1; i < 4; i++) h = std::rotl(h, 5) ^ word(i);
  return h;
}

}  // namespace vh
