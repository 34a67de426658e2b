// The AudioFile C interface: opening a file by URL or through the app's read callbacks, its
// properties, and reads of its audio bytes and packets from the parsed file in host memory.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// The 8 host functions under their guest names.
std::span<const HostFunctionEntry> audiofile_functions();

}  // namespace vh
