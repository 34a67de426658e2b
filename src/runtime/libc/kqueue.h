// kqueue, kevent and kevent64: timers, user events and the readiness of the app's descriptors.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_kqueue_functions();

}  // namespace vh
