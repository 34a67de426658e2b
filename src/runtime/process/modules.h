// The registry of module tables: every guest library module contributes its table of host
// functions under the guest's exact symbol names and/or its table of data symbols (built on first
// use). The linker sees the union; a name may be defined by one entry of one table only.
//
// To add a module: declare `std::span<const HostFunctionEntry> <area>_<module>_functions();`
// (and/or `..._data_symbols()`) in the module's header and add one line to kModules in
// modules.cpp.
#pragma once
#include <span>
#include <string_view>

#include "runtime/abi/host_fn.h"

namespace vh {

struct ModuleTables {
  std::string_view module;  // "libc/memory", as the source folder names it
  std::span<const HostFunctionEntry> (*functions)() = nullptr;
  std::span<const DataSymbolEntry> (*data_symbols)() = nullptr;
};

// Every module of the system, in a fixed order.
std::span<const ModuleTables> runtime_module_tables();

}  // namespace vh
