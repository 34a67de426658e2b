// UIScreen's modes and brightness (a host category) and the class UIScreenMode (screen_mode.cpp).
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> uikit_screen_mode_classes();
std::span<const HostCategoryDescriptor> uikit_screen_categories();

}  // namespace vh
