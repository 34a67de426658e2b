// The methods Foundation's value classes gain as host categories (value_categories.cpp): NSNumber,
// NSDecimalNumber, NSDate, NSTimeZone, NSLocale and NSFormatter.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> foundation_value_categories();

}  // namespace vh
