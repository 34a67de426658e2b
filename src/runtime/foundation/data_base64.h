// NSData's base64 methods (data_base64.cpp).
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> foundation_data_base64_categories();

}  // namespace vh
