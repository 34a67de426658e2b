// JSON text on the host side: bytes in, a JsonValue tree or the reader's message out, and the
// writer's pieces (number text, escaped strings). Nothing here touches the guest, so the unit
// tests and the fuzz target call it directly. Positions in messages count decoded characters.
//
//   auto r = json_parse(bytes, /*allow_fragments=*/false);
//   if (auto* msg = std::get_if<std::string>(&r)) ...  // "Badly formed array around character 3."
//   json_double_text(1e20) == "1e20"
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vh {

struct JsonValue {
  enum class Kind : uint8_t { Null, Bool, Int, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool b = false;
  int64_t i = 0;
  double d = 0;
  std::string s;                                          // string: UTF-8
  std::vector<JsonValue> items;  // array elements, or object values
  std::vector<std::string> keys;  // object: the key of each value, document order, keys may repeat
};

// The reader's containers nest at most this deep plus one (the innermost then empty); the
// writer has no limit of its own.
inline constexpr uint32_t kJsonMaxDepth = 512;

// The bytes decoded by the JSON encoding table (byte-order mark only for UTF-8), or nothing.
std::optional<std::u32string> json_decode_text(std::span<const uint8_t> bytes);
// The whole document: its top value, or the complete message text.
std::variant<JsonValue, std::string> json_parse(std::span<const uint8_t> bytes, bool allow_fragments);

// A 64-bit float as the writer spells it: whole magnitudes below 1e15 as integers, else the
// shortest round-trip digits, plain unless that is 21 characters or more. Not for NaN or infinity.
std::string json_double_text(double value);
// The decimal order of magnitude of a JSON number's text (the power of ten of its first
// non-zero digit, the written exponent included: 12.5e3 gives 4); the lowest int64_t for a zero.
int64_t json_decimal_order(std::string_view number);
// Appends the quoted, escaped string.
void json_write_string(std::string_view text, std::string& out);

}  // namespace vh
