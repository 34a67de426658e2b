// The descriptions Foundation gives every object: NSObject's and NSProxy's description and
// debugDescription, added to the root classes as host categories (descriptions.cpp), and the
// descriptionWithLocale: that classes without a locale-dependent description share.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

std::span<const HostCategoryDescriptor> foundation_description_categories();
// NSObject's class versions, archiving hooks, forwarding defaults and key-value validation and
// observing defaults (object_members.cpp).
std::span<const HostCategoryDescriptor> foundation_object_member_categories();

// descriptionWithLocale: (and descriptionWithLocale:indent: of the collections) of the classes
// whose description takes no locale (the collections, the numbers, the dates): the receiver's
// description.
GuestAddr ns_description_with_locale(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr locale);
GuestAddr ns_description_with_locale_indent(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr locale,
                                            uint32_t indent);

}  // namespace vh
