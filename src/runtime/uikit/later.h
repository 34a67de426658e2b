// Methods that apps built for later system versions call on UIKit classes implemented elsewhere:
// the vendor identifier, a colour with another alpha, the descendant test, images from data at
// a scale, and the stored or default answers of the rest.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "runtime/objc/host_class.h"

namespace vh {

// The vendor identifier's UUID text for a bundle identifier: two FNV-1a hashes of the text before
// its last "." (all of it without one), laid out as a version-4 UUID.
std::string ui_vendor_identifier_text(std::string_view bundle_identifier);

std::span<const HostCategoryDescriptor> uikit_later_categories();

}  // namespace vh
