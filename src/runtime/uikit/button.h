// UIButton: content kept per control state with the fall-back to the normal state, the title
// label, the content insets and title shadow colours, and the button's own drawing.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct UiControlStateValue;

// The list's value for the state: the first non-nil entry of exactly that state, else the first
// non-nil entry of state 0, else nil.
GuestAddr ui_button_current_value(const std::vector<UiControlStateValue>& list, uint32_t state);

// One decoded state's content; nil values are skipped.
struct UiButtonContent {
  uint32_t state = 0;
  GuestAddr title = 0;
  GuestAddr image = 0;
  GuestAddr background_image = 0;
  GuestAddr title_color = 0;
};
// Configures a decoded button: its type, the content of each state in order (titles copied, the
// rest retained, replaced values released) and, when non-nil, its title label's font.
void ui_button_state(Environment& env, GuestAddr button, uint32_t button_type,
                     std::span<const UiButtonContent> contents, GuestAddr font);

std::span<const HostClassDescriptor> uikit_button_classes();
std::span<const HostCategoryDescriptor> uikit_button_categories();

}  // namespace vh
