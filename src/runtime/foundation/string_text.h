// Host text of strings in the platform's UTF-16 terms: lengths counted from UTF-8 bytes, the
// UTF-16 units of a text, texts made back from units (unpaired surrogates become U+FFFD), the
// reading of byte literals, the string hash, padding to a length and the lines of a text. Pure
// functions over host text; the string objects that use them live in string.h.
//
//   ns_string_pad_units(u"abc", u"xy", 6, 1) == u"abcyxy"
//   ns_text_lines("a\r\nb\n") == {"a", "b"}
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The lines of a text as enumerateLinesUsingBlock: gives them: split at every line feed, one
// carriage return dropped from each line's end, no empty line after a final line feed, and one
// empty line for the empty text.
std::vector<std::string> ns_text_lines(std::string_view text);
// The units padded or cut to n: s itself cut to n when it is long enough, else s followed by the
// pad's units from index i on, cyclically (an empty pad adds nothing).
std::u16string ns_string_pad_units(std::u16string_view s, std::u16string_view pad, uint32_t n, uint32_t i);

}  // namespace vh
