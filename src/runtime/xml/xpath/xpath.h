// libxml2's XPath interface: contexts, namespace registration, evaluation into guest result
// objects and their freeing.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> xpath_functions();

}  // namespace vh
