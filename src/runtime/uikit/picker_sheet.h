// UIActionSheet: its title, buttons and special indices, shown as a dialog of the modal overlay,
// which draws it and hands a released button back here for the delegate messages and the
// dismissal.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The overlay's report of a released button, after it took the sheet's dialog off its queue.
void ui_action_sheet_button_clicked(Environment& env, GuestAddr sheet, uint32_t index);

std::span<const HostClassDescriptor> uikit_action_sheet_classes();

}  // namespace vh
