// UIViewController's members beside its core and presentation (view_controller_extras.cpp).
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// Marks the controller as being added to (to_parent) or removed from its parent, or no longer.
void ui_view_controller_set_moving(Environment& env, GuestAddr controller, bool to_parent, bool moving);

std::span<const HostCategoryDescriptor> uikit_view_controller_extras_categories();

}  // namespace vh
