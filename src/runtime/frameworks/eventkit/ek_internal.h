// What the EventKit files share.
#pragma once
#include <string_view>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Sends copy (nil stays nil) and answers the copy.
GuestAddr ek_copy(Environment& env, GuestAddr obj);

}  // namespace vh
