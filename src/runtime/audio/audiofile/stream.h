// AudioFileStream: the app's sound file arriving in pieces, parsed by the same container parser
// as whole files once its header is in, with the app's property listener told of the header's
// properties and its packets procedure handed each run of whole packets as they arrive.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> audiofile_stream_functions();

}  // namespace vh
