// Records of the location manager's extra settings.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>

#include "runtime/objc/records.h"

namespace vh {

struct ClLocationManagerExtrasState {
  int32_t activity_type = 0;  // 0 not set
  uint8_t pauses_location_updates_automatically = 2;  // tri-state
  bool allows_background_location_updates = false;
};
VH_OBJC_RECORD_WITH_TAKE(ClLocationManagerExtrasState, cl_location_manager_record, cl_take_location_manager_record)

}  // namespace vh
