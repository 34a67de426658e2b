// Directory streams: a snapshot of a folder taken at opendir, walked by readdir.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_dirent_functions();

}  // namespace vh
