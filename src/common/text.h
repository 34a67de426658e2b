// Text helpers every library shares: the one UTF-8 codec (writing, reading, validation and
// repair), the one "0x..." form of addresses and values in the system's messages and the
// hexadecimal digits of values and bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// Whether the value is a Unicode scalar value (not a surrogate, not above 0x10FFFF).
inline bool utf8_is_scalar(uint32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Appends a scalar value as UTF-8; a value that is not one is written as `invalid` instead.
void utf8_append(std::string& out, uint32_t cp, std::string_view invalid = "\xEF\xBF\xBD");

// The bytes with every maximal invalid UTF-8 subsequence replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The code points of UTF-8 text; each maximal invalid subsequence becomes one U+FFFD.
std::vector<uint32_t> utf8_decode(std::string_view bytes);

// The scalar value at s[i], or U+FFFD for the maximal invalid subsequence there; i moves past
// what was read. i must be below s.size().
uint32_t utf8_next(std::string_view s, size_t& i);

// The scalar value of the valid UTF-8 sequence at s[i] in cp, i moved past it; false (i and cp
// unchanged) for an invalid, overlong, surrogate or truncated sequence. i must be below s.size().
bool utf8_next_valid(std::string_view s, size_t& i, uint32_t& cp);

// Whether the bytes are valid UTF-8 throughout.
bool utf8_is_valid(std::string_view s);

// The longest start of valid UTF-8 text of at most n bytes that ends between characters.
size_t utf8_cut(std::string_view utf8, size_t n);

// "0x" and lower-case hexadecimal digits, zero-padded to at least `digits` digits (none by default:
// "0x0" for 0), the form addresses and values take in the system's messages.
std::string hex_text(uint64_t value, unsigned digits = 0);

// The hexadecimal digits of a value, without prefix or padding ("0" for 0), lower-case or upper-case.
std::string hex_digits(uint64_t value, bool upper = false);

// Appends the two hexadecimal digits of a byte, lower-case or upper-case ("0a" or "0A").
void hex_append_byte(std::string& out, uint8_t byte, bool upper = false);

}  // namespace vh
