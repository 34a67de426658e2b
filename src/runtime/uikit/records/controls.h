// Store records of labels, buttons and the controls: sliders, switches, progress views, segmented and page controls.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/cg/geometry.h"
#include "runtime/objc/records.h"

namespace vh {

struct UiLabelBaselineState {
  int32_t baseline_adjustment = 0;
};
VH_OBJC_RECORD(UiLabelBaselineState, ui_ext_label_baseline_adjustment)

// Without a record UILabel answers 4 (truncate tail).
struct UiLabelLineBreakState {
  int32_t line_break_mode = 0;
};
VH_OBJC_RECORD(UiLabelLineBreakState, ui_ext_line_break_mode)

struct UiTitleShadowColor {
  uint32_t state = 0;   // UIControlState
  GuestAddr color = 0;  // retained
};
struct UiButtonExtrasState {
  std::vector<UiTitleShadowColor> title_shadow_colors;
  UIEdgeInsets content_edge_insets;
  int32_t content_horizontal_alignment = 0;
  int32_t content_vertical_alignment = 0;
  uint8_t tab_look = 0;  // a tab bar's button: 0 no, 1 a tab, 2 the selected tab
  bool truncates_title = false;  // a back button: a title alone is cut short to the content box
  bool reverses_title_shadow_when_highlighted = false;
  UIEdgeInsets title_edge_insets;
  UIEdgeInsets image_edge_insets;
  GuestAddr image_view = 0;  // owned; made on first request, showing the current image
};
VH_OBJC_RECORD_WITH_TAKE(UiButtonExtrasState, ui_ext_button, ui_ext_take_button)

struct UiButtonAdjustsImageState {
  uint8_t adjusts_image_when_highlighted = 2;  // tri-state
  uint8_t adjusts_image_when_disabled = 2;     // tri-state
};
VH_OBJC_RECORD(UiButtonAdjustsImageState, ui_ext_button_adjusts_image)

struct UiSliderState {
  float value = 0.0f;
  float minimum_value = 0.0f;
  float maximum_value = 1.0f;
  GuestAddr minimum_track_tint_color = 0;  // retained
  GuestAddr maximum_track_tint_color = 0;  // retained
  GuestAddr thumb_tint_color = 0;          // retained
  GuestAddr thumb_image = 0;               // retained
  GuestAddr minimum_track_image = 0;       // retained
  GuestAddr maximum_track_image = 0;       // retained
  GuestAddr minimum_value_image = 0;       // retained; drawn left of the track
  GuestAddr maximum_value_image = 0;       // retained; drawn right of the track
  bool continuous = true;
  bool tracking = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiSliderState, ui_ext_slider, ui_ext_take_slider)

struct UiSwitchState {
  GuestAddr on_tint_color = 0;     // retained
  GuestAddr thumb_tint_color = 0;  // retained
  bool on = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiSwitchState, ui_ext_switch, ui_ext_take_switch)

struct UiProgressViewState {
  float progress = 0.0f;
  int32_t progress_view_style = 0;
  GuestAddr progress_tint_color = 0;  // retained
  GuestAddr track_tint_color = 0;     // retained
  GuestAddr progress_image = 0;       // retained; stretched over the filled part in place of the tint
  GuestAddr track_image = 0;          // retained; stretched over the track in place of the tint
};
VH_OBJC_RECORD_WITH_TAKE(UiProgressViewState, ui_ext_progress_view, ui_ext_take_progress_view)

struct UiSegment {
  GuestAddr title = 0;  // retained
  GuestAddr image = 0;  // retained
  float width = 0.0f;
  bool enabled = true;
};
struct UiPressedSegment {
  uint64_t present = 0;  // 0 none
  int32_t segment = 0;
};
struct UiSegmentedControlState {
  UiPressedSegment pressed_segment;
  std::vector<UiSegment> segments;
  int32_t selected_segment_index = -1;
  int32_t segmented_control_style = 0;
  GuestAddr tint_color = 0;  // retained
  bool momentary = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiSegmentedControlState, ui_ext_segmented_control, ui_ext_take_segmented_control)

// A segment as a nib archives it (a UISegment among a segmented control's "UISegments"), until the
// control takes it over.
struct UiSegmentArchiveState {
  UiSegment segment;  // title and image retained
};
VH_OBJC_RECORD_WITH_TAKE(UiSegmentArchiveState, ui_ext_segment_archive, ui_ext_take_segment_archive)

struct UiPageControlState {
  int32_t number_of_pages = 0;
  int32_t current_page = 0;
  int32_t displayed_page = 0;
  GuestAddr page_indicator_tint_color = 0;          // retained
  GuestAddr current_page_indicator_tint_color = 0;  // retained
  bool hides_for_single_page = false;
  bool defers_current_page_display = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiPageControlState, ui_ext_page_control, ui_ext_take_page_control)

}  // namespace vh
