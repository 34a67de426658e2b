// The gzip file interface of the guest zlib: files opened by guest path (through the guest file
// system, never outside the app's folders) or over a guest descriptor, read and written by the
// host's gzip file layer. The app holds a small guest block as its gzFile; the host file behind it
// is kept under the block's address.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> gzip_functions();

}  // namespace vh
