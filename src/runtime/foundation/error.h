// NSError, in which every framework hands a recoverable failure to the app, and ns_error_new, the
// one maker the system's own code uses:
//
//   if (error_out) mem.write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 4, "The file doesn’t exist."));
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// A new NSError of the domain and code whose userInfo holds only NSLocalizedDescription (the
// interned key) with the description; autoreleased.
GuestAddr ns_error_new(Environment& env, std::string_view domain, int32_t code, std::string_view description);

std::span<const HostClassDescriptor> foundation_error_classes();

}  // namespace vh
