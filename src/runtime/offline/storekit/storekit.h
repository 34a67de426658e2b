// In-app purchases on a device where they are disabled and the store cannot be reached: every
// payment comes back at once as a failed transaction, restoring fails at once, products requests
// fail on the next pass of the main run loop and the store product view answers NO.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

// The module's process-wide part (kept in GameKitState).
struct StoreKitState {
  GuestAddr default_queue = 0;              // permanent; 0 until first asked for
  std::vector<GuestAddr> transaction_observers;  // registration order, no duplicates, not retained
};

struct SkPaymentState {
  GuestAddr product_identifier = 0;  // owned copy
  int32_t quantity = 1;
  GuestAddr request_data = 0;  // owned copy
};
VH_HOST_STATE_ACCESSORS(SkPaymentState, skpayment)

struct SkPaymentTransactionState {
  GuestAddr payment = 0;  // retained
  GuestAddr error = 0;    // retained
  int32_t transaction_state = 2;
};
VH_HOST_STATE_ACCESSORS(SkPaymentTransactionState, sktransaction)

struct SkProductsRequestState {
  GuestAddr product_identifiers = 0;  // owned copy
  GuestAddr delegate = 0;             // not retained
};
VH_HOST_STATE_ACCESSORS(SkProductsRequestState, skrequest)

std::span<const HostClassDescriptor> storekit_classes();
std::span<const DataSymbolEntry> storekit_data_symbols();

}  // namespace vh
