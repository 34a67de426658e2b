// UIKit's module: its exported data symbols (notification names and keys as interned NSStrings,
// the invalid background task, the status-bar window level, the zero edge insets), the C functions
// of the UIGraphics context stack and the geometry texts (NSStringFromCGRect, CGRectFromString and
// their kin), with Core Animation's names and identity transform in a table of their own.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

std::span<const HostFunctionEntry> uikit_functions();
std::span<const DataSymbolEntry> uikit_data_symbols();

// The current UIGraphics context: the top of the stack, 0 when it is empty (or when a nil
// context was pushed). Every UIKit drawing operation draws into it.
GuestAddr ui_graphics_current_context(Environment& env);

// NSValue's affine-transform and edge-insets values (value_geometry.cpp).
std::span<const HostCategoryDescriptor> uikit_value_geometry_categories();
// The accessibility informal protocol on NSObject (object_accessibility.cpp).
std::span<const HostCategoryDescriptor> uikit_object_accessibility_categories();

}  // namespace vh
