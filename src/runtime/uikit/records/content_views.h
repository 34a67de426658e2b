// Store records of pickers, image pickers, action sheets, search bars, text fields and text views, web views.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "runtime/foundation/geometry_values.h"
#include "runtime/objc/records.h"

namespace vh {

// One delegate row view placed in a picker, for its row; the picker holds one reference.
struct UiPickerRowView {
  int32_t row = 0;
  GuestAddr view = 0;
};

enum class UiPickerTouchPhase : uint8_t { None = 0, Pending = 1, Dragging = 2 };

struct UiPickerViewState {
  std::vector<int32_t> selected_rows;  // one per component
  std::vector<float> drag_offsets;     // points, positive when the content moved up
  std::vector<std::vector<UiPickerRowView>> row_views;  // per component
  uint64_t touch_component = 0;
  float touch_start_y = 0;
  float touch_current_y = 0;
  UiPickerTouchPhase touch_phase = UiPickerTouchPhase::None;
  GuestAddr data_source = 0;
  GuestAddr delegate = 0;
  bool shows_selection_indicator = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiPickerViewState, ui_ext_picker_view, ui_ext_take_picker_view)

struct UiImagePickerState {
  int32_t source_type = 0;
  GuestAddr media_types = 0;  // retained
  bool allows_editing = false;
  // The camera settings, kept and answered although no camera ever uses them.
  GuestAddr camera_overlay_view = 0;  // retained
  CGAffineTransform camera_view_transform;
  int32_t camera_device = 0;        // rear
  int32_t camera_capture_mode = 0;  // photo
  int32_t camera_flash_mode = 0;    // auto
  int32_t video_quality = 1;        // medium
  double video_maximum_duration = 600;
  bool shows_camera_controls = true;
};
VH_OBJC_RECORD_WITH_TAKE(UiImagePickerState, ui_ext_image_picker, ui_ext_take_image_picker)

struct UiActionSheetState {
  std::vector<GuestAddr> button_titles;  // retained
  GuestAddr title = 0;                   // retained
  GuestAddr delegate = 0;
  int32_t cancel_button_index = 0;
  int32_t destructive_button_index = 0;
  int32_t first_other_button_index = 0;
  int32_t action_sheet_style = 0;
  bool visible = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiActionSheetState, ui_ext_action_sheet, ui_ext_take_action_sheet)

struct UiSearchBarState {
  GuestAddr text_field = 0;  // retained
  GuestAddr delegate = 0;
  int32_t bar_style = 0;
  GuestAddr tint_color = 0;  // retained
  GuestAddr prompt = 0;      // retained
  bool shows_cancel_button = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiSearchBarState, ui_ext_search_bar, ui_ext_take_search_bar)

// Having this record marks a view as a text input.
struct UiTextInputState {
  std::string text;
  std::optional<std::string> placeholder;
  GuestAddr font = 0;        // retained
  GuestAddr text_color = 0;  // retained
  int32_t text_alignment = 0;
  int32_t border_style = 0;
  GuestAddr delegate = 0;
  int32_t clear_button_mode = 0;
  int32_t keyboard_type = 0;
  int32_t return_key_type = 0;
  int32_t autocapitalization_type = 0;
  int32_t autocorrection_type = 0;
  int32_t keyboard_appearance = 0;
  GuestAddr background = 0;  // retained
  float minimum_font_size = 0.0f;
  GuestAddr input_view = 0;            // retained
  GuestAddr input_accessory_view = 0;  // retained
  GuestAddr disabled_background = 0;   // retained; drawn while the field is disabled
  GuestAddr left_view = 0;             // retained, and a subview while it shows
  GuestAddr right_view = 0;            // retained, and a subview while it shows
  int32_t left_view_mode = 0;          // 0 never, 1 while editing, 2 unless editing, 3 always
  int32_t right_view_mode = 0;
  int32_t spell_checking_type = 0;
  uint32_t data_detector_types = 0;    // a text view's
  int32_t caret_position = 0;
  bool editing = false;
  bool secure_text_entry = false;
  bool enables_return_key_automatically = false;
  bool clears_on_begin_editing = false;
  bool editable = false;
  bool adjusts_font_size_to_fit_width = false;
  bool is_text_view = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiTextInputState, ui_ext_text_input, ui_ext_take_text_input)

struct UiWebViewState {
  GuestAddr request = 0;  // retained
  bool detects_phone_numbers = false;
  bool scales_page_to_fit = false;       // kept and answered: no page is drawn to scale
  uint32_t data_detector_types = 1;      // UIDataDetectorTypes, phone numbers by default; kept and answered
  GuestAddr scroll_view = 0;             // made on first use; the reference that made it
};
VH_OBJC_RECORD_WITH_TAKE(UiWebViewState, ui_ext_web_view, ui_ext_take_web_view)

}  // namespace vh
