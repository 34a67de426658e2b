// Records of the address book's people picker.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>

#include "runtime/objc/records.h"

namespace vh {

struct AbPeoplePickerState {
  GuestAddr people_picker_delegate = 0;
  GuestAddr displayed_properties = 0;  // retained
  GuestAddr address_book = 0;
};
VH_OBJC_RECORD_WITH_TAKE(AbPeoplePickerState, ab_people_picker_record, ab_take_people_picker_record)

}  // namespace vh
