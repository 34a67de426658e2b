// The device's calendar and locale: NSCalendar and NSDateComponents over calendar.h, and
// NSLocale answering United States English with US dollars from fixed tables.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

// The locale's part of the Environment.
struct LocaleState {
  GuestAddr current_locale = 0;  // the shared locale, made by its first request, permanent
};

std::span<const HostClassDescriptor> foundation_locale_classes();

}  // namespace vh
