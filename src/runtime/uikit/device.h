// UIDevice: fixed answers, and the vendor identifier derived from the bundle identifier.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The shared UIDevice: made on the first request, of `cls` (0: UIDevice), permanent.
GuestAddr ui_current_device(Environment& env, GuestAddr cls = 0);

// The vendor identifier's UUID text for a bundle identifier: two FNV-1a hashes of the text before
// its last "." (all of it without one), laid out as a version-4 UUID.
std::string ui_vendor_identifier_text(std::string_view bundle_identifier);

std::span<const HostClassDescriptor> uikit_device_classes();

}  // namespace vh
