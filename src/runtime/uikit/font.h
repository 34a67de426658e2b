// UIFont's host record and class: fonts are passed around as UIFont objects, and text layout takes
// only their point size and bold flag; the name only picks bold or regular. A font object without
// a record answers 12 points, not bold.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct UiFontState {
  std::string name;
  float point_size = 0;
  uint8_t bold = 0;  // non-zero for bold
};
// objc_host_object_get_uifont / objc_host_object_insert_uifont.
VH_HOST_STATE_ACCESSORS(UiFontState, uifont)

// A new autoreleased UIFont with the record.
GuestAddr ui_font_new_autoreleased(Environment& env, std::string name, float size, bool bold);

std::span<const HostClassDescriptor> uikit_font_classes();

}  // namespace vh
