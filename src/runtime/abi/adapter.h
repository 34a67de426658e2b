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
#include <optional>
#include <tuple>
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

template <class Sig>
struct Adapter;

template <class R, class... Args>
struct Adapter<R (*)(Environment&, Args...)> {
  static_assert(varargs_only_last<Args...>(), "GuestVarArgs must be the last parameter");

  template <R (*F)(Environment&, Args...)>
  static void call(Environment& env) {
    Cpu& cpu = env_cpu(env);
    constexpr bool via_pointer = !IsOptional<R>::value && abi_returns_via_pointer<R>;
    // Only the registers the parameters occupy are read (one engine call each): a short call
    // such as strlen's reads r0 alone.
    constexpr uint32_t words = (via_pointer ? 1 : 0) + (0 + ... + abi_word_count<std::decay_t<Args>>());
    ArgCursor c = ArgCursor::capture_words(cpu, words);
    GuestAddr dest = 0;
    if constexpr (via_pointer) dest = c.take_u32();
    auto args = abi_args<std::decay_t<Args>...>(c);
    auto invoke = [&] { return std::apply([&](auto&... a) { return F(env, a...); }, args); };
    if constexpr (std::is_void_v<R>) {
      invoke();
    } else if constexpr (IsOptional<R>::value) {
      if (auto result = invoke()) abi_set_result(cpu, *result);
    } else if constexpr (abi_returns_via_pointer<R>) {
      R result = invoke();
      abi_write_struct(cpu.memory(), dest, result);
    } else {
      R result = invoke();
      abi_set_result(cpu, result);
    }
  }
};

}  // namespace abi_detail

template <auto F>
inline constexpr HostFn host_fn = &abi_detail::Adapter<decltype(F)>::template call<F>;

}  // namespace vh
