// Foundation's methods of the root classes, beyond the runtime's allocation, reference counting
// and dispatch introspection (runtime/objc/nsobject.cpp): descriptions, protocol conformance, the
// delayed and cross-thread performSelector family and the key-value entry points, added to
// NSObject and NSProxy as host categories.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> foundation_root_class_categories();

}  // namespace vh
