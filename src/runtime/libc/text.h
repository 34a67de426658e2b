// Small text helpers of the C library: UTF-8 writing and repair, and the "0x..." form of guest
// addresses in the C library's messages.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// Whether the value is a Unicode scalar value (not a surrogate, not above 0x10FFFF).
inline bool libc_is_scalar(uint32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Appends a scalar value as UTF-8; a value that is not one is written as `invalid` instead.
void libc_utf8_append(std::string& out, uint32_t cp, std::string_view invalid = "\xEF\xBF\xBD");

// The bytes with every maximal invalid UTF-8 subsequence replaced by one U+FFFD.
std::string libc_utf8_lossy(std::string_view bytes);

// The code points of UTF-8 text; each maximal invalid subsequence becomes one U+FFFD.
std::vector<uint32_t> libc_utf8_decode(std::string_view bytes);

// The scalar value at s[i], or U+FFFD for the maximal invalid subsequence there; i moves past
// what was read. i must be below s.size().
uint32_t libc_utf8_next(std::string_view s, size_t& i);

// The longest start of valid UTF-8 text of at most n bytes that ends between characters.
size_t libc_utf8_cut(std::string_view utf8, size_t n);

// "0x" and lower-case hexadecimal digits without leading zeros ("0x0" for 0).
std::string libc_hex(uint64_t value);

}  // namespace vh
