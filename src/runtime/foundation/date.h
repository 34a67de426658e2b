// NSDate, and the three operations through which the rest of the system reads, makes and
// timestamps dates. A date is one double: seconds since 2001-01-01 00:00:00 GMT (its reference
// seconds).
#pragma once
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

struct NsDateState {
  double seconds = 0;
};

// The date's reference seconds: 0.0 for nil, the state of a system date, else the answer of
// timeIntervalSinceReferenceDate sent to the object.
double ns_date_reference_seconds(Environment& env, GuestAddr date);
// The host's wall clock as reference seconds (the Unix epoch when the clock lies before it).
double ns_date_now_reference_seconds();
// A new NSDate holding the seconds (count 1, not autoreleased).
GuestAddr ns_date_new(Environment& env, double reference_seconds);
// "2001-01-01 00:00:00 +0000": the date's value in GMT.
std::string ns_date_description_text(double reference_seconds);

std::span<const HostClassDescriptor> foundation_date_classes();

}  // namespace vh
