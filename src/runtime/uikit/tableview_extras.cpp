// UITableView's section geometry, the rows under a rectangle, the selection as a list, the cell
// nibs registered by reuse identifier, and the settings that are kept and answered: the
// background view, the editing and multiple-selection flags and the index's row count.
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/tableview.h"
#include "runtime/uikit/tableview_internal.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// The tables' entry points below reach the kept settings through this accessor; the readers
// further down that must cope with a table having no record use objc_record_peek instead.
UiTableViewExtrasState& extras(Environment& env, GuestAddr t) { return ui_ext_table_view_extras(env, t); }

// Callers get an autoreleased array, so they hand it straight back to the guest without owning it.
GuestAddr new_array(Environment& env, std::span<const GuestAddr> items) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
}

// The table header view's height shifts the first section down, so it is read from the view's
// current frame on each call; without a header view the sections start at 0. The width of the
// three rectangles is that of the table's bounds. Answers nullopt when the section number is past
// the last section.
std::optional<UiTableSectionRects> section_rects(Environment& env, GuestAddr t, uint32_t section) {
  GuestAddr header = ui_ext_table_view(env, t).table_header_view;
  float header_h = header ? ui_view_frame(env, header).size.height : 0.0f;
  return ui_table_section_rects_in(ui_ext_table_view(env, t).sections, header_h, section, tv_bounds(env, t).size.width);
}

// A section that does not exist answers the zero rectangle.
CGRect UITableView_rectForSection(Environment& env, GuestAddr self, GuestAddr, int32_t section) {
  // The sign is tested before the cast, since -1 would become 0xFFFFFFFF as an unsigned section
  // number.
  if (section < 0) return {};
  std::optional<UiTableSectionRects> r = section_rects(env, self, uint32_t(section));
  return r ? r->section : CGRect{};
}
CGRect UITableView_rectForHeaderInSection(Environment& env, GuestAddr self, GuestAddr, int32_t section) {
  if (section < 0) return {};
  std::optional<UiTableSectionRects> r = section_rects(env, self, uint32_t(section));
  // A section without a header still answers its position: the rectangle has height 0 but keeps
  // the section's y. Only a section that does not exist gives all zeros.
  return r ? r->header : CGRect{};
}
CGRect UITableView_rectForFooterInSection(Environment& env, GuestAddr self, GuestAddr, int32_t section) {
  if (section < 0) return {};
  std::optional<UiTableSectionRects> r = section_rects(env, self, uint32_t(section));
  // As with the header, a footer of height 0 answers an empty rectangle placed just below the last
  // row.
  return r ? r->footer : CGRect{};
}

// The rows whose rectangles the rectangle crosses, in table order; an empty array for none.
GuestAddr UITableView_indexPathsForRowsInRect(Environment& env, GuestAddr self, GuestAddr, CGRect r) {
  // The same starting height as in section_rects, so the rows tested here lie where the section
  // rectangles say they do.
  GuestAddr header = ui_ext_table_view(env, self).table_header_view;
  float header_h = header ? ui_view_frame(env, header).size.height : 0.0f;
  float top = r.origin.y, bottom = r.origin.y + r.size.height;
  // A rectangle may have a negative height: y 100 with height -40 gives top 100 and bottom 60,
  // swapped to the span 60 to 100. The rectangle's x and width are not read, as a row takes up the
  // table's full width.
  if (r.size.height < 0) std::swap(top, bottom);
  // Width 0 will do, because only the section and row numbers of the placed rows are used below,
  // not their rectangles.
  UiTablePlacement placed = ui_table_place(ui_ext_table_view(env, self).sections, header_h, top, bottom, 0);
  std::vector<GuestAddr> paths;
  paths.reserve(placed.rows.size());
  for (const UiTablePlacedRow& row : placed.rows) paths.push_back(ui_index_path_new(env, row.section, row.row));
  return new_array(env, paths);
}

// nil without a selection, as the platform answers, else the one selected row.
GuestAddr UITableView_indexPathsForSelectedRows(Environment& env, GuestAddr self, GuestAddr) {
  // The table keeps one selected row at most, so the list has one element whatever the
  // multiple-selection flags hold.
  std::optional<UiTableRow> r = ui_ext_table_view(env, self).selected_row;
  if (!r) return 0;
  GuestAddr path = ui_index_path_new(env, r->section, r->row);
  return new_array(env, {&path, 1});
}

// Goes to the one selected row, with the position passed on unchanged; without a selection nothing
// scrolls. The animated argument is not used.
void UITableView_scrollToNearestSelectedRow(Environment& env, GuestAddr self, GuestAddr, uint32_t position, uint32_t) {
  if (std::optional<UiTableRow> r = ui_ext_table_view(env, self).selected_row)
    ui_table_view_scroll_to_row(env, self, r->section, r->row, position);
}

// The rows move in the data source already; the table loads them again from it.
void UITableView_moveSection(Environment& env, GuestAddr self, GuestAddr, int32_t, int32_t) {
  ui_table_view_reload(env, self);
}
// Neither path is read: a full reload takes the new order from the data source, so there is no
// per-row bookkeeping to keep in step.
void UITableView_moveRow(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  ui_table_view_reload(env, self);
}
// No section index is drawn, so there are no titles to load again.
void UITableView_reloadSectionIndexTitles(Environment&, GuestAddr, GuestAddr) {}

GuestAddr UITableView_backgroundView(Environment& env, GuestAddr self, GuestAddr) {
  return extras(env, self).background_view;
}
void UITableView_setBackgroundView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  // The new view is retained before the old one is released, so that setting the same view again
  // cannot drop its last reference between the two steps.
  if (view) objc_retain(env, view);
  GuestAddr old = extras(env, self).background_view;
  extras(env, self).background_view = view;
  // Follows the store, so the record already names the new view when the old one leaves the table
  // and loses its reference.
  tv_release_replaced_view(env, old, view);
  // Placing reads the view from the record, so it must come after the store; with nil set it finds
  // no view and does nothing.
  ui_table_view_place_background(env, self);
}

// One getter serves all the boolean settings: the template argument names the field, so a new flag
// needs only a field and two rows in the method table.
template <bool UiTableViewExtrasState::*F>
bool flag_get(Environment& env, GuestAddr self, GuestAddr) {
  return extras(env, self).*F;
}
template <bool UiTableViewExtrasState::*F>
void flag_set(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  // Only the low byte of the argument word carries the BOOL, so the upper bits are masked off: 1
  // sets the flag, while 0x100 clears it.
  extras(env, self).*F = (v & 0xFF) != 0;
}
int32_t UITableView_sectionIndexMinimumDisplayRowCount(Environment& env, GuestAddr self, GuestAddr) {
  return extras(env, self).section_index_minimum_display_row_count;
}
void UITableView_setSectionIndexMinimumDisplayRowCount(Environment& env, GuestAddr self, GuestAddr, int32_t n) {
  // Kept as given, without a range check, and only answered back by the getter above.
  extras(env, self).section_index_minimum_display_row_count = n;
}

// A nil nib takes the identifier's registration away.
void UITableView_registerNib(Environment& env, GuestAddr self, GuestAddr, GuestAddr nib, GuestAddr identifier) {
  // A nil identifier is not converted; its registration goes under a default-constructed key.
  std::string key = identifier ? ns_string_to_utf8(env, identifier) : std::string();
  // Retained before the old nib is released, so registering the same nib again under one
  // identifier leaves its count as it was.
  if (nib) objc_retain(env, nib);
  std::map<std::string, GuestAddr>& nibs = extras(env, self).cell_nibs;
  GuestAddr old = 0;
  // Looked up with find, as indexing the map would insert an entry for an identifier that was
  // never registered.
  if (auto it = nibs.find(key); it != nibs.end()) old = it->second;
  if (nib) extras(env, self).cell_nibs[key] = nib;
  else extras(env, self).cell_nibs.erase(key);
  // The old nib is released last, once the map no longer refers to it.
  objc_release(env, old);
}

// The rows marked leaf only read or store plain fields, or do nothing. Methods that retain,
// release, allocate, reload or scroll are left unmarked; keep to that when adding one.
constexpr HostMethod kTableviewExtrasMethods[] = {
    {"rectForSection:", host_fn<&UITableView_rectForSection>},
    {"rectForHeaderInSection:", host_fn<&UITableView_rectForHeaderInSection>},
    {"rectForFooterInSection:", host_fn<&UITableView_rectForFooterInSection>},
    {"indexPathsForRowsInRect:", host_fn<&UITableView_indexPathsForRowsInRect>},
    {"indexPathsForSelectedRows", host_fn<&UITableView_indexPathsForSelectedRows>},
    {"scrollToNearestSelectedRowAtScrollPosition:animated:", host_fn<&UITableView_scrollToNearestSelectedRow>},
    {"moveSection:toSection:", host_fn<&UITableView_moveSection>},
    {"moveRowAtIndexPath:toIndexPath:", host_fn<&UITableView_moveRow>},
    {"reloadSectionIndexTitles", host_fn<&UITableView_reloadSectionIndexTitles>, HostCallKind::leaf},
    {"backgroundView", host_fn<&UITableView_backgroundView>, HostCallKind::leaf},
    {"setBackgroundView:", host_fn<&UITableView_setBackgroundView>},
    {"allowsSelectionDuringEditing", host_fn<&flag_get<&UiTableViewExtrasState::allows_selection_during_editing>>,
     HostCallKind::leaf},
    {"setAllowsSelectionDuringEditing:", host_fn<&flag_set<&UiTableViewExtrasState::allows_selection_during_editing>>,
     HostCallKind::leaf},
    {"allowsMultipleSelection", host_fn<&flag_get<&UiTableViewExtrasState::allows_multiple_selection>>,
     HostCallKind::leaf},
    {"setAllowsMultipleSelection:", host_fn<&flag_set<&UiTableViewExtrasState::allows_multiple_selection>>,
     HostCallKind::leaf},
    {"allowsMultipleSelectionDuringEditing",
     host_fn<&flag_get<&UiTableViewExtrasState::allows_multiple_selection_during_editing>>, HostCallKind::leaf},
    {"setAllowsMultipleSelectionDuringEditing:",
     host_fn<&flag_set<&UiTableViewExtrasState::allows_multiple_selection_during_editing>>, HostCallKind::leaf},
    {"sectionIndexMinimumDisplayRowCount", host_fn<&UITableView_sectionIndexMinimumDisplayRowCount>,
     HostCallKind::leaf},
    {"setSectionIndexMinimumDisplayRowCount:", host_fn<&UITableView_setSectionIndexMinimumDisplayRowCount>,
     HostCallKind::leaf},
    {"registerNib:forCellReuseIdentifier:", host_fn<&UITableView_registerNib>},
};

// ---- UITableViewCell ----

using CellX = UiTableViewCellExtrasState;
// The cells' counterpart of extras: the accessors below go through it to the cell's own record.
UiTableViewCellExtrasState& cell_extras(Environment& env, GuestAddr c) { return ui_ext_table_view_cell_extras(env, c); }

// The field's type is a template argument too, so one getter answers views, integers, floats and
// booleans, each in its own type.
template <class T, T CellX::*F>
T cell_get(Environment& env, GuestAddr self, GuestAddr) {
  return cell_extras(env, self).*F;
}
// For plain values only: it neither retains nor masks. Views go through cell_set_view and booleans
// through cell_set_flag.
template <class T, T CellX::*F>
void cell_set(Environment& env, GuestAddr self, GuestAddr, T v) {
  cell_extras(env, self).*F = v;
}
// Separate from cell_set because a BOOL arrives in a whole word of which only the low byte counts.
template <bool CellX::*F>
void cell_set_flag(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  cell_extras(env, self).*F = (v & 0xFF) != 0;
}
// Owns the view it stores: retain the new one, swap, then release the old one, an order that keeps
// a view alive when it is set again. Unlike the table's background view, the view is neither added
// to the cell nor taken out of a superview here; it is only kept and answered.
template <GuestAddr CellX::*F>
void cell_set_view(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  if (view) objc_retain(env, view);
  GuestAddr old = cell_extras(env, self).*F;
  cell_extras(env, self).*F = view;
  objc_release(env, old);
}
// A cell is never in the editing mode: it answers NO, shows no delete confirmation and has the
// editing style none.
bool Cell_no(Environment&, GuestAddr, GuestAddr) { return false; }
uint32_t Cell_editingStyle(Environment&, GuestAddr, GuestAddr) { return 0; }
// Turning editing off is accepted, as the cell is already in that state. Turning it on stops the
// guest with a message rather than letting it run on with controls that do not appear.
void Cell_setEditing(Environment& env, GuestAddr, GuestAddr, uint32_t on) {
  if (on & 0xFF) env_guest_crash(env, "UITableViewCell editing mode (delete and reorder controls) is not implemented");
}
// The animated flag is dropped; the outcome is that of setEditing: with the same value.
void Cell_setEditingAnimated(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t on, uint32_t) {
  Cell_setEditing(env, self, cmd, on);
}
// The hooks of the editing states, which the editing mode would send: nothing of their own to do.
void Cell_transitionHook(Environment&, GuestAddr, GuestAddr, uint32_t) {}

// The two view setters and the two setEditing methods are not marked leaf, because they retain and
// release objects or may stop the guest; the rest only touch plain fields or answer constants.
constexpr HostMethod kCellExtrasMethods[] = {
    {"multipleSelectionBackgroundView", host_fn<&cell_get<GuestAddr, &CellX::multiple_selection_background_view>>,
     HostCallKind::leaf},
    {"setMultipleSelectionBackgroundView:", host_fn<&cell_set_view<&CellX::multiple_selection_background_view>>},
    {"editingAccessoryView", host_fn<&cell_get<GuestAddr, &CellX::editing_accessory_view>>, HostCallKind::leaf},
    {"setEditingAccessoryView:", host_fn<&cell_set_view<&CellX::editing_accessory_view>>},
    {"editingAccessoryType", host_fn<&cell_get<uint32_t, &CellX::editing_accessory_type>>, HostCallKind::leaf},
    {"setEditingAccessoryType:", host_fn<&cell_set<uint32_t, &CellX::editing_accessory_type>>, HostCallKind::leaf},
    {"indentationLevel", host_fn<&cell_get<int32_t, &CellX::indentation_level>>, HostCallKind::leaf},
    {"setIndentationLevel:", host_fn<&cell_set<int32_t, &CellX::indentation_level>>, HostCallKind::leaf},
    {"indentationWidth", host_fn<&cell_get<float, &CellX::indentation_width>>, HostCallKind::leaf},
    {"setIndentationWidth:", host_fn<&cell_set<float, &CellX::indentation_width>>, HostCallKind::leaf},
    {"showsReorderControl", host_fn<&cell_get<bool, &CellX::shows_reorder_control>>, HostCallKind::leaf},
    {"setShowsReorderControl:", host_fn<&cell_set_flag<&CellX::shows_reorder_control>>, HostCallKind::leaf},
    {"shouldIndentWhileEditing", host_fn<&cell_get<bool, &CellX::should_indent_while_editing>>, HostCallKind::leaf},
    {"setShouldIndentWhileEditing:", host_fn<&cell_set_flag<&CellX::should_indent_while_editing>>, HostCallKind::leaf},
    {"editingStyle", host_fn<&Cell_editingStyle>, HostCallKind::leaf},
    {"isEditing", host_fn<&Cell_no>, HostCallKind::leaf},
    {"setEditing:", host_fn<&Cell_setEditing>},
    {"setEditing:animated:", host_fn<&Cell_setEditingAnimated>},
    {"showingDeleteConfirmation", host_fn<&Cell_no>, HostCallKind::leaf},
    {"willTransitionToState:", host_fn<&Cell_transitionHook>, HostCallKind::leaf},
    {"didTransitionToState:", host_fn<&Cell_transitionHook>, HostCallKind::leaf},
};
// The cell's methods are handed out as a category on UITableViewCell, whereas the table's go out
// as a bare method list through ui_table_view_extras_methods.
constexpr HostCategoryDescriptor kCellExtrasCategories[] = {
    {"UITableViewCell", {}, kCellExtrasMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_table_view_cell_extras_categories() { return kCellExtrasCategories; }

void ui_table_view_cell_drop_extras(Environment& env, GuestAddr cell) {
  // The record is taken out of the table of records before the releases, and a cell that has none
  // is left alone. These two views are the ones cell_set_view retained; another owned view added
  // to the record needs its release here as well.
  if (std::optional<UiTableViewCellExtrasState> x = ui_ext_take_table_view_cell_extras(env, cell)) {
    objc_release(env, x->multiple_selection_background_view);
    objc_release(env, x->editing_accessory_view);
  }
}

std::span<const HostMethod> ui_table_view_extras_methods() { return kTableviewExtrasMethods; }

// A new cell from the nib registered under the identifier (+1), the first table view cell among
// the nib's top-level objects; 0 without a registration or such a cell.
GuestAddr ui_table_view_cell_from_nib(Environment& env, GuestAddr t, const std::string& identifier) {
  // A peek answers null for a table without a record, which counts here as nothing registered.
  const UiTableViewExtrasState* x = objc_record_peek<UiTableViewExtrasState>(env, t);
  if (!x) return 0;
  auto it = x->cell_nibs.find(identifier);
  if (it == x->cell_nibs.end()) return 0;
  // The nib is instantiated afresh for each cell, with nil for both the owner and the options.
  GuestAddr objects = tv_send(env, it->second, "instantiateWithOwner:options:", {0, 0});
  uint32_t n = objects ? tv_send(env, objects, "count") : 0;
  for (uint32_t i = 0; i < n; ++i) {
    GuestAddr obj = tv_send(env, objects, "objectAtIndex:", {i});
    // The retain gives the caller its +1 and keeps the cell alive after the array of top-level
    // objects goes away. Later cells in the same nib are ignored.
    if (objc_is_kind_of_class_named(env, obj, "UITableViewCell")) return objc_retain(env, obj);
  }
  return 0;
}

void ui_table_view_place_background(Environment& env, GuestAddr t) {
  // Both a missing record and a nil background view end here without touching the table's
  // subviews.
  const UiTableViewExtrasState* x = objc_record_peek<UiTableViewExtrasState>(env, t);
  const GuestAddr view = x ? x->background_view : 0;
  if (!view) return;
  // The bounds' origin moves as the table scrolls, so the frame is set on every call, even for a
  // view already in place: scrolled to 300, a table 480 high puts the background at y 300 with
  // height 480, and it seems to stand still.
  ui_view_set_frame(env, view, ui_view_state(env, t).bounds);
  // Already in the table: only the frame needed refreshing, and the order of the subviews is left
  // as it is.
  if (ui_view_superview(env, view) == t) return;
  // A copy taken before the add, so it lists just the subviews that were there already; the new
  // one is then moved behind all of them.
  const std::vector<GuestAddr> in_front = ui_view_state(env, t).subviews;
  ui_view_add_subview(env, t, view);
  ui_view_move_behind(env, t, view, in_front);
}

// The end of the table's further settings, from its dealloc.
void ui_table_view_drop_extras(Environment& env, GuestAddr t) {
  // Balances the retains of setBackgroundView: and registerNib:forCellReuseIdentifier:. Taking the
  // record out also means a second call finds nothing to release.
  if (std::optional<UiTableViewExtrasState> x = ui_ext_take_table_view_extras(env, t)) {
    objc_release(env, x->background_view);
    for (const auto& [key, nib] : x->cell_nibs) objc_release(env, nib);
  }
}

}  // namespace vh
