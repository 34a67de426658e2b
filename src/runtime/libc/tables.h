// Every guest symbol table of the C library, in the order the linker reads them. The memory
// fast paths' host functions (runtime/libc/memory.h) are bound by the core with their guest code.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const std::span<const HostFunctionEntry>> libc_function_tables();
std::span<const std::span<const DataSymbolEntry>> libc_data_symbol_tables();

}  // namespace vh
