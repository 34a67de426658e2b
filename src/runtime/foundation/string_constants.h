// Exported NSString constants of a framework: each symbol a 4-byte cell at the next 16-byte
// boundary of the static data region, built on first use, holding the interned string of its text.
//
//   constexpr StringConstant kStrings[] = {{"_ADErrorDomain", "ADErrorDomain"}};
//   constexpr auto kDataSymbols = string_constant_symbols<kStrings>();
#pragma once
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

#include "runtime/abi/host_fn.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"

namespace vh {

struct StringConstant {
  std::string_view symbol, text;
};

namespace string_constant_detail {
template <const auto& Table, size_t I>
GuestAddr build(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, ns_string_intern(env, Table[I].text));
  return cell;
}
template <const auto& Table, size_t... I>
constexpr auto symbols(std::index_sequence<I...>) {
  return std::array<DataSymbolEntry, sizeof...(I)>{{{Table[I].symbol, &build<Table, I>}...}};
}
}  // namespace string_constant_detail

// The data-symbol entries of a constexpr table of StringConstant, in table order.
template <const auto& Table>
constexpr auto string_constant_symbols() {
  return string_constant_detail::symbols<Table>(std::make_index_sequence<std::size(Table)>());
}

}  // namespace vh
