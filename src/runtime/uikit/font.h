// UIFont's host record and class: fonts are passed around as UIFont objects, and text layout takes
// only their point size and bold flag. The constructors belong to the controls' fonts.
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

std::span<const HostClassDescriptor> uikit_font_classes();

}  // namespace vh
