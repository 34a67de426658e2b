// NSLocale's class methods about identifiers and codes (locale_members.cpp).
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> foundation_locale_member_categories();

}  // namespace vh
