// The host implementation of one guest function or method: it takes the Environment, reads its
// arguments from the CPU and writes its results back. Typed C++ functions become HostFns through
// the adapter of runtime/abi/adapter.h.
#pragma once
#include <string_view>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

using HostFn = void (*)(Environment& env);

// One entry of a module's table of host functions, under the guest's exact symbol name.
struct HostFunctionEntry {
  std::string_view name;
  HostFn function;
};

// Builds an exported data symbol's value in guest memory on first use and returns its address.
using DataSymbolBuilder = GuestAddr (*)(Environment& env);

struct DataSymbolEntry {
  std::string_view name;
  DataSymbolBuilder build;
};

}  // namespace vh
