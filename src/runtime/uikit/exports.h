// UIKit's module: its exported data symbols (notification names and keys as interned NSStrings,
// the invalid background task, the status-bar window level, the zero edge insets), the C functions
// of the UIGraphics context stack and the geometry texts (NSStringFromCGRect, CGRectFromString and
// their kin), with Core Animation's names and identity transform in a table of their own.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

std::span<const HostFunctionEntry> uikit_functions();
std::span<const DataSymbolEntry> uikit_data_symbols();

// The current UIGraphics context: the top of the stack, 0 when it is empty (or when a nil
// context was pushed). Every UIKit drawing operation draws into it.
GuestAddr ui_graphics_current_context(Environment& env);

}  // namespace vh
