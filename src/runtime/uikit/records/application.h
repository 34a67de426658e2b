// Store records of the UIApplication object, which lives for the whole run.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include "runtime/objc/records.h"

namespace vh {

struct UiAppShakeToEditState {
  uint8_t supports_shake_to_edit = 2;  // tri-state
};
VH_OBJC_RECORD(UiAppShakeToEditState, ui_ext_application_shake_to_edit)

struct UiStatusBarStyleState {
  int32_t status_bar_style = 0;
};
VH_OBJC_RECORD(UiStatusBarStyleState, ui_ext_status_bar_style)

struct UiAppRegistrationState {
  GuestAddr current_user_notification_settings = 0;  // retained
  bool receiving_remote_control_events = false;
};
VH_OBJC_RECORD(UiAppRegistrationState, ui_ext_application_registration)

}  // namespace vh
