// The NSBundle class in its least form: a class with no methods of its own, which the Foundation
// additions extend with their class methods. Bundles proper replace this module.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> foundation_minimal_bundle_classes();

}  // namespace vh
