// The tweet composer of a device without a Twitter account: a clear full-screen view that shows
// an alert on every appearance, whose button calls the completion handler with "cancelled" or
// dismisses the composer.
#pragma once
#include <span>
#include <unordered_map>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

// The module's process-wide part (kept in GameKitState).
struct TwitterState {
  // composer -> its completion block copy (owned), 0 for an entry set to nil
  std::unordered_map<GuestAddr, GuestAddr> completion_handlers;
};

std::span<const HostClassDescriptor> twitter_classes();

}  // namespace vh
