// Records of Game Center's view controllers.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>

#include "runtime/objc/records.h"

namespace vh {

struct GkViewControllerState {
  GuestAddr delegate = 0;
  GuestAddr category = 0;  // retained
  int32_t time_scope = 0;
};
VH_OBJC_RECORD_WITH_TAKE(GkViewControllerState, gk_view_controller_record, gk_take_view_controller_record)

}  // namespace vh
