// The guest zlib interface: streaming compression and decompression over the app's 32-bit
// z_stream (56 bytes), whose real state lives on the host keyed by the structure's guest address,
// the one-shot calls, the checksums, the CRC table and the version text. Deflate and inflate work
// in place on the checked guest ranges of the input and output.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// The 18 host functions under their guest names.
std::span<const HostFunctionEntry> zlib_functions();

}  // namespace vh
