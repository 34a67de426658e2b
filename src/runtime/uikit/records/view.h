// Store records of UIView and UIWindow: accessibility, the rarely set view flags, the window level.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include "runtime/objc/records.h"

namespace vh {

struct UiAccessibilityState {
  uint64_t accessibility_traits = 0;
  GuestAddr accessibility_label = 0;  // retained
  GuestAddr accessibility_hint = 0;   // retained
  GuestAddr accessibility_value = 0;  // retained
  uint8_t is_accessibility_element = 2;  // tri-state
};
VH_OBJC_RECORD_WITH_TAKE(UiAccessibilityState, ui_ext_view_accessibility, ui_ext_take_view_accessibility)

struct UiViewExtrasState {
  GuestAddr accessibility_identifier = 0;  // retained
  bool clears_context_before_drawing = true;
  bool exclusive_touch = false;
  bool translates_autoresizing_mask_into_constraints = true;
  bool needs_update_constraints = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiViewExtrasState, ui_ext_view_misc, ui_ext_take_view_misc)

struct UiWindowLevelState {
  float window_level = 0.0f;
};
VH_OBJC_RECORD(UiWindowLevelState, ui_ext_window_level)

}  // namespace vh
