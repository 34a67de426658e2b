// TEMPORARY: the guest's _write to descriptors 1 and 2, which the first guest programs need,
// until the C library's descriptor module provides it and this module goes.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// _write (descriptors 1 and 2 only).
std::span<const HostFunctionEntry> bootstrap_libc_functions();

}  // namespace vh
