// CoreTelephony on a phone without a carrier: the network information has no provider and never
// reports a change; a carrier the app makes itself answers nil and NO.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct CtTelephonyNetworkInfoState {
  GuestAddr notifier = 0;  // an owned block copy
};
VH_HOST_STATE_ACCESSORS(CtTelephonyNetworkInfoState, cttelephonynetworkinfo)

std::span<const HostClassDescriptor> coretelephony_classes();

}  // namespace vh
