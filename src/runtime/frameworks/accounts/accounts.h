// The Accounts framework's store on a device without accounts: account types can be made and
// described, every account list is empty and every request for access is refused later through
// the app's completion block.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

std::span<const HostClassDescriptor> frameworks_accounts_classes();

// Until the main run loop's deferred work lands, completion calls wait in this least queue:
// each a copied block and its argument words (objects retained). accounts_run_deferred calls
// them in order and releases what they hold; the run loop's deferred work replaces both.
struct AccountsDeferredCall {
  GuestAddr block = 0;
  std::vector<uint32_t> args;
  std::vector<GuestAddr> retained;
};
void accounts_run_deferred(Environment& env);

}  // namespace vh
