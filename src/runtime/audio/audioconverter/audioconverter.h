// The AudioConverter C interface: converters from linear PCM, AAC or MP3 to linear PCM at another
// rate, fed by the app's input procedure within each fill.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// The 10 host functions under their guest names.
std::span<const HostFunctionEntry> audioconverter_functions();
// AudioFormatGetProperty and AudioFormatGetPropertyInfo: what the system knows of the formats
// its converters and files take.
std::span<const HostFunctionEntry> audioformat_functions();

}  // namespace vh
