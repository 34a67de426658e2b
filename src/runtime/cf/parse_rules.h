// CF text rules over app-given text (see parse_rules.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

// CFUUIDCreateFromString's reading: the ASCII hexadecimal digits among the first 100 characters
// (at most 32), padded with "0" to 32 digits.
std::array<uint8_t, 16> cf_uuid_bytes_from_text(std::string_view utf8);
// CFHost's literals: "localhost", or four dot-separated decimal numbers 0-255 (each after an
// optional "+"); the address bytes in network order.
std::optional<std::array<uint8_t, 4>> cf_host_literal_address(std::string_view name);
// Percent escapes replaced by their bytes, except those naming a code point in keep; nothing for
// a malformed escape or a result that is not UTF-8.
std::optional<std::string> cf_replace_percent_escapes(std::string_view text, std::u32string_view keep);
// CFBundleGetVersionNumber's packing of a "major.minor.patch" text.
uint32_t cf_bundle_version_number(std::string_view version);

}  // namespace vh
