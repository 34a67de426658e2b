// NSNotification and NSNotificationCenter: one registration list per process (shared with
// CoreFoundation's local center, whose registrations carry a C callback), delivered
// synchronously in registration order on the posting thread.
//
//   GuestAddr n = ns_notification_new_autoreleased(env, name, object, user_info);
//   ns_notification_center_post(env, n);
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The host state of an NSNotification; each field retained, each may be nil.
struct NsNotificationState {
  GuestAddr name = 0;
  GuestAddr object = 0;
  GuestAddr user_info = 0;
};

// A new NSNotification holding the three objects, autoreleased.
GuestAddr ns_notification_new_autoreleased(Environment& env, GuestAddr name, GuestAddr object, GuestAddr user_info);
// Delivers the notification to every matching registration, in registration order.
void ns_notification_center_post(Environment& env, GuestAddr notification);
// Removes every CoreFoundation registration (one with a callback) of the observer pointer.
void ns_notification_center_remove_cf_observer(Environment& env, GuestAddr observer);

std::span<const HostClassDescriptor> foundation_notification_classes();

}  // namespace vh
