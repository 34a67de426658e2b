// UILocalizedIndexedCollation (collation.cpp).
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> uikit_collation_classes();

}  // namespace vh
