// The methods UIApplication gains as host categories (app_categories.cpp).
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> uikit_app_categories();

}  // namespace vh
