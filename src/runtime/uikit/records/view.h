// Store records of UIView and UIWindow: accessibility, the rarely set view flags, the window level.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include "runtime/objc/records.h"

namespace vh {

struct UiAccessibilityState {
  uint64_t accessibility_traits = 0;
  GuestAddr accessibility_label = 0;  // retained
  GuestAddr accessibility_hint = 0;   // retained
  GuestAddr accessibility_value = 0;  // retained
  uint8_t is_accessibility_element = 2;  // tri-state
  bool label_set = false;   // a label was set (nil included): the view's own default no longer answers
  bool traits_set = false;  // likewise for the traits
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

// The accessibility values of any other object (the informal protocol every object answers),
// kept as host text so that nothing needs releasing when the object goes.
struct UiObjectAccessibilityState {
  std::optional<std::string> label, hint, value, language;
  uint64_t traits = 0;
  float frame[4] = {0, 0, 0, 0};  // x, y, width, height in screen coordinates
  uint8_t is_accessibility_element = 2;  // tri-state
  bool elements_hidden = false;
  bool view_is_modal = false;
};
VH_OBJC_RECORD(UiObjectAccessibilityState, ui_ext_object_accessibility)

struct UiWindowLevelState {
  float window_level = 0.0f;
};
VH_OBJC_RECORD(UiWindowLevelState, ui_ext_window_level)

}  // namespace vh
