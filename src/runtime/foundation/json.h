// NSJSONSerialization: JSON text (json_text.h) turned into guest trees of dictionaries, arrays,
// strings, numbers and NSNull, and guest trees written back as compact or pretty UTF-8 text.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> foundation_json_classes();

}  // namespace vh
