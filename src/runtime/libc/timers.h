// The interval timers (alarm, ualarm, setitimer, getitimer) and the waits for a signal (pause,
// sigsuspend, sigwait), with siginterrupt.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_timers_functions();

}  // namespace vh
