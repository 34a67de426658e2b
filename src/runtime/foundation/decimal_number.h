// NSNumber's decimalValue and NSDecimalNumber's decimal members (decimal_number.cpp), and the
// NSDecimal functions.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// A new decimal number of the receiver's class holding the value, rounded by the class's
// default behaviour when the app set one (autoreleased).
GuestAddr ns_decimal_number_result(Environment& env, GuestAddr self, double value);

std::span<const HostCategoryDescriptor> foundation_decimal_number_categories();
// The NSDecimal functions (decimal_functions.cpp).
std::span<const HostFunctionEntry> foundation_decimal_functions();

}  // namespace vh
