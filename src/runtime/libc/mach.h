// Mach kernel calls inside the one emulated task: ports with message queues that mach_msg moves
// messages between, thread listing, suspension and registers through the scheduler's records,
// exception ports that are recorded only, memory copies, task information and error texts.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_mach_functions();
std::span<const DataSymbolEntry> libc_mach_data_symbols();

}  // namespace vh
