// complex.h: the C99 complex functions in double and float; the long double forms are the double
// ones, as the device's long double is its double.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_complex_functions();

}  // namespace vh
