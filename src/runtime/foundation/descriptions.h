// The descriptions Foundation gives every object: NSObject's and NSProxy's description and
// debugDescription, added to the root classes as host categories (descriptions.cpp).
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> foundation_description_categories();

}  // namespace vh
