// What the final release of an object asks of associated objects and weak references.
#pragma once
#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Removes the object's associations and releases the values stored with the retained flag.
void objc_associations_release(Environment& env, GuestAddr obj);
// Stores 0 in every registered weak slot that still holds the object.
void objc_weak_clear(Environment& env, GuestAddr obj);

}  // namespace vh
