// UITableView's selection: at most one selected row, shown on the placed cells; the app's
// selection methods; and taps, which share the touch with the scroll tracking so that a touch
// that turns into a drag never selects.
#include "runtime/abi/adapter.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/tableview.h"
#include "runtime/uikit/tableview_internal.h"

namespace vh {

namespace {

bool UITableView_allowsSelection(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_table_view(env, self).allows_selection;
}
// The guest's BOOL fills just the low byte of the argument, so the rest is masked off: 0x100 reads
// as NO, 0x101 as YES. A row already selected stays selected when the flag goes off.
void UITableView_setAllowsSelection(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_table_view(env, self).allows_selection = (v & 0xFF) != 0;
}
GuestAddr UITableView_indexPathForSelectedRow(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<UiTableRow> r = ui_ext_table_view(env, self).selected_row;
  return r ? ui_index_path_new(env, r->section, r->row) : 0;
}
// Selection from the app's code: the delegate hears nothing and allows_selection is not consulted.
// A nil path clears the selection.
void UITableView_selectRow(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, uint32_t,
                           uint32_t position) {
  if (!path) {
    ui_table_view_set_selected_row(env, self, std::nullopt);
    return;
  }
  UiTableRow r = ui_index_path_section_row(env, path);
  ui_table_view_set_selected_row(env, self, r);
  // The selection is stored before scrolling, because the scroll ends in a layout pass that reads
  // selected_row for the cells it places. Position 0 leaves the offset as it is.
  if (position != 0) ui_table_view_scroll_to_row(env, self, r.section, r.row, position);
}
// A path other than the selected row's changes nothing, so deselecting row 3 while row 5 is
// selected keeps row 5.
void UITableView_deselectRow(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, uint32_t) {
  std::optional<UiTableRow> sel = ui_ext_table_view(env, self).selected_row;
  if (sel && *sel == ui_index_path_section_row(env, path)) ui_table_view_set_selected_row(env, self, std::nullopt);
}

// The touch in the table's own coordinates and as a viewport point.
struct TouchPoints {
  CGPoint own, viewport;
};
// The bounds origin is the scroll offset: with an offset of 100, a touch at y 250 in the table
// lies at y 150 in the viewport. Rows are found with the first value; scroll tracking takes the
// second, which does not shift when the content moves under a still finger.
std::optional<TouchPoints> touch_points(Environment& env, GuestAddr t, GuestAddr touches) {
  std::optional<CGPoint> l = ui_touches_location_in_view(env, t, touches);
  if (!l) return std::nullopt;
  CGRect b = tv_bounds(env, t);
  return TouchPoints{*l, {l->x - b.origin.x, l->y - b.origin.y}};
}

// Remembers the row under the finger without selecting it yet; a touch that hits no row leaves
// pressed_row empty, and touchesEnded then selects nothing.
void UITableView_touchesBegan(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  std::optional<TouchPoints> p = touch_points(env, self, touches);
  if (!p) return;
  ui_scroll_view_touch_began(env, self, p->viewport);
  ui_ext_table_view(env, self).pressed_row = ui_table_view_row_at_y(env, self, p->own.y);
}
void UITableView_touchesMoved(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  std::optional<TouchPoints> p = touch_points(env, self, touches);
  if (!p) return;
  // Once the scroll tracking reports a drag the pressed row is gone for the rest of the touch,
  // even if the finger comes back to it.
  if (ui_scroll_view_touch_moved(env, self, p->viewport)) ui_ext_table_view(env, self).pressed_row.reset();
}
void UITableView_touchesCancelled(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  ui_scroll_view_touch_ended(env, self);
  ui_ext_table_view(env, self).pressed_row.reset();
}

bool implements(Environment& env, GuestAddr g, const char* sel) { return ui_table_implements(env, g, sel); }

// With row 2 selected, a tap on row 5 runs: willSelect 5, willDeselect 2, row 2 cleared,
// didDeselect 2, row 5 set, didSelect 5. The scroll tracking is ended first, before any early
// return, so that it closes for taps that select nothing too.
void UITableView_touchesEnded(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  bool dragged = ui_scroll_view_touch_ended(env, self);
  // Taken out and cleared in one step, before the delegate's code runs.
  std::optional<UiTableRow> q = std::exchange(ui_ext_table_view(env, self).pressed_row, std::nullopt);
  if (dragged || !q || !ui_ext_table_view(env, self).allows_selection) return;
  GuestAddr g = ui_ext_table_view(env, self).delegate;
  GuestAddr p0 = ui_index_path_new(env, q->section, q->row);
  UiTableRow r = *q;
  if (implements(env, g, "tableView:willSelectRowAtIndexPath:")) {
    GuestAddr answer = tv_send(env, g, "tableView:willSelectRowAtIndexPath:", {self, p0});
    // A nil answer refuses the tap; any other path replaces the tapped row from here on.
    if (!answer) return;
    r = ui_index_path_section_row(env, answer);
  }
  // Read after willSelect, so a selection the delegate changed there is the one replaced. Tapping
  // the selected row again sends no deselect messages but does send didSelect.
  std::optional<UiTableRow> o = ui_ext_table_view(env, self).selected_row;
  if (!o || *o == r) {
    ui_table_view_set_selected_row(env, self, r);
    if (!g) return;
  } else {
    GuestAddr p2 = ui_index_path_new(env, o->section, o->row);
    if (!g) {
      ui_table_view_set_selected_row(env, self, std::nullopt);
      ui_table_view_set_selected_row(env, self, r);
      return;
    }
    if (implements(env, g, "tableView:willDeselectRowAtIndexPath:"))
      tv_send(env, g, "tableView:willDeselectRowAtIndexPath:", {self, p2});
    // Cleared before didDeselect, so a delegate that asks for the selected row there gets nil.
    ui_table_view_set_selected_row(env, self, std::nullopt);
    if (implements(env, g, "tableView:didDeselectRowAtIndexPath:"))
      tv_send(env, g, "tableView:didDeselectRowAtIndexPath:", {self, p2});
    ui_table_view_set_selected_row(env, self, r);
  }
  GuestAddr p1 = ui_index_path_new(env, r.section, r.row);
  if (implements(env, g, "tableView:didSelectRowAtIndexPath:"))
    tv_send(env, g, "tableView:didSelectRowAtIndexPath:", {self, p1});
}

constexpr HostMethod kTableviewSelectMethods[] = {
    {"allowsSelection", host_fn<&UITableView_allowsSelection>, HostCallKind::leaf},
    {"setAllowsSelection:", host_fn<&UITableView_setAllowsSelection>, HostCallKind::leaf},
    {"indexPathForSelectedRow", host_fn<&UITableView_indexPathForSelectedRow>},
    {"selectRowAtIndexPath:animated:scrollPosition:", host_fn<&UITableView_selectRow>},
    {"deselectRowAtIndexPath:animated:", host_fn<&UITableView_deselectRow>},
    {"touchesBegan:withEvent:", host_fn<&UITableView_touchesBegan>},
    {"touchesMoved:withEvent:", host_fn<&UITableView_touchesMoved>},
    {"touchesEnded:withEvent:", host_fn<&UITableView_touchesEnded>},
    {"touchesCancelled:withEvent:", host_fn<&UITableView_touchesCancelled>},
};

}  // namespace

std::span<const HostMethod> ui_table_view_select_methods() { return kTableviewSelectMethods; }

// Stores the row and updates the placed cells without telling the delegate; a row that has no cell
// now gets its look from the layout pass when it is placed.
void ui_table_view_set_selected_row(Environment& env, GuestAddr t, std::optional<UiTableRow> row) {
  std::optional<UiTableRow> old = std::exchange(ui_ext_table_view(env, t).selected_row, row);
  // A copy, so the loop holds even if the table's own list changes during the calls.
  std::vector<UiTableViewVisibleCell> cells = ui_ext_table_view(env, t).visible_cells;
  for (const UiTableViewVisibleCell& c : cells) {
    UiTableRow at{c.section, c.row};
    // The new row is tested before the old one: when both are the same row, its cell must stay
    // selected.
    if (row && *row == at)
      ui_table_view_cell_set_selected(env, c.cell, true);
    else if (old && *old == at)
      ui_table_view_cell_set_selected(env, c.cell, false);
  }
}

}  // namespace vh
