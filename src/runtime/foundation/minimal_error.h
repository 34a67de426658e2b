// The least of NSError that collections and data need to report file errors: a domain, a code
// and a userInfo dictionary holding the description. Foundation's object services replace it.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// A new NSError with the domain and code and {NSLocalizedDescription: description}, autoreleased.
GuestAddr ns_error_new(Environment& env, std::string_view domain, int32_t code, std::string_view description);

std::span<const HostClassDescriptor> foundation_minimal_error_classes();

}  // namespace vh
