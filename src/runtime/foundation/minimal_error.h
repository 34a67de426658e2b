// The least of NSError that the audio classes need until Foundation's object services bring the
// real class: an autoreleased error with a domain, a code and a description, answering domain,
// code and localizedDescription. The object-services module replaces this one.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// An autoreleased NSError (the description is its localizedDescription).
GuestAddr ns_error_new(Environment& env, std::string_view domain, int32_t code, std::string_view description);

std::span<const HostClassDescriptor> foundation_minimal_error_classes();

}  // namespace vh
