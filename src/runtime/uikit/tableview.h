// Table views: NSIndexPath, UITableViewCell and its content view, UITableView's data loading,
// row layout with cell reuse, geometry questions and selection. The geometry walks over the
// cached sections are plain host functions, shared by the layout pass and the questions.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;
struct UiTableViewSection;
struct UiTableRow;

// The host state of an NSIndexPath: its indexes, first first; never changed after creation.
struct NsIndexPathState {
  std::vector<uint32_t> indexes;
};
VH_HOST_STATE_ACCESSORS(NsIndexPathState, nsindexpath)

// A new autoreleased NSIndexPath (always of the class NSIndexPath itself) for [section, row].
GuestAddr ui_index_path_new(Environment& env, uint32_t section, uint32_t row);
// How table views read an index path: nil, a foreign object or an empty path (0, 0); one index
// (it, 0); longer paths their first two indexes.
UiTableRow ui_index_path_section_row(Environment& env, GuestAddr path);

// ---- the walks over the cached sections (content coordinates, y = 0 at the top) ----

// The content height: the table header's height, each section's header, rows and footer, the
// table footer's height, summed in that order in f32.
float ui_table_content_height(std::span<const UiTableViewSection> sections, float table_header_h,
                              float table_footer_h);
// A row's rectangle (x 0, width w); none for a row that does not exist.
std::optional<CGRect> ui_table_row_rect_in(std::span<const UiTableViewSection> sections, float table_header_h,
                                           uint32_t section, uint32_t row, float w);
// The row whose [top, bottom) holds y; none over headers, footers, table header and footer
// views and empty space.
std::optional<UiTableRow> ui_table_row_at_y_in(std::span<const UiTableViewSection> sections, float table_header_h,
                                               float y);

// A section's whole rectangle (header, rows and footer), its header's and its footer's; none for a
// section that does not exist.
struct UiTableSectionRects {
  CGRect section, header, footer;
};
std::optional<UiTableSectionRects> ui_table_section_rects_in(std::span<const UiTableViewSection> sections,
                                                          float table_header_h, uint32_t section, float w);
// What one layout pass places: the rows strictly intersecting [top, bottom) and the headers of
// every section that has a title or a header view and a positive header height.
struct UiTablePlacedRow {
  uint32_t section = 0, row = 0;
  CGRect rect;
};
struct UiTablePlacedHeader {
  uint32_t section = 0;
  CGRect rect;
};
struct UiTablePlacement {
  std::vector<UiTablePlacedRow> rows;
  std::vector<UiTablePlacedHeader> headers;
  float end_y = 0;  // where the table footer view goes
};
UiTablePlacement ui_table_place(std::span<const UiTableViewSection> sections, float table_header_h, float top,
                                float bottom, float w);

// The count a data source answered: answers of 2^31 or more (negative NSIntegers) count as 0.
uint32_t ui_table_count_from_answer(uint32_t answer);
// The most rows of one table (and the most sections) a reload accepts.
inline constexpr uint64_t kUiTableMaxRows = 16777216;

// ---- routines of the table view shared by its modules ----

// A cell's look when selected; tells only the labels that exist, and only on a change.
void ui_table_view_cell_set_selected(Environment& env, GuestAddr cell, bool selected);
// Sets up the style: scroll record, header height, clipping and the default background.
void ui_table_view_apply_style(Environment& env, GuestAddr table, uint32_t style);
// Loads the data source's sections and heights, sizes the content and lays the rows out.
void ui_table_view_reload(Environment& env, GuestAddr table);
// Places the visible rows' cells, recycling the others, and the section headers.
void ui_table_view_layout_rows(Environment& env, GuestAddr table);
// Takes a cell off the table: into the reuse pool under its identifier, else released.
void ui_table_view_recycle_cell(Environment& env, GuestAddr table, GuestAddr cell);
std::optional<CGRect> ui_table_view_row_rect(Environment& env, GuestAddr table, uint32_t section, uint32_t row);
std::optional<UiTableRow> ui_table_view_row_at_y(Environment& env, GuestAddr table, float y);
// Moves the content so that the row shows at the position (0 least movement, 1 top, 2 middle,
// 3 bottom), clamped to the content, then lays out.
void ui_table_view_scroll_to_row(Environment& env, GuestAddr table, uint32_t section, uint32_t row,
                                 uint32_t position);
void ui_table_view_set_selected_row(Environment& env, GuestAddr table, std::optional<UiTableRow> row);
// Whether the object's class has a method for the selector (no forwarding, nil has none).
bool ui_table_implements(Environment& env, GuestAddr obj, std::string_view selector);
// Calls a float-answering delegate method (at most two argument words after the receiver and
// selector) when the target's class has it: the answer, read from r0 as f32 bits.
std::optional<float> ui_table_view_delegate_float(Environment& env, GuestAddr target, std::string_view selector,
                                                  std::span<const uint32_t> args);

std::span<const HostClassDescriptor> uikit_index_path_classes();
std::span<const HostClassDescriptor> uikit_table_view_cell_classes();
std::span<const HostClassDescriptor> uikit_table_view_classes();
std::span<const HostCategoryDescriptor> uikit_table_view_cell_extras_categories();

}  // namespace vh
