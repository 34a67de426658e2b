// The reachability functions of a device without any network connection: objects can be made,
// asked and scheduled, their flags are always 0 and their callouts are never called.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostFunctionEntry> systemconfiguration_functions();
std::span<const HostClassDescriptor> systemconfiguration_classes();

}  // namespace vh
