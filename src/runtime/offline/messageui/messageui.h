// The mail and message composers of a device without a mail account that cannot send text
// messages: they can be filled and presented, and on screen they show an alert whose one button
// ends them as cancelled through the delegate, or dismisses them when there is none.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> messageui_classes();
// The framework's error domain and notification name.
std::span<const DataSymbolEntry> messageui_data_symbols();

}  // namespace vh
