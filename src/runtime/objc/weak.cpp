// No association or weak reference can be made yet (objc_setAssociatedObject and the weak
// entry points are not offered), so a freed object has none to drop.
#include "runtime/objc/weak.h"

namespace vh {

void objc_associations_release(Environment&, GuestAddr) {}
void objc_weak_clear(Environment&, GuestAddr) {}

}  // namespace vh
