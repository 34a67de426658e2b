// The methods UIView, UIWindow, UIScrollView, UITableViewCell and UIButton gain as host categories
// (view_categories.cpp).
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> uikit_view_categories();

}  // namespace vh
