// Records of the mail and message compose view controllers.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/objc/records.h"

namespace vh {

struct MfComposeField {
  std::string name;
  GuestAddr value = 0;  // retained
};
struct MfComposeAttachment {
  GuestAddr data = 0, mime_type = 0, file_name = 0;
};
struct MfComposeViewControllerState {
  std::vector<MfComposeField> named_fields;
  std::vector<MfComposeAttachment> attachments;
  GuestAddr delegate = 0;
  bool finished = false;
};
VH_OBJC_RECORD_WITH_TAKE(MfComposeViewControllerState, mf_compose_view_controller_record, mf_take_compose_view_controller_record)

}  // namespace vh
