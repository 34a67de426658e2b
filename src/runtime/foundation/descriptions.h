// The descriptions Foundation gives every object: NSObject's and NSProxy's description and
// debugDescription, added to the root classes as host categories (descriptions.cpp), and the
// descriptionWithLocale: that classes without a locale-dependent description share.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

std::span<const HostCategoryDescriptor> foundation_description_categories();

// descriptionWithLocale: of the classes whose description takes no locale (the numbers, the
// dates): the receiver's description.
GuestAddr ns_description_with_locale(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr locale);

}  // namespace vh
