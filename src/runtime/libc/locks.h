// Spin locks (an OSSpinLock is the guest's own word: 0 free, else held, no owner), the
// test-and-set bit operations and the stdio stream locks (flockfile, recursive per thread, kept in
// the threads library's table by FILE address; the streams themselves never test them).
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_locks_functions();

}  // namespace vh
