// Store records of table views, their cells and controllers, and the indexed collation.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "runtime/objc/records.h"

namespace vh {

// One section of a loaded table. Rows of one height keep (count, height) only; a list of
// heights, when present, holds one entry per row.
struct UiTableViewSection {
  uint32_t row_count = 0;
  float uniform_row_height = 0.0f;  // every row's height when row_heights is empty
  std::vector<float> row_heights;
  std::optional<std::string> header_title;
  float header_height = 0.0f, footer_height = 0.0f;
  GuestAddr header_view = 0;  // retained
  float row_height(uint32_t row) const { return row_heights.empty() ? uniform_row_height : row_heights[row]; }
};
struct UiTableViewVisibleCell {
  uint32_t section = 0, row = 0;
  GuestAddr cell = 0;  // retained
};
struct UiTableRow {
  uint32_t section = 0, row = 0;
  friend bool operator==(const UiTableRow&, const UiTableRow&) = default;
};
// A section header the table placed: the delegate's view, or a label it made from the title.
struct UiTablePlacedHeaderView {
  uint32_t section = 0;
  GuestAddr view = 0;                 // retained
  std::optional<std::string> title;   // the label's title; none for the delegate's view
};
// Reuse identifier -> cells waiting for reuse (a stack, top last), retained.
using UiTableViewReusePool = std::map<std::string, std::vector<GuestAddr>>;

// What a layout pass placed the rows from, besides the sections (a reload clears it): a pass
// whose inputs equal the last pass's touches no cell and marks nothing. Floats as their bits.
struct UiTableLayoutInputs {
  std::array<uint32_t, 4> bounds{};  // origin x, y, width, height
  GuestAddr header_view = 0, footer_view = 0;
  uint32_t header_height = 0, footer_height = 0;
  std::optional<UiTableRow> selected_row;
  uint32_t separator_style = 0;
  friend bool operator==(const UiTableLayoutInputs&, const UiTableLayoutInputs&) = default;
};

// The separators a plain table draws below its last row, as its drawRect: drew them: the first
// empty row's top and the row height, in the bounds of that moment. Floats as their bits.
struct UiTableFillerLines {
  std::array<uint32_t, 4> bounds{};  // origin x, y, width, height
  uint32_t first_y = 0, row_height = 0;
  friend bool operator==(const UiTableFillerLines&, const UiTableFillerLines&) = default;
};

struct UiTableViewState {
  std::vector<UiTableViewSection> sections;
  std::vector<UiTableViewVisibleCell> visible_cells;
  std::vector<UiTablePlacedHeaderView> placed_header_views;
  UiTableViewReusePool reuse_pool;
  std::optional<UiTableRow> selected_row;
  std::optional<UiTableRow> pressed_row;
  uint32_t style = 0;
  GuestAddr data_source = 0;
  GuestAddr delegate = 0;
  float row_height = 44.0f;
  float section_header_height = 22.0f;
  float section_footer_height = 22.0f;
  uint32_t separator_style = 1;
  GuestAddr separator_color = 0;     // retained
  GuestAddr table_header_view = 0;   // retained
  GuestAddr table_footer_view = 0;   // retained
  bool allows_selection = true;
  bool loaded = false;
  // A reload or layout pass asked for while one runs is run once when the running one ends.
  bool busy = false;
  bool reload_pending = false;
  bool layout_pending = false;
  std::optional<UiTableLayoutInputs> laid_out;  // the inputs of the last pass since the last reload
  std::optional<UiTableFillerLines> filler_drawn;  // none: no such lines were drawn
};
VH_OBJC_RECORD_WITH_TAKE(UiTableViewState, ui_ext_table_view, ui_ext_take_table_view)

// The table's further settings: the background view, the cell nibs by reuse identifier, the
// selection flags of editing and multiple selection (stored: one row at most is ever selected,
// and the table has no editing mode) and the index's row count (stored: no index is drawn).
struct UiTableViewExtrasState {
  GuestAddr background_view = 0;                // retained
  std::map<std::string, GuestAddr> cell_nibs;   // retained
  int32_t section_index_minimum_display_row_count = 0;
  bool allows_selection_during_editing = false;
  bool allows_multiple_selection = false;
  bool allows_multiple_selection_during_editing = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiTableViewExtrasState, ui_ext_table_view_extras, ui_ext_take_table_view_extras)

// A cell's settings for the editing mode and indentation, kept and answered: the table has no
// editing mode and lays its cells out unindented.
struct UiTableViewCellExtrasState {
  GuestAddr multiple_selection_background_view = 0;  // retained
  GuestAddr editing_accessory_view = 0;              // retained
  uint32_t editing_accessory_type = 0;
  int32_t indentation_level = 0;
  float indentation_width = 10.0f;
  bool shows_reorder_control = false;
  bool should_indent_while_editing = true;
};
VH_OBJC_RECORD_WITH_TAKE(UiTableViewCellExtrasState, ui_ext_table_view_cell_extras, ui_ext_take_table_view_cell_extras)

struct UiTableViewEditingState {
  bool editing = false;
};
VH_OBJC_RECORD(UiTableViewEditingState, ui_ext_table_view_editing)

// Kept under the UILocalizedIndexedCollation class object for the whole run.
struct UiIndexedCollationState {
  GuestAddr collation = 0;
};
VH_OBJC_RECORD(UiIndexedCollationState, ui_ext_indexed_collation)

struct UiTableViewCellState {
  std::optional<std::string> reuse_identifier;
  uint32_t style = 0;
  GuestAddr content_view = 0;       // retained
  GuestAddr text_label = 0;         // retained
  GuestAddr detail_text_label = 0;  // retained
  GuestAddr image_view = 0;         // retained
  uint32_t accessory_type = 0;
  GuestAddr accessory_view = 0;  // retained
  uint32_t selection_style = 0;
  GuestAddr background_view = 0;           // retained
  GuestAddr selected_background_view = 0;  // retained
  bool selected = false;
  bool highlighted = false;
  bool table_draws_separators = false;
  // Written by the layout pass of a grouped table: the cell draws its part of its section's
  // group (kUiCellGrouped, with kUiCellFirstInGroup and kUiCellLastInGroup for the section's first
  // and last rows; 0 in a plain table), filled with the background colour the cell had when the
  // table took it, whose place the clear colour `group_clear_color` took on the cell.
  uint8_t group_position = 0;
  std::array<float, 4> group_fill{1, 1, 1, 1};
  GuestAddr group_clear_color = 0;
};
constexpr uint8_t kUiCellGrouped = 1, kUiCellFirstInGroup = 2, kUiCellLastInGroup = 4;
VH_OBJC_RECORD_WITH_TAKE(UiTableViewCellState, ui_ext_table_view_cell, ui_ext_take_table_view_cell)

// The cell's old (3.0-era) action settings, kept and answered; the table sends none of them.
struct UiCellAccessoryActionState {
  GuestAddr accessory_action = 0;  // a selector
  GuestAddr edit_action = 0;       // a selector
  GuestAddr target = 0;            // not retained
  bool hides_accessory_when_editing = true;
};
VH_OBJC_RECORD(UiCellAccessoryActionState, ui_ext_cell_accessory_action)

struct UiTableViewControllerState {
  int32_t style = 0;
  GuestAddr table_view = 0;  // retained
  bool clears_selection_on_view_will_appear = false;
  bool clears_selection_on_view_will_appear_set = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiTableViewControllerState, ui_ext_table_view_controller, ui_ext_take_table_view_controller)

}  // namespace vh
