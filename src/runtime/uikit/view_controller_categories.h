// The methods UIViewController gains as host categories (view_controller_categories.cpp).
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> uikit_view_controller_categories();

}  // namespace vh
