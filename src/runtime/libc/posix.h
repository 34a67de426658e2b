// POSIX descriptors and files: open, read, write, seek, stat of descriptors, temporary files,
// asynchronous reads done at once, and memory mappings copied into the guest heap. The
// descriptor table's own interface is descriptors.h.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_posix_functions();

}  // namespace vh
