// System information of the emulated device: sysctl by name and MIB, uname, the host calls, the
// page size, architecture records and the versions of the linked libraries.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_system_functions();
std::span<const DataSymbolEntry> libc_system_data_symbols();

}  // namespace vh
