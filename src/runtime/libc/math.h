// The guest's libm and the compiler's support routines for what the 32-bit processor lacks
// (64-bit division and compares, conversions between 64-bit integers and floating point). Floats
// travel as their raw bits, doubles and 64-bit integers as two words; the results are the host's.
#pragma once
#include <cstdint>
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// A double made a 32-bit int: NaN gives 0, values beyond the range saturate, the rest truncate.
int32_t libc_saturate_i32(double v);

std::span<const HostFunctionEntry> libc_math_functions();
std::span<const DataSymbolEntry> libc_math_data_symbols();

}  // namespace vh
