// The dynamic loader as the app sees it: one image, dlopen handles for system libraries, symbol
// lookup through the linker, dladdr and backtraces named by the app's own symbols, and the lazy
// binder, which the guest never reaches since every lazy pointer is bound at load time.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_dl_functions();

}  // namespace vh
