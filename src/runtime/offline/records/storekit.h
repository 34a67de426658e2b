// Records of the store product view controller.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>

#include "runtime/objc/records.h"

namespace vh {

struct SkStoreProductViewControllerState {
  GuestAddr delegate = 0;
};
VH_OBJC_RECORD(SkStoreProductViewControllerState, sk_store_product_view_controller_record)

}  // namespace vh
