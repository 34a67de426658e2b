// The AudioConverter C interface: converters from linear PCM, AAC or MP3 to linear PCM at another
// rate, fed by the app's input procedure within each fill.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// The 5 host functions under their guest names.
std::span<const HostFunctionEntry> audioconverter_functions();

}  // namespace vh
