// Sockets of a device without a network, and name resolution: sockets can be made, configured,
// bound and listened on, every exchange fails or waits for ever, only numeric names and
// localhost resolve, and the interface list shows lo0 and an en0 that is down.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_socket_functions();
std::span<const DataSymbolEntry> libc_socket_data_symbols();

}  // namespace vh
