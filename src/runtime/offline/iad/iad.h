// Ads on a device whose ad server is unavailable: banners take the fixed size of their content
// size identifier on a clear background, and banners and interstitials tell their delegates once,
// 1.5 seconds after they were made, that no ad could be received.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> iad_classes();
std::span<const DataSymbolEntry> iad_data_symbols();

}  // namespace vh
