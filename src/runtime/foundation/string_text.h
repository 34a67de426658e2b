// Host text of strings in the platform's UTF-16 terms: lengths counted from UTF-8 bytes, the
// UTF-16 units of a text, texts made back from units (unpaired surrogates become U+FFFD), the
// reading of byte literals and the string hash. Pure functions over host text; the string
// objects that use them live in string.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vh {

// The number of UTF-16 units of valid UTF-8 text: bytes below 0x80 and lead bytes 0xC0-0xEF count
// one, lead bytes from 0xF0 count two, continuation bytes nothing.
uint32_t ns_utf16_length(std::string_view utf8);
// The UTF-16 units of valid UTF-8 text.
std::u16string ns_utf16_units(std::string_view utf8);
// The text of a unit sequence: a high surrogate followed by a low one is one character, every
// other surrogate unit becomes U+FFFD.
std::string ns_text_from_units(std::u16string_view units);
// Bytes as text: UTF-8 when they form valid UTF-8, otherwise ISO 8859-1 (byte n is U+00nn).
std::string ns_text_from_utf8_or_latin1(std::string_view bytes);

// The string hash: h = number of units, then h = h * 257 + unit for each unit, and the result
// h + (h << (h & 7)), all modulo 2^32.
uint32_t ns_string_hash(std::string_view utf8);

}  // namespace vh
