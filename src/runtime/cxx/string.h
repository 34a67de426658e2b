// The GNU C++ library's reference-counted std::string and std::wstring. A string object is one
// word, the address of its characters; the 12-byte CowStringRep {length, capacity, count}
// precedes them and a terminator follows. Count 0 means one owner, n > 0 means n + 1 owners,
// -1 leaked (a writable pointer was handed out). The empty reps (16 zero bytes each, also the
// _S_empty_rep_storage symbols) are never counted, written or freed.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

inline constexpr GuestAddr kRepLength = 0, kRepCapacity = 4, kRepCount = 8, kRepChars = 12;
inline constexpr uint32_t kStringNpos = 0xFFFFFFFF;
inline constexpr uint64_t kStringMaxCapacity = 0x3FFFFFFC, kWstringMaxCapacity = 0x0FFFFFF0;

// The capacity a new rep gets for a request of `capacity` units replacing a rep of `old`
// capacity (std::string: doubling and page rounding; std::wstring: doubling only). Requests
// beyond the maximum come back unchanged; the caller throws std::length_error for them.
uint64_t cxx_string_capacity_rule(uint64_t capacity, uint64_t old);
uint64_t cxx_wstring_capacity_rule(uint64_t capacity, uint64_t old);

GuestAddr cxx_string_empty_rep(Environment& env);
// A rep (count 0) holding the bytes; the empty rep for none. The string word is the rep + 12.
GuestAddr cxx_string_rep_from_bytes(Environment& env, std::string_view bytes);
// A wide rep holding the units (the empty wide rep for none).
GuestAddr cxx_wstring_rep_from_units(Environment& env, std::u32string_view units);
// The characters of the string object (its length read from the rep).
std::string cxx_string_bytes(Environment& env, GuestAddr object);
// Assigns the bytes to the string object (a new rep; the old one is let go).
void cxx_string_assign_bytes(Environment& env, GuestAddr object, std::string_view bytes);
// Gives up the object's hold on its rep: freed at count 0 or below, else counted down.
void cxx_string_release(Environment& env, GuestAddr object);

std::span<const HostFunctionEntry> cxx_string_functions();
std::span<const DataSymbolEntry> cxx_string_data_symbols();

}  // namespace vh
