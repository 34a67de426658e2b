// The root classes NSObject and NSProxy, and NSAutoreleasePool: the methods that every object
// answers (allocation, reference counting, introspection, performSelector:).
#pragma once
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// Whether the object's class implements the selector (as -respondsToSelector:, no forwarding,
// no +initialize); NO for nil. For optional delegate messages.
bool objc_responds_to_selector_named(Environment& env, GuestAddr obj, std::string_view selector);

std::span<const HostClassDescriptor> objc_root_classes();

}  // namespace vh
