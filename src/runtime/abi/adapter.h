// The one adapter that turns a typed host function into a HostFn.
//
//   uint32_t libc_strlen(Environment& env, GuestAddr s);
//   HostFunctionEntry table[] = {{"_strlen", host_fn<&libc_strlen>}};
//
// The adapter captures r0-r3 and SP (those the parameters use), decodes the parameters after the Environment in order by
// the guest convention (runtime/abi/arg_cursor.h), calls the function and writes its result: one
// word into r0, a 64-bit integer or double into r0 and r1, a structure wider than one word through
// the hidden pointer of word 0 (taken before every parameter, so before a method's receiver).
// A void function leaves every register as it was. A function that returns std::optional<R>
// writes its result only when it has one: a blocking wait that set its call up to run again
// returns nothing, so the repeated call finds its arguments unchanged (runtime/core/sched_wait.h).
// A variadic function ends its parameter list with GuestVarArgs, which receives the words after
// the fixed ones.
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <type_traits>

#include "cpu/cpu.h"
#include "runtime/abi/arg_cursor.h"
#include "runtime/abi/host_fn.h"
#include "runtime/core/env_core.h"

namespace vh {

namespace abi_detail {

template <class... Args>
constexpr bool varargs_only_last() {
  constexpr bool is_va[] = {false, std::is_same_v<std::decay_t<Args>, GuestVarArgs>...};
  for (size_t i = 1; i + 1 < sizeof...(Args) + 1; i++)
    if (is_va[i]) return false;
  return true;
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// ---- the guest type encoding of a method's C++ signature ----
//
// Made once per signature at compile time, in the guest's notation with frame offsets
// ("d16@0:4i8f12"). C++ cannot tell an object from an unsigned word (both are GuestAddr or
// uint32_t), so a 32-bit unsigned value is written 'U' here; the registry decides between an
// object, an unsigned integer, a selector and a pointer from the selector's name when it
// registers the method (runtime/objc/registry.cpp). A structure that names its encoding
// (`static constexpr std::string_view objc_type`) gives it; another gives one 'I' per word.

template <size_t Words>
inline constexpr auto kWordStructType = [] {
  std::array<char, Words + 5> t{};
  t[0] = '{', t[1] = '?', t[2] = '=';
  for (size_t i = 0; i < Words; i++) t[3 + i] = 'I';
  t[3 + Words] = '}';
  return t;
}();

template <class T>
constexpr std::string_view abi_type_of() {
  if constexpr (std::is_void_v<T>) return "v";
  else if constexpr (IsOptional<T>::value) return abi_type_of<typename T::value_type>();
  else if constexpr (std::is_same_v<T, bool>) return "c";  // BOOL
  else if constexpr (std::is_enum_v<T>) return abi_type_of<std::underlying_type_t<T>>();
  else if constexpr (std::is_integral_v<T>) {
    constexpr bool s = std::is_signed_v<T>;
    if constexpr (sizeof(T) == 1) return s ? "c" : "C";
    else if constexpr (sizeof(T) == 2) return s ? "s" : "S";
    else if constexpr (sizeof(T) == 4) return s ? "i" : "U";
    else return s ? "q" : "Q";
  } else if constexpr (std::is_same_v<T, float>) return "f";
  else if constexpr (std::is_same_v<T, double>) return "d";
  else if constexpr (IsGuestPtr<T>::value) return "^v";
  else if constexpr (requires { T::objc_type; }) return T::objc_type;
  else if constexpr (GuestWordStruct<T>) return {kWordStructType<sizeof(T) / 4>.data(), sizeof(T) / 4 + 4};
  else return "?";
}

struct TypeTextWriter {
  char* out = nullptr;  // null: only count
  size_t n = 0;
  constexpr void put(std::string_view s) {
    for (char c : s) {
      if (out) out[n] = c;
      n++;
    }
  }
  constexpr void number(uint32_t v) {
    char d[10] = {};
    int k = 0;
    do d[k++] = char('0' + v % 10), v /= 10;
    while (v);
    while (k) put(std::string_view(&d[--k], 1));
  }
};

template <class T>
constexpr uint32_t argument_bytes() {
  return std::is_same_v<T, GuestVarArgs> ? 0 : 4 * abi_word_count<T>();
}

// Return type, frame size, "@0:4", then each argument with its offset; variadic rests add nothing.
template <class R, class... Args>
constexpr size_t write_method_types(char* out) {
  TypeTextWriter w{out};
  w.put(abi_type_of<R>());
  w.number(8 + (0 + ... + argument_bytes<Args>()));
  w.put("@0:4");
  uint32_t offset = 8;
  auto one = [&]<class T>() {
    if constexpr (!std::is_same_v<T, GuestVarArgs>) {
      w.put(abi_type_of<T>());
      w.number(offset);
      offset += argument_bytes<T>();
    }
  };
  (one.template operator()<std::decay_t<Args>>(), ...);
  (void)one;
  return w.n;
}

template <class Sig>
struct MethodTypes {
  static constexpr const char* value = nullptr;
};
template <class R, class Self, class Cmd, class... Args>
  requires(std::is_same_v<Self, uint32_t> && std::is_same_v<Cmd, uint32_t>)
struct MethodTypes<R (*)(Environment&, Self, Cmd, Args...)> {
  static constexpr size_t length = write_method_types<R, Args...>(nullptr);
  static constexpr std::array<char, length + 1> text = [] {
    std::array<char, length + 1> t{};
    write_method_types<R, Args...>(t.data());
    return t;
  }();
  static constexpr const char* value = text.data();
};

// The word where parameter I begins: the words of the parameters before it.
template <size_t I, class... Ts>
constexpr uint32_t abi_word_offset() {
  constexpr uint32_t counts[] = {abi_word_count<Ts>()..., 0};
  uint32_t n = 0;
  for (size_t k = 0; k < I; k++) n += counts[k];
  return n;
}

// Parameter T taken from its own word: each parameter reads a copy of the cursor placed at its
// offset, so the parameters need no order of evaluation (and no tuple to hold them).
template <class T>
T abi_take_at(ArgCursor c, uint32_t first) {
  c.next = first;
  return abi_take<T>(c);
}

// A parameter's value as an lvalue: a parameter declared as a non-const reference (a variadic
// rest that the callee reads on) binds to the temporary, which lives until the call returns.
template <class T>
T& abi_lvalue(T&& value) {
  return value;
}

template <class Sig>
struct Adapter;

template <class R, class... Args>
struct Adapter<R (*)(Environment&, Args...)> {
  static_assert(varargs_only_last<Args...>(), "GuestVarArgs must be the last parameter");

  static constexpr bool via_pointer = !IsOptional<R>::value && abi_returns_via_pointer<R>;
  // The first parameter's word: after the hidden result pointer when there is one.
  static constexpr uint32_t kFirst = via_pointer ? 1 : 0;

  template <R (*F)(Environment&, Args...)>
  static void call(Environment& env) {
    Cpu& cpu = env_cpu(env);
    // Only the registers the parameters occupy are read (one engine call each): a short call
    // such as strlen's reads r0 alone, here, without the cursor's own frame.
    constexpr uint32_t words = (via_pointer ? 1 : 0) + (0 + ... + abi_word_count<std::decay_t<Args>>());
    ArgCursor c;
    if constexpr (words == 1) {
      c.r[0] = cpu.get_reg(0);
      c.mem = &cpu.memory();
    } else {
      c = ArgCursor::capture_words(cpu, words);
    }
    GuestAddr dest = 0;
    if constexpr (via_pointer) dest = c.word(0);
    if constexpr (std::is_void_v<R>) {
      invoke<F>(env, c, std::index_sequence_for<Args...>{});
    } else if constexpr (IsOptional<R>::value) {
      if (auto result = invoke<F>(env, c, std::index_sequence_for<Args...>{})) set_result(cpu, *result);
    } else if constexpr (abi_returns_via_pointer<R>) {
      R result = invoke<F>(env, c, std::index_sequence_for<Args...>{});
      abi_write_struct(cpu.memory(), dest, result);
    } else {
      set_result(cpu, invoke<F>(env, c, std::index_sequence_for<Args...>{}));
    }
  }

  // A result of one word is one register write, here; the others take abi_set_result.
  template <class T>
  static void set_result(Cpu& cpu, const T& v) {
    if constexpr (!GuestRegisterResult<T> && !abi_two_word_result<T>) cpu.set_reg(0, uint32_t(abi_result_bits(v)));
    else abi_set_result(cpu, v);
  }

  // F called with each parameter decoded from its word (after the hidden result pointer).
  template <R (*F)(Environment&, Args...), size_t... I>
  static R invoke(Environment& env, [[maybe_unused]] const ArgCursor& c, std::index_sequence<I...>) {
    return F(env, abi_lvalue(abi_take_at<std::decay_t<Args>>(c, kFirst + abi_word_offset<I, std::decay_t<Args>...>()))...);
  }
};

}  // namespace abi_detail

template <auto F>
inline constexpr TypedHostFn host_fn{&abi_detail::Adapter<decltype(F)>::template call<F>,
                                     abi_detail::MethodTypes<decltype(F)>::value};

}  // namespace vh
