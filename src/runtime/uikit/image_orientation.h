// The methods that make a UIImage from a CGImage with a scale and an orientation, as host
// categories (image_orientation.cpp), and the orientation drawing behind them.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The CGImage drawn for a source CGImage under a UIImageOrientation, owned by the caller:
// orientation 0 answers the source itself retained, 1 to 7 a new turned or mirrored copy with the
// source's alpha flags. Orientation 8 or more, and a source without pixels, are fatal.
GuestAddr ui_image_apply_orientation(Environment& env, GuestAddr cg_image, uint32_t orientation);

std::span<const HostCategoryDescriptor> uikit_image_orientation_categories();

}  // namespace vh
