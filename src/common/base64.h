// The base64 codec of both programs: the standard alphabet with "=" padding, optional line
// breaking on encode, and a decoder that skips nothing, white space or every byte outside the
// alphabet. NSData's methods, property lists' <data> and HTTP Basic authorization use it; it is
// host-only, so the unit tests and the fuzz targets call it directly.
//
//   base64_encode(bytes_of("abc")) == "YWJj"
//   base64_decode("YQ==\n", Base64Skip::non_alphabet) == bytes {0x61}
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vh {

// Options: 1 lines of 64, 2 lines of 76 (1 wins), 16 CR, 32 LF (both or neither: CR LF).
std::string base64_encode(std::span<const uint8_t> bytes, uint32_t options = 0);

// What the decoder passes over: nothing, the white space " \t\n\r", or every byte outside the
// alphabet and "=".
enum class Base64Skip { nothing, white_space, non_alphabet };

// The decoded bytes, or nothing. Padding ends the text (a digit after "=" fails) and is at most
// two; when it is required the digits and padding make whole groups of four, otherwise only
// padding that is there must complete the last group.
std::optional<std::vector<uint8_t>> base64_decode(std::span<const uint8_t> text, Base64Skip skip,
                                                  bool padding_required = true);

}  // namespace vh
