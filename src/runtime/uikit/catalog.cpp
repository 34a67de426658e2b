// The catalog of UIKit: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/uikit/accelerometer.h"
#include "runtime/uikit/activity.h"
#include "runtime/uikit/alert_view.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/button.h"
#include "runtime/uikit/collation.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls.h"
#include "runtime/uikit/device.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/font.h"
#include "runtime/uikit/gesture.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/image_context.h"
#include "runtime/uikit/image_orientation.h"
#include "runtime/uikit/imageview.h"
#include "runtime/uikit/kept_values.h"
#include "runtime/uikit/label.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/notifications.h"
#include "runtime/uikit/pasteboard.h"
#include "runtime/uikit/picker.h"
#include "runtime/uikit/picker_image.h"
#include "runtime/uikit/picker_sheet.h"
#include "runtime/uikit/bezier_path.h"
#include "runtime/uikit/screen_mode.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/searchbar.h"
#include "runtime/uikit/storyboard.h"
#include "runtime/uikit/tableview.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/textinput.h"
#include "runtime/uikit/touch.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_anim.h"
#include "runtime/uikit/view_controller.h"
#include "runtime/uikit/view_controller_extras.h"
#include "runtime/uikit/view_controller_present.h"
#include "runtime/uikit/webview.h"
#include "runtime/uikit/window.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"UIKit", &uikit_functions, &uikit_data_symbols},
    {"UIKit", &ui_image_functions, nullptr},
    {"UIKit", &ui_image_context_functions, nullptr},
    {"UIKit", &uikit_app_functions, nullptr},
    {"CoreGraphics", &ui_color_functions, nullptr},
};

}  // namespace

LibraryCatalog uikit_catalog() {
  static const HostClassTable classes[] = {
      ui_image_classes(),
      uikit_view_classes(),
      uikit_window_classes(),
      uikit_font_classes(),
      uikit_color_classes(),
      uikit_app_classes(),
      uikit_accelerometer_classes(),
      uikit_device_classes(),
      uikit_pasteboard_classes(),
      uikit_bezier_path_classes(),
      uikit_nib_classes(),
      uikit_view_controller_classes(),
      uikit_storyboard_classes(),
      uikit_touch_classes(),
      uikit_gesture_classes(),
      uikit_notification_classes(),
      uikit_control_classes(),
      uikit_button_classes(),
      uikit_label_classes(),
      uikit_slider_classes(),
      uikit_switch_classes(),
      uikit_segmented_classes(),
      uikit_page_control_classes(),
      uikit_progress_classes(),
      uikit_activity_classes(),
      uikit_alert_classes(),
      uikit_action_sheet_classes(),
      uikit_textinput_classes(),
      uikit_searchbar_classes(),
      uikit_scroll_view_classes(),
      uikit_image_view_classes(),
      uikit_picker_classes(),
      uikit_index_path_classes(),
      uikit_table_view_cell_classes(),
      uikit_table_view_classes(),
      uikit_bar_item_classes(),
      uikit_bar_classes(),
      uikit_navigation_controller_classes(),
      uikit_image_picker_classes(),
      uikit_tab_bar_controller_classes(),
      uikit_table_view_controller_classes(),
      uikit_popover_classes(),
      uikit_more_list_classes(),
      uikit_screen_mode_classes(),
      uikit_collation_classes(),
      uikit_web_view_classes(),
  };
  static const HostCategoryList categories[] = {
      uikit_text_categories(),
      uikit_nib_categories(),
      uikit_storyboard_categories(),
      uikit_view_controller_present_categories(),
      uikit_view_anim_categories(),
      uikit_bars_extras_categories(),
      uikit_controls_extras_categories(),
      uikit_searchbar_categories(),
      uikit_view_controller_extras_categories(),
      uikit_view_extras_categories(),
      uikit_table_view_cell_extras_categories(),
      uikit_gesture_categories(),
      uikit_notification_categories(),
      uikit_control_categories(),
      uikit_button_categories(),
      uikit_label_categories(),
      uikit_activity_categories(),
      uikit_textinput_categories(),
      uikit_view_accessibility_categories(),
      uikit_screen_categories(),
      uikit_image_orientation_categories(),
      uikit_web_view_categories(),
      uikit_value_geometry_categories(),
      uikit_object_accessibility_categories(),
  };
  return {kModules, classes, categories};
}

}  // namespace vh
