// Store records of navigation bars, toolbars and tab bars, their items and the bar-based controllers. Their deallocs take them with objc_record_take<R>.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include <vector>
#include "runtime/objc/records.h"

namespace vh {

struct UiBarState {
  std::vector<GuestAddr> items;       // retained
  std::vector<GuestAddr> item_views;  // made at the last layout
  int32_t bar_style = 0;
  GuestAddr tint_color = 0;  // retained
  GuestAddr delegate = 0;
  GuestAddr selected_item = 0;
  GuestAddr owning_controller = 0;
  bool translucent = false;
  // Not retained: every item whose owner (bar items) or bar (navigation items) was set to this
  // bar; the bar's dealloc clears the links that still name it.
  std::vector<GuestAddr> linked_items;
};
VH_OBJC_RECORD(UiBarState, ui_ext_bar)

struct UiNavigationControllerState {
  std::vector<GuestAddr> view_controllers;  // retained, top last
  GuestAddr navigation_bar = 0;  // retained
  GuestAddr toolbar = 0;         // retained
  // Retained: the view the top controller's view stands in, added to the controller's view once,
  // behind everything the app adds to it.
  GuestAddr content_view = 0;
  GuestAddr delegate = 0;
  GuestAddr last_shown_view_controller = 0;
  bool navigation_bar_hidden = false;
  bool toolbar_hidden = false;
};
VH_OBJC_RECORD(UiNavigationControllerState, ui_ext_navigation_controller)

struct UiTabBarControllerState {
  std::vector<GuestAddr> view_controllers;  // retained
  uint64_t selected_index = 0;  // may lie past the end of the list
  GuestAddr tab_bar = 0;         // retained
  GuestAddr delegate = 0;
  GuestAddr shown_view_controller = 0;
  GuestAddr more_navigation_controller = 0;  // retained; made on first use
};
VH_OBJC_RECORD(UiTabBarControllerState, ui_ext_tab_bar_controller)

struct UiBarItemState {
  GuestAddr title = 0;  // retained
  GuestAddr image = 0;  // retained
  int32_t tag = 0;
  uint32_t style = 0;
  GuestAddr target = 0;
  GuestAddr action = 0;       // a selector
  GuestAddr custom_view = 0;  // retained
  int32_t system_item = 0;    // -1 none; the initialisers store it
  float width = 0.0f;
  GuestAddr badge_value = 0;  // retained
  GuestAddr owner = 0;
  bool disabled = false;
};
VH_OBJC_RECORD(UiBarItemState, ui_ext_bar_item)

struct UiNavigationItemState {
  GuestAddr title = 0;                  // retained
  GuestAddr title_view = 0;             // retained
  GuestAddr left_bar_button_item = 0;   // retained
  GuestAddr right_bar_button_item = 0;  // retained
  GuestAddr back_bar_button_item = 0;   // retained
  GuestAddr prompt = 0;                 // retained
  GuestAddr navigation_bar = 0;
  bool hides_back_button = false;
};
VH_OBJC_RECORD(UiNavigationItemState, ui_ext_navigation_item)

}  // namespace vh
