// The mutable collection proxies of key-value coding (mutableArrayValueForKey: and its set and
// ordered-set forms): collections that stand for an object's to-many property and hand every
// change to the object through the key's accessors, its setter or its instance variable.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

// The three proxy classes (not exported: the app meets them only through the NSObject methods).
std::span<const HostClassDescriptor> foundation_kvc_proxy_classes();
// NSObject's mutable*ValueForKey: and mutable*ValueForKeyPath:.
std::span<const HostCategoryDescriptor> foundation_kvc_proxy_categories();

}  // namespace vh
