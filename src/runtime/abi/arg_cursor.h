// The guest calling convention, as host functions see it.
//
// The arguments of a guest call form one sequence of 32-bit words: words 0-3 are r0-r3, word k
// (k >= 4) is the little-endian word at SP + 4 * (k - 4). One word carries a 32-bit integer,
// pointer, object, selector or the bits of a float; a bool is true when the word's low byte is not
// zero; 8- and 16-bit values are the word's low byte or half; 64-bit integers and doubles take two
// consecutive words, low half first, without alignment to an even word; a structure takes its
// fields' words in order. A structure result wider than one word is written through a hidden
// pointer passed as word 0, before everything else (also before a method's receiver).
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "cpu/guest_addr.h"
#include "cpu/memory.h"

namespace vh {

class Cpu;
struct Environment;

// A host function's view of its arguments: the four register words and SP, captured once, and
// the index of the next word to take. Copied freely.
struct ArgCursor {
  std::array<uint32_t, 4> r{};
  GuestAddr sp = 0;
  uint32_t next = 0;
  const GuestMemory* mem = nullptr;

  // The current r0-r3 and SP, with next = first.
  static ArgCursor capture(const Cpu& cpu, uint32_t first = 0);
  // Only what a call of `words` argument words reads: r0 to r(words - 1), and SP past four words.
  static ArgCursor capture_words(const Cpu& cpu, uint32_t words);

  // Word k; stack words go through the checked reader (index and address wrap at 32 bits).
  uint32_t word(uint32_t k) const { return k < 4 ? r[k] : mem->read_u32(sp + 4 * (k - 4)); }
  uint32_t take_u32() { return word(next++); }
  uint64_t take_u64() {
    uint64_t lo = take_u32();
    return lo | (uint64_t(take_u32()) << 32);
  }
};

// The variadic part of a call: a copy of the cursor positioned just after the fixed arguments,
// read in the same word order (the source of the printf and scanf engines).
struct GuestVarArgs : ArgCursor {
  GuestVarArgs() = default;
  explicit GuestVarArgs(const ArgCursor& c) : ArgCursor(c) {}
  uint32_t next_u32() { return take_u32(); }
  int32_t next_i32() { return int32_t(take_u32()); }
  uint64_t next_u64() { return take_u64(); }
  double next_f64() { return std::bit_cast<double>(take_u64()); }
};

// Structures passed and returned word by word declare `static constexpr bool guest_words = true;`;
// every field must be a 32-bit value (CGPoint, CGSize, CGRect, NSRange, CGAffineTransform ...).
template <class T>
concept GuestWordStruct = std::is_class_v<T> && requires { requires T::guest_words; } &&
                          std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0 && alignof(T) <= 4;

// A structure of up to four words the guest returns in r0-r3 instead of through a hidden pointer
// (the complex types: float _Complex in r0 and r1, double _Complex in r0-r3) also declares
// `static constexpr bool guest_register_result = true;`.
template <class T>
concept GuestRegisterResult = GuestWordStruct<T> && requires { requires T::guest_register_result; } && sizeof(T) <= 16;

namespace abi_detail {
template <class T>
struct IsGuestPtr : std::false_type {};
template <class T>
struct IsGuestPtr<GuestPtr<T>> : std::true_type {};
}  // namespace abi_detail

// One typed value from the cursor, by the rules above.
template <class T>
T abi_take(ArgCursor& c) {
  if constexpr (std::is_same_v<T, GuestVarArgs>) {
    GuestVarArgs rest(c);
    c.next = 0x7FFFFFFF;  // the caller's cursor is used up
    return rest;
  } else if constexpr (std::is_same_v<T, bool>) {
    return (c.take_u32() & 0xFF) != 0;
  } else if constexpr (std::is_enum_v<T>) {
    return T(abi_take<std::underlying_type_t<T>>(c));
  } else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) {
    return T(c.take_u32());  // the low byte, half or the whole word
  } else if constexpr (std::is_integral_v<T> && sizeof(T) == 8) {
    return T(c.take_u64());
  } else if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<float>(c.take_u32());
  } else if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<double>(c.take_u64());
  } else if constexpr (abi_detail::IsGuestPtr<T>::value) {
    return T(c.take_u32());
  } else if constexpr (GuestWordStruct<T>) {
    uint32_t words[sizeof(T) / 4];
    for (auto& w : words) w = c.take_u32();
    T v;
    std::memcpy(&v, words, sizeof(T));
    return v;
  } else {
    static_assert(sizeof(T) == 0, "no guest argument decoding for this type");
  }
}

// How many argument words a parameter of type T takes; a variadic rest takes every word there is.
template <class T>
constexpr uint32_t abi_word_count() {
  if constexpr (std::is_same_v<T, GuestVarArgs>) return 0xFFFF;
  else if constexpr (std::is_enum_v<T>) return abi_word_count<std::underlying_type_t<T>>();
  else if constexpr (std::is_arithmetic_v<T>) return sizeof(T) <= 4 ? 1 : 2;
  else if constexpr (GuestWordStruct<T>) return sizeof(T) / 4;
  else return 1;  // a guest pointer
}

// A fixed tuple of typed values, taken in order from the cursor (a fresh capture with next = 0,
// or a cursor the caller already holds, as a method after its receiver and selector).
template <class... Ts>
std::tuple<Ts...> abi_args(ArgCursor& c) {
  return std::tuple<Ts...>{abi_take<Ts>(c)...};  // braced: evaluated left to right
}

// A result in guest form: one word, two words (64-bit integers and doubles), or the structure's
// words written through the hidden pointer.
template <class T>
constexpr bool abi_struct_wider_than_word() {
  if constexpr (GuestRegisterResult<T>) return false;
  else if constexpr (GuestWordStruct<T>) return sizeof(T) > 4;
  else return false;
}
template <class T>
inline constexpr bool abi_returns_via_pointer = abi_struct_wider_than_word<T>();

template <class T>
uint64_t abi_result_bits(const T& v) {
  if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
  else if constexpr (std::is_enum_v<T>) return abi_result_bits(std::underlying_type_t<T>(v));
  else if constexpr (std::is_integral_v<T> && sizeof(T) < 4) return uint32_t(int32_t(v));  // extended
  else if constexpr (std::is_integral_v<T>) return uint64_t(std::make_unsigned_t<T>(v));
  else if constexpr (std::is_same_v<T, float>) return std::bit_cast<uint32_t>(v);
  else if constexpr (std::is_same_v<T, double>) return std::bit_cast<uint64_t>(v);
  else if constexpr (abi_detail::IsGuestPtr<T>::value) return v.addr;
  else if constexpr (GuestWordStruct<T> && sizeof(T) == 4) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
  } else static_assert(sizeof(T) == 0, "no guest result encoding for this type");
}

template <class T>
inline constexpr bool abi_two_word_result =
    (std::is_integral_v<T> && sizeof(T) == 8) || std::is_same_v<T, double>;

// Writes r0 (and r1 for 64-bit results).
void abi_set_result_words(Cpu& cpu, uint64_t bits, bool two_words);

// Writes r0 to r(count - 1).
void abi_set_result_registers(Cpu& cpu, const uint32_t* words, uint32_t count);

template <class T>
void abi_set_result(Cpu& cpu, const T& v) {
  if constexpr (GuestRegisterResult<T>) {
    uint32_t words[sizeof(T) / 4];
    std::memcpy(words, &v, sizeof(T));
    abi_set_result_registers(cpu, words, sizeof(T) / 4);
  } else {
    abi_set_result_words(cpu, abi_result_bits(v), abi_two_word_result<T>);
  }
}

// Writes a structure result field by field (word by word) at the hidden destination.
template <GuestWordStruct T>
void abi_write_struct(const GuestMemory& mem, GuestAddr dest, const T& v) {
  uint32_t words[sizeof(T) / 4];
  std::memcpy(words, &v, sizeof(T));
  for (size_t i = 0; i < sizeof(T) / 4; i++) mem.write_u32(GuestAddr(dest + 4 * i), words[i]);
}

}  // namespace vh
