// Files and folders beyond opening, reading and listing: modes, owners and flags, special files,
// lengths and times, descriptors of folders (fchdir, openat), realpath and dirname, file-system
// information and limits, flock, the extended attributes (kept in memory for the run),
// the umask, memory advice, and the terminals an app does not have.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_files_functions();

}  // namespace vh
