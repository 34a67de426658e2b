// The LLVM C++ library (namespace std::__1): its short-string std::__1::basic_string, whose
// 12-byte layout the app's inline code shares, and the small support routines apps import
// (shared-pointer counts, random_device, the random_shuffle generator, the hash-table prime rule,
// the float sort). Strings of both widths go through the five routines below.
//
// Layout (little-endian words): bit 0 of byte 0 set = long form {capacity word = buffer size in
// characters | 1, size, buffer}; clear = short form, byte 0 = size << 1 and the characters inline
// (char: bytes 1-11, wchar_t: the units at offsets 4 and 8). A terminator always follows.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// The largest size and the inline capacity, in characters, for a character size of 1 or 4.
inline constexpr uint64_t sso_max_size(uint32_t char_size) { return 0x7FFFFFEFu / char_size; }
inline constexpr uint64_t sso_short_capacity(uint32_t char_size) { return char_size == 1 ? 10 : 1; }
// The capacity a buffer for n characters gets: the inline capacity, else one less than the next
// multiple of 16 (char) or 4 (wchar_t) above n.
inline constexpr uint64_t sso_recommended_capacity(uint64_t n, uint32_t char_size) {
  if (n <= sso_short_capacity(char_size)) return sso_short_capacity(char_size);
  return n | (char_size == 1 ? 15 : 3);
}

// Initialises the 12 bytes from host units without looking at what was there.
void cxx_sso_init(Environment& env, GuestAddr string, uint32_t char_size, std::string_view units,
                  uint64_t min_capacity = 0);

std::span<const HostFunctionEntry> cxx_libcxx_functions();
std::span<const DataSymbolEntry> cxx_libcxx_data_symbols();

}  // namespace vh
