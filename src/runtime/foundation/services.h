// The object services' part of the Environment: the assertion
// handler, the notification center's one registration list and default center, and the app's
// uncaught-exception handler.
#pragma once
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// One notification registration: six guest words.
struct NotificationObserver {
  GuestAddr observer = 0;  // observer, block token or CoreFoundation observer pointer; not retained
  GuestAddr selector = 0;  // 0 for block and CoreFoundation registrations
  GuestAddr block = 0;     // an owned heap copy, or 0
  GuestAddr name = 0;      // an owned copy of the name filter; 0 matches every name
  GuestAddr object = 0;    // the sender filter, not retained; 0 matches every sender
  GuestAddr callback = 0;  // the CoreFoundation callback; 0 for the center's own registrations
};

struct FoundationServicesState {
  GuestAddr assertion_handler = 0;  // made by the first +currentHandler, permanent
  std::vector<NotificationObserver> notification_observers;  // in registration order
  GuestAddr default_notification_center = 0;                 // made by the first +defaultCenter
  GuestAddr void_type_text = 0;  // "v" in the static data region: an empty signature's return type
  GuestAddr default_zone = 0;    // the one NSZone, 16 zero bytes of the static data region
};

FoundationServicesState& env_foundation_services(Environment& env);

}  // namespace vh
