// NSNumberFormatter, the class over number_format.h.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> foundation_number_formatter_classes();

}  // namespace vh
