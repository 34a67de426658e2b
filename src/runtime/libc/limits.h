// The process's resource limits and usage, the clock settings an app may not make, the time
// zone's data words (daylight, timezone, tzname), confstr and sysctlnametomib.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_limits_functions();
std::span<const DataSymbolEntry> libc_limits_data_symbols();

}  // namespace vh
