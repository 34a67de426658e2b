// Store records of UIViewController: containment and presentation, popover size and toolbar items, transitions.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include <vector>
#include "runtime/objc/records.h"

namespace vh {

struct UiViewControllerState {
  std::vector<GuestAddr> child_view_controllers;  // retained
  GuestAddr parent_view_controller = 0;
  GuestAddr presented_view_controller = 0;  // retained
  GuestAddr presenting_view_controller = 0;
  GuestAddr navigation_item = 0;  // retained
  GuestAddr tab_bar_item = 0;     // retained
  GuestAddr edit_button_item = 0; // retained; made by the first editButtonItem
  // Retained while this controller is presented full screen: the window's subview holding the
  // presenter's view, taken out of the window, and its place among the window's subviews.
  GuestAddr covered_view = 0;
  GuestAddr covered_window = 0;
  uint32_t covered_index = 0;
  int32_t modal_transition_style = 0;
  int32_t modal_presentation_style = 0;
  int32_t interface_orientation = 0;  // 0 not stored
  bool wants_full_screen_layout = false;
  bool hides_bottom_bar_when_pushed = false;
  bool editing = false;
  uint8_t appearance = 0;  // where the system's appearance messages left it (ui_controller_appearance)
};
VH_OBJC_RECORD_WITH_TAKE(UiViewControllerState, ui_ext_view_controller, ui_ext_take_view_controller)

struct UiViewControllerPopoverToolbarState {
  int32_t popover_size_set = 0;
  float content_size_width = 0.0f;  // meaningful once set
  float content_size_height = 0.0f;
  GuestAddr toolbar_items = 0;  // retained
};
VH_OBJC_RECORD_WITH_TAKE(UiViewControllerPopoverToolbarState, ui_ext_view_controller_popover_toolbar, ui_ext_take_view_controller_popover_toolbar)

struct UiViewControllerTransitionState {
  GuestAddr transitioning_delegate = 0;
  bool modal_presentation_captures_status_bar_appearance = false;
};
VH_OBJC_RECORD(UiViewControllerTransitionState, ui_ext_view_controller_transitioning)

}  // namespace vh
