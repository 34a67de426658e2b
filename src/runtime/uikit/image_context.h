// UIGraphics image contexts: RGBA bitmap contexts with a flipped, scaled CTM (one unit a point,
// origin top-left, y down), pushed both on the UIGraphics context stack and on a stack of their
// own that keeps each one's scale; images taken from them are independent snapshots.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> ui_image_context_functions();

}  // namespace vh
