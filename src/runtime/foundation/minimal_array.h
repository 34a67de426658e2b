// The least of NSArray that other Foundation classes need to hand lists to the app: an immutable
// array made by host code, with count, objectAtIndex: and dealloc. Foundation's own collections
// replace this module.
#pragma once
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

struct NsArrayState {
  std::vector<GuestAddr> objects;
};

// A new array of the class (count 1, not autoreleased) holding the objects in order, each retained.
GuestAddr ns_array_new_with_objects(Environment& env, GuestAddr cls, std::span<const GuestAddr> objects);

std::span<const HostClassDescriptor> foundation_minimal_array_classes();

}  // namespace vh
