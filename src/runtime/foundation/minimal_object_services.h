// The least of the object-services categories on the date and time-zone classes:
// -[NSDate descriptionWithLocale:] and -[NSTimeZone isEqualToTimeZone:]. The archiving and
// object-services subsystem replaces this module (and adds -[NSDate initWithCoder:]).
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> foundation_minimal_object_services_categories();

}  // namespace vh
