// Exported data symbols whose value is a permanent NSString: each symbol's address is a 4-byte
// cell of the static data region holding the string that ns_string_intern gives for its text, so
// the cell holds the very object that the system posts or stores under that text.
//
//   constexpr StringSymbol kStrings[] = {{"_NSSomeKey", "NSSomeKey"}};
//   constexpr auto kDataSymbols = string_data_symbols<kStrings>();
#pragma once
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/host_fn.h"
#include "runtime/alloc/static_data.h"
#include "runtime/foundation/string.h"

namespace vh {

struct StringSymbol {
  std::string_view symbol, text;
};

namespace string_symbols_detail {

// The builder the linker runs once per symbol (it caches the cell's address).
template <const auto& Table, size_t I>
GuestAddr build_cell(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, ns_string_intern(env, Table[I].text));
  return cell;
}
template <const auto& Table, size_t... I>
constexpr auto entries(std::index_sequence<I...>) {
  return std::array<DataSymbolEntry, sizeof...(I)>{{{Table[I].symbol, &build_cell<Table, I>}...}};
}

}  // namespace string_symbols_detail

// The (name, builder) table for every row of Table, in its order.
template <const auto& Table>
constexpr auto string_data_symbols() {
  return string_symbols_detail::entries<Table>(std::make_index_sequence<std::size(Table)>());
}

}  // namespace vh
