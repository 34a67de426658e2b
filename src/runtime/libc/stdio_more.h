// The rest of stdio's BSD and POSIX surface over the stream table: funopen's streams over the
// app's functions, the unlocked character forms, gets, getw and putw, fgetln, fpurge, setbuffer and setlinebuf, dprintf and vdprintf;
// and stdlib's a64l, l64a and gcvt.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_stdio_more_functions();

}  // namespace vh
