/*
 * Gathers the symbol tables of the C library's modules into two lists, one for functions and one
 * for data.
 */
#include "runtime/libc/tables.h"

#include "runtime/libc/format.h"
#include "runtime/libc/mod.h"
#include "runtime/libc/numconv.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/stdlib.h"
#include "runtime/libc/string.h"

namespace vh {

std::span<const std::span<const HostFunctionEntry>> libc_function_tables() {
  // The array must be static because the returned span only points into it; it is filled on the
  // first call.
  static const std::span<const HostFunctionEntry> tables[] = {
      libc_mod_functions(),    libc_string_functions(), libc_stdlib_functions(),
      libc_numconv_functions(), libc_stdio_functions(), libc_format_functions(),
  };
  return tables;
}

std::span<const std::span<const DataSymbolEntry>> libc_data_symbol_tables() {
  static const std::span<const DataSymbolEntry> tables[] = {libc_mod_data_symbols(), libc_stdio_data_symbols()};
  return tables;
}

}  // namespace vh
