// NSData's own base64 codec: the standard alphabet with "=" padding, optional line breaking on
// encode, and a strict or skipping decoder. Host-only, so the unit tests and the fuzz target call
// it directly.
//
//   ns_base64_encode(bytes_of("abc"), 0) == "YWJj"
//   ns_base64_decode("YQ==\n", /*skip=*/true) == bytes {0x61}
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vh {

// Options: 1 lines of 64, 2 lines of 76 (1 wins), 16 CR, 32 LF (both or neither: CR LF).
std::string ns_base64_encode(std::span<const uint8_t> bytes, uint32_t options);
// The decoded bytes, or nothing; with skip every byte outside the alphabet is ignored.
std::optional<std::vector<uint8_t>> ns_base64_decode(std::span<const uint8_t> text, bool skip);

}  // namespace vh
