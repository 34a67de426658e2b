// Locks and counters over the threads library's tables (pthread_state.h): pthread mutexes and
// their attributes, condition variables, once-routines, Mach and named POSIX semaphores, and the
// OSAtomic operations. Every blocking call waits through the core's wait (sched_wait.h) and is
// correct when run again: it re-tests its table and keeps the deadline of its first run.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_sync_functions();

}  // namespace vh
