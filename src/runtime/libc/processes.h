// Processes as a sandboxed app has them: no fork, exec or spawn (each fails the way the
// sandbox refuses it), no children to wait for, its own process group and session, and a
// priority it may only lower.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_processes_functions();

}  // namespace vh
