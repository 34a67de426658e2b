// fenv.h: the floating-point environment is the guest CPU's FPSCR, its rounding mode (bits 22-23)
// and its cumulative exception flags (bits 0-4), which the app's own floating-point instructions
// raise and obey. The math functions whose result the C standard ties to the current rounding
// mode (rint, nearbyint, lrint, llrint) round by it too.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

enum class GuestRounding : uint8_t { nearest, upward, downward, toward_zero };

// The guest's current rounding mode.
GuestRounding libc_guest_rounding(Environment& env);
// x rounded to an integral value by that mode.
double libc_round_by(GuestRounding mode, double x);

std::span<const HostFunctionEntry> libc_fenv_functions();
std::span<const DataSymbolEntry> libc_fenv_data_symbols();

}  // namespace vh
