// Store record of a view's gesture recognizers.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <vector>
#include "runtime/objc/records.h"

namespace vh {

struct UiGestureRecognizerListState {
  std::vector<GuestAddr> recognizers;  // retained, in the order added
};
VH_OBJC_RECORD_WITH_TAKE(UiGestureRecognizerListState, ui_ext_view_gesture_recognizers, ui_ext_take_view_gesture_recognizers)

}  // namespace vh
